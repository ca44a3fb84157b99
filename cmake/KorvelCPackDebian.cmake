# Read by cpack before each generator runs. A .deb's Depends: line comes from dpkg-shlibdeps
# (dpkg-dev), which CPack runs on the file utility's word that a file is an ELF object; without
# either, CPack would quietly make a package that declares nothing it needs. Refuse instead.
cmake_policy(SET CMP0109 NEW) # a program is what may be executed
if(CPACK_GENERATOR STREQUAL "DEB")
    foreach(tool IN ITEMS dpkg-shlibdeps file)
        find_program(korvel_cpack_${tool} ${tool})
        if(NOT korvel_cpack_${tool})
            message(FATAL_ERROR "${tool} is missing, so the packages would declare no "
                "dependencies: apt-get install dpkg-dev file")
        endif()
    endforeach()
endif()
