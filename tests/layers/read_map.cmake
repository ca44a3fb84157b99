# read_map(README VARIABLE): the lines of the first fenced block of README, as a list in
# VARIABLE; the map's own semicolons become commas so that they cannot split a line. Both map
# checks draw their maps this way.
function(read_map readme variable)
    file(READ "${readme}" text)
    string(FIND "${text}" "```" open)
    if(open LESS 0)
        message(FATAL_ERROR "${readme} draws no map")
    endif()
    math(EXPR open "${open} + 3")
    string(SUBSTRING "${text}" ${open} -1 rest)
    string(FIND "${rest}" "```" close)
    string(SUBSTRING "${rest}" 0 ${close} map)
    string(REPLACE ";" "," map "${map}")
    string(REPLACE "\n" ";" lines "${map}")
    set(${variable} "${lines}" PARENT_SCOPE)
endfunction()
