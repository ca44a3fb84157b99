#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "descriptor.h"
#include "locked_file.h"
#include "locked_file_names.h"

namespace stsim {
namespace {

using korvel::platform::Descriptor;
using korvel::platform::Reason;

// The real file behind a path, open and locked. Locking the file itself rather than a lock
// file of its own leaves nothing behind; since a replacement renames a new file over the
// locked one, the lock only counts once the path still names the locked file.
class LockedFile {
  public:
    bool Lock(const std::string& path, int operation, std::string& error) {
        for (int tries = 0; tries < 1000; ++tries) {
            char* resolved = ::realpath(path.c_str(), nullptr);
            if (resolved == nullptr) {
                error = Reason("cannot find " + path);
                return false;
            }
            real_path_ = resolved;
            std::free(resolved);
            // O_NONBLOCK: a FIFO in the file's place must not hang the open.
            fd_.Reset(::open(real_path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
            if (fd_.Get() < 0) {
                error = Reason("cannot open " + real_path_);
                return false;
            }
            if (::fstat(fd_.Get(), &status_) != 0) {
                error = Reason("cannot inspect " + real_path_);
                return false;
            }
            if (!S_ISREG(status_.st_mode)) {
                error = real_path_ + " is not a regular file";
                return false;
            }
            int locked;
            do {
                locked = ::flock(fd_.Get(), operation);
            } while (locked != 0 && errno == EINTR);
            if (locked != 0) {
                error = Reason("cannot lock " + real_path_);
                return false;
            }
            struct stat now {};
            if (::stat(real_path_.c_str(), &now) == 0 && now.st_dev == status_.st_dev &&
                now.st_ino == status_.st_ino) {
                ::fstat(fd_.Get(), &status_);
                return true;
            }
            // Replaced while we waited for the lock: lock the new file instead.
        }
        error = real_path_ + " keeps being replaced";
        return false;
    }

    bool Read(std::string& content, std::string& error) const {
        content.clear();
        char buffer[65536];
        for (off_t offset = 0;;) {
            const ssize_t n = ::pread(fd_.Get(), buffer, sizeof buffer, offset);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                error = Reason("cannot read " + real_path_);
                return false;
            }
            if (n == 0) {
                return true;
            }
            content.append(buffer, static_cast<size_t>(n));
            offset += n;
        }
    }

    const std::string& RealPath() const { return real_path_; }
    const struct stat& Status() const { return status_; }

  private:
    Descriptor fd_;
    std::string real_path_;
    struct stat status_ {};
};

std::string FolderOf(const std::string& real_path) {
    const size_t slash = real_path.rfind('/');
    return slash == 0 ? "/" : real_path.substr(0, slash);
}

std::string NameOf(const std::string& real_path) {
    return real_path.substr(real_path.rfind('/') + 1);
}

// Called with the file locked: no replacement is under way, so every temporary of the file
// belongs to one that was killed.
void RemoveStaleTemporaries(const std::string& folder, const std::string& file_name) {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(directory)) {
        if (IsTemporaryOf(entry->d_name, file_name)) {
            ::unlinkat(::dirfd(directory), entry->d_name, 0);
        }
    }
    ::closedir(directory);
}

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

// What would make a replacement change more than the content, or write what may not be
// written.
bool MayReplace(const LockedFile& file, std::string& error) {
    const struct stat& status = file.Status();
    if ((status.st_mode & 0222) == 0 || ::access(file.RealPath().c_str(), W_OK) != 0) {
        error = file.RealPath() + " is read-only";
        return false;
    }
    if (status.st_nlink > 1) {
        error = file.RealPath() + " has " + std::to_string(status.st_nlink) +
                " hard links, which a save would split";
        return false;
    }
    return true;
}

// Writes `content` to a new temporary in `folder` that carries the file's owner and mode, and
// syncs it. Returns its name, or "" with `error` set (and nothing left behind).
std::string WriteTemporary(int folder, const std::string& file_name, const struct stat& original,
                           const std::string& content, std::string& error) {
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = NewTemporaryName(file_name);
        // O_EXCL|O_NOFOLLOW: never an existing file, never through a planted symlink.
        Descriptor fd(::openat(folder, name.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.Get() < 0 && errno == EEXIST) {
            continue;
        }
        if (fd.Get() < 0) {
            error = Reason("cannot create a temporary file");
            return "";
        }
        struct stat created {};
        bool ok = ::fstat(fd.Get(), &created) == 0;
        if (ok && (created.st_uid != original.st_uid || created.st_gid != original.st_gid) &&
            ::fchown(fd.Get(), original.st_uid, original.st_gid) != 0) {
            error = Reason("cannot keep the file's owner");
            ok = false;
        }
        // After fchown, which may clear set-id bits.
        if (ok && ::fchmod(fd.Get(), original.st_mode & 07777) != 0) {
            error = Reason("cannot keep the file's mode");
            ok = false;
        }
        if (ok && (!WriteAll(fd.Get(), content) || ::fsync(fd.Get()) != 0)) {
            error = Reason("cannot write " + name);
            ok = false;
        }
        const int close_result = ::close(fd.Release());
        if (ok && close_result != 0) {
            error = Reason("cannot write " + name);
            ok = false;
        }
        if (!ok) {
            ::unlinkat(folder, name.c_str(), 0);
            return "";
        }
        return name;
    }
    error = "cannot find a free temporary name";
    return "";
}

}  // namespace

bool ReadSharedFile(const std::string& path, std::string& content, std::string& error) {
    LockedFile file;
    if (!file.Lock(path, LOCK_SH, error) || !file.Read(content, error)) {
        return false;
    }
    RemoveStaleTemporaries(FolderOf(file.RealPath()), NameOf(file.RealPath()));
    return true;
}

bool ReplaceSharedFile(const std::string& path, const ContentChange& change, std::string& error) {
    LockedFile file;
    std::string current;
    if (!file.Lock(path, LOCK_EX, error) || !MayReplace(file, error) ||
        !file.Read(current, error)) {
        return false;
    }
    const std::string folder_path = FolderOf(file.RealPath());
    const std::string file_name = NameOf(file.RealPath());
    RemoveStaleTemporaries(folder_path, file_name);

    std::string replacement;
    if (!change(current, replacement, error)) {
        return false;
    }
    Descriptor folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) {
        error = Reason("cannot open " + folder_path);
        return false;
    }
    const std::string temporary =
        WriteTemporary(folder.Get(), file_name, file.Status(), replacement, error);
    if (temporary.empty()) {
        return false;
    }
    if (::renameat(folder.Get(), temporary.c_str(), folder.Get(), file_name.c_str()) != 0) {
        error = Reason("cannot rename " + temporary + " to " + file_name);
        ::unlinkat(folder.Get(), temporary.c_str(), 0);
        return false;
    }
    // The rename is durable only once the folder is synced. The file is replaced by now, so a
    // folder that cannot be synced (some file systems refuse) does not make the save fail.
    ::fsync(folder.Get());
    return true;
}

}  // namespace stsim
