// Recording and replaying every command of the korvel tool, with the simulator standing in for
// the vendor's SDK: recorded with --record, and at a site through the library path; replayed
// with --replay and STAPI_SIM_REPLAY. Every command must give the same output, error texts,
// progress lines and exit code recorded, replayed and on the simulator alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "named_cases.h"
#include "stapi_sim.h"
#include "temp_dir.h"
#include "tool_test.h"
#include "trace_format.h"

namespace korvel::test {
namespace {

using ::korvel::test::PrintTo;

// Both folders come from the build as macros. Each holds a libstapi.so, the simulator in this one
// and the recorder in the next. The equal file name is what lets a library path put the recorder
// in the simulator's place.
const std::string BIN = KORVEL_BIN_DIR;
const std::string RECORD_DIR = KORVEL_RECORD_DIR;

// The runs are compared in pairs with equal output options: recorded with traced, both showing SDK
// calls, and replayed with plain, neither showing them. Comparing across the pairs would fail on
// the "sdk: " lines alone.
struct Runs {
    ToolRun plain;     // on the simulator
    ToolRun traced;    // on the simulator, with --trace and without --json
    ToolRun recorded;  // through the recording stapi
    ToolRun replayed;  // on the simulator replaying the trace
    std::string trace_path;
};

// The functions of the "sdk: " lines that --trace adds to the output, in order.
std::vector<std::string> SdkFunctions(const std::string& text) {
    std::vector<std::string> functions;
    for (const std::string& line : Lines(text)) {
        const size_t sdk = line.find("sdk: SkyeTek_");
        // A line counts only if "sdk: " is its first text after the indentation, so a message that
        // mentions an SDK call further on is not taken for one.
        if (sdk != std::string::npos && line.find_first_not_of(' ') == sdk) {
            // Skips the five characters of "sdk: " and stops before the bracket. For "  sdk:
            // SkyeTek_FreeData(" the match is at 2 and the bracket at 23, so 23 - 2 - 5 = 16
            // characters are taken from position 7.
            functions.push_back(line.substr(sdk + 5, line.find('(') - sdk - 5));
        }
    }
    return functions;
}

// The library path makes the tool load the recorder, which passes the calls on to the SDK named in
// the second entry and writes them to the file named in the third. The order matters: two tests
// replace the SDK path through index 1.
std::vector<std::pair<std::string, std::string>> RecordingEnvironment(const std::string& trace) {
    return {{"LD_LIBRARY_PATH", RECORD_DIR},
            {"STAPI_RECORD_SDK", BIN + "/libstapi.so"},
            {"STAPI_RECORD_TRACE", trace}};
}

std::vector<std::string> WithoutJson(const std::vector<std::string>& args) {
    // Keeps the order of the other words, since options and their values have to stay next to each
    // other.
    std::vector<std::string> kept;
    for (const std::string& arg : args) {
        if (arg != "--json") {
            kept.push_back(arg);
        }
    }
    return kept;
}

std::vector<std::string> Concat(std::vector<std::string> front,
                                const std::vector<std::string>& back) {
    // The first list is taken by value and extended, so the caller's own list stays as it was.
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

class SiteRecording : public ::testing::Test {
  protected:
    // Runs `args` four times: on the simulator; with --trace (and without --json, so that the
    // SDK calls show); recorded with --record and --trace; replayed with --replay. `field`
    // empty: the built-in field. Each run that signs gets a field of its own.
    Runs RecordAndReplay(const std::vector<std::string>& args, const std::string& field,
                         const std::string& input = "") {
        Runs runs;
        // There is one trace path per test, so a second use of this function in the same test
        // would write over the first trace.
        runs.trace_path = (dir_.Path() / "session.trace").string();
        // Writes the field anew under a name of its own for each run, because signing changes the
        // file and a shared one would let the first run alter what the next one reads. The option
        // is put before the words of the command; with an empty field it is left out altogether.
        const auto with_field = [&](const std::string& name, std::vector<std::string> words) {
            return field.empty() ? words : Concat({"--field", dir_.Write(name, field)}, words);
        };
        runs.plain = RunKorvel(ToolCall{with_field("plain.txt", args), input, {}});
        runs.traced = RunKorvel(
            ToolCall{with_field("traced.txt", Concat({"--trace"}, WithoutJson(args))), input, {}});
        // Has to come before the replay, which reads the file that this run leaves behind.
        runs.recorded = RunKorvel(ToolCall{
            with_field("recorded.txt",
                       Concat({"--record", runs.trace_path, "--trace"}, WithoutJson(args))),
            input,
            {}});
        // Gets no field, not even when the other runs have one: the tool turns down --field beside
        // --replay, and every answer is to come from the trace.
        runs.replayed = RunKorvel(ToolCall{Concat({"--replay", runs.trace_path}, args), input, {}});
        return runs;
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed read
    // is reported, and the caller goes on with whatever the trace then holds.
    static trace::Trace ReadTrace(const std::string& path) {
        trace::Trace trace;
        std::string error;
        EXPECT_TRUE(trace::ReadTraceFile(path, trace, error)) << error;
        return trace;
    }

    TempDir dir_;
};

// One command line of the tool and the world it runs in. The words must not be empty, as the test
// looks at the last one.
struct Command {
    const char* name;
    std::vector<std::string> args;
    std::string extra_field;  // appended to FieldText() (faults); unused for the demo
    std::string input = "";
};

// Gives each command line its own directory and its own four runs.
class EveryCommand : public SiteRecording, public ::testing::WithParamInterface<Command> {};

// No case says what the command should print. The test only demands that the runs agree, which
// makes commands that fail as useful here as commands that succeed.
TEST_P(EveryCommand, ReplaysWhatItRecordedByteForByteAndRecordingChangesNothing) {
    const Command& command = GetParam();
    // The demo is told by its last word and runs on the built-in field, so no field file is
    // written for it.
    const bool demo = command.args.back() == "demo";
    const Runs runs =
        RecordAndReplay(command.args, demo ? "" : FieldText(command.extra_field), command.input);

    // Recording changes no result and adds no SDK call: the simulator saw the same calls, with
    // the same arguments and answers, and the host printed the same.
    EXPECT_EQ(runs.recorded.out, runs.traced.out) << Describe(runs.recorded);
    EXPECT_EQ(runs.recorded.err, runs.traced.err);
    EXPECT_EQ(runs.recorded.exit_code, runs.traced.exit_code);
    // The trace has every one of those calls, in order.
    const std::vector<std::string> sdk_calls = SdkFunctions(runs.traced.out);
    // Two empty lists would compare as equal below, and a run that showed no SDK calls would then
    // pass without proving anything.
    ASSERT_FALSE(sdk_calls.empty()) << Describe(runs.traced);
    const trace::Trace trace = ReadTrace(runs.trace_path);
    std::vector<std::string> traced;
    // Turns the function of each recorded call back into the SDK name, the form in which the "sdk:
    // " lines give it.
    for (const trace::Call& call : trace.calls) {
        traced.push_back(trace::FunctionName(call.function));
    }
    // Comparing whole lists finds a call that is missing, added or out of order.
    EXPECT_EQ(traced, sdk_calls);
    // No --sdk was given, so this is also the check that --record takes the stapi in the tool's
    // own folder by default.
    EXPECT_EQ(trace.sdk, BIN + "/libstapi.so");
    // The replay answers as the SDK did: results, statuses and texts, progress lines.
    EXPECT_EQ(runs.replayed.out, runs.plain.out) << Describe(runs.replayed);
    EXPECT_EQ(runs.replayed.err, runs.plain.err);
    EXPECT_EQ(runs.replayed.exit_code, runs.plain.exit_code);
}

// Covers commands that only read, commands that write, refusals, absent tags, both output forms
// and the shell with several commands in one session. The last cases add a fault line to the
// field, so that the recorded trace holds failed SDK calls which the replay has to return with the
// same status.
INSTANTIATE_TEST_SUITE_P(
    Tool, EveryCommand,
    ::testing::Values(Command{"Version", {"--log", "version"}, ""},
                      Command{"Power", {"--log", "power"}, ""},
                      Command{"PowerSet", {"--log", "power", "set", "22"}, ""},
                      Command{"PowerSetRefused", {"--log", "power", "set", "40"}, ""},
                      Command{"Survey", {"--log", "survey"}, ""},
                      Command{"SurveyOnce", {"--log", "survey", "--attempts", "1"}, ""},
                      Command{"Sign", {"--log", "sign", UNSIGNED_ID}, ""},
                      Command{"Write", {"--log", "write", UNSIGNED_ID, "7"}, ""},
                      Command{"Clear", {"--log", "clear", SIGNED_ID}, ""},
                      Command{"Check", {"--log", "check", SIGNED_ID}, ""},
                      Command{"CheckWrongTag", {"--log", "check", UNSIGNED_ID}, ""},
                      Command{"CheckAbsentTag", {"--log", "check", AcceptedId("FF")}, ""},
                      Command{"SignAbsentTag", {"--log", "sign", AcceptedId("FF")}, ""},
                      Command{"JsonCheck", {"--json", "check", SIGNED_ID}, ""},
                      Command{"JsonSurvey", {"--json", "survey"}, ""},
                      Command{"Shell",
                              {"--log", "shell"},
                              "",
                              "check " + SIGNED_ID + "\nsign " + UNSIGNED_ID + "\ncheck " +
                                  UNSIGNED_ID + "\nclear " + UNSIGNED_ID +
                                  "\npower set 20\nsurvey\nquit\n"},
                      Command{"Demo", {"--log", "demo"}, ""},
                      // An SDK that fails mid-way: the replay fails the same way at the same place.
                      Command{"CheckWithFailingReads",
                              {"--log", "check", SIGNED_ID},
                              "fault read " + SIGNED_ID + " block 1 attempt every status 5\n"},
                      Command{"SignWithAFailingWrite",
                              {"--log", "sign", UNSIGNED_ID},
                              "fault write " + UNSIGNED_ID + " block 1 attempt 1 status 7\n"},
                      Command{"SurveyWithAFailingInventory",
                              {"--json", "survey"},
                              "fault inventory call 2 status 9\n"},
                      Command{"OpenWithAFailingParameterRead",
                              {"--log", "power"},
                              "fault parameter-read 71 status 4\n"}),
    CaseName());

// The number of the first call to `function` in the trace.
int64_t FirstCallTo(const trace::Trace& trace, trace::Function function) {
    // Returns 0 when there is no such call, which cannot be mistaken for a real number because
    // calls count from 1.
    for (const trace::Call& call : trace.calls) {
        if (call.function == function) {
            return call.number;
        }
    }
    return 0;
}

// Records a check of the signed tag and replays it to a check of the unsigned one. Both open the
// reader and take inventory alike, so the first difference is the tag in the first read.
TEST_F(SiteRecording, AReplayOfAnotherCommandDivergesAtItsFirstDifferingCall) {
    const std::string trace_path = (dir_.Path() / "check.trace").string();
    ToolCall record{{"check", SIGNED_ID}, "", RecordingEnvironment(trace_path)};
    // With the recorder in front, the simulator behind it still gets its field through its own
    // variable; the two sets of variables do not get in each other's way.
    record.environment.push_back({"STAPI_SIM_FIELD", dir_.Write("field.txt", FieldText())});
    const ToolRun recorded = RunKorvel(record);
    ASSERT_EQ(recorded.exit_code, 0) << Describe(recorded);
    const int64_t first_read = FirstCallTo(ReadTrace(trace_path), trace::Function::READ_TAG_DATA);
    // A trace without a read would give 0 and make the text expected below meaningless.
    ASSERT_GT(first_read, 0);

    // The same inventory, then the other tag's record is read: the tag differs, first.
    const ToolRun replayed =
        RunKorvel(ToolCall{{"check", UNSIGNED_ID}, "", {{"STAPI_SIM_REPLAY", trace_path}}});
    // The signed tag has handle 2 and the unsigned one handle 1, so the trace expects tag 2 while
    // the host asks for tag 1.
    const std::string reported = "stapi sim: replay diverged at call " +
                                 std::to_string(first_read) +
                                 ": expected SkyeTek_ReadTagData {\"reader\":1,\"tag\":2,";
    // Position 0 means that the report is the first thing on the error output, ahead of the tool's
    // own message.
    ASSERT_EQ(replayed.err.find(reported), 0u) << Describe(replayed);
    EXPECT_NE(replayed.err.find(", got SkyeTek_ReadTagData {\"reader\":1,\"tag\":1,"),
              std::string::npos);
    // Reported once, though every later call fails too.
    EXPECT_EQ(replayed.err.find("replay diverged", reported.size()), std::string::npos);
    EXPECT_EQ(replayed.exit_code, 1);
    // The failed call's status reaches the host, whatever words the tool puts around it.
    EXPECT_NE(replayed.err.find("error " + std::to_string(STSIM_STATUS_REPLAY_DIVERGED) + " "),
              std::string::npos)
        << replayed.err;
}

// The other way for the two sides to differ: the host does the same as when recorded, and the
// trace has been changed.
TEST_F(SiteRecording, AnEditedTraceDivergesAtTheEditedCall) {
    const std::string trace_path = (dir_.Path() / "power.trace").string();
    const ToolRun recorded = RunKorvel(ToolCall{{"power"}, "", RecordingEnvironment(trace_path)});
    ASSERT_EQ(recorded.exit_code, 0) << Describe(recorded);
    // Opening writes the power setting (15 dB, raw 64 hex) through a data object; make the
    // trace say the library wrote another value there.
    std::string text = ReadFile(trace_path);
    // The text includes the parameter and the data handle, so that the edit lands on the arguments
    // of the write and not on the bytes of some read.
    const std::string written = R"("parameter":18,"data":1,"bytes":"64"})";
    const size_t at = text.find(written);
    ASSERT_NE(at, std::string::npos) << text;
    // The new value is still one byte in valid hex, so the trace loads without complaint and the
    // difference shows only when the call is compared.
    text.replace(at, written.size(), R"("parameter":18,"data":1,"bytes":"65"})");
    // The file on disk is still the one recorded. The edit changes a byte and no call, so the
    // number found here holds for the edited trace as well.
    const int64_t edited_call =
        FirstCallTo(ReadTrace(trace_path), trace::Function::SET_SYSTEM_PARAMETER);
    WriteFile(dir_.Path(), "power.trace", text);

    // Expected and got are the reverse of what one might look for: the changed 65 is expected,
    // because the trace is the reference, and the 64 that the library really writes is what was
    // got.
    const ToolRun replayed = RunKorvel({"--replay", trace_path, "power"});
    EXPECT_EQ(
        replayed.err.find("stapi sim: replay diverged at call " + std::to_string(edited_call) +
                          ": expected SkyeTek_SetSystemParameter "
                          R"({"reader":1,"parameter":18,"data":1,"bytes":"65"}, got )"
                          R"(SkyeTek_SetSystemParameter {"reader":1,"parameter":18,)"
                          R"("data":1,"bytes":"64"})"
                          "\n"),
        0u)
        << Describe(replayed);
    EXPECT_EQ(replayed.exit_code, 1);
}

TEST_F(SiteRecording, AtASiteTheLibraryPathBringsInTheRecorderAndHomeReplaysIt) {
    // One command that writes to a tag and one that only reads. They run in the same directory, so
    // the second pass writes over the files of the first.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--log", "sign", UNSIGNED_ID}, {"survey"}}) {
        const std::string trace_path = (dir_.Path() / "site.trace").string();
        // The two runs that reach the simulator get separate field files, since the sign in the
        // first pass would otherwise find the tag already signed the second time.
        ToolCall plain{args, "", {{"STAPI_SIM_FIELD", dir_.Write("plain.txt", FieldText())}}};
        ToolCall at_site{args, "", RecordingEnvironment(trace_path)};
        at_site.environment.push_back({"STAPI_SIM_FIELD", dir_.Write("site.txt", FieldText())});
        const ToolRun expected = RunKorvel(plain);
        const ToolRun recorded = RunKorvel(at_site);
        // Needs neither the recorder nor a field: the variable makes the ordinary simulator answer
        // from the trace.
        const ToolRun replayed = RunKorvel(ToolCall{args, "", {{"STAPI_SIM_REPLAY", trace_path}}});
        // Both are held against the run without any recording, so the recorder must not show at
        // the site and the replay must not show at home.
        for (const ToolRun* run : {&recorded, &replayed}) {
            EXPECT_EQ(run->out, expected.out) << Describe(*run);
            EXPECT_EQ(run->err, expected.err);
            EXPECT_EQ(run->exit_code, expected.exit_code);
        }
        // Guards against a recorder that writes a header and little else, which the comparisons of
        // the output would not notice.
        EXPECT_GT(ReadTrace(trace_path).calls.size(), 10u);
    }
}

// A replay can differ from its trace by stopping early. No call is wrong then, so it can be found
// only once the command has ended.
TEST_F(SiteRecording, AReplayThatLeavesRecordedCallsUnmadeFails) {
    const std::string trace_path = (dir_.Path() / "version.trace").string();
    ASSERT_EQ(RunKorvel({"--record", trace_path, "version"}).exit_code, 0);
    const size_t calls = ReadTrace(trace_path).calls.size();
    std::string text = ReadFile(trace_path);
    // Adds one call that the command will not make. It carries the next number and has no "ret",
    // as FreeData returns nothing, so the trace is still accepted: a recording of N calls becomes
    // a trace of N + 1.
    text += R"({"call":)" + std::to_string(calls + 1) +
            R"(,"fn":"SkyeTek_FreeData","args":{"data":0}})"
            "\n";
    WriteFile(dir_.Path(), "version.trace", text);

    const ToolRun replayed = RunKorvel({"--replay", trace_path, "version"});
    // The command itself goes through and prints its usual result; only the error text and the
    // exit code tell that the replay was incomplete.
    EXPECT_EQ(replayed.out, RunKorvel({"version"}).out);
    EXPECT_EQ(replayed.err, "korvel: replay: the trace has " + std::to_string(calls + 1) +
                                " calls and only the first " + std::to_string(calls) +
                                " were made\n");
    EXPECT_EQ(replayed.exit_code, 1);
}

TEST_F(SiteRecording, ATraceTheSimulatorRefusesIsSaidOnceByKorvel) {
    const std::string path = dir_.Write("bad.trace", R"({"trace":"korvel-stapi-trace","version":9})"
                                                     "\n");
    const ToolRun replayed = RunKorvel({"--replay", path, "version"});
    // The comparison is of the whole error output, so a second report from the simulator would
    // fail it.
    EXPECT_EQ(replayed.err, "error: trace refused: " + path +
                                ":1: trace version 9 is not supported (this build reads 1)\n");
    EXPECT_EQ(replayed.exit_code, 1);
    // The refusal comes before the command starts, so not even the version is printed.
    EXPECT_EQ(replayed.out, "");
}

TEST_F(SiteRecording, OptionsThatDoNotGoTogetherAreUsageErrors) {
    // The files named here are not created. The combination of options alone has to be enough for
    // the error.
    const struct {
        std::vector<std::string> args;
        const char* problem;
    } cases[] = {
        {{"--record", "a.trace", "--replay", "b.trace", "version"},
         "korvel: --record and --replay do not go together\n"},
        {{"--sdk", "/opt/libstapi.so", "version"},
         "korvel: --sdk names the SDK to record; it goes with --record\n"},
        {{"--replay", "a.trace", "--field", "field.txt", "version"},
         "korvel: --replay answers from the trace; leave out --field\n"},
    };
    for (const auto& test : cases) {
        const ToolRun run = RunKorvel(test.args);
        // Usage errors end with 2, while a replay or recording that fails ends with 1.
        EXPECT_EQ(run.exit_code, 2) << Describe(run);
        // Only the start is compared, so the tool is free to print more after the problem.
        EXPECT_EQ(run.err.find(test.problem), 0u) << Describe(run);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(SiteRecording, TraceShowListsCallsTagsAndSignRecords) {
    const std::string trace_path = (dir_.Path() / "shell.trace").string();
    const std::string field = dir_.Write("field.txt", FieldText());
    // The input has no "quit": the shell ends at the end of its input, and does so with exit code
    // 0.
    const ToolRun recorded =
        RunKorvel(ToolCall{{"--field", field, "--record", trace_path, "shell"},
                           "check " + SIGNED_ID + "\nclear " + SIGNED_ID + "\n",
                           {}});
    ASSERT_EQ(recorded.exit_code, 0) << Describe(recorded);

    const ToolRun shown = RunKorvel({"trace", "show", trace_path});
    ASSERT_EQ(shown.exit_code, 0) << Describe(shown);
    const std::vector<std::string> lines = Lines(shown.out);
    // Looks for the text within a single line, wherever that line is in the listing, so these
    // checks say nothing about the order of the lines.
    const auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    // The number of calls is taken from the trace as read by the library code, so the heading is
    // checked against a second reading of the same file.
    EXPECT_EQ(lines.front(), "trace of " + BIN + "/libstapi.so: " +
                                 std::to_string(ReadTrace(trace_path).calls.size()) + " calls");
    // The match ends at the opening bracket, and what the line has after it is left open.
    EXPECT_TRUE(
        lines[1].starts_with("    1  SkyeTek_DiscoverDevices() -> 1 devicelist#1 [device#1]  ("))
        << lines[1];
    // 0x8200 is the 33280 that the trace itself holds as a decimal number.
    EXPECT_TRUE(has("SkyeTek_GetTags(reader#1, 0x8200) -> 1 count=3 taglist#1")) << shown.out;
    EXPECT_TRUE(has("               tag#2 " + SIGNED_ID)) << shown.out;
    // The record check read, verified as the library verifies it; then the clear that wrote.
    const std::string signed_blocks = SignedBlocks(SIGNED_ID, 1169, 1);
    // The helper gives the two blocks as groups of four hex digits with one character between
    // them. The offsets 0, 2, 5 and 7 pick the bytes and step over position 4: "AABB CCDD" becomes
    // "AA BB CC DD".
    const std::string record = signed_blocks.substr(0, 2) + " " + signed_blocks.substr(2, 2) + " " +
                               signed_blocks.substr(5, 2) + " " + signed_blocks.substr(7, 2);
    EXPECT_TRUE(has("               sign record " + record +
                    ": mark 1, dated 2009-03-15, check byte fits the tag"))
        << shown.out;
    // Clearing writes zeros over both blocks, and the listing names such a record as cleared
    // instead of giving it a mark and a date.
    EXPECT_TRUE(has("               sign record 00 00 00 00: cleared")) << shown.out;
    EXPECT_TRUE(has("SkyeTek_WriteTagData(reader#1, tag#")) << shown.out;

    // A missing file and a folder are refused with the same opening words as a trace with bad
    // content, so there is one form of message to look for.
    const ToolRun refused = RunKorvel({"trace", "show", (dir_.Path() / "none.trace").string()});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err.find("error: trace refused: "), 0u) << refused.err;

    const ToolRun folder = RunKorvel({"trace", "show", dir_.Path().string()});
    EXPECT_EQ(folder.exit_code, 1);
    EXPECT_EQ(folder.err, "error: trace refused: " + dir_.Path().string() +
                              ": cannot read the file: it is a directory, not a trace\n");
}

// Without the durations, which the machine decides.
std::string WithoutDurations(const std::string& text) {
    std::string kept;
    for (const std::string& line : Lines(text)) {
        // The duration is the last member of a call, so cutting there also drops the closing
        // brace: a line ending in "ret":1,"us":5} is kept up to "ret":1. Lines without a duration,
        // such as the header, stay whole. The result serves for comparing and is no longer JSON.
        const size_t us = line.rfind(",\"us\":");
        kept += (us == std::string::npos ? line : line.substr(0, us)) + "\n";
    }
    return kept;
}

TEST_F(SiteRecording, AReplayShowsTheCallsAndObjectsTheSimulatorShowedWhenRecorded) {
    const std::string trace_path = (dir_.Path() / "shell.trace").string();
    // Puts reads, writes, a short survey and a power setting into one session, so that many
    // objects are handed out and taken back before it ends.
    const std::string script = "check " + SIGNED_ID + "\nsign " + UNSIGNED_ID + "\nclear " +
                               SIGNED_ID + "\nsurvey --attempts 1\npower set 40\n";
    const ToolRun recorded = RunKorvel(ToolCall{{"--field", dir_.Write("field.txt", FieldText()),
                                                 "--record", trace_path, "--trace", "shell"},
                                                script,
                                                {}});
    // Unlike the replay in RecordAndReplay this one has --trace too, which brings the handle
    // numbers and bytes of each call into the comparison.
    const ToolRun replayed =
        RunKorvel(ToolCall{{"--replay", trace_path, "--trace", "shell"}, script, {}});
    // Every call, argument, handle number, byte and result alike: the objects the replay
    // handed out were numbered, delivered and taken back as the simulator's own were.
    EXPECT_EQ(replayed.out, recorded.out) << Describe(replayed);
    EXPECT_EQ(replayed.err, recorded.err);
    EXPECT_EQ(replayed.exit_code, recorded.exit_code);
    // Equal outputs could both report a wrong release, so the recorded one is checked by itself as
    // well.
    EXPECT_EQ(recorded.out.find("release error"), std::string::npos);
    // Shows that the equal outputs really hold a long list of SDK calls and are not equal for want
    // of any.
    EXPECT_GT(SdkFunctions(replayed.out).size(), 40u);
}

TEST_F(SiteRecording, TheSameSessionRecordsTheSameTrace) {
    const std::string first = (dir_.Path() / "first.trace").string();
    const std::string second = (dir_.Path() / "second.trace").string();
    // Both runs start from the built-in field in a process of their own, so nothing of the first
    // session carries over into the second.
    ASSERT_EQ(RunKorvel({"--record", first, "survey"}).exit_code, 0);
    ASSERT_EQ(RunKorvel({"--record", second, "survey"}).exit_code, 0);
    // Handles have to be numbered anew in each session for this to hold; a pointer value or a time
    // of day in the trace would break it.
    EXPECT_EQ(WithoutDurations(ReadFile(first)), WithoutDurations(ReadFile(second)));
    EXPECT_NE(ReadFile(first).find(R"("fn":"SkyeTek_GetTags","args":{"reader":1,"type":33280})"),
              std::string::npos);
}

// The recorder and the SDK have the same file name, so a wrong path can easily name the recorder.
// Passing calls on to itself would never end, hence the refusal.
TEST_F(SiteRecording, ARecorderToldToRecordItselfRefusesInsteadOfCallingItself) {
    const std::string trace_path = (dir_.Path() / "site.trace").string();
    // One attempt to open is enough, as no later one could turn out differently.
    ToolCall call{{"--open-attempts", "1", "version"}, "", RecordingEnvironment(trace_path)};
    // Index 1 is the STAPI_RECORD_SDK entry made by RecordingEnvironment.
    call.environment[1].second = RECORD_DIR + "/libstapi.so";
    const ToolRun recorded = RunKorvel(call);
    EXPECT_EQ(recorded.exit_code, 1);
    EXPECT_EQ(recorded.err.find("stapi record: STAPI_RECORD_SDK names the recording stapi "
                                "itself, not the SDK; every SDK call fails\n"),
              0u)
        << recorded.err;
}

TEST_F(SiteRecording, ATraceThatCannotBeWrittenIsSaidOnceAndTheCallsGoOn) {
    // The folder in the middle of the path does not exist, so the file cannot be created.
    const std::string unwritable = (dir_.Path() / "no-such-folder" / "site.trace").string();
    const ToolRun plain = RunKorvel({"survey"});
    const ToolRun recorded = RunKorvel(ToolCall{{"survey"}, "", RecordingEnvironment(unwritable)});
    // The recorder must not stop the work at a site: the output and the exit code are those of a
    // run without it, and the only trace of the problem is one line on the error output.
    EXPECT_EQ(recorded.out, plain.out);
    EXPECT_EQ(recorded.exit_code, plain.exit_code);
    EXPECT_EQ(recorded.err, "stapi record: cannot write the trace " + unwritable +
                                ": No such file or directory; SDK calls go on unrecorded\n");
}

TEST_F(SiteRecording, ATraceIsWrittenToARegularFileAloneNeverThroughALinkOrIntoAFifo) {
    // The content is there to show at the end whether anything was written, or the file emptied,
    // through the link.
    const std::string target = dir_.Write("target.txt", "kept\n");
    const std::string link = (dir_.Path() / "link.trace").string();
    std::filesystem::create_symlink(target, link);
    const std::string fifo = (dir_.Path() / "fifo.trace").string();
    // Opening a FIFO to write can wait for a reader that never comes, so the recorder has to turn
    // it down without waiting.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {link, "a symlink; a trace is written to a regular file only"},
        {fifo, "not a regular file"},
        {"/dev/full", "not a regular file"},
    };
    for (const auto& test : cases) {
        // With --record, said before the command runs.
        const ToolRun recorded = RunKorvel({"--record", test.path, "version"});
        // With --record the user asked for a trace, so the tool gives up at once if it cannot have
        // one. Below, the same path given through the environment costs only the trace and the
        // command succeeds.
        EXPECT_EQ(recorded.exit_code, 1) << Describe(recorded);
        EXPECT_EQ(recorded.err,
                  "error: cannot write the trace " + test.path + ": " + test.why + "\n");
        EXPECT_EQ(recorded.out, "");
        // At a site, the recorder says it and the host's calls go on.
        const ToolRun site = RunKorvel(ToolCall{{"version"}, "", RecordingEnvironment(test.path)});
        EXPECT_EQ(site.exit_code, 0) << Describe(site);
        EXPECT_EQ(site.err, "stapi record: cannot write the trace " + test.path + ": " + test.why +
                                "; SDK calls go on unrecorded\n");
    }
    // After three paths and two ways of recording, the file behind the link still has its content.
    EXPECT_EQ(ReadFile(target), "kept\n");
}

TEST_F(SiteRecording, ATraceCutShortIsRemovedAndFailsTheRecording) {
    const std::string trace_path = (dir_.Path() / "short.trace").string();
    // Files of this process may not grow past 1 KiB (in blocks of 512 or 1024 bytes); the
    // signal that would end it is ignored, so a write past the limit fails instead.
    ToolCall call{{"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", KORVEL_TOOL_PATH,
                   "--record", trace_path, "survey"},
                  "",
                  {}};
    // The shell takes the tool's path as $0 and the words after it as $@. With exec the tool
    // replaces the shell, and both the file size limit and the ignored signal stay in force for
    // it.
    call.program = "/bin/sh";
    const ToolRun recorded = RunKorvel(call);
    EXPECT_EQ(recorded.exit_code, 1) << Describe(recorded);
    // The limit strikes the trace file only; the survey itself prints the same as without a
    // recording.
    EXPECT_EQ(recorded.out, RunKorvel({"survey"}).out);
    EXPECT_NE(recorded.err.find("stapi record: cannot write the trace " + trace_path +
                                ": File too large; it is removed, and SDK calls go on "
                                "unrecorded\n"),
              std::string::npos)
        << recorded.err;
    // The tool reads the trace back after the command. The recorder has removed the file by then,
    // so that reading fails, and this is what turns the exit code to 1.
    EXPECT_TRUE(recorded.err.ends_with(
        "korvel: --record: the trace was not written in full: " + trace_path +
        ": cannot read the file: No such file or directory\n"))
        << recorded.err;
    // A partial trace would look like a valid recording of a shorter session, so none is left
    // behind.
    EXPECT_FALSE(std::filesystem::exists(trace_path));
}

TEST_F(SiteRecording, RecordLeavesEveryFileItDidNotMakeAsItWas) {
    const std::string old_trace = ReadFile(std::string(KORVEL_RECORD_FIXTURES) + "/survey.trace");
    ASSERT_FALSE(old_trace.empty());
    const std::string library_copy = (dir_.Path() / "copy-of-libKorvel.so").string();
    std::filesystem::copy_file(BIN + "/libKorvel.so", library_copy);
    const std::string refused_field = dir_.Write("refused.txt", "frobnicate\n");
    const std::string not_a_trace =
        ": it holds something other than a trace; korvel replaces only a trace or an empty file\n";
    const struct {
        const char* name;
        std::string content;            // "" for the copy of the library, already there
        std::vector<std::string> args;  // the trace's path follows --record; "@" stands for it
        std::string why;                // after "error: cannot ... PATH" or "error: ..."
    } cases[] = {
        {"a.txt", "my notes\n", {"--sdk", "/nonexistent/libstapi.so", "version"}, not_a_trace},
        {"b.txt", "my notes\n", {"--library", "/nonexistent.so", "version"}, not_a_trace},
        {"f.txt",
         FieldText(),
         {"--field", "@", "sign", UNSIGNED_ID},
         ": it is the field file korvel would use; a trace goes elsewhere\n"},
        {"copy-of-libKorvel.so",
         "",
         {"--library", "@", "version"},
         ": it is the library korvel would use; a trace goes elsewhere\n"},
        // A trace of an earlier recording may be replaced, but only by a command that runs.
        {"old-a.trace",
         old_trace,
         {"--sdk", "/nonexistent/libstapi.so", "version"},
         "cannot load the SDK to record: cannot load /nonexistent/libstapi.so: "},
        {"old-b.trace",
         old_trace,
         {"--library", "/nonexistent.so", "version"},
         "cannot load /nonexistent.so: "},
        {"old-c.trace",
         old_trace,
         {"--field", refused_field, "version"},
         "field file refused: " + refused_field + ":1: "},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path =
            test.content.empty() ? library_copy : dir_.Write(test.name, test.content);
        const std::string before = ReadFile(path);
        std::vector<std::string> args{"--record", path};
        for (const std::string& arg : test.args) {
            args.push_back(arg == "@" ? path : arg);
        }
        const ToolRun run = RunKorvel(args);
        EXPECT_EQ(run.exit_code, 1) << Describe(run);
        EXPECT_EQ(run.out, "");
        const std::string said = test.why.starts_with(":")
                                     ? "error: cannot write the trace " + path + test.why
                                     : "error: " + test.why;
        EXPECT_EQ(run.err.substr(0, said.size()), said) << Describe(run);
        EXPECT_EQ(ReadFile(path), before);
    }
}

TEST_F(SiteRecording, RecordTakesBackTheFileItMadeWhenTheCommandCannotRun) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--sdk", "/nonexistent/libstapi.so", "version"},
          {"--library", "/nonexistent.so", "version"}}) {
        const std::string path = (dir_.Path() / "new.trace").string();
        std::vector<std::string> all{"--record", path};
        all.insert(all.end(), args.begin(), args.end());
        EXPECT_EQ(RunKorvel(all).exit_code, 1);
        EXPECT_FALSE(std::filesystem::exists(path)) << args[0];
    }
}

