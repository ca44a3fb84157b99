// --json: exactly one JSON object per result on standard output, with typed fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tool_test.h"

namespace korvel::test {
namespace {

using Json = nlohmann::json;

// Runs one command with --json and parses its only line of standard output.
Json RunJson(const FieldFile& field, std::vector<std::string> args, int expected_exit = 0) {
    // args is a by-value copy, so adding the option leaves the caller's list alone. Each call
    // starts a new korvel process; only the field file carries state from one call to the next.
    args.insert(args.begin(), "--json");
    const ToolRun run = RunKorvel(WithField(field, std::move(args)));
    EXPECT_EQ(run.exit_code, expected_exit) << Describe(run);
    const std::vector<std::string> lines = Lines(run.out);
    // A function that returns a value cannot use ASSERT_, so the test goes on after a failure
    // here.
    EXPECT_EQ(lines.size(), 1u) << run.out;
    // With no output this parses "null" instead of calling front() on an empty vector; the
    // caller's at() then throws, and the test fails without crashing.
    return Json::parse(lines.empty() ? "null" : lines.front());
}

// Checks the type before converting, since get would throw on a number or null; the "" returned
// instead lets the remaining checks run.
std::string Text(const Json& value) {
    EXPECT_TRUE(value.is_string()) << value;
    return value.is_string() ? value.get<std::string>() : "";
}

// Refuses a number sent as a string, such as "15", but takes integers and fractions alike, as both
// convert to double.
double Number(const Json& value) {
    EXPECT_TRUE(value.is_number()) << value;
    return value.is_number() ? value.get<double>() : 0;
}

// at() throws when a key is missing and get<bool> throws on anything but a real boolean, so a
// "true" in quotes fails as well.
void ExpectSuccess(const Json& result, const std::string& command) {
    EXPECT_EQ(Text(result.at("command")), command);
    EXPECT_TRUE(result.at("ok").get<bool>());
    EXPECT_FALSE(result.contains("error"));
}

TEST(ToolJson, ReadingCommandsGiveTypedFields) {
    const FieldFile field(FieldText());

    const Json version = RunJson(field, {"version"});
    ExpectSuccess(version, "version");
    EXPECT_EQ(Text(version.at("version")), "012AFF");

    const Json power = RunJson(field, {"power"});
    ExpectSuccess(power, "power");
    EXPECT_EQ(Number(power.at("power_db")), 15);
    EXPECT_EQ(Number(power.at("optimal_db")), 22);

    const Json set = RunJson(field, {"power", "set", "20"});
    // The object names both words of the command, not just the first.
    ExpectSuccess(set, "power set");
    EXPECT_EQ(Number(set.at("requested_db")), 20);
    EXPECT_EQ(Number(set.at("power_db")), 20);

    const Json check = RunJson(field, {"check", SIGNED_ID});
    ExpectSuccess(check, "check");
    EXPECT_EQ(Text(check.at("id")), SIGNED_ID);
    EXPECT_EQ(Number(check.at("mark")), 1);
    EXPECT_EQ(Text(check.at("date")), SIGNED_DATE);

    const Json survey = RunJson(field, {"survey"});
    ExpectSuccess(survey, "survey");
    EXPECT_EQ(Number(survey.at("status")), 1);
    const Json& tags = survey.at("tags");
    // Has to be an ASSERT: indexing a const JSON array past its end is undefined.
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(Text(tags[0].at("id")), UNSIGNED_ID);
    // An unsigned tag still has its date key, holding null; at() would throw if the key were left
    // out.
    EXPECT_TRUE(tags[0].at("date").is_null());
    EXPECT_EQ(Text(tags[1].at("id")), SIGNED_ID);
    EXPECT_EQ(Text(tags[1].at("date")), SIGNED_DATE);
    EXPECT_EQ(Text(tags[2].at("id")), FAR_ID);
}

TEST(ToolJson, WritingCommandsNameTheirTag) {
    const FieldFile field(FieldText());
    const Json write = RunJson(field, {"write", UNSIGNED_ID, "9"});
    ExpectSuccess(write, "write");
    EXPECT_EQ(Text(write.at("id")), UNSIGNED_ID);
    EXPECT_EQ(Number(write.at("mark")), 9);

    // A separate process reads the mark back, so the 9 must have reached the field file and not
    // just the answer to write.
    const Json check = RunJson(field, {"check", UNSIGNED_ID});
    EXPECT_EQ(Number(check.at("mark")), 9);

    // The tag keeps its state between rounds: sign meets the record that write left with mark 9,
    // and clear meets the signed one.
    for (const std::string command : {"sign", "clear"}) {
        const Json result = RunJson(field, {command, UNSIGNED_ID});
        ExpectSuccess(result, command);
        EXPECT_EQ(Text(result.at("id")), UNSIGNED_ID);
    }
}

// The exit code is the process's own and status is a field of the object. Both are 1 here, but a
// tag that is not found gives status 6 and still exits 1.
TEST(ToolJson, FailureCarriesStatusAndUtf8TextAndStillExitsOne) {
    const FieldFile field(FieldText());
    const Json refused = RunJson(field, {"check", UNSIGNED_ID}, 1);
    EXPECT_EQ(Text(refused.at("command")), "check");
    EXPECT_FALSE(refused.at("ok").get<bool>());
    EXPECT_EQ(Number(refused.at("status")), 1);
    EXPECT_EQ(Text(refused.at("error")), BAD_RECORD_UTF8);
}

// Refused before any command ran, a script still gets its one object, with what stderr says.
TEST(ToolJson, AFieldFileOrTraceRefusedAtLoadingGivesAnErrorObject) {
    const FieldFile bad("tag 30\ntag 30\n");
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--field", bad.Path(), "survey"},
         "field file refused: " + bad.Path() + ":2: duplicate tag ID 30 (first on line 1)"},
        {{"--replay", bad.Path(), "version"},
         "trace refused: " + bad.Path() + ":1: column 1: not a JSON value"},
        {{"--library", bad.Path(), "version"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args = c.args;
        // These cases bring their own file option, so they call RunKorvel directly instead of
        // going through RunJson, which would add a field file.
        args.insert(args.begin(), "--json");
        const ToolRun run = RunKorvel(args);
        EXPECT_EQ(run.exit_code, 1) << Describe(run);
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 1u) << Describe(run);
        const Json refused = Json::parse(lines.front());
        // The object names the command that was asked for, although it never ran.
        EXPECT_EQ(Text(refused.at("command")), c.args.back());
        EXPECT_FALSE(refused.at("ok").get<bool>());
        const std::string error = Text(refused.at("error"));
        // An empty expected text leaves the wording open; the comparison with standard error below
        // still holds for that case.
        if (!c.error.empty()) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(run.err, "error: " + error + "\n");
    }
}

TEST(ToolJson, HelpIsOneObjectHoldingTheHelpText) {
    for (const std::vector<std::string>& topic :
         {std::vector<std::string>{}, std::vector<std::string>{"check"}}) {
        std::vector<std::string> plain{"help"};
        plain.insert(plain.end(), topic.begin(), topic.end());
        std::vector<std::string> json{"--json"};
        json.insert(json.end(), plain.begin(), plain.end());
        const ToolRun text = RunKorvel(plain);
        const ToolRun run = RunKorvel(json);
        EXPECT_EQ(run.exit_code, 0) << Describe(run);
        ASSERT_EQ(Lines(run.out).size(), 1u) << run.out;
        const Json object = Json::parse(run.out);
        EXPECT_EQ(object.at("command"), "help");
        EXPECT_EQ(object.at("ok"), true);
        EXPECT_EQ(object.at("text"), text.out);
    }
}

TEST(ToolJson, ErrorTextQuotesTheCallersId) {
    // In an empty field the not-found text repeats the ID exactly as given.
    const FieldFile empty_field("reader version 01\n");
    // The ID must be well formed, or check would refuse it before looking for the tag.
    const std::string id = AcceptedId("FF");
    const Json refused = RunJson(empty_field, {"check", id}, 1);
    EXPECT_EQ(Number(refused.at("status")), 6);
    EXPECT_EQ(Text(refused.at("error")), TAG_NOT_FOUND_UTF8 + id);
}

TEST(ToolJson, TraceIsAnArrayOfCallsOnEachResultAndOnClosing) {
    const FieldFile field(FieldText());
    // RunJson does not fit here, as it expects a single line and --trace adds a second object for
    // closing the reader.
    const ToolRun run = RunKorvel(WithField(field, {"--json", "--trace", "check", SIGNED_ID}));
    ASSERT_EQ(run.exit_code, 0) << Describe(run);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;

    const Json check = Json::parse(lines[0]);
    ExpectSuccess(check, "check");
    std::vector<std::string> functions;
    for (const Json& call : check.at("trace")) {
        functions.push_back(Text(call.at("function")));
        EXPECT_FALSE(Text(call.at("text")).empty());
        EXPECT_TRUE(call.at("args").is_array());
        EXPECT_TRUE(call.at("result").is_number());
    }
    // Opening the reader comes with the first result, then the command's own calls.
    ASSERT_FALSE(functions.empty());
    EXPECT_EQ(functions.front(), "SkyeTek_DiscoverDevices");
    // Searched for anywhere in the list, so calls may be added around it without breaking the
    // test.
    EXPECT_NE(std::find(functions.begin(), functions.end(), "SkyeTek_ReadTagData"),
              functions.end());

    const Json close = Json::parse(lines[1]);
    ExpectSuccess(close, "close");
    std::vector<std::string> closing;
    for (const Json& call : close.at("trace")) {
        closing.push_back(Text(call.at("function")));
    }
    // Compares the whole list, so the order counts: readers are freed before the devices, and no
    // other call is made on closing.
    EXPECT_EQ(closing, (std::vector<std::string>{"SkyeTek_FreeReaders", "SkyeTek_FreeDevices"}));
}

}  // namespace
}  // namespace korvel::test
