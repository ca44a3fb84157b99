# Programs of a Windows cross build run under Wine, in a Wine prefix of the build's own, so that
# CTest and GoogleTest's test discovery work as in a native build. Without Wine the build still
# works; its tests then cannot run.
find_program(KORVEL_WINE wine)
if(KORVEL_WINE)
    # Two builds may share one prefix (CI runs the x86_64 and i686 tests in one): a 64-bit
    # prefix runs 32-bit programs too where Wine's 32-bit half is installed.
    set(KORVEL_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix CACHE PATH
        "The Wine prefix the build's programs run in: one of its own, made again when Wine's version or architectures change")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run.sh
        @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run.sh)
endif()
