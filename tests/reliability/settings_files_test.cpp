// Settings files as they turn up on real machines, read from disk: empty, binary, huge, with
// CRLF, a byte-order mark or no final line end, with duplicates and values past the int range,
// and a directory or a FIFO in the file's place, which must not hang the load.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "config/power_settings.h"
#include "stdout_capture.h"
#include "temp_dir.h"

namespace korvel::test {
namespace {

struct SettingsCase {
    const char* name;
    std::string content;
    std::int32_t power1;
    std::int32_t power2;
};

std::string Binary() {
    std::string bytes;
    for (int i = 0; i < 4096; ++i) {
        bytes += static_cast<char>((i * 37 + 11) % 256);
    }
    return bytes;
}

std::string Huge() {
    std::string text = "[Options]\nPower1=12\n";
    while (text.size() < (1u << 20)) {
        text += "; a comment line that makes the file long\n";
    }
    return text + "Power2=25\n";
}

TEST(SettingsFiles, AnyFileLoadsToSomeValuesAndNeverFails) {
    const SettingsCase cases[] = {
        {"empty", "", 0, 0},
        {"binary", Binary(), 0, 0},
        {"1 MiB long", Huge(), 12, 25},
        {"CRLF", "[Options]\r\nPower1=12\r\nPower2=25\r\n", 12, 25},
        // The reader does not skip a byte-order mark: the first line is not a section then.
        {"UTF-8 BOM", "\xEF\xBB\xBF[Options]\nPower1=12\nPower2=25\n", 0, 0},
        {"UTF-8 BOM on a line of its own", "\xEF\xBB\xBF\n[Options]\nPower1=12\nPower2=25\n", 12,
         25},
        {"no final line end", "[Options]\nPower1=12\nPower2=25", 12, 25},
        {"duplicate sections", "[Options]\nPower1=12\n[Options]\nPower1=13\nPower2=25\n", 12, 0},
        {"duplicate keys", "[Options]\nPower1=12\nPower1=13\nPower2=25\nPower2=26\n", 12, 25},
        // Digits past the int range keep the low 32 bits of the number.
        {"values past the int range", "[Options]\nPower1=4294967308\nPower2=-2147483649\n", 12,
         2147483647},
        {"NUL inside", std::string("[Options]\nPower1=1\0002\nPower2=25\n", 30), 1, 25},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("Korvel.ini", c.content);
        StdoutCapture log;
        LoadPowerSettingsFrom(dir.Path().string());
        EXPECT_EQ(Power1, c.power1);
        EXPECT_EQ(Power2, c.power2);
    }
}

TEST(SettingsFiles, DirectoryOrFifoInTheFilesPlaceLeavesTheDefaults) {
    TempDir dir;
    const std::string place = (dir.Path() / "Korvel.ini").string();
    std::filesystem::create_directory(place);
    Power1 = Power2 = 0;
    LoadPowerSettingsFrom(dir.Path().string());
    EXPECT_EQ(Power1, DEFAULT_POWER1);
    EXPECT_EQ(Power2, DEFAULT_POWER2);

    std::filesystem::remove(place);
    ASSERT_EQ(::mkfifo(place.c_str(), 0644), 0);
    Power1 = Power2 = 0;
    // Opened blocking, a FIFO waits for a writer that never comes.
    LoadPowerSettingsFrom(dir.Path().string());
    EXPECT_EQ(Power1, DEFAULT_POWER1);
    EXPECT_EQ(Power2, DEFAULT_POWER2);
}

}  // namespace
}  // namespace korvel::test
