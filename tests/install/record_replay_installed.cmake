# The installed korvel records a command through the installed recording stapi and the installed
# simulator, then replays the trace: both runs exit 0 and print the same. A korvel with neither
# layout around it refuses to record and names both places it looked.
#   cmake -DKORVEL=prefix/bin/korvel -DWORK=dir -P record_replay_installed.cmake
# Nothing from the build tree or the caller's environment points korvel at its libraries: it
# finds them from its own place in the prefix.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(trace ${WORK}/trace.jsonl)
set(clean_environment ${CMAKE_COMMAND} -E env --unset=KORVEL_LIBRARY --unset=LD_LIBRARY_PATH
    --unset=STAPI_SIM_FIELD --unset=STAPI_SIM_REPLAY --unset=STAPI_RECORD_SDK
    --unset=STAPI_RECORD_TRACE)

foreach(mode record replay)
    execute_process(COMMAND ${clean_environment} ${KORVEL} --${mode} ${trace} survey
        WORKING_DIRECTORY ${WORK}
        OUTPUT_VARIABLE ${mode}_output ERROR_VARIABLE ${mode}_error RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "korvel --${mode} exited with ${result}:\n"
            "${${mode}_output}${${mode}_error}")
    endif()
    if(mode STREQUAL "record" AND NOT EXISTS ${trace})
        message(FATAL_ERROR "korvel --record wrote no trace:\n${record_output}${record_error}")
    endif()
endforeach()

if(record_output STREQUAL "")
    message(FATAL_ERROR "korvel --record survey printed nothing")
endif()
if(NOT record_output STREQUAL replay_output)
    message(FATAL_ERROR "the replay's output differs from the recording's:\n"
        "recorded:\n${record_output}\nreplayed:\n${replay_output}")
endif()
# korvel alone in a bin/ of its own: no record/ beside it, no ../lib/korvel/record/.
file(COPY ${KORVEL} DESTINATION ${WORK}/alone/bin)
execute_process(COMMAND ${clean_environment} ${WORK}/alone/bin/korvel --record ${WORK}/alone.jsonl
    survey
    OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE result)
string(FIND "${error}" "error: cannot load the recording stapi: there is none at \
${WORK}/alone/bin/record/libstapi.so or ${WORK}/alone/bin/../lib/korvel/record/libstapi.so"
    named_both)
if(result EQUAL 0 OR named_both EQUAL -1 OR EXISTS ${WORK}/alone.jsonl)
    message(FATAL_ERROR "korvel without a recording stapi exited with ${result}:\n"
        "${output}${error}")
endif()

message("recorded and replayed alike:\n${record_output}")
