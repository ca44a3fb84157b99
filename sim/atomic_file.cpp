/*
 * Saves by writing a temporary file next to the target, checking that the write went through, and
 * only then renaming it over the target. The steps must keep this order, because the rename is the
 * moment readers switch from old content to new. Windows goes through the standard library;
 * elsewhere system calls are used directly, which also allows an fsync and keeping the file mode.
 */
#include "atomic_file.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <filesystem>
#include <fstream>
#include <system_error>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace stsim {

#if defined(_WIN32)

// std::filesystem::rename replaces an existing target on Windows (MoveFileEx with
// MOVEFILE_REPLACE_EXISTING), which is what makes this atomic enough there.
bool ReplaceFileAtomically(const std::string& path, const std::string& content,
                           std::string& error) {
    const std::string temporary = path + ".saving";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Flushed before the check, or a failed write of buffered bytes would first show when the
        // stream closes, after the test. The stream's scope ends before the rename, so the file is
        // closed by then.
        out.flush();
        if (!out) {
            error = "cannot write " + temporary;
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code failure;
    std::filesystem::rename(temporary, path, failure);
    if (failure) {
        error = "cannot rename " + temporary + ": " + failure.message();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

#else

namespace {

// A write may take only part of the bytes, so the loop goes on from what was taken: of 10 bytes
// with 4 written, the next call gets the last 6. A call interrupted by a signal is repeated; a
// return of 0 counts as failure, or the loop might never end.
bool WriteAll(int fd, const std::string& content) {
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& content,
                           std::string& error) {
    // The process id keeps two simulators saving the same file from sharing a temporary.
    const std::string temporary = path + ".saving." + std::to_string(::getpid());
    struct stat original {};
    // The rename puts a new file in the old one's place, so the old permission bits are asked for
    // here; a file that does not exist yet gets 0644.
    const mode_t mode = ::stat(path.c_str(), &original) == 0 ? (original.st_mode & 07777) : 0644;

    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        error = "cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    // fsync before the rename: after a crash the file holds the old or the new tags, not zeros.
    const bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
    // Saved at once, because close may overwrite errno.
    const int write_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        error = "cannot write " + temporary + ": " + std::strerror(written ? errno : write_errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

#endif

}  // namespace stsim
