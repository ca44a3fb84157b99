// Each command against a field file: what it prints, where, and its exit code.
#include <gtest/gtest.h>

#include <filesystem>

#include "tool_test.h"

namespace korvel::test {
namespace {

struct Case {
    std::vector<std::string> args;
    std::string expected;  // all of standard output on success, of standard error on failure
};

class ToolCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // The library reads its power settings from Korvel.ini next to the host; the expected
        // outputs assume the defaults (15 dB, then 20 dB).
        ASSERT_FALSE(std::filesystem::exists(std::string(KORVEL_BIN_DIR) + "/Korvel.ini"));
    }

    ToolRun Run(const std::string& field_text, std::vector<std::string> args) {
        const FieldFile field(field_text);
        return RunKorvel(WithField(field, std::move(args)));
    }
};

TEST_F(ToolCommands, SucceedsWithWhatTheLibraryReported) {
    const Case cases[] = {
        {{"version"}, "reader version 012AFF\n"},
        // OpenReader applies the first power setting, 15 dB, over the field's own.
        {{"power"}, "power 15 dB, optimal 22 dB\n"},
        {{"power", "set", "25"}, "power set to 25 dB\n"},
        {{"check", SIGNED_ID}, SIGNED_ID + ": signed on " + SIGNED_DATE + ", mark 1\n"},
        // The library's order: at 15 dB first, then the far tag at 20 dB; the foreign tag never.
        {{"survey"},
         UNSIGNED_ID + "  not signed\n" + SIGNED_ID + "  " + SIGNED_DATE + "\n" + FAR_ID +
             "  not signed\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Run(FieldText(), c.args);
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(run.exit_code, 0) << Describe(run);
        EXPECT_EQ(run.out, c.expected);
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(ToolCommands, FailuresGiveStatusAndUtf8TextOnStandardError) {
    const std::string absent = AcceptedId("FF");
    const Case cases[] = {
        {{"power", "set", "31"}, "error 8 STATUS_BAD_POWER: " + BAD_POWER_SHOWN + "\n"},
        {{"check", UNSIGNED_ID}, "error 1 STATUS_SUCCESS: " + BAD_RECORD_SHOWN + "\n"},
        {{"sign", absent}, "error 6 STATUS_TAG_NOT_FOUND: " + TagNotFoundShown(absent) + "\n"},
        // CheckTag leaves no text when it saw tags but none of them accepted with this ID.
        {{"check", absent}, "error 1 STATUS_SUCCESS: no accepted tag with this ID in the field\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Run(FieldText(), c.args);
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        EXPECT_EQ(run.exit_code, 1) << Describe(run);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.expected);
    }
}

TEST_F(ToolCommands, ReportsFailuresTheReaderAndItsSdkCause) {
    struct FaultCase {
        std::string field;
        std::vector<std::string> args;
        int exit_code;
        std::string out;
        std::string err;
    };
    // The SDK's statuses come without a text; korvel says so once.
    const std::string sdk_five = "the library gives no text with it";
    const FaultCase cases[] = {
        {"reader found-from-call never\n",
         {"--open-attempts", "2", "version"},
         1,
         "",
         "error 2 STATUS_NO_READER: " + NO_READER_SHOWN + "\n"},
        {FieldText("fault write " + UNSIGNED_ID + " block 0 attempt every status 9\n"),
         {"sign", UNSIGNED_ID},
         1,
         "",
         "error 9 (an SDK status): " + WRITE_ERROR_SHOWN + "\n"},
        {FieldText("fault read " + SIGNED_ID + " block 1 attempt every status 7\n"),
         {"check", SIGNED_ID},
         1,
         "",
         "error 7 (an SDK status): " + READ_ERROR_SHOWN + "\n"},
        {FieldText("fault inventory call every status 5\n"),
         {"sign", UNSIGNED_ID},
         1,
         "",
         "error 5 (an SDK status): " + sdk_five + "\n"},
        // ReadTags runs whatever its inventory calls do: a success with the last status.
        {FieldText("fault inventory call every status 5\n"),
         {"survey"},
         0,
         "no tags listed\n(last status 5 (an SDK status): " + sdk_five + ")\n",
         ""},
    };
    for (const FaultCase& c : cases) {
        const ToolRun run = Run(c.field, c.args);
        SCOPED_TRACE(c.field);
        EXPECT_EQ(run.exit_code, c.exit_code) << Describe(run);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
}  // namespace korvel::test
