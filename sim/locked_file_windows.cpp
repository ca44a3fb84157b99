#include <windows.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "locked_file.h"
#include "locked_file_names.h"
#include "windows_path.h"

namespace stsim {
namespace {

using korvel::platform::Utf8Path;
using korvel::platform::WidePath;

// Paths go to the wide-character calls, and into texts as UTF-8: a folder name that the ANSI
// code page cannot spell is named all the same.
std::string Text(const std::filesystem::path& path) { return Utf8Path(path.wstring()); }

// Windows cannot rename over a file that another handle holds open, so the lock is a named
// mutex per real file instead of a lock on the file. The system releases it when its holder
// dies, like a POSIX file lock.
class FileMutex {
  public:
    bool Lock(const std::filesystem::path& real_path, std::string& error) {
        std::string key = Text(real_path);
        for (char& c : key) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const std::string name =
            "Local\\korvel-stapi-sim-" + std::to_string(std::hash<std::string>{}(key));
        handle_ = ::CreateMutexA(nullptr, FALSE, name.c_str());
        if (handle_ == nullptr) {
            error = "cannot create the lock of " + Text(real_path);
            return false;
        }
        const DWORD waited = ::WaitForSingleObject(handle_, INFINITE);
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            error = "cannot lock " + Text(real_path);
            return false;
        }
        held_ = true;
        return true;
    }
    ~FileMutex() {
        if (held_) {
            ::ReleaseMutex(handle_);
        }
        if (handle_ != nullptr) {
            ::CloseHandle(handle_);
        }
    }

  private:
    HANDLE handle_ = nullptr;
    bool held_ = false;
};

bool RealPath(const std::string& path, std::filesystem::path& real_path, std::string& error) {
    std::error_code failure;
    real_path = std::filesystem::canonical(std::filesystem::path(WidePath(path)), failure);
    if (failure) {
        error = "cannot find " + path + ": " + failure.message();
        return false;
    }
    if (!std::filesystem::is_regular_file(real_path, failure)) {
        error = Text(real_path) + " is not a regular file";
        return false;
    }
    return true;
}

bool ReadContent(const std::filesystem::path& real_path, std::string& content, std::string& error) {
    std::ifstream in(real_path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (!in) {
        error = "cannot read " + Text(real_path);
        return false;
    }
    content = buffer.str();
    return true;
}

void RemoveStaleTemporaries(const std::filesystem::path& real_path) {
    std::error_code ignored;
    const std::string file_name = Text(real_path.filename());
    for (const auto& entry :
         std::filesystem::directory_iterator(real_path.parent_path(), ignored)) {
        if (IsTemporaryOf(Text(entry.path().filename()), file_name)) {
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

}  // namespace

bool ReadSharedFile(const std::string& path, std::string& content, std::string& error) {
    std::filesystem::path real_path;
    FileMutex mutex;
    if (!RealPath(path, real_path, error) || !mutex.Lock(real_path, error) ||
        !ReadContent(real_path, content, error)) {
        return false;
    }
    RemoveStaleTemporaries(real_path);
    return true;
}

bool ReplaceSharedFile(const std::string& path, const ContentChange& change, std::string& error) {
    std::filesystem::path real_path;
    FileMutex mutex;
    std::string current;
    if (!RealPath(path, real_path, error) || !mutex.Lock(real_path, error)) {
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(real_path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        error = Text(real_path) + " is read-only";
        return false;
    }
    if (!ReadContent(real_path, current, error)) {
        return false;
    }
    RemoveStaleTemporaries(real_path);
    std::string replacement;
    if (!change(current, replacement, error)) {
        return false;
    }
    const std::string file_name = Text(real_path.filename());
    for (int tries = 0; tries < 100; ++tries) {
        const std::filesystem::path temporary =
            real_path.parent_path() / NewTemporaryName(file_name);
        HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) {
            continue;
        }
        if (handle == INVALID_HANDLE_VALUE) {
            error = "cannot create " + Text(temporary);
            return false;
        }
        DWORD written = 0;
        const bool ok = ::WriteFile(handle, replacement.data(),
                                    static_cast<DWORD>(replacement.size()), &written, nullptr) &&
                        written == replacement.size() && ::FlushFileBuffers(handle);
        ::CloseHandle(handle);
        if (!ok || !::MoveFileExW(temporary.c_str(), real_path.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            error = "cannot replace " + Text(real_path) + " by " + Text(temporary);
            ::DeleteFileW(temporary.c_str());
            return false;
        }
        return true;
    }
    error = "cannot find a free temporary name";
    return false;
}

}  // namespace stsim
