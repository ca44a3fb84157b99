// Saving tag memory into a field file that other processes share: a lock over the whole
// read-modify-write, only the written tag's line changing, the file keeping what it is, and a
// write that cannot be saved failing with the tag's memory unchanged.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "field_fixture.h"

namespace sim_test {

using korvel::test::ReadFile;
using korvel::test::WriteFile;
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string FIRST = "tag 3074257BF719000000000001 memory 1111 2222 3333 4444\n";
const std::string SECOND = "tag 3074257BF719000000000002 memory 0000 0000 0000 0000\n";
const std::string FIELD = "# shared bench\n" + FIRST + SECOND;

class FieldSaveTest : public FieldFileTest {
  protected:
    void SetUp() override {
        FieldFileTest::SetUp();
        Attach("bench.txt", FIELD);
    }
    // The write's status, with what the simulator said on stderr.
    int32_t WriteCapturingStderr(size_t index, uint32_t block, const std::vector<uint8_t>& bytes,
                                 std::string& stderr_text) {
        testing::internal::CaptureStderr();
        const int32_t status = WriteTag(index, block, bytes);
        stderr_text = testing::internal::GetCapturedStderr();
        return status;
    }
    mode_t Mode(const std::string& path) const {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        return status.st_mode & 07777;
    }
};

TEST_F(FieldSaveTest, SaveThatCannotBeMadeFailsTheWriteAndKeepsTheOldMemory) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> spoil;
        bool file_kept;  // the file still holds FIELD afterwards
    };
    const std::vector<Case> cases = {
        {"folder removed",
         [](const std::string& path) {
             std::filesystem::remove_all(std::filesystem::path(path).parent_path());
         },
         false},
        // Refused also when the process could write it anyway (as root can).
        {"read-only file", [](const std::string& path) { ::chmod(path.c_str(), 0444); }, true},
        {"hard link", [](const std::string& path) { ::link(path.c_str(), (path + ".2").c_str()); },
         true},
        {"directory in the file's place",
         [](const std::string& path) {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         false},
        {"file no longer loads",
         [](const std::string& path) {
             std::filesystem::remove(path);
             WriteFile(std::filesystem::path(path).parent_path(), "bench.txt", "reader colour\n");
         },
         false},
        {"tag line now another tag",
         [](const std::string& path) {
             std::filesystem::remove(path);
             WriteFile(std::filesystem::path(path).parent_path(), "bench.txt", SECOND + FIRST);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korvel::test::TempDir dir;
        path_ = dir.Write("bench.txt", FIELD);
        Load();
        c.spoil(path_);

        std::string stderr_text;
        EXPECT_EQ(WriteCapturingStderr(0, 1, {0xAB, 0xCD}, stderr_text), STSIM_STATUS_NOT_SAVED);
        EXPECT_THAT(Memory(0, 4), ElementsAre(0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44));
        EXPECT_THAT(stderr_text, HasSubstr("stapi sim: tag memory not saved to " + path_ + ": "));
        if (c.file_kept) {
            EXPECT_EQ(ReadFile(path_), FIELD);
        }
        ::chmod(path_.c_str(), 0644);
    }
}

// A process that loaded the file earlier must not wipe what others saved since: it reads the
// file again and changes only the lines of the tag it writes.
TEST_F(FieldSaveTest, WritesKeepWhatOtherProcessesSavedSinceTheLoad) {
    const std::string others_first = "tag 3074257BF719000000000001 memory 1111 2222 5555 4444\n";
    const std::string others_second = "tag 3074257BF719000000000002 memory 0491 0188 0000 0000\n";
    std::filesystem::remove(path_);
    dir_.Write("bench.txt", "# shared bench, edited\n" + others_first + others_second);

    ASSERT_EQ(WriteTag(0, 0, {0xAB, 0xCD}), 1);
    EXPECT_EQ(ReadFile(path_),
              "# shared bench, edited\n"
              "tag 3074257BF719000000000001 memory ABCD 2222 5555 4444\n" +
                  others_second);
    // The written tag now holds what the file holds.
    EXPECT_THAT(Memory(0, 4), ElementsAre(0xAB, 0xCD, 0x22, 0x22, 0x55, 0x55, 0x44, 0x44));
}

TEST_F(FieldSaveTest, SavesKeepTheFileWhatItWas) {
    // Mode.
    for (mode_t mode : {mode_t{0664}, mode_t{0600}, mode_t{0640}}) {
        ::chmod(path_.c_str(), mode);
        ASSERT_EQ(WriteTag(0, 0, {0, static_cast<uint8_t>(mode)}), 1);
        EXPECT_EQ(Mode(path_), mode);
    }

    // A symlink stays a symlink; the real file it names is the one saved.
    const std::filesystem::path real_folder = dir_.Path() / "real";
    std::filesystem::create_directory(real_folder);
    const std::string real = WriteFile(real_folder, "bench.txt", FIELD);
    const std::string link = (dir_.Path() / "link.txt").string();
    std::filesystem::create_symlink(real, link);
    path_ = link;
    Load();
    ASSERT_EQ(WriteTag(1, 3, {0x12, 0x34}), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_THAT(ReadFile(real), HasSubstr("0000 0000 0000 1234\n"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(real_folder),
                            std::filesystem::directory_iterator()),
              1);

    // The owner, where this process may give files away.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "keeping another owner needs root";
    }
    ASSERT_EQ(::chown(real.c_str(), 4321, 4322), 0);
    ASSERT_EQ(WriteTag(1, 3, {0x56, 0x78}), 1);
    struct stat status {};
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4322u);
}

// Temporaries get names nobody can guess and are created only as new files; those of killed
// saves, or symlinks planted under such names, go at the next load or save.
TEST_F(FieldSaveTest, TemporariesCannotBeAimedAndStaleOnesGo) {
    const std::string victim = dir_.Write("victim.txt", "victim");
    const auto plant = [&] {
        dir_.Write("bench.txt.saving.Ab3dE6g8", "half a save");
        std::filesystem::create_symlink(
            victim, dir_.Path() / ("bench.txt.saving." + std::to_string(::getpid())));
    };
    dir_.Write("other.txt.saving.Ab3dE6g8", "another file's");
    dir_.Write("bench.txt.saving.not-ours", "not a temporary name");

    plant();
    Load();
    EXPECT_THAT(OtherFiles(), ElementsAre("bench.txt.saving.not-ours", "other.txt.saving.Ab3dE6g8",
                                          "victim.txt"));
    plant();
    ASSERT_EQ(WriteTag(0, 0, {1, 2}), 1);
    EXPECT_THAT(OtherFiles(), ElementsAre("bench.txt.saving.not-ours", "other.txt.saving.Ab3dE6g8",
                                          "victim.txt"));
    EXPECT_EQ(ReadFile(victim), "victim");
}

TEST_F(FieldSaveTest, FifoInTheFilesPlaceIsRefusedAtLoadWithoutWaiting) {
    const std::string fifo = (dir_.Path() / "fifo.txt").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    char error[512] = "";
    EXPECT_EQ(stsim_load_field(fifo.c_str(), error, sizeof error), 0);
    EXPECT_THAT(error, HasSubstr("is not a regular file"));
}

// Several processes, each with the file loaded once, writing their own tag over and over:
// without the lock and the re-read each save would put back the others' old memory.
TEST_F(FieldSaveTest, ConcurrentWritersLoseNothing) {
    std::string text;
    constexpr int WRITERS = 5;
    constexpr int ROUNDS = 30;
    for (int i = 0; i < WRITERS; ++i) {
        text += "tag 3074257BF71900000000010" + std::to_string(i) + " memory 0000 0000\n";
    }
    std::filesystem::remove(path_);
    path_ = dir_.Write("bench.txt", text);
    Load();

    std::vector<pid_t> children;
    for (int writer = 0; writer < WRITERS; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = true;
            for (int round = 0; round < ROUNDS; ++round) {
                ok = WriteTag(static_cast<size_t>(writer), 1,
                              {static_cast<uint8_t>(writer), static_cast<uint8_t>(round)}) == 1 &&
                     ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string expected;
    for (int i = 0; i < WRITERS; ++i) {
        expected += "tag 3074257BF71900000000010" + std::to_string(i) + " memory 0000 0" +
                    std::to_string(i) + "1D\n";
    }
    EXPECT_EQ(ReadFile(path_), expected);
    EXPECT_THAT(OtherFiles(), ElementsAre());
}

}  // namespace
}  // namespace sim_test
