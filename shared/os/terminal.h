// The standard streams, terminals and descriptors as the korvel tool uses them: the terminal
// test, text for a console, the progress line's pipe, moving the standard streams'
// descriptors, and the program's arguments as the system gave them. One implementation per
// platform is compiled (terminal_posix.cpp, terminal_windows.cpp).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::platform {

// The descriptors of the three standard streams.
inline constexpr int STANDARD_INPUT = 0;
inline constexpr int STANDARD_OUTPUT = 1;
inline constexpr int STANDARD_ERROR = 2;

// True when `descriptor` is a terminal (a console on Windows; not NUL, which the Windows C
// library counts as a character device like a console).
bool IsTerminal(int descriptor);

// What erases a terminal's line from the cursor on, over `drawn` characters drawn there before:
// the control sequence on a POSIX terminal; on a Windows console, which takes control sequences
// only in a mode that older consoles and Wine's lack, that many spaces and a carriage return.
std::string EraseToLineEnd(std::size_t drawn);

// Writes the UTF-8 `text` to `stream` and flushes it; false when not all of it was written. A
// Windows console is given the text as UTF-16 through WriteConsoleW, so that it shows the
// letters whatever its code page (866, 437: bytes would show as other letters); pipes, files
// and POSIX terminals get the bytes.
bool WriteText(FILE* stream, std::string_view text);

// A pipe for the progress line: `ends[0]` reads what `ends[1]` writes, and no program korvel
// starts inherits either end. Reading never waits (ReadArrived). False on failure.
bool MakePipe(int ends[2]);
// Reads into `buffer` what has arrived at the pipe's read end, without waiting: the count of
// bytes read, 0 when nothing has, -1 when the write end is closed.
long ReadArrived(int descriptor, char* buffer, unsigned size);
// Waits up to `milliseconds` for bytes at the pipe's read end (on Windows, which cannot wait on
// a pipe descriptor, for that long).
void WaitForBytes(int descriptor, int milliseconds);
// Makes `stream` pass each line on as it is written (the Windows C library, which has no line
// buffering, then writes each call through).
void LineBuffered(FILE* stream);

// A new descriptor for what `descriptor` refers to; -1 on failure.
int Duplicate(int descriptor);
// Points `target` at what `source` refers to; false on failure. `source` stays open.
bool Redirect(int source, int target);
// True when `descriptor` is open. A standard stream its caller closed is not, and the next file
// opened would take its number.
bool IsOpen(int descriptor);
// A descriptor that writes into nothing (/dev/null, NUL); -1 on failure.
int OpenNullDevice();
// A descriptor that reads nothing: the end of input at once (/dev/null, NUL); -1 on failure.
int OpenNullInput();
// Closes `descriptor`.
void Close(int descriptor);
// A stream that writes to `descriptor` and owns it; null on failure.
FILE* WriteStream(int descriptor);

// The program's arguments, argv[0] first: on Windows from the UTF-16 command line, in UTF-8, so
// that paths in any folder reach the calls that open them; elsewhere argv as it is.
std::vector<std::string> Arguments(int argc, char* argv[]);

}  // namespace korvel::platform
