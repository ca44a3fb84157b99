/*
 * Standard output is redirected at the descriptor level into a temporary file, so output from
 * stdio and from direct descriptor writes both land there. Stdio's buffer is flushed before each
 * switch, read or truncation, because text still buffered would end up on the wrong side of it.
 * Reading and clearing move the same file offset that writers use.
 */
#include "stdout_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace korvel::test {

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    std::string name = (std::filesystem::temp_directory_path() / "korvel-stdout-XXXXXX").string();
    capture_fd_ = mkstemp(name.data());
    if (capture_fd_ < 0) {
        throw std::runtime_error("mkstemp failed");
    }
    path_ = name;
    saved_stdout_ = dup(STDOUT_FILENO);
    dup2(capture_fd_, STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture() {
    std::fflush(stdout);
    dup2(saved_stdout_, STDOUT_FILENO);
    close(saved_stdout_);
    close(capture_fd_);
    unlink(path_.c_str());
}

std::string StdoutCapture::Text() {
    std::fflush(stdout);
    // Standard output writes at the shared file offset: read from the start, then put it back
    // (Windows has no pread).
    const off_t end = lseek(capture_fd_, 0, SEEK_CUR);
    lseek(capture_fd_, 0, SEEK_SET);
    std::string text;
    char chunk[4096];
    for (;;) {
        const auto got = read(capture_fd_, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    lseek(capture_fd_, end, SEEK_SET);
    return text;
}

std::vector<std::string> StdoutCapture::Lines() {
    std::vector<std::string> lines;
    const std::string text = Text();
    std::size_t start = 0;
    // An empty line in the middle is kept and a final line end adds none: "a\n\nb\n" gives "a", ""
    // and "b".
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void StdoutCapture::Clear() {
    std::fflush(stdout);
    if (ftruncate(capture_fd_, 0) != 0) {
        throw std::runtime_error("ftruncate failed");
    }
    // Truncating leaves the offset where it was; without the rewind the next write would leave a
    // gap of zero bytes before it.
    lseek(capture_fd_, 0, SEEK_SET);
}

}  // namespace korvel::test
