// --json: exactly one JSON object per result on standard output, with typed fields.
#include <gtest/gtest.h>

#include <algorithm>

#include "json_reader.h"
#include "tool_test.h"

namespace korvel::test {
namespace {

// Runs one command with --json and parses its only line of standard output.
JsonValue RunJson(const FieldFile& field, std::vector<std::string> args, int expected_exit = 0) {
    args.insert(args.begin(), "--json");
    const ToolRun run = RunKorvel(WithField(field, std::move(args)));
    EXPECT_EQ(run.exit_code, expected_exit) << Describe(run);
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_EQ(lines.size(), 1u) << run.out;
    return ParseJson(lines.empty() ? "null" : lines.front());
}

std::string Text(const JsonValue& value) {
    EXPECT_EQ(value.type, JsonValue::Type::string);
    return value.string;
}

double Number(const JsonValue& value) {
    EXPECT_EQ(value.type, JsonValue::Type::number);
    return value.number;
}

void ExpectSuccess(const JsonValue& result, const std::string& command) {
    EXPECT_EQ(Text(result["command"]), command);
    EXPECT_TRUE(result["ok"].boolean);
    EXPECT_FALSE(result.Has("error"));
}

TEST(ToolJson, ReadingCommandsGiveTypedFields) {
    const FieldFile field(FieldText());

    const JsonValue version = RunJson(field, {"version"});
    ExpectSuccess(version, "version");
    EXPECT_EQ(Text(version["version"]), "012AFF");

    const JsonValue power = RunJson(field, {"power"});
    ExpectSuccess(power, "power");
    EXPECT_EQ(Number(power["power_db"]), 15);
    EXPECT_EQ(Number(power["optimal_db"]), 22);

    const JsonValue set = RunJson(field, {"power", "set", "20"});
    ExpectSuccess(set, "power set");
    EXPECT_EQ(Number(set["requested_db"]), 20);
    EXPECT_EQ(Number(set["power_db"]), 20);

    const JsonValue check = RunJson(field, {"check", kSignedId});
    ExpectSuccess(check, "check");
    EXPECT_EQ(Text(check["id"]), kSignedId);
    EXPECT_EQ(Number(check["mark"]), 1);
    EXPECT_EQ(Text(check["date"]), kSignedDate);

    const JsonValue survey = RunJson(field, {"survey"});
    ExpectSuccess(survey, "survey");
    EXPECT_EQ(Number(survey["status"]), 1);
    const std::vector<JsonValue>& tags = survey["tags"].array;
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(Text(tags[0]["id"]), kUnsignedId);
    EXPECT_TRUE(tags[0]["date"].IsNull());
    EXPECT_EQ(Text(tags[1]["id"]), kSignedId);
    EXPECT_EQ(Text(tags[1]["date"]), kSignedDate);
    EXPECT_EQ(Text(tags[2]["id"]), kFarId);
}

TEST(ToolJson, WritingCommandsNameTheirTag) {
    const FieldFile field(FieldText());
    const JsonValue write = RunJson(field, {"write", kUnsignedId, "9"});
    ExpectSuccess(write, "write");
    EXPECT_EQ(Text(write["id"]), kUnsignedId);
    EXPECT_EQ(Number(write["mark"]), 9);

    const JsonValue check = RunJson(field, {"check", kUnsignedId});
    EXPECT_EQ(Number(check["mark"]), 9);

    for (const std::string command : {"sign", "clear"}) {
        const JsonValue result = RunJson(field, {command, kUnsignedId});
        ExpectSuccess(result, command);
        EXPECT_EQ(Text(result["id"]), kUnsignedId);
    }
}

TEST(ToolJson, FailureCarriesStatusAndUtf8TextAndStillExitsOne) {
    const FieldFile field(FieldText());
    const JsonValue refused = RunJson(field, {"check", kUnsignedId}, 1);
    EXPECT_EQ(Text(refused["command"]), "check");
    EXPECT_FALSE(refused["ok"].boolean);
    EXPECT_EQ(Number(refused["status"]), 1);
    EXPECT_EQ(Text(refused["error"]), kBadRecordUtf8);
}

TEST(ToolJson, ErrorTextQuotingTheCallersIdIsEscaped) {
    // In an empty field the not-found text repeats the ID exactly as given.
    const FieldFile empty_field("reader version 01\n");
    const std::string id = "A\"B\\C";
    const JsonValue refused = RunJson(empty_field, {"check", id}, 1);
    EXPECT_EQ(Number(refused["status"]), 6);
    EXPECT_EQ(Text(refused["error"]), kTagNotFoundUtf8 + id);
}

TEST(ToolJson, TraceIsAnArrayOfCallsOnEachResultAndOnClosing) {
    const FieldFile field(FieldText());
    const ToolRun run = RunKorvel(WithField(field, {"--json", "--trace", "check", kSignedId}));
    ASSERT_EQ(run.exit_code, 0) << Describe(run);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;

    const JsonValue check = ParseJson(lines[0]);
    ExpectSuccess(check, "check");
    std::vector<std::string> functions;
    for (const JsonValue& call : check["trace"].array) {
        functions.push_back(Text(call["function"]));
        EXPECT_FALSE(Text(call["text"]).empty());
        EXPECT_EQ(call["args"].type, JsonValue::Type::array);
        EXPECT_EQ(call["result"].type, JsonValue::Type::number);
    }
    // Opening the reader comes with the first result, then the command's own calls.
    ASSERT_FALSE(functions.empty());
    EXPECT_EQ(functions.front(), "SkyeTek_DiscoverDevices");
    EXPECT_NE(std::find(functions.begin(), functions.end(), "SkyeTek_ReadTagData"),
              functions.end());

    const JsonValue close = ParseJson(lines[1]);
    ExpectSuccess(close, "close");
    std::vector<std::string> closing;
    for (const JsonValue& call : close["trace"].array) {
        closing.push_back(Text(call["function"]));
    }
    EXPECT_EQ(closing, (std::vector<std::string>{"SkyeTek_FreeReaders", "SkyeTek_FreeDevices"}));
}

}  // namespace
}  // namespace korvel::test
