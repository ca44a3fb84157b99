// The field-file language as korvel users meet it: what editors write (a byte order mark, CR or
// CRLF line ends) reads as expected; numbers have ranges; 0 never means two things; a path that
// is no file is refused; and the documents' examples are the files shipped under examples/.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "temp_dir.h"
#include "tool_test.h"

namespace korvel::test {
namespace {

const std::filesystem::path EXAMPLES = std::filesystem::path(KORVEL_SOURCE_DIR) / "examples";

// The shipped examples are written for the default accepted prefix; a build for another one
// runs them with its own prefix in place of that one.
std::string ForThisBuild(std::string text) {
    const std::string example_prefix = "3074257BF719";
    for (std::size_t at = text.find(example_prefix); at != std::string::npos;
         at = text.find(example_prefix, at + PREFIX.size())) {
        text.replace(at, example_prefix.size(), PREFIX);
    }
    return text;
}

TEST(ToolFieldLanguage, ByteOrderMarkAndEveryLineEndReadAlike) {
    const std::string lines[] = {"reader version 01 2A FF", "tag " + UNSIGNED_ID,
                                 "tag " + FAR_ID + " min-power 18"};
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
            SCOPED_TRACE((mark.empty() ? "" : "BOM, ") + std::string(end == "\r"   ? "CR"
                                                                     : end == "\n" ? "LF"
                                                                                   : "CRLF"));
            const FieldFile field(mark + lines[0] + end + lines[1] + end + lines[2] + end);
            const ToolRun run = RunKorvel(WithField(field, {"survey", "--attempts", "1"}));
            EXPECT_EQ(run.exit_code, 0) << Describe(run);
            EXPECT_EQ(run.out, UNSIGNED_ID + "  not signed\n" + FAR_ID + "  not signed\n");
        }
    }
}

TEST(ToolFieldLanguage, MistakesAreRefusedWithTheirLineAndNoRawBytes) {
    const struct {
        std::string text;
        std::string message;  // after "FILE:"
    } cases[] = {
        {"tag " + UNSIGNED_ID + " min-power -3\n",
         "1: min-power value must be a whole number from 0 to 30, got '-3'"},
        {"tag " + UNSIGNED_ID + " min-power 99\n",
         "1: min-power value must be a whole number from 0 to 30, got '99'"},
        {"fault inventory call 0 status 9\n",
         "1: call number counts from 1; 'every' means every one"},
        {"reader found-from-call 0\n", "1: call number counts from 1; 'never' means none ever"},
        {"\x1b[31m\xff\xfe\n",
         "1: unknown keyword '\\x1B[31m\\xFF\\xFE' (expected reader, tag or fault)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const FieldFile field(c.text);
        const ToolRun run = RunKorvel(WithField(field, {"version"}));
        EXPECT_EQ(run.exit_code, 1) << Describe(run);
        EXPECT_EQ(run.err, "error: field file refused: " + field.Path() + ":" + c.message + "\n");
    }
}

TEST(ToolFieldLanguage, TheSameWordMeansEveryOrNeverWhereverACallIsCounted) {
    const FieldFile never("reader found-from-call never\n");
    const ToolRun none = RunKorvel(WithField(never, {"--open-attempts", "3", "version"}));
    EXPECT_EQ(none.exit_code, 1) << Describe(none);
    EXPECT_EQ(none.err, "error 2 STATUS_NO_READER: " + NO_READER_SHOWN + "\n");

    const FieldFile every(FieldText("fault inventory call every status 9\n"));
    const ToolRun failing = RunKorvel(WithField(every, {"sign", SIGNED_ID}));
    EXPECT_EQ(failing.exit_code, 1) << Describe(failing);
    EXPECT_EQ(failing.err, "error 9 (an SDK status): the library gives no text with it\n");
}

TEST(ToolFieldLanguage, APathThatIsNotARegularFileIsRefused) {
    const FieldFile field(FieldText());
    const std::string folder = std::filesystem::path(field.Path()).parent_path().string();
    const ToolRun run = RunKorvel({"--field", folder, "survey"});
    EXPECT_EQ(run.exit_code, 1) << Describe(run);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "error: field file refused: " + folder +
                           ": cannot read the file: it is a directory, not a field file\n");
}

