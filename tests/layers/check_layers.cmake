# Checks every #include between the folders of src/ against the layer map drawn in src/README.md.
#
# The map is the first fenced block of the README. Each line that starts with a word names a
# layer; lines holding "│" separate tiers, top first. A file may include headers of its own
# layer and of tiers below its own, never of a layer above or of a peer in its own tier. Only
# api/ may include the exported header: nothing inside calls an export.
#
#   cmake -DSOURCE_DIR=<src> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/read_map.cmake)
read_map("${SOURCE_DIR}/README.md" map_lines)

set(tier 0)
set(layers "")
foreach(line IN LISTS map_lines)
    if(line MATCHES "│")
        math(EXPR tier "${tier} + 1")
    elseif(line MATCHES "^ *([a-z]+)( |$)")
        set(layer ${CMAKE_MATCH_1})
        list(APPEND layers ${layer})
        set(tier_of_${layer} ${tier})
    endif()
endforeach()
if(NOT layers)
    message(FATAL_ERROR "src/README.md draws no layer map")
endif()

set(failures "")
file(GLOB folders LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(folder IN LISTS folders)
    if(IS_DIRECTORY "${SOURCE_DIR}/${folder}" AND NOT folder IN_LIST layers)
        list(APPEND failures "src/${folder}/ is not drawn in src/README.md")
    endif()
endforeach()
foreach(layer IN LISTS layers)
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${layer}")
        list(APPEND failures "src/README.md draws ${layer}, which has no folder")
    endif()
endforeach()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.inc" "${SOURCE_DIR}/*.in")
foreach(source IN LISTS sources)
    string(REGEX MATCH "^[^/]+" layer "${source}")
    if(NOT DEFINED tier_of_${layer})
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" target "${line}")
        if(target STREQUAL "korvel.h")
            if(NOT layer STREQUAL "api")
                list(APPEND failures "src/${source} includes korvel.h; only api/ may")
            endif()
            continue()
        endif()
        if(NOT target MATCHES "^([a-z_]+)/")
            continue()
        endif()
        set(used ${CMAKE_MATCH_1})
        if(used STREQUAL layer)
            continue()
        endif()
        if(NOT DEFINED tier_of_${used})
            list(APPEND failures "src/${source} includes ${target}, of no drawn layer")
        elseif(NOT tier_of_${used} GREATER tier_of_${layer})
            list(APPEND failures
                "src/${source} (${layer}) includes ${target}, which is not below ${layer}")
        endif()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "The include graph does not match src/README.md:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files of src/ keep to the layer map")