TEST_F(SiteRecording, RecordReplacesAnEarlierTraceOrAnEmptyFile) {
    for (const std::string& content :
         {ReadFile(std::string(KORVEL_RECORD_FIXTURES) + "/survey.trace"), std::string()}) {
        const std::string path = dir_.Write("again.trace", content);
        const ToolRun run = RunKorvel({"--record", path, "version"});
        EXPECT_EQ(run.exit_code, 0) << Describe(run);
        const trace::Trace recorded = ReadTrace(path);
        ASSERT_FALSE(recorded.calls.empty());
        EXPECT_EQ(recorded.calls.back().function, trace::Function::FREE_DEVICES);
        EXPECT_EQ(ReadFile(path).find("SkyeTek_GetTags"), std::string::npos);  // none of the old
    }
}

// korvel reads back the file it checked, not what the path names by the end: a trace path
// that comes to name another file (a symlink to an empty one) while the command runs fails
// the recording.
TEST_F(SiteRecording, RecordFailsWhenThePathNamesAnotherFileAfterwards) {
    const std::string trace_path = (dir_.Path() / "swapped.trace").string();
    const std::string empty = dir_.Write("empty.txt", "");
    const std::string fifo = (dir_.Path() / "input").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The shell waits for its first line with the trace open; the path is swapped meanwhile.
    ToolCall call{{"-c",
                   "\"$0\" --record \"$1\" shell < \"$2\" & exec 3> \"$2\"; "
                   "n=0; while [ ! -s \"$1\" ] && [ $n -lt 3000 ]; do sleep 0.01; n=$((n+1)); "
                   "done; mv \"$1\" \"$1.moved\" && ln -s \"$3\" \"$1\"; echo version >&3; "
                   "exec 3>&-; wait $!",
                   KORVEL_TOOL_PATH, trace_path, fifo, empty},
                  "",
                  {}};
    call.program = "/bin/sh";
    const ToolRun run = RunKorvel(call);
    EXPECT_EQ(run.exit_code, 1) << Describe(run);
    EXPECT_TRUE(
        run.err.ends_with("korvel: --record: the trace was not written in full: " + trace_path +
                          ": it names another file now than the one the "
                          "trace was written to\n"))
        << Describe(run);
    EXPECT_EQ(ReadFile(empty), "");
    EXPECT_FALSE(ReadTrace(trace_path + ".moved").calls.empty());
}

