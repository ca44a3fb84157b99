# The two header-only libraries: Debian's packages (libcli11-dev, nlohmann-json3-dev) when they
# are installed, otherwise the copies of the same versions under third_party/, so that a machine
# with only a compiler and CMake still builds everything. A cross build always takes the copies:
# the build machine's include directory is not the target's. The tool uses both; the trace
# format (and so the simulator and the recorder) the JSON library. GLOBAL, for the tests.
if(NOT CMAKE_CROSSCOMPILING)
    find_package(CLI11 CONFIG QUIET GLOBAL)
    find_package(nlohmann_json 3 QUIET GLOBAL)
endif()
foreach(korvel_dependency IN ITEMS CLI11 nlohmann_json)
    set(korvel_dependency_target ${korvel_dependency}::${korvel_dependency})
    if(NOT TARGET ${korvel_dependency_target})
        add_library(${korvel_dependency_target} INTERFACE IMPORTED GLOBAL)
        target_include_directories(${korvel_dependency_target} SYSTEM INTERFACE
            ${PROJECT_SOURCE_DIR}/third_party/${korvel_dependency}/include)
        message(STATUS "korvel: ${korvel_dependency} from third_party/")
    endif()
endforeach()
