#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "descriptor.h"
#include "trace_file.h"

namespace korvel::trace {
namespace {

using platform::Descriptor;
using platform::Reason;

// What is wrong with what `path` names as a file for a trace, said before opening it, so that
// a device or a FIFO is never opened; "" when it is a regular file, a folder (which the open
// refuses in its own words) or nothing.
std::string NotForATrace(const std::string& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || S_ISREG(named.st_mode) || S_ISDIR(named.st_mode)) {
        return "";
    }
    return S_ISLNK(named.st_mode) ? "a symlink; a trace is written to a regular file only"
                                  : "not a regular file";
}

// What is wrong with the open file `fd` as a trace's file, or "".
std::string NotATraceFile(int fd, struct stat& status) {
    if (::fstat(fd, &status) != 0) {
        return Reason("cannot inspect");
    }
    if (!S_ISREG(status.st_mode)) {
        return "not a regular file";
    }
    if (status.st_nlink > 1) {
        return "a file of several hard links; a trace replaces a file of one name only";
    }
    return "";
}

std::string OpenError() {
    return errno == ELOOP   ? "a symlink; a trace is written to a regular file only"
           : errno == ENXIO ? "not a regular file"
                            : std::strerror(errno);
}

FileIdentity IdentityIn(const struct stat& status) {
    return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

// The whole of a regular file, read from its start to its end whatever its size said: the
// bound is on what is read.
bool ReadWhole(int fd, std::string& content, std::string& error) {
    content.clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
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
        if (content.size() + static_cast<size_t>(n) > MAX_TRACE_BYTES) {
            content.clear();
            error = TOO_LARGE;
            return false;
        }
        content.append(buffer, static_cast<size_t>(n));
        at += n;
    }
}

}  // namespace

bool ReadTraceBytes(const std::string& path, std::string& content, std::string& error) {
    content.clear();
    // O_NONBLOCK: a FIFO in the trace's place must not hang the open.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0) {
        error = Reason("cannot read the file");
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? NOT_A_TRACE_FOLDER : NOT_A_TRACE_FILE;
        return false;
    }
    return ReadWhole(file.Get(), content, error);
}

std::FILE* CreateTraceFile(const std::string& path, std::string& error) {
    // No O_TRUNC: what is in the trace's place is looked at before anything is emptied.
    if (error = NotForATrace(path); !error.empty()) {
        return nullptr;
    }
    Descriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666));
    if (file.Get() < 0) {
        error = OpenError();
        return nullptr;
    }
    struct stat status {};
    if (error = NotATraceFile(file.Get(), status); !error.empty()) {
        return nullptr;
    }
    if (::ftruncate(file.Get(), 0) != 0) {
        error = Reason("cannot empty");
        return nullptr;
    }
    std::FILE* stream = ::fdopen(file.Get(), "wb");
    if (stream == nullptr) {
        error = Reason("cannot open");
        return nullptr;
    }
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

bool IdentityOf(const std::string& path, FileIdentity& identity) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    identity = IdentityIn(status);
    return true;
}

HeldTraceFile::~HeldTraceFile() {
    if (native_ >= 0) {
        ::close(static_cast<int>(native_));
    }
}

bool HeldTraceFile::Open(const std::string& path, std::string& error) {
    path_ = path;
    if (error = NotForATrace(path); !error.empty()) {
        return false;
    }
    constexpr int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    created_ = fd >= 0;
    if (!created_ && errno == EEXIST) {
        fd = ::open(path.c_str(), flags);
    }
    Descriptor file(fd);
    if (file.Get() < 0) {
        error = OpenError();
        return false;
    }
    struct stat status {};
    if (error = NotATraceFile(file.Get(), status); !error.empty()) {
        return false;
    }
    identity_ = IdentityIn(status);
    native_ = file.Release();
    return true;
}

bool HeldTraceFile::Read(std::string& content, std::string& error) const {
    return ReadWhole(static_cast<int>(native_), content, error);
}

bool HeldTraceFile::Empty(std::string& error) {
    if (::ftruncate(static_cast<int>(native_), 0) != 0) {
        error = Reason("cannot empty");
        return false;
    }
    return true;
}

bool HeldTraceFile::StillNamed(std::string& why) const {
    struct stat named {};
    if (::lstat(path_.c_str(), &named) != 0) {
        why = Reason("cannot read the file");
        return false;
    }
    if (IdentityIn(named) != identity_) {
        why = NAMES_ANOTHER_FILE;
        return false;
    }
    return true;
}

void HeldTraceFile::RemoveIfMade() {
    std::string why;
    if (created_ && native_ >= 0 && StillNamed(why)) {
        ::unlink(path_.c_str());
    }
    created_ = false;
}

}  // namespace korvel::trace
