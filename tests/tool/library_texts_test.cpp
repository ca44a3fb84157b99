// Every library text korvel prints carries the status's name and the text's English meaning,
// in the human lines and in JSON alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "error_texts.h"
#include "status_table.h"
#include "tool_test.h"

namespace korvel::test {
namespace {

using Json = nlohmann::json;

// Looks each status up by its value as well, so two entries sharing a value but not a text would
// fail here.
TEST(ToolLibraryTexts, EveryTextOfTheLibraryHasItsEnglishMeaning) {
    for (const StatusEntry& entry : STATUS_TABLE) {
        EXPECT_FALSE(entry.english.empty()) << entry.name;
        EXPECT_EQ(StatusEnglish(entry.value), entry.english);
    }
    // The std::string makes this compare characters; two bare char pointers would compare
    // addresses.
    for (const char* english : {error_text::WRITE_ERROR_ENGLISH, error_text::READ_ERROR_ENGLISH,
                                error_text::BAD_RECORD_ENGLISH}) {
        EXPECT_NE(std::string(english), "");
    }
}

// Each case provokes one failure through its simulated field and checks the three JSON members
// that describe it. The check case shows that a command can fail although the library's status is
// STATUS_SUCCESS.
TEST(ToolLibraryTexts, JsonFailuresCarryTheStatusNameAndTheEnglishBesideTheText) {
    const struct {
        std::string field;
        std::vector<std::string> args;
        // Kept as Json and not as a string, so that nullptr can stand for a JSON null in the
        // output.
        Json status_name;
        std::string error;
        std::string message_en;
    } cases[] = {
        {FieldText(),
         {"sign", AcceptedId("FF")},
         "STATUS_TAG_NOT_FOUND",
         TAG_NOT_FOUND_UTF8 + AcceptedId("FF"),
         "tag not found: " + AcceptedId("FF")},
        {FieldText(),
         {"power", "set", "40"},
         "STATUS_BAD_POWER",
         BAD_POWER_UTF8,
         "power out of range: the library takes 10 to 30 dB"},
        {FieldText(),
         {"check", UNSIGNED_ID},
         "STATUS_SUCCESS",
         BAD_RECORD_UTF8,
         "wrong tag: its record is cleared or is not this tag's"},
        // An SDK status has no name of the library's.
        {FieldText("fault write " + UNSIGNED_ID + " block 0 attempt every status 9\n"),
         {"sign", UNSIGNED_ID},
         nullptr,
         WRITE_ERROR_UTF8,
         "memory write error"},
        {"reader found-from-call never\n",
         {"--open-attempts", "1", "version"},
         "STATUS_NO_READER",
         NO_READER_UTF8,
         "reader not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const FieldFile field(c.field);
        std::vector<std::string> args = WithField(field, c.args);
        args.insert(args.begin(), "--json");
        const ToolRun run = RunKorvel(args);
        EXPECT_EQ(run.exit_code, 1) << Describe(run);
        // at(0) throws when korvel printed nothing, which fails the test instead of reading past
        // the end of the vector.
        const Json failure = Json::parse(Lines(run.out).at(0));
        EXPECT_EQ(failure.at("status_name"), c.status_name);
        EXPECT_EQ(failure.at("error"), c.error);
        EXPECT_EQ(failure.at("message_en"), c.message_en);
    }
}

// Every inventory call fails with status 104, yet the survey counts as done and exits with 0.
// Comparing the whole output is what proves that the status is named just once.
TEST(ToolLibraryTexts, SurveyNamesItsLastStatusOnce) {
    const FieldFile field(FieldText("fault inventory call every status 104\n"));
    const ToolRun run = RunKorvel(WithField(field, {"survey", "--attempts", "1"}));
    EXPECT_EQ(run.exit_code, 0) << Describe(run);
    EXPECT_EQ(run.out,
              "no tags listed\n(last status 104 (an SDK status): the library gives no text with "
              "it)\n");
}

// The library reads Korvel.ini beside the host, so this test runs a copy of korvel, the library
// and the simulator from a folder of its own.
TEST(ToolLibraryTexts, OpenReaderWarningNamesTheSettingsFileItCameFrom) {
    // The field file serves two ends here: it is the simulated field, and its parent folder
    // becomes the home of the copies.
    const FieldFile folder(FieldText());
    const std::filesystem::path home = std::filesystem::path(folder.Path()).parent_path();
    for (const char* file : {"korvel", "libKorvel.so", "libstapi.so"}) {
        std::filesystem::copy_file(std::string(KORVEL_BIN_DIR) + "/" + file, home / file);
    }
    // The temporary stream is flushed and closed at the end of this statement, so the settings are
    // on disk before korvel starts. Power1=3 lies below the 10 dB minimum while Power2=20 is
    // within range, so the warning must name Power1.
    std::ofstream(home / "Korvel.ini") << "[Options]\nPower1=3\nPower2=20\n";
    ToolCall call;
    call.program = (home / "korvel").string();
    call.args = {"--field", folder.Path(), "version"};
    const ToolRun run = RunKorvel(call);
    // A bad setting is just a warning: the command still prints its result and exits with 0.
    EXPECT_EQ(run.exit_code, 0) << Describe(run);
    EXPECT_EQ(run.out, "reader version 012AFF\n");
    EXPECT_EQ(run.err, "warning 8 STATUS_BAD_POWER: " + BAD_POWER_SHOWN +
                           ", left by OpenReader applying Power1 of " +
                           (home / "Korvel.ini").string() + "\n");
}

}  // namespace
}  // namespace korvel::test
