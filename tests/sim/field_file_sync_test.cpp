// A saved field file survives a power cut: the replacement's content reaches the disk before it
// is renamed over the file, and the rename itself once the folder is synced. Neither shows in
// the files afterwards, so the test links the simulator's file code with fsync and renameat
// wrapped (the GNU linker's --wrap) and records the calls in order.
#include <errno.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "locked_file.h"
#include "temp_dir.h"

namespace {

struct SyncCall {
    enum Kind { FILE_SYNC, FOLDER_SYNC, RENAME } kind;
    ino_t inode = 0;       // the synced file's
    std::string new_name;  // the rename's
    bool operator==(const SyncCall&) const = default;
};

bool recording = false;
bool fail_file_sync = false;
std::vector<SyncCall> calls;

}  // namespace

extern "C" int __real_fsync(int fd);
extern "C" int __real_renameat(int from_folder, const char* from, int to_folder, const char* to);

extern "C" int __wrap_fsync(int fd) {
    struct stat status {};
    if (recording && ::fstat(fd, &status) == 0) {
        const bool folder = S_ISDIR(status.st_mode);
        calls.push_back({folder ? SyncCall::FOLDER_SYNC : SyncCall::FILE_SYNC, status.st_ino, ""});
        if (!folder && fail_file_sync) {
            errno = EIO;
            return -1;
        }
    }
    return __real_fsync(fd);
}

extern "C" int __wrap_renameat(int from_folder, const char* from, int to_folder, const char* to) {
    if (recording) {
        calls.push_back({SyncCall::RENAME, 0, to});
    }
    return __real_renameat(from_folder, from, to_folder, to);
}

namespace sim_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class FieldFileSyncTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = dir_.Write("field.txt", "old\n");
        calls.clear();
        recording = true;
    }
    void TearDown() override {
        recording = false;
        fail_file_sync = false;
    }
    bool Replace(std::string& error) {
        return stsim::ReplaceSharedFile(
            path_,
            [](const std::string&, std::string& replacement, std::string&) {
                replacement = "new\n";
                return true;
            },
            error);
    }
    // The folder holds the field file alone: no temporary is left behind.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    korvel::test::TempDir dir_;
    std::string path_;
};

TEST_F(FieldFileSyncTest, SyncsTheNewContentBeforeTheRenameAndTheFolderAfterIt) {
    std::string error;
    ASSERT_TRUE(Replace(error)) << error;
    recording = false;

    struct stat saved {};
    ASSERT_EQ(::stat(path_.c_str(), &saved), 0);
    ASSERT_EQ(calls.size(), 3u);
    // The file synced is the one that became the field file.
    EXPECT_EQ(calls[0], (SyncCall{SyncCall::FILE_SYNC, saved.st_ino, ""}));
    EXPECT_EQ(calls[1], (SyncCall{SyncCall::RENAME, 0, "field.txt"}));
    EXPECT_EQ(calls[2].kind, SyncCall::FOLDER_SYNC);
    EXPECT_EQ(korvel::test::ReadFile(path_), "new\n");
}

TEST_F(FieldFileSyncTest, AFailedSyncLeavesTheFileAsItWas) {
    fail_file_sync = true;
    std::string error;
    EXPECT_FALSE(Replace(error));
    recording = false;

    EXPECT_THAT(error, HasSubstr("cannot write"));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().kind, SyncCall::FILE_SYNC);  // and no rename after it
    EXPECT_EQ(korvel::test::ReadFile(path_), "old\n");
    EXPECT_THAT(FolderNames(), ElementsAre("field.txt"));
}

}  // namespace
}  // namespace sim_test
