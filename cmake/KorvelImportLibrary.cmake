# Korvel.lib as Microsoft-ABI hosts and mingw-w64 hosts both link it.
#
# The linker's own import library (--out-implib) names every export as a C function's symbol,
# so on i686 WriteTag's comes out as `_?WriteTag@@YAHPADK@Z`, which no Microsoft-ABI compiler
# asks for: a decorated C++ name takes no C prefix. Its members are objects that carry no
# safe-exception-handler mark either, so a 32-bit Microsoft-ABI link (/SAFESEH) refuses them.
# The import library is therefore made again after the link, by llvm-dlltool, from the names
# the .def file exports: short import members, as Microsoft's own tools make them, named as
# such a compiler names the functions (`_OpenReader` and `?WriteTag@@YAHPADK@Z` on i686).
# mingw-w64's linker reads them as well.
#
# The 64-bit Microsoft compiler calls `int WriteTag(char*, unsigned long)`
# `?WriteTag@@YAHPEADK@Z`. The DLL exports the one decorated name, so on x86_64 the import
# library also carries that name, as an alias of the import of `?WriteTag@@YAHPADK@Z`.

find_program(KORVEL_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-19 llvm-dlltool-16
    llvm-dlltool-15 llvm-dlltool-14)
if(NOT KORVEL_LLVM_DLLTOOL)
    message(FATAL_ERROR "llvm-dlltool not found (apt-get install llvm): it makes Korvel.lib")
endif()

# korvel_replace_import_library(TARGET DEF_FILE): TARGET's import library, made from DEF_FILE.
function(korvel_replace_import_library target def_file)
    file(READ ${def_file} exports)
    # name=internal_name: the import library knows the exported name only.
    string(REGEX REPLACE "(\n +[^ ;=\n]+)=[^\n]*" "\\1" exports "${exports}")
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(machine i386:x86-64)
        string(APPEND exports "    ?WriteTag@@YAHPEADK@Z == ?WriteTag@@YAHPADK@Z\n")
    else()
        set(machine i386)
    endif()
    set(import_def ${CMAKE_CURRENT_BINARY_DIR}/${target}-import.def)
    file(GENERATE OUTPUT ${import_def} CONTENT "${exports}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def_file})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${KORVEL_LLVM_DLLTOOL} -m ${machine} -d ${import_def}
            -l $<TARGET_LINKER_FILE:${target}>
        COMMENT "Making ${target}'s import library from its exported names"
        VERBATIM)
endfunction()
