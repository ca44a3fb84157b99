/* Korvel: sign and check RFID tags through one attached reader.
 *
 * Every function returns an integer and runs to completion on the calling thread. Why a call
 * failed is not part of its result: it stays in the library's last status and last error text
 * until the next guarded call, and GetError fetches both. The library serves one call at a time:
 * calls from several threads that overlap wait for each other, and a status belongs to the call
 * that ran last.
 *
 * Text results go into caller-owned buffers whose size the library never learns. GetError,
 * CheckTag and ReadTags append behind the terminated text the buffer already holds;
 * ReaderVersion copies over it. The README gives the room each text needs. Error texts are
 * Windows-1251 bytes.
 */
#ifndef KORVEL_H
#define KORVEL_H

/* <stdint.h> in C and C++ alike: it is the one a compiler ships even without its C++ library. */
#include <stdint.h>

#if defined(KORVEL_BUILDING_LIBRARY)
#if defined(_WIN32)
/* The library's .def file lists the exports, WriteTag under its decorated name. */
#define KORVEL_API
#else
#define KORVEL_API __attribute__((visibility("default")))
#endif
#elif defined(_WIN32) && !defined(KORVEL_STATIC)
#define KORVEL_API __declspec(dllimport)
#else
/* KORVEL_STATIC: the library's code is linked into the program itself, as in its unit tests. */
#define KORVEL_API
#endif

/* Nothing thrown inside the library crosses an exported function. Outside Windows the exports
 * are not noexcept all the same: a thread cancelled inside one (pthread_cancel) unwinds through
 * it to the thread's end, and unwinding through a noexcept function would end the process. */
#if defined(__cplusplus) && defined(_WIN32)
#define KORVEL_NOEXCEPT noexcept
#else
#define KORVEL_NOEXCEPT
#endif

/* Statuses of the library itself; any other status is the reader SDK's, passed on unchanged. */
#define KORVEL_STATUS_SUCCESS 1
#define KORVEL_STATUS_NO_READER 2
#define KORVEL_STATUS_TAG_NOT_FOUND 6
#define KORVEL_STATUS_BAD_POWER 8
/* An export ran out of memory, or met an error of its own, and returned its failure result. */
#define KORVEL_STATUS_OUT_OF_MEMORY (-2)
#define KORVEL_STATUS_INTERNAL_ERROR (-3)

/* WriteTag has C++ linkage; a host that binds by name asks for this symbol. */
#if defined(_WIN32)
#define KORVEL_WRITETAG_SYMBOL "?WriteTag@@YAHPADK@Z"
#else
#define KORVEL_WRITETAG_SYMBOL "_Z8WriteTagPcj"
#endif

/* The mark type of WriteTag: 32 bits unsigned, spelled so that the decorated name comes out as
 * above on each platform (unsigned long on Windows, unsigned int elsewhere). */
#if defined(_WIN32)
typedef unsigned long korvel_mark_t;
#else
typedef uint32_t korvel_mark_t;
#endif

/* The mark that asks WriteTag for a cleared record. */
#define KORVEL_MARK_CLEAR ((korvel_mark_t)0xFFFFFFFFu)

#ifdef __cplusplus
extern "C" {
#endif

/* Reader link. */
KORVEL_API int OpenReader(int attempts) KORVEL_NOEXCEPT;
KORVEL_API int CloseReader(void) KORVEL_NOEXCEPT;
KORVEL_API int ReaderVersion(char* buffer) KORVEL_NOEXCEPT;

/* Last failure. */
KORVEL_API int GetError(char* buffer) KORVEL_NOEXCEPT;

/* Transmit power in dB. */
KORVEL_API int SetPower(int power_db) KORVEL_NOEXCEPT;
KORVEL_API int GetPower(void) KORVEL_NOEXCEPT;
KORVEL_API int GetOptimalPower(void) KORVEL_NOEXCEPT;

/* Tag operations. */
KORVEL_API int SignTag(const char* wanted_id) KORVEL_NOEXCEPT;
KORVEL_API int ClearSign(const char* wanted_id) KORVEL_NOEXCEPT;
KORVEL_API int CheckTag(const char* wanted_id, char* buffer) KORVEL_NOEXCEPT;
KORVEL_API int ReadTags(char* buffer, int attempts) KORVEL_NOEXCEPT;

#ifdef __cplusplus
}

/* On Windows a C++ compiler of the Microsoft ABI decorates WriteTag by itself: the 32-bit one as
 * KORVEL_WRITETAG_SYMBOL, the name the DLL exports, the 64-bit one as `?WriteTag@@YAHPEADK@Z`,
 * which Korvel.lib leads to that same export. A GCC or Clang host of mingw-w64 cannot spell a
 * dllimport of a decorated name: it is given the exported name itself as the symbol (with no C
 * prefix, as Korvel.lib names it) and calls it through the import library's thunk. The library
 * defines WriteTag under its own compiler's name, which its .def file exports as the decorated
 * one. */
#if defined(__MINGW32__) && !defined(KORVEL_BUILDING_LIBRARY) && !defined(KORVEL_STATIC)
#if defined(__clang__)
int WriteTag(char* wanted_id, korvel_mark_t mark) KORVEL_NOEXCEPT __asm__(KORVEL_WRITETAG_SYMBOL);
#else
/* GCC hands the label to the assembler as it is, which takes no '?' in a bare symbol. */
int WriteTag(char* wanted_id, korvel_mark_t mark) KORVEL_NOEXCEPT
    __asm__("\"" KORVEL_WRITETAG_SYMBOL "\"");
#endif
#else
KORVEL_API int WriteTag(char* wanted_id, korvel_mark_t mark) KORVEL_NOEXCEPT;
#endif
#endif

#endif /* KORVEL_H */
