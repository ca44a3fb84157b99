# Writes korvel's completion scripts and man page, as korvel itself prints them from its command
# table, into the build tree's share/ folder, laid out as they are installed.
#   cmake -DKORVEL=path/to/korvel -DSHARE=path/to/share -P generate_docs.cmake
cmake_minimum_required(VERSION 3.25)
# The folder is installed as it stands: emptied first, it holds only what this run writes.
file(REMOVE_RECURSE "${SHARE}")
foreach(document
        "completion;bash;bash-completion/completions/korvel"
        "completion;zsh;zsh/vendor-completions/_korvel"
        "manpage;;man/man1/korvel.1")
    list(GET document 0 command)
    list(GET document 1 argument)
    list(GET document 2 file)
    get_filename_component(folder "${SHARE}/${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    execute_process(COMMAND "${KORVEL}" ${command} ${argument}
        OUTPUT_FILE "${SHARE}/${file}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "korvel ${command} ${argument} failed: ${result}")
    endif()
endforeach()
