# Builds one host project against Korvel and runs it, as the host's author would:
#   cmake -DSOURCE=dir -DBINARY=dir -DEXIT=code [-DJOBS=n] [-DCONFIGURE_ONLY=ON]
#         -P host_build.cmake -- configure options... -- command args...
# BINARY is emptied first, so every run configures afresh. Fails unless every step works and
# the command exits with EXIT; the command's output is the test's output. CONFIGURE_ONLY stops
# after configuring, and the configure output is the test's output.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/host_script.cmake)
korvel_split_arguments(configure_options command)
if(NOT JOBS)
    set(JOBS 2)
endif()

file(REMOVE_RECURSE ${BINARY})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} ${configure_options}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring ${SOURCE} failed:\n${output}")
endif()
if(CONFIGURE_ONLY)
    message("${output}")
    return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --parallel ${JOBS}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "building ${SOURCE} failed:\n${output}")
endif()
korvel_run_host(${command})
