# The documents' steps write into a copy, never into the checkout: a checkout (WORK/source)
# holding a user's own host.c and demo.trace, and a document that writes both, run by the docs
# test; the user's files must come out byte for byte as they went in.
#   cmake -DPYTHON=... -DSCRIPT=docs_commands.py -DDOCUMENT=writes.md -DBUILD=... -DWORK=...
#         -P checkout_untouched.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/source ${WORK}/runs)
file(COPY ${DOCUMENT} DESTINATION ${WORK}/source)
get_filename_component(document ${DOCUMENT} NAME)
set(users_host "/* the user's own host, not the document's */\n")
set(users_trace "the user's own trace\n")
file(WRITE ${WORK}/source/host.c "${users_host}")
file(WRITE ${WORK}/source/demo.trace "${users_trace}")
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${WORK}/source ${BUILD} ${WORK}/runs ${document}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(READ ${WORK}/source/host.c host)
file(READ ${WORK}/source/demo.trace trace)
file(REMOVE_RECURSE ${WORK})
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the docs test failed (${status}):\n${output}")
endif()
if(NOT host STREQUAL users_host OR NOT trace STREQUAL users_trace)
    message(FATAL_ERROR "the document's steps changed the checkout's own files:\n"
        "host.c: ${host}\ndemo.trace: ${trace}\n${output}")
endif()
message(STATUS "the checkout's own host.c and demo.trace are as they were")
