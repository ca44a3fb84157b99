/*
 * Reads a trace into memory and creates or removes a trace file through POSIX descriptors. Both
 * the reading and the creating side open first and then inspect the open descriptor with fstat, so
 * the file that was checked is the file that is used. CreateTraceFile hands its caller an open
 * stream; RemoveTraceFile takes such a stream back, closes it and deletes the name only if it
 * still leads to the same file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "trace_file.h"

namespace korvel::trace {
namespace {

// Reads errno, so it must run before another call can overwrite the failed call's code.
std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// A descriptor closed on every path out, unless released.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // Two copies would close the same descriptor number twice.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

}  // namespace

bool ReadTraceBytes(const std::string& path, std::string& content, std::string& error) {
    content.clear();
    // O_NONBLOCK: a FIFO in the trace's place must not hang the open.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    // A failed open skips fstat, which leaves errno as open set it for the message.
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0) {
        error = Reason("cannot read the file");
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? NOT_A_TRACE_FOLDER : NOT_A_TRACE_FILE;
        return false;
    }
    // Read to the end, whatever the size said: the bound is on what is read.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = Reason("cannot read the file");
            return false;
        }
        if (n == 0) {
            return true;
        }
        // Tested before the append, so content never grows past MAX_TRACE_BYTES; a trace of
        // exactly that size passes.
        if (content.size() + static_cast<size_t>(n) > MAX_TRACE_BYTES) {
            content.clear();
            error = TOO_LARGE;
            return false;
        }
        content.append(buffer, static_cast<size_t>(n));
    }
}

std::FILE* CreateTraceFile(const std::string& path, std::string& error) {
    // No O_TRUNC: what is in the trace's place is looked at before anything is emptied.
    Descriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666));
    // O_NOFOLLOW makes a symlink fail with ELOOP, and O_NONBLOCK makes a FIFO without a reader
    // fail with ENXIO.
    if (file.Get() < 0) {
        error = errno == ELOOP   ? "a symlink; a trace is written to a regular file only"
                : errno == ENXIO ? "not a regular file"
                                 : std::strerror(errno);
        return nullptr;
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        error = Reason("cannot inspect");
        return nullptr;
    }
    // A FIFO that has a reader, or a device, opens without error and is caught here.
    if (!S_ISREG(status.st_mode)) {
        error = "not a regular file";
        return nullptr;
    }
    // Emptying the file would also empty it under its other names.
    if (status.st_nlink > 1) {
        error = "a file of several hard links; a trace replaces a file of one name only";
        return nullptr;
    }
    // The "wb" of fdopen does not truncate, so the old content has to go here.
    if (::ftruncate(file.Get(), 0) != 0) {
        error = Reason("cannot empty");
        return nullptr;
    }
    std::FILE* stream = ::fdopen(file.Get(), "wb");
    if (stream == nullptr) {
        error = Reason("cannot open");
        return nullptr;
    }
    // The stream owns the descriptor from here on; without the release, the destructor would close
    // it under the caller.
    file.Release();
    return stream;
}

void RemoveTraceFile(std::FILE* file, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    // Compared while the stream is open, because fileno needs it and the open file keeps its inode
    // number from being reused. lstat makes a symlink now at the path count as a different file.
    const bool same = ::fstat(::fileno(file), &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
                      opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    std::fclose(file);
    if (same) {
        ::unlink(path.c_str());
    }
}

}  // namespace korvel::trace