// fixtures/survey.trace: `korvel --record ... survey` on the built-in field, as the recorder
// wrote it before trace lines were nlohmann's JSON, its "sdk" a Windows-1251 path written raw.
TEST_F(SiteRecording, ATraceOfTheEarlierWriterStillShowsAndReplays) {
    // The fixture is a stored file, so this test holds the reader to an older form that the
    // current recorder no longer produces.
    const std::string fixture = std::string(KORVEL_RECORD_FIXTURES) + "/survey.trace";
    const ToolRun shown = RunKorvel({"trace", "show", fixture});
    EXPECT_EQ(shown.exit_code, 0) << Describe(shown);
    // The bytes of the path are not valid UTF-8. The listing prints each as \xNN, whereas the
    // reader in the next check returns them unchanged.
    EXPECT_EQ(Lines(shown.out).front(),
              "trace of /opt/\\xCF\\xF0\\xEE\\xE3\\xF0\\xE0\\xEC\\xEC\\xFB/libstapi.so: 139 calls");
    EXPECT_EQ(ReadTrace(fixture).sdk, "/opt/\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB/libstapi.so");

    // The library skips the tags of another prefix and so makes other calls than recorded.
    if (std::string_view(KORVEL_ACCEPTED_PREFIX) != "3074257BF719") {
        // Comes after the checks of the listing and the reader, which do not depend on the prefix
        // and so run in every build.
        GTEST_SKIP() << "recorded by a build for the prefix 3074257BF719";
    }
    const ToolRun replayed = RunKorvel({"--replay", fixture, "survey"});
    // Exit code 0 also means that all 139 recorded calls were made, since a replay that leaves
    // some over ends with 1.
    EXPECT_EQ(replayed.exit_code, 0) << Describe(replayed);
    EXPECT_EQ(replayed.err, "");  // every recorded call made, none diverged
}

