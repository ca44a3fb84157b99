// The capture's file never outlives the test that made it, not even a test that crashes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "stdout_capture.h"

namespace korvel::test {
namespace {

// The capture files in the temporary folder now, by name.
std::vector<std::string> CaptureFilesLeft() {
    std::vector<std::string> left;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("korvel-stdout-", 0) == 0) {
            left.push_back(name);
        }
    }
    return left;
}

TEST(StdoutCaptureTest, CapturesWhileItsFileHasNoName) {
    StdoutCapture capture;
    std::printf("first line\nsecond line\n");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"first line", "second line"}));
    EXPECT_EQ(CaptureFilesLeft(), std::vector<std::string>{});
}

TEST(StdoutCaptureDeathTest, ATestThatCrashesLeavesNoCaptureFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            StdoutCapture capture;
            std::printf("written before the crash\n");
            std::abort();
        },
        "");
    EXPECT_EQ(CaptureFilesLeft(), std::vector<std::string>{});
}

}  // namespace
}  // namespace korvel::test
