#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "terminal.h"
#include "windows_path.h"

namespace korvel::platform {

namespace {

HANDLE HandleOf(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

}  // namespace

// _isatty says yes to every character device, NUL included; a console is what has a mode.
bool IsTerminal(int descriptor) {
    DWORD mode = 0;
    return GetConsoleMode(HandleOf(descriptor), &mode) != 0;
}

std::string EraseToLineEnd(std::size_t drawn) { return std::string(drawn, ' ') + "\r"; }

bool WriteText(FILE* stream, std::string_view text) {
    const int descriptor = _fileno(stream);
    if (!IsTerminal(descriptor)) {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
               std::fflush(stream) == 0;
    }
    // What the stream still holds goes first, then the text as UTF-16.
    if (std::fflush(stream) != 0) {
        return false;
    }
    if (text.empty()) {
        return true;
    }
    const int size = static_cast<int>(text.size());
    std::wstring wide(static_cast<size_t>(size), L'\0');  // never more UTF-16 units than bytes
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), size);
    for (int done = 0; done < length;) {
        DWORD written = 0;
        if (!WriteConsoleW(HandleOf(descriptor), wide.data() + done,
                           static_cast<DWORD>(length - done), &written, nullptr) ||
            written == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<int>(written);
    }
    return length > 0;
}

bool MakePipe(int ends[2]) { return _pipe(ends, 64 * 1024, _O_BINARY | _O_NOINHERIT) == 0; }

// A pipe's descriptor cannot be made non-blocking: PeekNamedPipe says what has arrived, and
// fails once the write end is closed.
long ReadArrived(int descriptor, char* buffer, unsigned size) {
    DWORD arrived = 0;
    if (!PeekNamedPipe(HandleOf(descriptor), nullptr, 0, nullptr, &arrived, nullptr)) {
        return -1;
    }
    if (arrived == 0) {
        return 0;
    }
    const int got = _read(descriptor, buffer, arrived < size ? arrived : size);
    return got > 0 ? got : -1;
}

void WaitForBytes(int /*descriptor*/, int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

void LineBuffered(FILE* stream) { std::setvbuf(stream, nullptr, _IONBF, 0); }

int Duplicate(int descriptor) { return _dup(descriptor); }

bool Redirect(int source, int target) { return _dup2(source, target) == 0; }

bool IsOpen(int descriptor) { return _get_osfhandle(descriptor) != -1; }

int OpenNullDevice() { return _open("NUL", _O_WRONLY | _O_BINARY | _O_NOINHERIT); }

int OpenNullInput() { return _open("NUL", _O_RDONLY | _O_BINARY); }

void Close(int descriptor) { _close(descriptor); }

FILE* WriteStream(int descriptor) { return _fdopen(descriptor, "w"); }

// The command line as Windows keeps it, in UTF-16, to UTF-8: the ANSI argv has '?' for every
// character of a path that the code page cannot spell.
std::vector<std::string> Arguments(int argc, char* argv[]) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(Utf8Path(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

}  // namespace korvel::platform
