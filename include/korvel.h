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
 * ReaderVersion copies over it. Each function's comment gives the room its text needs beyond
 * what the buffer holds, terminator included. Error texts are Windows-1251 bytes.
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

/* Finds the first reader: up to `attempts` discoveries, with a 100 ms pause after each one that
 * finds none; a reader already open is given back first. Then sets Power1 and Power2 to 15 and
 * 20 dB, reads them from Korvel.ini in the host executable's folder if it is there, and applies
 * Power1. Returns 1 when a reader was found, also when Power1 was refused (GetError then says
 * status 8); 0 when none was (status 2). Writes no buffer. */
KORVEL_API int OpenReader(int attempts) KORVEL_NOEXCEPT;

/* Gives the reader back to the SDK. Returns 1, also when no reader was open. Leaves the last
 * status and error text as they were. Writes no buffer. */
KORVEL_API int CloseReader(void) KORVEL_NOEXCEPT;

/* Copies the reader's version bytes over the buffer as hex text, two upper-case digits a byte,
 * terminated. Room: 2 per version byte + 1. Returns 1 when copied, with an empty text when the
 * reader's answer failed; 0 when no reader is open (status 2) or the buffer is null. */
KORVEL_API int ReaderVersion(char* buffer) KORVEL_NOEXCEPT;

/* Last failure. */

/* Returns the last status (KORVEL_STATUS_SUCCESS, another KORVEL_STATUS_ value, or the SDK's
 * status passed on) and appends the last error text behind the text the buffer holds; with a
 * null buffer it only returns the status. Room: the text, at most 21 bytes, or 17 + the wanted
 * ID's length after a tag not found, whichever is more; + 1. Changes neither status nor text. */
KORVEL_API int GetError(char* buffer) KORVEL_NOEXCEPT;

/* Transmit power in dB. */

/* Sends `power_db`, 10 to 30 dB, to the reader as its transmit power. Returns 1 when sent, also
 * when the reader refused it (GetPower shows what it kept); 0 when no reader is open (status 2)
 * or the power is outside 10 to 30 (status 8, nothing sent). Writes no buffer. */
KORVEL_API int SetPower(int power_db) KORVEL_NOEXCEPT;

/* Returns the reader's current transmit power in dB, 5 to 30 (a failed read reads as 5), or -1
 * when no reader is open (status 2). Writes no buffer. */
KORVEL_API int GetPower(void) KORVEL_NOEXCEPT;

/* Returns the reader's optimal transmit power in dB, 5 to 30 (a failed read reads as 5), or -1
 * when no reader is open (status 2). Writes no buffer. */
KORVEL_API int GetOptimalPower(void) KORVEL_NOEXCEPT;

/* Tag operations. A wanted ID is a tag's ID text as ReadTags lists it: two upper-case hex digits
 * per ID byte, compared exactly; only tags whose ID text starts with the accepted prefix are
 * ever matched, read or written. The ID is only read. */

/* WriteTag with mark 1: signs the tag with today's date. Same results. */
KORVEL_API int SignTag(const char* wanted_id) KORVEL_NOEXCEPT;

/* WriteTag with KORVEL_MARK_CLEAR: overwrites the tag's sign record with zeros. Same results. */
KORVEL_API int ClearSign(const char* wanted_id) KORVEL_NOEXCEPT;

/* Reads and verifies the sign record of the first accepted tag whose ID text is `wanted_id`, in
 * one inventory at the reader's present power. Returns 1 when the record is valid and appends
 * "/MARK/DATE" behind the text the buffer holds (mark in decimal, date YYYY-MM-DD, empty for a
 * record without a day count). Room: 2 + 3 + 32 + 1 (32: the text of a date that cannot be
 * converted). Returns 0 and appends nothing when no reader is open (status 2), the ID or the
 * buffer is null, the tag is not in the field (status 1, or 6 when the field is empty), its
 * record cannot be read (the SDK's status), or the record is cleared or not this tag's
 * (status 1, "wrong tag"). */
KORVEL_API int CheckTag(const char* wanted_id, char* buffer) KORVEL_NOEXCEPT;

/* Surveys the field: `attempts` inventories 100 ms apart at Power1 and as many at Power2 when
 * the two differ, else at the reader's present power. Appends "ID:DATE;" behind the text the
 * buffer holds for each accepted tag whose record could be read, once per ID, in the order
 * first seen; DATE is that of its latest read, empty when the record is cleared or does not
 * verify. Room: per tag its ID length + 32 + 2, + 1; an inventory lists at most 65535 tags.
 * Returns 1 whenever the survey ran, even if SDK calls failed (the last one's status stays for
 * GetError); 0 when no reader is open (status 2) or the buffer is null. */
KORVEL_API int ReadTags(char* buffer, int attempts) KORVEL_NOEXCEPT;

#ifdef __cplusplus
}

/* Writes a sign record into blocks 0 and 1 of the first accepted tag whose ID text is
 * `wanted_id`: today's day count, the low 8 bits of `mark` and a check byte; KORVEL_MARK_CLEAR
 * writes zeros instead. When Power1 and Power2 differ, writes at Power1 and, only if that
 * failed, again at Power2; else once at the reader's present power. Returns 1 when written; 0
 * when no reader is open (status 2), the ID is null, the tag is not in the field (status 6) or
 * a block write failed (the SDK's status, "memory write error"). Writes no buffer. C++
 * linkage: C hosts bind KORVEL_WRITETAG_SYMBOL by name. */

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
