#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "trace_file.h"
#include "windows_path.h"

namespace korvel::trace {
namespace {

namespace fs = std::filesystem;

// The wide-character path: a folder name that the ANSI code page cannot spell is named all the
// same.
fs::path Wide(const std::string& path) { return fs::path(platform::WidePath(path)); }

}  // namespace

bool ReadTraceBytes(const std::string& path, std::string& content, std::string& error) {
    content.clear();
    std::error_code failure;
    const fs::file_status status = fs::status(Wide(path), failure);
    if (failure) {
        error = "cannot read the file: " + failure.message();
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = fs::is_directory(status) ? NOT_A_TRACE_FOLDER : NOT_A_TRACE_FILE;
        return false;
    }
    std::ifstream file(Wide(path), std::ios::binary);
    if (!file) {
        error = std::string("cannot read the file: ") + std::strerror(errno);
        return false;
    }
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        const auto n = static_cast<size_t>(file.gcount());
        if (content.size() + n > MAX_TRACE_BYTES) {
            content.clear();
            error = TOO_LARGE;
            return false;
        }
        content.append(buffer, n);
    }
    if (file.bad()) {
        error = "cannot read the file";
        return false;
    }
    return true;
}

std::FILE* CreateTraceFile(const std::string& path, std::string& error) {
    std::error_code failure;
    const fs::file_status status = fs::symlink_status(Wide(path), failure);
    if (fs::is_symlink(status)) {
        error = "a symlink; a trace is written to a regular file only";
        return nullptr;
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        error = "not a regular file";
        return nullptr;
    }
    if (fs::exists(status) && fs::hard_link_count(Wide(path), failure) > 1) {
        error = "a file of several hard links; a trace replaces a file of one name only";
        return nullptr;
    }
    std::FILE* file = _wfopen(Wide(path).c_str(), L"wb");
    if (file == nullptr) {
        error = std::string("cannot create: ") + std::strerror(errno);
    }
    return file;
}

void RemoveTraceFile(std::FILE* file, const std::string& path) {
    std::fclose(file);
    std::error_code failure;
    fs::remove(Wide(path), failure);
}

}  // namespace korvel::trace
