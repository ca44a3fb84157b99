# Builds a host written in another language with that language's compiler and runs it, as the
# host's author would:
#   cmake -DBINARY=dir -DEXIT=code [-DFILES=file;...] -P language_host.cmake
#         -- compile command... -- command...
# BINARY is emptied first, FILES are copied into it, and both commands run in it. Fails unless
# the compiler succeeds and the command exits with EXIT; the command's output is the test's
# output.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/host_script.cmake)
korvel_split_arguments(compile command)

file(REMOVE_RECURSE ${BINARY})
file(MAKE_DIRECTORY ${BINARY})
foreach(file IN LISTS FILES)
    file(COPY ${file} DESTINATION ${BINARY})
endforeach()
execute_process(COMMAND ${compile} WORKING_DIRECTORY ${BINARY}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${compile} failed:\n${output}")
endif()
korvel_run_host(${command})
