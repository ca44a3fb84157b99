// The Win32 side of the platform seam: the settings reader that tells a missing key from any
// value and reads the file through one opening for itself alone, and paths in any script.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "temp_dir.h"
#include "windows_path.h"

namespace korvel::test {
namespace {

constexpr std::int32_t FALLBACK = 77;

struct ProfileCase {
    const char* name;
    const char* content;  // nullptr: no file at all
    const char* section;
    const char* key;
    std::int32_t expected;
};

// The fallback stands only for what is not there; a present key reads as its value even when
// that equals one of the defaults the reader asks with.
TEST(ReadProfileIntTest, PresentKeysReadTheirValueMissingOnesTheFallback) {
    const ProfileCase cases[] = {
        {"Value", "[Options]\r\nPower1=12\r\n", "Options", "Power1", 12},
        {"Zero", "[Options]\r\nPower1=0\r\n", "Options", "Power1", 0},
        {"One", "[Options]\r\nPower1=1\r\n", "Options", "Power1", 1},
        {"TheFallbackItself", "[Options]\r\nPower1=77\r\n", "Options", "Power1", 77},
        {"Negative", "[Options]\r\nPower1=-5\r\n", "Options", "Power1", -5},
        {"LowerCaseNames", "[options]\npower1=25\n", "Options", "Power1", 25},
        {"NotANumber", "[Options]\r\nPower1=abc\r\n", "Options", "Power1", 0},
        {"DigitsThenText", "[Options]\r\nPower1=25abc\r\n", "Options", "Power1", 25},
        {"EmptyValue", "[Options]\r\nPower1=\r\n", "Options", "Power1", FALLBACK},
        {"MissingKey", "[Options]\r\nPower2=25\r\n", "Options", "Power1", FALLBACK},
        {"KeyInAnotherSection", "[Other]\r\nPower1=12\r\n", "Options", "Power1", FALLBACK},
        {"EmptyFile", "", "Options", "Power1", FALLBACK},
        {"NoFile", nullptr, "Options", "Power1", FALLBACK},
    };
    for (const ProfileCase& c : cases) {
        TempDir dir;
        const std::string path = (dir.Path() / "Korvel.ini").string();
        if (c.content != nullptr) {
            WriteFile(dir.Path(), "Korvel.ini", c.content);
        }
        EXPECT_EQ(platform::ReadProfileInt(path, c.section, c.key, FALLBACK), c.expected) << c.name;
    }
}

// The settings file is probed with an exclusive open: while anyone else holds it open, the
// library takes it for absent and keeps its defaults.
TEST(FileReadableTest, OpensForItselfAloneAndNothingElse) {
    TempDir dir;
    const std::string path = WriteFile(dir.Path(), "Korvel.ini", "[Options]\r\nPower1=12\r\n");
    EXPECT_TRUE(platform::FileReadable(path));
    EXPECT_TRUE(platform::FileReadable(path)) << "the probe must close what it opened";

    const HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(platform::FileReadable(path)) << "opened while another handle holds it";
    CloseHandle(other);
    EXPECT_TRUE(platform::FileReadable(path));

    EXPECT_FALSE(platform::FileReadable((dir.Path() / "absent.ini").string()));
    EXPECT_FALSE(platform::FileReadable(dir.Path().string())) << "a directory";
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "absent.ini")) << "the probe created it";
}

// The settings are tested and read through one opening: a file another program holds open is
// absent, one that opens is read, whichever of the encodings Windows' profile reader knows.
TEST(ReadSettingsIntsTest, OneOpeningReadsTheFileInEachEncoding) {
    TempDir dir;
    std::string utf16 = "\xFF\xFE";  // UTF-16LE, as Notepad saves "Unicode"
    for (const char c : std::string("[Options]\r\nPower1=25\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"Ansi", "[Options]\r\nPower1=25\r\n"},
        {"Utf8WithMark", "\xEF\xBB\xBF[Options]\r\nPower1=25\r\n"},
        {"Utf16WithMark", utf16},
    };
    for (const auto& c : cases) {
        const std::string path = WriteFile(dir.Path(), c.name + std::string(".ini"), c.content);
        const auto read = platform::ReadSettingsInts(path, "Options", {"Power1", "Power2"}, 7);
        ASSERT_TRUE(read.has_value()) << c.name;
        EXPECT_EQ(*read, (std::vector<std::int32_t>{25, 7})) << c.name;
    }
    const std::string path = (dir.Path() / "Ansi.ini").string();
    const HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(platform::ReadSettingsInts(path, "Options", {"Power1"}, 7).has_value());
    CloseHandle(other);
    EXPECT_FALSE(
        platform::ReadSettingsInts((dir.Path() / "absent.ini").string(), "Options", {"Power1"}, 7)
            .has_value());
}

// The executable's own path as the loader knows it, in UTF-8, however the room was grown.
TEST(ExecutablePathTest, IsTheRunningProgram) {
    wchar_t path[MAX_PATH] = L"";
    ASSERT_NE(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    EXPECT_EQ(platform::ExecutablePath(), platform::Utf8Path(path));
    EXPECT_EQ(platform::WidePath(platform::ExecutablePath()), path);
}

// Paths in UTF-8 and in the ANSI code page name the same file for the wide calls, so a host's
// ANSI path reads as before and a path in any script reads at all.
TEST(WidePathTest, ReadsUtf8AndAnsiPaths) {
    const std::wstring cyrillic = L"C:\\\x0422\x0435\x0441\x0442\\Korvel.ini";
    EXPECT_EQ(platform::WidePath(platform::Utf8Path(cyrillic)), cyrillic);
    EXPECT_EQ(platform::WidePath("C:\\plain\\Korvel.ini"), L"C:\\plain\\Korvel.ini");
    // Bytes that are no UTF-8 are the ANSI code page's: "Caf\xE9" in code page 1252.
    wchar_t ansi[16] = L"";
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, "Caf\xE9", -1, ansi, 16), 0);
    EXPECT_EQ(platform::WidePath("Caf\xE9"), ansi);
    EXPECT_EQ(platform::WidePath(""), L"");
}

// The settings reader and the file test name a file in a folder whose name the ANSI code page
// may not spell, given as UTF-8 as ExecutablePath gives it.
TEST(ReadProfileIntTest, ReadsAFileInAFolderOfAnyScript) {
    TempDir dir;
    const std::filesystem::path folder = dir.Path() / L"\x0422\x0435\x0441\x0442";
    std::filesystem::create_directory(folder);
    std::ofstream(folder / "Korvel.ini", std::ios::binary) << "[Options]\r\nPower1=25\r\n";
    const std::string path = platform::Utf8Path((folder / "Korvel.ini").wstring());
    EXPECT_TRUE(platform::FileReadable(path));
    EXPECT_EQ(platform::ReadProfileInt(path, "Options", "Power1", FALLBACK), 25);
}

}  // namespace
}  // namespace korvel::test