TEST_F(SiteRecording, WithoutTheRealSdkEveryCallFailsAndThatIsSaidOnce) {
    const std::string trace_path = (dir_.Path() / "site.trace").string();
    // Three attempts make the failing calls repeat, which is needed to see that the recorder
    // speaks up only the first time.
    ToolCall call{{"--open-attempts", "3", "version"}, "", RecordingEnvironment(trace_path)};
    // Names a file that does not exist in place of the simulator, again through index 1 of the
    // environment.
    call.environment[1].second = (dir_.Path() / "missing-sdk.so").string();
    const ToolRun recorded = RunKorvel(call);
    EXPECT_EQ(recorded.exit_code, 1);
    // One line from the recorder, however many discovery attempts; then the library's own.
    const size_t line_end = recorded.err.find('\n');
    ASSERT_NE(line_end, std::string::npos) << recorded.err;
    // Splits the error output at its first line break, so that the recorder's line and the
    // library's message can be checked apart.
    const std::string said = recorded.err.substr(0, line_end);
    // Only the start and the end of the line are compared. The reason in between comes from the
    // system's loader and may be worded differently from one system to another.
    EXPECT_EQ(said.find("stapi record: cannot load the SDK " + call.environment[1].second), 0u)
        << said;
    EXPECT_TRUE(said.ends_with("; every SDK call fails")) << said;
    const std::string rest = recorded.err.substr(line_end + 1);
    // To the library the failing calls look like a reader that is not there, so the tool ends with
    // its usual message for that.
    EXPECT_EQ(rest.find("error 2 "), 0u) << rest;
    EXPECT_NE(rest.find(NO_READER_UTF8), std::string::npos) << rest;
    EXPECT_EQ(rest.find("stapi record"), std::string::npos) << rest;
}

}  // namespace
}  // namespace korvel::test
