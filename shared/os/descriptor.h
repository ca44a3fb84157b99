// A POSIX file descriptor closed on every path out, and the words for a failed call: what the
// POSIX halves of the simulator's shared file and the trace files are built on. Included by
// POSIX sources alone.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace korvel::platform {

// "what: the system's words for errno".
inline std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// Owns a descriptor, closed when it goes, unless released.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

  private:
    int fd_;
};

}  // namespace korvel::platform
