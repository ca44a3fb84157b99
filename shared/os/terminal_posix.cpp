/*
 * Carries out the terminal, pipe and descriptor operations with POSIX calls, mostly one call each.
 * Three of them depend on each other: MakePipe makes the read end non-blocking, ReadArrived needs
 * that to return at once, and WaitForBytes lets a reader sleep in poll until bytes come or the
 * time is up.
 */
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "terminal.h"

namespace korvel::platform {

bool IsTerminal(int descriptor) { return isatty(descriptor) != 0; }

std::string EraseToLineEnd(std::size_t /*drawn*/) { return "\x1b[K"; }

bool WriteText(FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

bool MakePipe(int ends[2]) {
    if (pipe(ends) != 0) {
        return false;
    }
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    // F_SETFL replaces the whole set of status flags, so the present ones are read and kept. The
    // write end stays blocking.
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    return true;
}

long ReadArrived(int descriptor, char* buffer, unsigned size) {
    const ssize_t got = read(descriptor, buffer, size);
    if (got > 0) {
        return static_cast<long>(got);
    }
    // A read of 0 means that the write end is closed and the pipe drained, hence -1; an empty pipe
    // (EAGAIN) or a signal (EINTR) gives 0.
    return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ? -1 : 0;
}

void WaitForBytes(int descriptor, int milliseconds) {
    pollfd ready = {descriptor, POLLIN, 0};
    poll(&ready, 1, milliseconds);
}

void LineBuffered(FILE* stream) { std::setvbuf(stream, nullptr, _IOLBF, 0); }

int Duplicate(int descriptor) { return dup(descriptor); }

bool Redirect(int source, int target) { return dup2(source, target) >= 0; }

bool IsOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }

int OpenNullDevice() { return open("/dev/null", O_WRONLY | O_CLOEXEC); }

int OpenNullInput() { return open("/dev/null", O_RDONLY); }

void Close(int descriptor) { close(descriptor); }

FILE* WriteStream(int descriptor) { return fdopen(descriptor, "w"); }

std::vector<std::string> Arguments(int argc, char* argv[]) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace korvel::platform
