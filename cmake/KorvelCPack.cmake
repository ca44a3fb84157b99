# Packages of the install tree: on Linux two .deb files, korvel (the library, its development
# files, the tool and the bindings) and korvel-sim (the simulator, which a deployment on the vendor's SDK
# leaves out); on Windows one zip of everything.
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VENDOR "Korvel")
set(CPACK_PACKAGE_CONTACT "Korvel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sign and check RFID tags through the reader vendor's SDK")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_PACKAGE_FILE_NAME "korvel-${PROJECT_VERSION}-win64")
    else()
        set(CPACK_PACKAGE_FILE_NAME "korvel-${PROJECT_VERSION}-win32")
    endif()
    set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION libs)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # The library imports libstapi.so, which another package (or the vendor) provides: the
    # simulator's build copy lets dpkg-shlibdeps see through it.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/bin)
    # cpack refuses to pack without the tools that fill in Depends:.
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/KorvelCPackDebian.cmake)

    set(CPACK_DEBIAN_KORVEL_PACKAGE_NAME korvel)
    # CPack puts the summary line above each description.
    set(CPACK_DEBIAN_KORVEL_DESCRIPTION "libKorvel with its header, CMake package and
pkg-config file, the korvel host tool, the recording stapi
(/usr/lib/korvel/record), and the bindings: Korvel.Net.dll
(/usr/lib/korvel/dotnet), the Pascal unit and the Python package korvel.
The library needs a stapi library: the vendor's SDK, or korvel-sim.")
    set(CPACK_DEBIAN_KORVEL_PACKAGE_RECOMMENDS korvel-sim)

    set(CPACK_DEBIAN_SIMULATOR_PACKAGE_NAME korvel-sim)
    set(CPACK_DEBIAN_SIMULATOR_DESCRIPTION "The reader simulator: a stand-in stapi library with
a virtual reader and a field of virtual tags behind the reader SDK's interface,
with its control header and an example field file. Not for use beside the
vendor's SDK, whose library has the same name.")
endif()

include(CPack)

cpack_add_component_group(korvel DISPLAY_NAME "Korvel")
cpack_add_component_group(simulator DISPLAY_NAME "Korvel reader simulator")
cpack_add_component(library DISPLAY_NAME "Library" GROUP korvel)
cpack_add_component(tool DISPLAY_NAME "korvel tool" GROUP korvel DEPENDS library)
cpack_add_component(recorder DISPLAY_NAME "Recording stapi" GROUP korvel)
cpack_add_component(bindings DISPLAY_NAME "C#, Pascal and Python bindings" GROUP korvel
    DEPENDS library)
cpack_add_component(simulator DISPLAY_NAME "Reader simulator" GROUP simulator)
