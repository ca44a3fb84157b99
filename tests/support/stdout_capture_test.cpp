// The capture's file never outlives the test that made it, not even a test that crashes.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "stdout_capture.h"
#include "temp_dir.h"

namespace korvel::test {
namespace {

// Points TMPDIR, where the capture makes its file, at a folder of the test's own (other
// programs share the machine's), and gives the old value back.
class StdoutCaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* old = std::getenv("TMPDIR")) {
            old_tmpdir_ = old;
        }
        setenv("TMPDIR", dir_.Path().c_str(), 1);
    }
    void TearDown() override {
        if (old_tmpdir_) {
            setenv("TMPDIR", old_tmpdir_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

    // What the capture left in the temporary folder, by name.
    std::vector<std::string> FilesLeft() const {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
            left.push_back(entry.path().filename().string());
        }
        return left;
    }

    TempDir dir_;
    std::optional<std::string> old_tmpdir_;
};

TEST_F(StdoutCaptureTest, CapturesWhileItsFileHasNoName) {
    StdoutCapture capture;
    std::printf("first line\nsecond line\n");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"first line", "second line"}));
    struct stat captured {};
    ASSERT_EQ(fstat(STDOUT_FILENO, &captured), 0);
    EXPECT_EQ(captured.st_nlink, 0u);
    EXPECT_EQ(FilesLeft(), std::vector<std::string>{});
}

using StdoutCaptureDeathTest = StdoutCaptureTest;

TEST_F(StdoutCaptureDeathTest, ATestThatCrashesLeavesNoCaptureFile) {
    // Forked where it stands: a child run from the start would make a folder of its own in
    // this test's and crash before removing it.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(
        {
            StdoutCapture capture;
            std::printf("written before the crash\n");
            std::abort();
        },
        "");
    EXPECT_EQ(FilesLeft(), std::vector<std::string>{});
}

}  // namespace
}  // namespace korvel::test
