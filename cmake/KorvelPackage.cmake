# How Korvel is consumed: the Korvel:: target names (the same through add_subdirectory,
# FetchContent and find_package), the install tree, the CMake package and korvel.pc.
#
# Components of the install tree:
#   library    libKorvel, korvel.h, the CMake package, korvel.pc, the README
#   tool       the korvel host tool, its man page and shell completion when they are built
#   simulator  the stand-in stapi library, its control header and the example field; a
#              deployment on the vendor's SDK leaves it out
#   recorder   the recording stapi, in a folder of its own: lib/korvel/record, where an
#              installed korvel --record looks after the build tree's bin/record (bin/record
#              on Windows, beside korvel.exe)

add_library(Korvel::Korvel ALIAS Korvel)
add_library(Korvel::stapi_sim ALIAS stapi)
set_target_properties(stapi PROPERTIES EXPORT_NAME stapi_sim)
set_target_properties(Korvel PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})

if(NOT KORVEL_INSTALL)
    return()
endif()

include(CMakePackageConfigHelpers)

set(korvel_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Korvel)
set(korvel_sim_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/stapi-sim)

# The tool finds the library through its run path, wherever the prefix was put.
if(TARGET korvel AND NOT WIN32)
    file(RELATIVE_PATH korvel_bin_to_lib
        ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(korvel PROPERTIES INSTALL_RPATH "$ORIGIN/${korvel_bin_to_lib}")
    # korvel --record finds the installed recording stapi and simulator the same way.
    target_compile_definitions(korvel PRIVATE KORVEL_BIN_TO_LIB="${korvel_bin_to_lib}")
endif()

install(TARGETS Korvel EXPORT KorvelTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/korvel.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT library)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT library)

install(TARGETS stapi EXPORT KorvelSimTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT simulator
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT simulator
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT simulator
    INCLUDES DESTINATION ${korvel_sim_include_dir})
install(FILES ${PROJECT_SOURCE_DIR}/sim/stapi_sim.h ${PROJECT_SOURCE_DIR}/shared/stapi.h
    DESTINATION ${korvel_sim_include_dir} COMPONENT simulator)
install(FILES ${PROJECT_SOURCE_DIR}/examples/field.txt
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT simulator)

if(TARGET korvel)
    install(TARGETS korvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
    # The man page and completion scripts the tool's build generates, laid out as installed
    # (man/man1, bash-completion/completions, zsh/vendor-completions).
    if(KORVEL_SHARE_DIR)
        install(DIRECTORY ${KORVEL_SHARE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}
            COMPONENT tool OPTIONAL)
    endif()
endif()

if(TARGET stapi_record)
    install(TARGETS stapi_record
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}/record COMPONENT recorder
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/korvel/record COMPONENT recorder)
endif()

install(EXPORT KorvelTargets NAMESPACE Korvel:: DESTINATION ${korvel_cmake_dir}
    COMPONENT library)
install(EXPORT KorvelSimTargets NAMESPACE Korvel:: DESTINATION ${korvel_cmake_dir}
    COMPONENT simulator)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KorvelConfig.cmake.in
    ${PROJECT_BINARY_DIR}/KorvelConfig.cmake
    INSTALL_DESTINATION ${korvel_cmake_dir})
# The library's ABI is that of its major version, as its SONAME says.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KorvelConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KorvelConfig.cmake
    ${PROJECT_BINARY_DIR}/KorvelConfigVersion.cmake
    DESTINATION ${korvel_cmake_dir} COMPONENT library)

# korvel.pc names its folders relative to its own, so the tree may be moved; folders given as
# absolute paths stay absolute.
set(korvel_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH korvel_pc_to_prefix
    ${CMAKE_INSTALL_PREFIX}/${korvel_pc_dir} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" korvel_pc_to_prefix "${korvel_pc_to_prefix}")
set(korvel_pc_prefix "\${pcfiledir}/${korvel_pc_to_prefix}")
set(korvel_pc_libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
set(korvel_pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(korvel_pc_prefix "${CMAKE_INSTALL_PREFIX}")
    set(korvel_pc_libdir "${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(korvel_pc_includedir "${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/korvel.pc.in ${PROJECT_BINARY_DIR}/korvel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/korvel.pc DESTINATION ${korvel_pc_dir} COMPONENT library)

include(${CMAKE_CURRENT_LIST_DIR}/KorvelCPack.cmake)
