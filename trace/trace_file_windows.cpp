#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "trace_file.h"
#include "windows_error_text.h"

// Every file here is opened first and then looked at through its handle, never looked up by name
// and opened again, and removed through the same handle: what is checked is what is written,
// read and removed.
namespace korvel::trace {
namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string LastError() { return platform::WindowsErrorText(GetLastError()); }

// A handle closed on every path out, unless released.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

  private:
    HANDLE handle_;
};

// The link itself, not what it points to: a symlink or junction in the trace's place is seen.
HANDLE OpenForTrace(const std::string& path, DWORD access, DWORD disposition) {
    return CreateFileA(path.c_str(), access, SHARE_ALL, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

FileIdentity IdentityIn(const BY_HANDLE_FILE_INFORMATION& information) {
    return {information.dwVolumeSerialNumber,
            (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

// What is wrong with the open `file` as a trace's file, or "".
std::string NotATraceFile(HANDLE file, BY_HANDLE_FILE_INFORMATION& information) {
    if (GetFileType(file) != FILE_TYPE_DISK) {
        return "not a regular file";
    }
    if (!GetFileInformationByHandle(file, &information)) {
        return "cannot inspect: " + LastError();
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return "a symlink; a trace is written to a regular file only";
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return "not a regular file";
    }
    if (information.nNumberOfLinks > 1) {
        return "a file of several hard links; a trace replaces a file of one name only";
    }
    return "";
}

bool EmptyFile(HANDLE file) {
    LARGE_INTEGER start{};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

// Removal when the handle is closed, of the file the handle has open whatever its name.
void RemoveWhenClosed(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Reads from the start of `file` to its end, at most MAX_TRACE_BYTES.
bool ReadWhole(HANDLE file, std::string& content, std::string& error) {
    content.clear();
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
        error = "cannot read the file: " + LastError();
        return false;
    }
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
            error = "cannot read the file: " + LastError();
            return false;
        }
        if (n == 0) {
            return true;
        }
        if (content.size() + n > MAX_TRACE_BYTES) {
            content.clear();
            error = TOO_LARGE;
            return false;
        }
        content.append(buffer, n);
    }
}

}  // namespace

bool ReadTraceBytes(const std::string& path, std::string& content, std::string& error) {
    content.clear();
    if (IsWindowsDeviceName(path)) {
        error = NOT_A_TRACE_FILE;
        return false;
    }
    // Backup semantics: a folder opens too, and is then refused as what it is.
    const Handle file(CreateFileA(path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) {
        error = "cannot read the file: " + LastError();
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file.Get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.Get(), &information)) {
        error = NOT_A_TRACE_FILE;
        return false;
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = NOT_A_TRACE_FOLDER;
        return false;
    }
    return ReadWhole(file.Get(), content, error);
}

std::FILE* CreateTraceFile(const std::string& path, std::string& error) {
    if (IsWindowsDeviceName(path)) {
        error = A_DEVICE_NAME;
        return nullptr;
    }
    // DELETE: RemoveTraceFile removes it through this handle. No truncation on opening: what
    // is in the trace's place is looked at before anything is emptied.
    Handle file(OpenForTrace(path, GENERIC_WRITE | DELETE, OPEN_ALWAYS));
    if (!file.Valid()) {
        error = "cannot create: " + LastError();
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (error = NotATraceFile(file.Get(), information); !error.empty()) {
        return nullptr;
    }
    if (!EmptyFile(file.Get())) {
        error = "cannot empty: " + LastError();
        return nullptr;
    }
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(file.Get()), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        error = "cannot open";
        return nullptr;
    }
    file.Release();  // the descriptor owns it now
    std::FILE* stream = _fdopen(descriptor, "wb");
    if (stream == nullptr) {
        _close(descriptor);
        error = "cannot open";
    }
    return stream;
}

void RemoveTraceFile(std::FILE* file, const std::string&) {
    std::fflush(file);
    RemoveWhenClosed(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
    std::fclose(file);
}

bool IdentityOf(const std::string& path, FileIdentity& identity) {
    const Handle file(CreateFileA(path.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &information)) {
        return false;
    }
    identity = IdentityIn(information);
    return true;
}

HeldTraceFile::~HeldTraceFile() {
    if (native_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(native_));
    }
}

bool HeldTraceFile::Open(const std::string& path, std::string& error) {
    path_ = path;
    if (IsWindowsDeviceName(path)) {
        error = A_DEVICE_NAME;
        return false;
    }
    constexpr DWORD access = GENERIC_READ | GENERIC_WRITE | DELETE;
    HANDLE opened = OpenForTrace(path, access, CREATE_NEW);
    created_ = opened != INVALID_HANDLE_VALUE;
    if (!created_ && GetLastError() == ERROR_FILE_EXISTS) {
        opened = OpenForTrace(path, access, OPEN_EXISTING);
    }
    Handle file(opened);
    if (!file.Valid()) {
        error = "cannot create: " + LastError();
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (error = NotATraceFile(file.Get(), information); !error.empty()) {
        return false;
    }
    identity_ = IdentityIn(information);
    native_ = reinterpret_cast<intptr_t>(file.Release());
    return true;
}

bool HeldTraceFile::Read(std::string& content, std::string& error) const {
    return ReadWhole(reinterpret_cast<HANDLE>(native_), content, error);
}

bool HeldTraceFile::Empty(std::string& error) {
    if (!EmptyFile(reinterpret_cast<HANDLE>(native_))) {
        error = "cannot empty: " + LastError();
        return false;
    }
    return true;
}

bool HeldTraceFile::StillNamed(std::string& why) const {
    const Handle named(OpenForTrace(path_, 0, OPEN_EXISTING));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!named.Valid() || !GetFileInformationByHandle(named.Get(), &information)) {
        why = "cannot read the file: " + LastError();
        return false;
    }
    if (IdentityIn(information) != identity_) {
        why = NAMES_ANOTHER_FILE;
        return false;
    }
    return true;
}

void HeldTraceFile::RemoveIfMade() {
    std::string why;
    if (created_ && native_ != -1 && StillNamed(why)) {
        RemoveWhenClosed(reinterpret_cast<HANDLE>(native_));
        CloseHandle(reinterpret_cast<HANDLE>(native_));
        native_ = -1;
    }
    created_ = false;
}

}  // namespace korvel::trace
