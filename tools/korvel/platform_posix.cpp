// POSIX implementation of korvel's platform seam.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include "executable_path.h"
#include "platform.h"
#include "shared_library.h"

namespace korvel::tool::platform {

bool IsTerminal(int descriptor) { return isatty(descriptor) != 0; }

// This terminal sequence erases from the cursor to the line's end, so the number of columns drawn
// is not needed.
std::string EraseToLineEnd(std::size_t /*drawn*/) { return "\x1b[K"; }

// The flush is part of the test: a full disk or closed pipe often shows up only when the buffer is
// written out.
bool WriteText(FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

bool MakePipe(int ends[2]) {
    if (pipe(ends) != 0) {
        return false;
    }
    // Neither end passes to a program started with exec. A copy that Redirect makes does not
    // inherit this flag.
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    // The read end alone is non-blocking: a reader can poll without hanging, while a writer waits
    // when the pipe is full instead of losing text.
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    return true;
}

// Turns read's results around: a positive count is bytes, 0 means nothing has arrived yet, and -1
// means the end or a real error. An interrupted read counts as nothing yet.
long ReadArrived(int descriptor, char* buffer, unsigned size) {
    const ssize_t got = read(descriptor, buffer, size);
    if (got > 0) {
        return static_cast<long>(got);
    }
    return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ? -1 : 0;
}

// Readiness, timeout and interruption all just return; the caller learns which by reading.
void WaitForBytes(int descriptor, int milliseconds) {
    pollfd ready = {descriptor, POLLIN, 0};
    poll(&ready, 1, milliseconds);
}

// The C standard allows setvbuf only before other operations on the stream.
void LineBuffered(FILE* stream) { std::setvbuf(stream, nullptr, _IOLBF, 0); }

int Duplicate(int descriptor) { return dup(descriptor); }

// On success dup2 returns the target's number, so 0 is a success too.
bool Redirect(int source, int target) { return dup2(source, target) >= 0; }

bool IsOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }

int OpenNullDevice() { return open("/dev/null", O_WRONLY | O_CLOEXEC); }

int OpenNullInput() { return open("/dev/null", O_RDONLY); }

void Close(int descriptor) { close(descriptor); }

// On success the stream owns the descriptor and fclose closes it; on null the caller still owns
// it.
FILE* WriteStream(int descriptor) { return fdopen(descriptor, "w"); }

std::string ExecutableDirectory() {
    const std::string path = korvel::platform::ExecutablePath();
    const std::size_t slash = path.rfind('/');
    // "/opt/k/bin/korvel" gives "/opt/k/bin"; a path without a slash gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The installed tree's library folder relative to its bin/, as the install rules lay it out.
#ifndef KORVEL_BIN_TO_LIB
#define KORVEL_BIN_TO_LIB "../lib"
#endif

std::vector<RecordLayout> RecordLayouts(const std::string& executable_directory) {
    // With the default define, "/opt/k/bin" leads to "/opt/k/bin/../lib".
    const std::string library_directory = executable_directory + "/" + KORVEL_BIN_TO_LIB;
    return {{executable_directory + "/record", executable_directory},
            {library_directory + "/korvel/record", library_directory}};
}

std::string SharedLibraryFileName(const std::string& base) { return "lib" + base + ".so"; }

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// dlsym on a library's handle also searches its dependencies, so the simulator's control
// functions resolve through the library that loaded it.
void* FindSymbol(void* library, const char* name) {
    return korvel::platform::FindLibraryFunction(library, name);
}

}  // namespace korvel::tool::platform
