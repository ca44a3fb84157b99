/*
 * Reads a trace into memory and creates or removes a trace file with std::filesystem and the
 * standard streams. The kind of file is checked by path before the open, and the error_code
 * overloads turn failed file queries into codes instead of exceptions. CreateTraceFile returns an
 * open stream that the caller owns until RemoveTraceFile or fclose closes it.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "trace_file.h"

namespace korvel::trace {
namespace {

namespace fs = std::filesystem;

}  // namespace

bool ReadTraceBytes(const std::string& path, std::string& content, std::string& error) {
    content.clear();
    std::error_code failure;
    const fs::file_status status = fs::status(path, failure);
    if (failure) {
        error = "cannot read the file: " + failure.message();
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = fs::is_directory(status) ? NOT_A_TRACE_FOLDER : NOT_A_TRACE_FILE;
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = std::string("cannot read the file: ") + std::strerror(errno);
        return false;
    }
    char buffer[65536];
    // A short last block sets the fail state but still counts in gcount. A file of 70000 bytes
    // gives 65536, then 4464 from a failed read, then 0, which ends the loop.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        const auto n = static_cast<size_t>(file.gcount());
        if (content.size() + n > MAX_TRACE_BYTES) {
            content.clear();
            error = TOO_LARGE;
            return false;
        }
        content.append(buffer, n);
    }
    // The end of the file also sets the fail state, so only bad() tells a read error from a normal
    // end.
    if (file.bad()) {
        error = "cannot read the file";
        return false;
    }
    return true;
}

std::FILE* CreateTraceFile(const std::string& path, std::string& error) {
    std::error_code failure;
    // Unlike status, this does not follow a link, so the link itself is seen.
    const fs::file_status status = fs::symlink_status(path, failure);
    if (fs::is_symlink(status)) {
        error = "a symlink; a trace is written to a regular file only";
        return nullptr;
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        error = "not a regular file";
        return nullptr;
    }
    if (fs::exists(status) && fs::hard_link_count(path, failure) > 1) {
        error = "a file of several hard links; a trace replaces a file of one name only";
        return nullptr;
    }
    // "wb" empties an existing file as it opens, so the checks above have to come first.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::string("cannot create: ") + std::strerror(errno);
    }
    return file;
}

void RemoveTraceFile(std::FILE* file, const std::string& path) {
    // Windows does not delete a file the C runtime still holds open, so the close comes before the
    // removal.
    std::fclose(file);
    std::error_code failure;
    fs::remove(path, failure);
}

}  // namespace korvel::trace
