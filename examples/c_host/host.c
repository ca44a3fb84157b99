/* A C host that loads Korvel at run time, as a host does that must start without it: it binds
 * the exports by name (WriteTag by its decorated symbol), signs a tag with a mark of its own,
 * checks it, surveys the field and clears the tag again.
 *
 * The library never learns how big a buffer is, so every buffer here is sized by the rules in
 * the README, from limits this host sets for its own field and refuses input beyond.
 *
 *   usage: c_host ID [LIBRARY]   (LIBRARY: the library's path; else the loader's search)
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "korvel.h"

#if defined(_WIN32)
#include <windows.h>
#define DEFAULT_LIBRARY "Korvel.dll"
#else
#include <dlfcn.h>
#define DEFAULT_LIBRARY "libKorvel.so.0"
#endif

/* This host's limits: IDs of up to 32 bytes, fields of up to 500 tags, readers whose version
 * has up to 64 bytes. */
#define ID_TEXT_MAX 64
#define FIELD_TAGS_MAX 500
#define VERSION_BYTES_MAX 64

/* Rooms, terminator included, for texts written into an empty buffer. */
#define VERSION_ROOM (2 * VERSION_BYTES_MAX + 1)
/* The longest error text: "tag not found " (17 bytes) and the ID, or at most 21 bytes. */
#define ERROR_ROOM ((17 + ID_TEXT_MAX > 21 ? 17 + ID_TEXT_MAX : 21) + 1)
/* "/MARK/DATE": two slashes, up to three digits, a date of 10 or the 32 of the time failure. */
#define CHECK_ROOM (2 + 3 + 32 + 1)
/* "ID:DATE;" for each tag. */
#define SURVEY_ROOM (FIELD_TAGS_MAX * (ID_TEXT_MAX + 32 + 2) + 1)

typedef int (*OpenReaderFn)(int);
typedef int (*CloseReaderFn)(void);
typedef int (*TextFn)(char*);
typedef int (*WriteTagFn)(char*, korvel_mark_t);
typedef int (*IdFn)(const char*);
typedef int (*CheckTagFn)(const char*, char*);
typedef int (*ReadTagsFn)(char*, int);

struct Korvel {
    OpenReaderFn open_reader;
    CloseReaderFn close_reader;
    TextFn reader_version;
    TextFn get_error;
    WriteTagFn write_tag;
    IdFn clear_sign;
    CheckTagFn check_tag;
    ReadTagsFn read_tags;
};

#if defined(_WIN32)
static void* OpenLibrary(const char* path) { return (void*)LoadLibraryA(path); }
static void* Symbol(void* library, const char* name) {
    return (void*)GetProcAddress((HMODULE)library, name);
}
/* Why the library could not be loaded. */
static void PrintLoadError(const char* path) {
    fprintf(stderr, "c_host: cannot load %s: Windows error %lu\n", path,
            (unsigned long)GetLastError());
}
#else
static void* OpenLibrary(const char* path) { return dlopen(path, RTLD_NOW); }
static void* Symbol(void* library, const char* name) { return dlsym(library, name); }
/* Why the library could not be loaded: dlerror() names the file the loader missed, which may
 * be a library it depends on, and says why. */
static void PrintLoadError(const char* path) {
    const char* reason = dlerror();
    fprintf(stderr, "c_host: cannot load %s: %s\n", path,
            reason != NULL ? reason : "no reason given");
}
#endif

/* Function pointers and object pointers share a representation on every platform Korvel runs
 * on; the copy keeps the conversion explicit. */
static int Bind(void* library, const char* name, void* function) {
    void* found = Symbol(library, name);
    if (found == NULL) {
        fprintf(stderr, "c_host: the library has no %s\n", name);
        return 0;
    }
    memcpy(function, &found, sizeof found);
    return 1;
}

static int BindAll(void* library, struct Korvel* k) {
    return Bind(library, "OpenReader", &k->open_reader) &&
           Bind(library, "CloseReader", &k->close_reader) &&
           Bind(library, "ReaderVersion", &k->reader_version) &&
           Bind(library, "GetError", &k->get_error) &&
           Bind(library, KORVEL_WRITETAG_SYMBOL, &k->write_tag) &&
           Bind(library, "ClearSign", &k->clear_sign) && Bind(library, "CheckTag", &k->check_tag) &&
           Bind(library, "ReadTags", &k->read_tags);
}

/* Converts the library's Windows-1251 text to UTF-8: each byte gives at most two. The
 * Cyrillic letters, which are all the library's texts use beyond ASCII, map by a fixed offset. */
static void Utf8FromCp1251(const char* text, char* utf8) {
    for (const unsigned char* c = (const unsigned char*)text; *c != '\0'; ++c) {
        unsigned code = *c;
        if (code == 0xA8 || code == 0xB8) {
            code = code == 0xA8 ? 0x401 : 0x451;
        } else if (code >= 0xC0) {
            code = 0x410 + (code - 0xC0);
        }
        if (code < 0x80) {
            *utf8++ = (char)code;
        } else {
            *utf8++ = (char)(0xC0 | (code >> 6));
            *utf8++ = (char)(0x80 | (code & 0x3F));
        }
    }
    *utf8 = '\0';
}

/* Prints why the last call failed, in one line. */
static void PrintError(const struct Korvel* k, const char* what) {
    char text[ERROR_ROOM] = "";
    char utf8[2 * ERROR_ROOM];
    const int status = k->get_error(text);
    Utf8FromCp1251(text, utf8);
    fprintf(stderr, "%s failed: status %d: %s\n", what, status, utf8);
}

/* Signs the tag with mark 7, checks it, surveys the field and clears the tag. */
static int Run(const struct Korvel* k, char* id, char* survey) {
    char version[VERSION_ROOM] = "";
    char check[CHECK_ROOM] = "";
    if (!k->open_reader(3)) {
        PrintError(k, "OpenReader");
        return 0;
    }
    if (k->reader_version(version)) {
        printf("reader version %s\n", version);
    }
    if (!k->write_tag(id, 7)) {
        PrintError(k, "WriteTag");
        return 0;
    }
    if (!k->check_tag(id, check)) {
        PrintError(k, "CheckTag");
        return 0;
    }
    printf("checked %s: %s\n", id, check);
    k->read_tags(survey, 2);
    printf("survey %s\n", survey);
    if (!k->clear_sign(id)) {
        PrintError(k, "ClearSign");
        return 0;
    }
    printf("cleared %s\n", id);
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || strlen(argv[1]) > ID_TEXT_MAX) {
        fprintf(stderr, "usage: c_host ID [LIBRARY]  (ID: up to %d characters)\n", ID_TEXT_MAX);
        return 2;
    }
    const char* path = argc == 3 ? argv[2] : DEFAULT_LIBRARY;
    void* library = OpenLibrary(path);
    if (library == NULL) {
        PrintLoadError(path);
        fprintf(stderr,
                "c_host: give the library's path after the ID, or put its folder on the "
                "loader's path (LD_LIBRARY_PATH on Linux)\n");
        return 1;
    }
    struct Korvel k;
    if (!BindAll(library, &k)) {
        fprintf(stderr, "c_host: cannot use %s\n", path);
        return 1;
    }
    /* WriteTag takes a writable ID, although it only reads it. */
    char id[ID_TEXT_MAX + 1];
    strcpy(id, argv[1]);
    char* survey = calloc(SURVEY_ROOM, 1);
    if (survey == NULL) {
        return 1;
    }
    const int ok = Run(&k, id, survey);
    k.close_reader();
    free(survey);
    return ok ? 0 : 1;
}
