# korvel.exe with Korvel.ini beside it, in a folder whose name the ANSI code page (1252 under a
# C.UTF-8 Wine) cannot spell, and in one of ASCII: Power1 is applied in both, and the field file
# named on the command line in that folder is loaded.
#   cmake -DWINE_RUN=wine-run.sh -DBIN=build/bin -DWORK=dir -DPREFIX=accepted-prefix
#         -P script_folder_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(failures "")
foreach(folder asciidir Тест)
    set(dir ${WORK}/${folder})
    file(MAKE_DIRECTORY ${dir})
    file(COPY ${BIN}/korvel.exe ${BIN}/Korvel.dll ${BIN}/stapi.dll DESTINATION ${dir})
    file(WRITE ${dir}/Korvel.ini "[Options]\r\nPower1=25\r\nPower2=25\r\n")
    # A field file in the same folder, named by its full path (Wine's drive Z: is /): the
    # tool's own paths are read in that script too. Its optimal power tells it was loaded.
    file(WRITE ${dir}/field.txt "reader optimal-power 22\ntag ${PREFIX}000000000001\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
            ${WINE_RUN} ${dir}/korvel.exe --field ${dir}/field.txt power
        WORKING_DIRECTORY ${dir}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REPLACE "\r" "" output "${output}")
    message("${folder}: exit ${result}\n${output}")
    if(NOT result EQUAL 0 OR NOT output MATCHES "(^|\n)power 25 dB, optimal 22 dB\n")
        string(APPEND failures " ${folder}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failures)
    message(FATAL_ERROR "Power1=25 not applied in:${failures}")
endif()
message("Korvel.ini read in a folder of any script")