// An inventory lists at most 65535 tags (its count is 16 bits): a larger field loads, and
// korvel says once what will go unseen.
TEST(ToolFieldLanguage, AFieldLargerThanAnInventoryIsLoadedWithAWarning) {
    std::string text;
    for (unsigned i = 0; i <= 65535; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "tag %08X\n", i);
        text += line;
    }
    const FieldFile field(text);
    const ToolRun run = RunKorvel(WithField(field, {"version"}));
    EXPECT_EQ(run.exit_code, 0) << Describe(run);
    EXPECT_EQ(run.out, "reader version 012AFF\n");
    EXPECT_EQ(run.err, "warning: " + field.Path() +
                           ": 65536 tags; an inventory lists only the first 65535 it sees (its "
                           "count is 16 bits)\n");
}

// What the documents show of each example is the file under examples/, and does what they say.
TEST(ToolFieldLanguage, DocumentedExamplesAreShippedAndBehaveAsShown) {
    const std::filesystem::path source(KORVEL_SOURCE_DIR);
    const std::string language = ReadFile(source / "docs" / "field-files.md");
    const std::string manual = ReadFile(source / "docs" / "korvel-tool.md");
    for (const char* name : {"broken.txt", "noreader.txt", "script.txt"}) {
        const std::string text = ReadFile(EXAMPLES / name);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_NE(manual.find("$ cat " + std::string(name) + "\n" + text + "$ korvel "),
                  std::string::npos)
            << name << " differs from docs/korvel-tool.md";
    }
    EXPECT_NE(language.find("This is `examples/field.txt`, which holds the same tags as the demo "
                            "field:\n\n```\n" +
                            ReadFile(EXAMPLES / "field.txt") + "```"),
              std::string::npos);

    const ToolRun broken = RunKorvel({"--field", (EXAMPLES / "broken.txt").string(), "survey"});
    EXPECT_EQ(broken.exit_code, 1);
    EXPECT_TRUE(broken.err.ends_with(
        "broken.txt:3: odd number of hex digits in '3074257BF71900000000001'\n"))
        << broken.err;
    EXPECT_NE(manual.find("error: field file refused: broken.txt:3: odd number of hex digits in "
                          "'3074257BF71900000000001'\n"),
              std::string::npos);

    const ToolRun none = RunKorvel(
        {"--field", (EXAMPLES / "noreader.txt").string(), "--open-attempts", "2", "version"});
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_EQ(none.err, "error 2 STATUS_NO_READER: " + NO_READER_SHOWN + "\n");
    EXPECT_NE(manual.find(none.err), std::string::npos) << none.err;

    // The script runs on a copy of the example field, as docs/korvel-tool.md does.
    const FieldFile field(ForThisBuild(ReadFile(EXAMPLES / "field.txt")));
    const ToolRun script = RunKorvel(
        {{"--field", field.Path(), "shell"}, ForThisBuild(ReadFile(EXAMPLES / "script.txt"))});
    EXPECT_EQ(script.exit_code, 1) << Describe(script);
    const std::vector<std::string> out = Lines(script.out);
    ASSERT_EQ(out.size(), 3u) << script.out;
    EXPECT_EQ(out[0], "signed " + AcceptedId("03"));
    EXPECT_TRUE(out[1].starts_with(AcceptedId("03") + ": signed on ")) << out[1];
    EXPECT_EQ(out[2], "cleared " + AcceptedId("03"));
    EXPECT_EQ(script.err, "error 1 STATUS_SUCCESS: " + BAD_RECORD_SHOWN + "\n");
}

// With --trace, the demo shows the calls of opening the reader under the step that opens it.
TEST(ToolFieldLanguage, TracedDemoShowsOpeningCallsUnderTheOpeningStep) {
    const ToolRun run = RunKorvel({"--trace", "demo"});
    ASSERT_EQ(run.exit_code, 0) << Describe(run);
    const std::string out = run.out;
    const size_t open = out.find("\n1. Open the reader");
    const size_t version = out.find("\n2. Ask for its version");
    const size_t discovery = out.find("   sdk: SkyeTek_DiscoverDevices");
    ASSERT_NE(open, std::string::npos) << out;
    ASSERT_NE(version, std::string::npos) << out;
    EXPECT_GT(discovery, open) << out;
    EXPECT_LT(discovery, version) << out;
    EXPECT_EQ(out.find("SkyeTek_DiscoverDevices", version), std::string::npos) << out;
}

}  // namespace
}  // namespace korvel::test
