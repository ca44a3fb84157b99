# What the host scripts share (run as `cmake -P script -- a... -- b...`).

# korvel_split_arguments(FIRST SECOND):
# the arguments after the first "--" go to the list FIRST, those after the second to SECOND.
function(korvel_split_arguments first second)
    set(part none)
    set(first_part)
    set(second_part)
    math(EXPR last "${CMAKE_ARGC} - 1")
    foreach(index RANGE ${last})
        set(argument "${CMAKE_ARGV${index}}")
        if(argument STREQUAL "--")
            if(part STREQUAL "none")
                set(part first)
            else()
                set(part second)
            endif()
        elseif(part STREQUAL "first")
            list(APPEND first_part "${argument}")
        elseif(part STREQUAL "second")
            list(APPEND second_part "${argument}")
        endif()
    endforeach()
    set(${first} "${first_part}" PARENT_SCOPE)
    set(${second} "${second_part}" PARENT_SCOPE)
endfunction()

# korvel_run_host(COMMAND...): runs the host in BINARY; fails unless it exits with EXIT. The
# host's output is the test's output.
function(korvel_run_host)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${BINARY} RESULT_VARIABLE result)
    if(NOT result STREQUAL "${EXIT}")
        message(FATAL_ERROR "${ARGN} exited with ${result}, not ${EXIT}")
    endif()
endfunction()
