// What one korvel process writes to the field file, the next one sees; a field file that
// cannot be read is refused and left as it was.
#include <gtest/gtest.h>

#include <ctime>

#include "tool_test.h"

namespace korvel::test {
namespace {

// Today's date as the library writes it into a record (the tests run the tool with TZ=UTC).
std::string TodayUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

// The lines of `text` that mention `id`, and those that do not.
struct SplitField {
    std::vector<std::string> with_id;
    std::vector<std::string> others;
};

SplitField Split(const std::string& text, const std::string& id) {
    SplitField split;
    for (const std::string& line : Lines(text)) {
        (line.find(id) != std::string::npos ? split.with_id : split.others).push_back(line);
    }
    return split;
}

TEST(ToolFieldFile, SignInOneProcessIsCheckedInTheNext) {
    const FieldFile field(FieldText());
    const std::string before = field.Read();

    const std::string day_before = TodayUtc();
    const ToolRun sign = RunKorvel(WithField(field, {"sign", UNSIGNED_ID}));
    ASSERT_EQ(sign.exit_code, 0) << Describe(sign);
    EXPECT_EQ(sign.out, "signed " + UNSIGNED_ID + "\n");

    // Only the signed tag's line changed; comments and the other tags stay as written.
    const std::string after = field.Read();
    EXPECT_NE(Split(after, UNSIGNED_ID).with_id, Split(before, UNSIGNED_ID).with_id);
    EXPECT_EQ(Split(after, UNSIGNED_ID).others, Split(before, UNSIGNED_ID).others);
    EXPECT_EQ(field.OtherFiles(), 0u) << "a temporary file was left next to the field file";

    const ToolRun check = RunKorvel(WithField(field, {"check", UNSIGNED_ID}));
    const std::string day_after = TodayUtc();
    ASSERT_EQ(check.exit_code, 0) << Describe(check);
    const std::string prefix = UNSIGNED_ID + ": signed on ";
    ASSERT_TRUE(check.out.starts_with(prefix)) << check.out;
    const std::string date = check.out.substr(prefix.size(), 10);
    EXPECT_TRUE(date == day_before || date == day_after) << check.out;
    EXPECT_EQ(check.out.substr(prefix.size() + 10), ", mark 1\n");

    const ToolRun survey = RunKorvel(WithField(field, {"survey", "--attempts", "1"}));
    EXPECT_EQ(Lines(survey.out).at(0), UNSIGNED_ID + "  " + date) << Describe(survey);
}

TEST(ToolFieldFile, WrittenMarksReadBackInTheNextProcess) {
    struct MarkCase {
        std::string mark;
        std::string check_out;  // after ", mark " or the whole error line
    };
    const MarkCase cases[] = {
        {"7", "mark 7"},
        {"0", "mark 0"},
        {"255", "mark 255"},
        {"0x2A", "mark 42"},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.mark);
        const FieldFile field(FieldText());
        const ToolRun write = RunKorvel(WithField(field, {"write", UNSIGNED_ID, c.mark}));
        ASSERT_EQ(write.exit_code, 0) << Describe(write);
        const ToolRun check = RunKorvel(WithField(field, {"check", UNSIGNED_ID}));
        EXPECT_EQ(check.exit_code, 0) << Describe(check);
        EXPECT_TRUE(check.out.ends_with(", " + c.check_out + "\n")) << check.out;
    }
}

TEST(ToolFieldFile, ClearedTagsAreRefusedByCheckAndListedAsNotSigned) {
    // clear, and write with the mark that asks for a cleared record, do the same.
    const std::vector<std::vector<std::string>> clearing = {{"clear", SIGNED_ID},
                                                            {"write", SIGNED_ID, "4294967295"}};
    for (const std::vector<std::string>& args : clearing) {
        SCOPED_TRACE(args.front());
        const FieldFile field(FieldText());
        const ToolRun clear = RunKorvel(WithField(field, args));
        ASSERT_EQ(clear.exit_code, 0) << Describe(clear);
        EXPECT_TRUE(clear.out.starts_with("cleared " + SIGNED_ID)) << clear.out;

        const ToolRun check = RunKorvel(WithField(field, {"check", SIGNED_ID}));
        EXPECT_EQ(check.exit_code, 1);
        EXPECT_EQ(check.err, "error 1 STATUS_SUCCESS: " + BAD_RECORD_SHOWN + "\n");
        const ToolRun survey = RunKorvel(WithField(field, {"survey", "--attempts", "1"}));
        EXPECT_EQ(Lines(survey.out).at(1), SIGNED_ID + "  not signed") << Describe(survey);
    }
}

TEST(ToolFieldFile, MalformedFileIsRefusedWithItsLineAndLeftUntouched) {
    struct Malformed {
        std::string text;
        std::string line;  // ":N:" of the bad line
    };
    const Malformed cases[] = {
        {FieldText("tag " + AcceptedId("B1") + " memory 12\n"), ":9:"},
        {"reader version 01\nreader power 15\nreader colour blue\n", ":3:"},
        {FieldText("tag " + UNSIGNED_ID + "\n"), ":9:"},  // the same ID twice
    };
    for (const Malformed& c : cases) {
        const FieldFile field(c.text);
        SCOPED_TRACE(c.text);
        // sign would write the file if the field had been half loaded.
        const ToolRun run = RunKorvel(WithField(field, {"sign", UNSIGNED_ID}));
        EXPECT_EQ(run.exit_code, 1) << Describe(run);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("error: field file refused: " + field.Path() + c.line))
            << run.err;
        EXPECT_EQ(field.Read(), c.text);
        EXPECT_EQ(field.OtherFiles(), 0u);
    }
}

TEST(ToolFieldFile, MissingFileIsRefused) {
    const FieldFile folder("");
    const std::string missing = folder.Path() + ".absent";
    const ToolRun run = RunKorvel({"--field", missing, "version"});
    EXPECT_EQ(run.exit_code, 1) << Describe(run);
    EXPECT_TRUE(run.err.starts_with("error: field file refused: " + missing)) << run.err;
}

}  // namespace
}  // namespace korvel::test
