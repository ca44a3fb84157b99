// korvel probe against the simulator: the field as the real SDK is expected to answer gives
// every check ok; each deviation gives differs on its own check and no other, and a non-zero
// exit. --write leaves the tag's memory as it was; --pack writes a folder whose trace replays.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "named_cases.h"
#include "tool_test.h"

namespace korvel::test {
namespace {

using Json = nlohmann::json;

// The verdict of every check of one run, by name.
std::map<std::string, std::string> Verdicts(const Json& report) {
    std::map<std::string, std::string> verdicts;
    for (const Json& check : report.at("checks")) {
        verdicts[check.at("name").get<std::string>()] = check.at("verdict").get<std::string>();
    }
    return verdicts;
}

Json ProbeJson(const FieldFile& field, std::vector<std::string> args, ToolRun& run) {
    args.insert(args.begin(), {"--json", "probe"});
    run = RunKorvel(WithField(field, std::move(args)));
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_EQ(lines.size(), 1u) << Describe(run);
    return Json::parse(lines.empty() ? "null" : lines.front());
}

// The line of `id` in a field file: its memory words are what the tag holds.
std::string TagLine(const std::string& field_text, const std::string& id) {
    const size_t start = field_text.find("tag " + id);
    return start == std::string::npos
               ? ""
               : field_text.substr(start, field_text.find('\n', start) - start);
}

// The test field with a power of two bytes, 64 00, where the library reads one.
std::string PowerOfTwoBytes() {
    std::string field = FieldText();
    const std::string power = "reader power 15\n";
    return field.replace(field.find(power), power.size(), "reader parameter 18 64 00\n");
}

const std::vector<std::string> CHECKS = {
    "discovery", "version",         "power",       "optimal power", "power set",
    "inventory", "accepted prefix", "block reads", "statuses",      "accounting"};

struct Deviation {
    const char* name;
    std::string field;                          // the whole field file
    const char* differs;                        // the one check that differs ("" for none)
    std::vector<std::string> not_checked = {};  // checks that cannot be made after it
};
using ::korvel::test::PrintTo;

const Deviation DEVIATIONS[] = {
    {"AsExpected", FieldText(), ""},
    {"ReaderAtALaterAttempt", FieldText("reader found-from-call 2\n"), "discovery"},
    {"VersionReadFails", FieldText("fault parameter-read 1 status 5\n"), "version"},
    {"PowerOfTwoBytes", PowerOfTwoBytes(), "power"},
    {"OptimalPowerWithoutData", FieldText("fault parameter-no-data 71\n"), "optimal power"},
    {"PowerReadBackOtherThanSet", FieldText("fault parameter-refuse-write 18\n"), "power set"},
    {"IdShorterThanThePrefix", FieldText("tag 3074\n"), "inventory"},
    {"NoTagWithThePrefix", "tag E20034120000000000000001\n", "accepted prefix", {"block reads"}},
    {"OtherBlockSize", FieldText("fault short-read " + UNSIGNED_ID + " block 1 length 3\n"),
     "block reads"},
    {"StatusOfTheLibrarysOwn",
     FieldText("fault read " + UNSIGNED_ID + " block 0 attempt 1 status 6\n"), "statuses"},
    {"ObjectNeverGivenBack", FieldText("fault free-data call 3\n"), "accounting"},
};

class ProbeDeviationTest : public ::testing::TestWithParam<Deviation> {};

TEST_P(ProbeDeviationTest, DiffersOnItsOwnCheckAlone) {
    const Deviation& deviation = GetParam();
    const FieldFile field(deviation.field);
    ToolRun run;
    const Json report = ProbeJson(field, {}, run);
    const std::map<std::string, std::string> verdicts = Verdicts(report);
    for (const std::string& name : CHECKS) {
        const bool skipped = std::find(deviation.not_checked.begin(), deviation.not_checked.end(),
                                       name) != deviation.not_checked.end();
        const std::string expected = name == deviation.differs ? "differs"
                                     : skipped                 ? "not checked"
                                                               : "ok";
        EXPECT_EQ(verdicts.count(name) ? verdicts.at(name) : "(missing)", expected)
            << name << "\n"
            << report.dump(2);
    }
    EXPECT_EQ(verdicts.size(), CHECKS.size());
    const bool all_ok = std::string(deviation.differs).empty();
    EXPECT_EQ(run.exit_code, all_ok ? 0 : 1) << Describe(run);
    EXPECT_EQ(report.at("ok").get<bool>(), all_ok);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeDeviationTest, ::testing::ValuesIn(DEVIATIONS), CaseName());

// The console: a block per check as it is made, then the summary table.
TEST(ProbeTest, PrintsEveryCheckThenTheSummary) {
    const FieldFile field(FieldText("reader found-from-call 2\n"));
    const ToolRun run = RunKorvel(WithField(field, {"probe"}));
    EXPECT_EQ(run.exit_code, 1) << Describe(run);
    const size_t summary = run.out.find("\nsummary\n");
    ASSERT_NE(summary, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("discovery: differs\n  the library relies on: "), std::string::npos);
    EXPECT_LT(run.out.find("accounting: ok"), summary);
    EXPECT_NE(
        run.out.find("  discovery        differs: the reader was found only at attempt 2", summary),
        std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("10 checks: 9 ok, 1 differs, 0 not checked"), std::string::npos);
}

struct WriteCase {
    const char* name;
    std::string faults;
    bool write_ok;
};
const WriteCase WRITES[] = {
    {"Written", "", true},
    {"Block0Refused", "fault write " + SIGNED_ID + " block 0 attempt every status 5\n", false},
    {"Block1RefusedAfterBlock0", "fault write " + SIGNED_ID + " block 1 attempt every status 5\n",
     false},
    {"ReadBackFails",
     "fault read " + SIGNED_ID + " block 0 attempt 2 status 5\n" + "fault read " + SIGNED_ID +
         " block 0 attempt 3 status 5\n" + "fault read " + SIGNED_ID +
         " block 0 attempt 4 status 5\n" + "fault read " + SIGNED_ID +
         " block 0 attempt 5 status 5\n",
     false},
};

class ProbeWriteTest : public ::testing::TestWithParam<WriteCase> {};

// Whatever the write did, the tag holds its original bytes afterwards, and the report says so.
TEST_P(ProbeWriteTest, LeavesTheTagsMemoryAsItWas) {
    const FieldFile field(FieldText(GetParam().faults));
    const std::string before = TagLine(field.Read(), SIGNED_ID);
    ASSERT_FALSE(before.empty());
    ToolRun run;
    const Json report = ProbeJson(field, {"--write", SIGNED_ID}, run);
    EXPECT_EQ(TagLine(field.Read(), SIGNED_ID), before);
    EXPECT_TRUE(report.at("restore_failure").is_null()) << report.dump(2);
    const std::map<std::string, std::string> verdicts = Verdicts(report);
    EXPECT_EQ(verdicts.at("write"), GetParam().write_ok ? "ok" : "differs") << report.dump(2);
    EXPECT_EQ(run.exit_code, GetParam().write_ok ? 0 : 1);
    bool said = false;
    for (const Json& check : report.at("checks")) {
        for (const Json& detail : check.at("details")) {
            said = said ||
                   detail.get<std::string>().find("original bytes 04 91 01 ") != std::string::npos;
        }
    }
    EXPECT_TRUE(said) << report.dump(2);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeWriteTest, ::testing::ValuesIn(WRITES), CaseName());

// A restore that cannot be made is the report's first line.
TEST(ProbeTest, AFailedRestoreIsTheReportsFirstLine) {
    std::string faults;
    for (int attempt = 2; attempt <= 5; ++attempt) {
        faults += "fault write " + SIGNED_ID + " block 0 attempt " + std::to_string(attempt) +
                  " status 5\n";
    }
    const FieldFile field(FieldText(faults));
    const TempDir home;
    const std::string pack = (home.Path() / "pack").string();
    const ToolRun run =
        RunKorvel(WithField(field, {"probe", "--write", SIGNED_ID, "--pack", pack}));
    EXPECT_EQ(run.exit_code, 1) << Describe(run);
    const std::string report = ReadFile(pack + "/report.txt");
    EXPECT_EQ(report.rfind("RESTORE FAILED: " + SIGNED_ID, 0), 0u) << report;
    EXPECT_NE(run.out.find("\nRESTORE FAILED: "), std::string::npos) << run.out;
}

// The pack: report, trace, version and settings; its trace replays with the same verdicts,
// for a field as expected and for one that deviates.
TEST(ProbeTest, PackedTraceReplaysWithTheSameVerdicts) {
    for (const std::string& extra :
         {std::string(), "fault short-read " + UNSIGNED_ID + " block 1 length 1\n"}) {
        const FieldFile field(FieldText(extra));
        const TempDir home;
        const std::string pack = (home.Path() / "pack").string();
        const ToolRun site =
            RunKorvel(WithField(field, {"probe", "--write", SIGNED_ID, "--pack", pack}));
        for (const char* file :
             {"report.txt", "report.json", "probe.trace", "version.txt", "settings.txt"}) {
            EXPECT_TRUE(std::filesystem::is_regular_file(pack + "/" + file)) << file;
        }
        const Json packed = Json::parse(ReadFile(pack + "/report.json"));
        const ToolRun replay = RunKorvel({"--json", "--replay", pack + "/probe.trace", "probe"});
        EXPECT_EQ(replay.exit_code, site.exit_code) << Describe(replay);
        const std::vector<std::string> lines = Lines(replay.out);
        ASSERT_EQ(lines.size(), 1u) << Describe(replay);
        EXPECT_EQ(Verdicts(Json::parse(lines.front())), Verdicts(packed)) << Describe(replay);
    }
}

// --pack never writes over a user's files: a folder that holds anything, or a file, is refused.
TEST(ProbeTest, PackRefusesAFolderThatHoldsFiles) {
    const FieldFile field(FieldText());
    const TempDir home;
    const std::string mine = home.Write("notes.txt", "mine");
    for (const std::string& pack : {home.Path().string(), mine}) {
        const ToolRun run = RunKorvel(WithField(field, {"probe", "--pack", pack}));
        EXPECT_EQ(run.exit_code, 1) << Describe(run);
        EXPECT_NE(run.err.find("error: " + pack), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadFile(mine), "mine");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Options that do not go with the probe are refused before anything is loaded, with exit 2.
TEST(ProbeTest, RefusesOptionsThatDoNotGoWithIt) {
    const TempDir home;
    const std::string pack = (home.Path() / "pack").string();
    const std::string trace = (home.Path() / "x.trace").string();
    const std::vector<std::vector<std::string>> refused = {
        {"--replay", trace, "probe", "--pack", pack},
        {"--record", trace, "probe", "--pack", pack},
        {"--sdk", "/opt/vendor/libstapi.so", "--replay", trace, "probe"},
        {"probe", "--write", "3074"},
    };
    for (const std::vector<std::string>& args : refused) {
        const ToolRun run = RunKorvel(args);
        EXPECT_EQ(run.exit_code, 2) << Describe(run);
    }
    EXPECT_FALSE(std::filesystem::exists(pack));
    EXPECT_FALSE(std::filesystem::exists(trace));
}

// An SDK that cannot be loaded leaves no pack behind: the folder made for it goes again.
TEST(ProbeTest, AnSdkThatCannotBeLoadedLeavesNoPack) {
    const TempDir home;
    const std::string pack = (home.Path() / "pack").string();
    const std::string missing = (home.Path() / "libstapi.so").string();
    const ToolRun run = RunKorvel({"--sdk", missing, "probe", "--pack", pack});
    EXPECT_EQ(run.exit_code, 1) << Describe(run);
    EXPECT_NE(run.err.find("error: cannot load the SDK " + missing), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(pack));
}

// --record FILE records the probe's calls as --pack does, and the trace replays.
TEST(ProbeTest, RecordedProbeReplays) {
    const TempDir home;
    const std::string trace = (home.Path() / "probe.trace").string();
    const ToolRun site = RunKorvel({"--record", trace, "probe"});
    EXPECT_EQ(site.exit_code, 0) << Describe(site);
    const ToolRun replay = RunKorvel({"--replay", trace, "probe"});
    EXPECT_EQ(replay.exit_code, 0) << Describe(replay);
    EXPECT_NE(replay.out.find("10 checks: 10 ok"), std::string::npos) << Describe(replay);
}

// The probe's trace, to --record FILE or into the pack, is written as --record writes one: never
// over a file of the user's or one korvel reads, and an earlier trace is replaced only by a
// probe that runs. The folder made for a pack goes again with its trace file.
TEST(ProbeTest, ItsTraceNeverReplacesAFileItDidNotMake) {
    const TempDir home;
    const std::string earlier = home.Path().string() + "/earlier.trace";
    ASSERT_EQ(RunKorvel({"--record", earlier, "probe"}).exit_code, 0);
    const std::string field = home.Write("field.txt", FieldText());
    const std::string refused_field = home.Write("refused.txt", "frobnicate\n");
    const struct {
        const char* name;
        std::string path;  // the trace's place
        std::vector<std::string> args;
        std::string said;  // what standard error starts with
    } cases[] = {
        {"notes",
         home.Write("notes.txt", "my notes\n"),
         {"probe"},
         ": it holds something other than a trace; korvel replaces only a trace or an empty file"},
        {"field file",
         field,
         {"--field", field, "probe"},
         ": it is the field file korvel would use; a trace goes elsewhere"},
        {"earlier trace, field refused",
         earlier,
         {"--field", refused_field, "probe"},
         "error: field file refused: " + refused_field + ":1: "},
        {"earlier trace, no SDK",
         earlier,
         {"--sdk", "/nonexistent/libstapi.so", "probe"},
         "error: cannot load the SDK /nonexistent/libstapi.so: "},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string before = ReadFile(test.path);
        std::vector<std::string> args{"--record", test.path};
        args.insert(args.end(), test.args.begin(), test.args.end());
        const ToolRun run = RunKorvel(args);
        EXPECT_EQ(run.exit_code, 1) << Describe(run);
        const std::string said = test.said.starts_with(":")
                                     ? "error: cannot write the trace " + test.path + test.said
                                     : test.said;
        EXPECT_EQ(run.err.substr(0, said.size()), said) << Describe(run);
        EXPECT_EQ(ReadFile(test.path), before);
    }
    const std::string pack = (home.Path() / "pack").string();
    const ToolRun refused = RunKorvel({"--field", refused_field, "probe", "--pack", pack});
    EXPECT_EQ(refused.exit_code, 1) << Describe(refused);
    EXPECT_FALSE(std::filesystem::exists(pack));
}

#ifdef KORVEL_OTHER_SDK_DIR
// --sdk: an SDK that is not the simulator, loaded by path with no library in between. Its
// field is empty, so the prefix is seen on no tag; it keeps no count of its own.
TEST(ProbeTest, ProbesAnotherSdkNamedBySdk) {
    const std::string other = std::string(KORVEL_OTHER_SDK_DIR) + "/libstapi.so";
    ToolRun run = RunKorvel({"--json", "--sdk", other, "probe"});
    EXPECT_EQ(run.exit_code, 1) << Describe(run);
    const Json report = Json::parse(run.out);
    EXPECT_EQ(report.at("sdk"), other);
    const std::map<std::string, std::string> verdicts = Verdicts(report);
    EXPECT_EQ(verdicts.at("discovery"), "ok");
    EXPECT_EQ(verdicts.at("version"), "ok");
    EXPECT_EQ(verdicts.at("accepted prefix"), "differs");
    EXPECT_EQ(verdicts.at("block reads"), "not checked");
    EXPECT_EQ(verdicts.at("accounting"), "ok");
    for (const Json& check : report.at("checks")) {
        if (check.at("name") == "version") {
            EXPECT_EQ(check.at("answer"), "parameter 1: 4 bytes DE AD BE EF");
        }
        if (check.at("name") == "accounting") {
            EXPECT_NE(check.at("answer").get<std::string>().find("keeps no count of its own"),
                      std::string::npos);
        }
    }
}
#endif

}  // namespace
}  // namespace korvel::test
