// The settings load on files in scratch directories, and IniFile's reading of present and
// missing keys.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "config/ini_file.h"
#include "config/power_settings.h"
#include "foundation_support.h"
#include "named_cases.h"

namespace korvel::test {
namespace {

using ::korvel::test::PrintTo;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The directory case is separate because a path of the right name exists there without being a
// file that can be read.
enum class Settings { NO_FILE, FILE_PRESENT, DIRECTORY_NAMED_LIKE_THE_FILE };

struct SettingsCase {
    const char* name;
    Settings kind;
    const char* content;
    std::int32_t power1;
    std::int32_t power2;
    Lines log;
};

class SettingsLoadTest : public ::testing::TestWithParam<SettingsCase> {
  protected:
    // A scratch directory for each case, so that the case without a file does not find one from an
    // earlier case.
    TempDir dir_;
};

TEST_P(SettingsLoadTest, ResetsThenReadsTheFile) {
    const SettingsCase& c = GetParam();
    if (c.kind == Settings::FILE_PRESENT) {
        WriteFile(dir_.Path(), "Korvel.ini", c.content);
    } else if (c.kind == Settings::DIRECTORY_NAMED_LIKE_THE_FILE) {
        fs::create_directory(dir_.Path() / "Korvel.ini");
    }
    // Left over from an earlier load; every load starts from the defaults.
    Power1 = 1;
    // No case expects 1 or 2, so a value that the load failed to reset shows up in the comparisons
    // below.
    Power2 = 2;

    // The load gets the directory, not the file; it adds the name Korvel.ini itself.
    const Lines log = LogOf([&] { LoadPowerSettingsFrom(dir_.Path().string()); });

    EXPECT_EQ(Power1, c.power1);
    EXPECT_EQ(Power2, c.power2);
    EXPECT_EQ(log, c.log);
}

// No file and an empty file differ: the first keeps 15 and 20 and logs nothing, the second counts
// as present and gives 0 and 0 with a log line. Likewise a file with only Power2=25 gives 0 and
// 25, not 15 and 25. The load does not check the range, so -3 and 99 come through unchanged. In
// the Windows-style file 0x19 is 1 * 16 + 9 = 25.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsLoadTest,
    ::testing::Values(
        SettingsCase{"NoFileKeepsTheDefaults", Settings::NO_FILE, "", 15, 20, {}},
        SettingsCase{"BothKeys",
                     Settings::FILE_PRESENT,
                     "[Options]\nPower1=12\nPower2=25\n",
                     12,
                     25,
                     {"** Have power values from INI: 12, 25"}},
        SettingsCase{"WindowsStyleFile",
                     Settings::FILE_PRESENT,
                     "; written on Windows\r\n[options]\r\n  POWER1 = 12\r\npower2=0x19\r\n",
                     12,
                     25,
                     {"** Have power values from INI: 12, 25"}},
        SettingsCase{"OnlyPower2",
                     Settings::FILE_PRESENT,
                     "[Options]\nPower2=25\n",
                     0,
                     25,
                     {"** Have power values from INI: 0, 25"}},
        SettingsCase{"NoOptionsSection",
                     Settings::FILE_PRESENT,
                     "[Other]\nPower1=12\nPower2=25\n",
                     0,
                     0,
                     {"** Have power values from INI: 0, 0"}},
        SettingsCase{
            "EmptyFile", Settings::FILE_PRESENT, "", 0, 0, {"** Have power values from INI: 0, 0"}},
        SettingsCase{"ValuesOutsideThePowerRangeKept",
                     Settings::FILE_PRESENT,
                     "[Options]\nPower1=-3\nPower2=99\n",
                     -3,
                     99,
                     {"** Have power values from INI: -3, 99"}},
        SettingsCase{
            "DirectoryIsNoSettingsFile", Settings::DIRECTORY_NAMED_LIKE_THE_FILE, "", 15, 20, {}}),
    CaseName());

// Any present value reads as itself, whatever it is. A value such as a seeded generator draws is
// among them (from a fixed seed, so that every run reads the same file): a reader that used a
// random draw as its "missing" marker would read it as 0.
TEST(IniFileTest, PresentKeysReadTheirValueMissingOnesZero) {
    std::srand(20260101);
    // The remainder keeps the draw between 0 and 32767, also where rand() has a larger range.
    const std::int32_t drawn_now = std::rand() % 32768;
    // The list includes values around the 16-bit limits (32767, 32768, 65535) and both ends of
    // int, where a narrower type or a reserved marker value would show.
    const std::vector<std::int32_t> values = {0,     1,     12,      15,      30,   32766,
                                              32767, 32768, 65535,   -1,      -30,  drawn_now,
                                              999,   7,     INT_MAX, INT_MIN, 4096, 16384};
    std::string content = "[Options]\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The keys run from Key0 to Key17, so Key1 is also the beginning of Key10 and those after
        // it; a lookup that matched only the start of a name could return the wrong value.
        content += "Key" + std::to_string(i) + "=" + std::to_string(values[i]) + "\n";
    }
    content += "[Other]\nElsewhere=5\n";
    TempDir dir;
    WriteFile(dir.Path(), "Korvel.ini", content);
    const IniFile file((dir.Path() / "Korvel.ini").string());

    // GetInt gives 0 for a missing key and for a stored 0 alike, so only Exists tells whether
    // there is a file.
    ASSERT_TRUE(file.Exists());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(file.GetInt("Options", "Key" + std::to_string(i)), values[i]) << "Key" << i;
    }
    EXPECT_EQ(file.GetInt("Options", "Missing"), 0);
    // The key exists with the value 5, but in [Other]; 0 shows that the lookup stays within the
    // section asked for. The next line does the reverse, with a known key in a section that does
    // not exist.
    EXPECT_EQ(file.GetInt("Options", "Elsewhere"), 0);
    EXPECT_EQ(file.GetInt("Nowhere", "Key1"), 0);

    // The constructor accepts a path without a file; lookups on such an object give 0, just as for
    // a missing key.
    const IniFile absent((dir.Path() / "absent.ini").string());
    EXPECT_FALSE(absent.Exists());
    EXPECT_EQ(absent.GetInt("Options", "Key1"), 0);
}

}  // namespace
}  // namespace korvel::test
