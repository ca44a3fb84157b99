// The trace's JSON lines and the numbers it gives the SDK's pointers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "handle_numbers.h"
#include "json_line.h"
#include "trace_file.h"
#include "trace_format.h"

namespace {

using korvel::trace::HandleKind;
using korvel::trace::HandleNumbers;
using korvel::trace::ParseLine;
using korvel::trace::SameValue;
using korvel::trace::ToLine;
using korvel::trace::Value;

// A refusal is recorded as a non-fatal failure carrying the text and the parser's message. The
// test then goes on with the value as ParseLine left it, so a failure further down may only follow
// from this one.
Value Parsed(const std::string& text) {
    Value value;
    std::string error;
    EXPECT_TRUE(ParseLine(text, value, error)) << text << ": " << error;
    return value;
}

TEST(TraceJson, WritesCompactLinesThatReadBackAsTheSameValue) {
    Value line = Value::object();
    // The space after \x01 ends that escape: a hex escape in C++ takes in every hex digit that
    // follows it.
    line["fn"] = "quote \" backslash \\ tab \t line\n ctrl \x01 \xD0\x9C";
    // Both ends of the 64-bit range have to survive digit for digit. Passed through a double,
    // INT64_MAX would come back as 9223372036854775808, one too many.
    line["min"] = INT64_MIN;
    line["max"] = INT64_MAX;
    line["list"] = Value::array({nullptr, true, -1});
    line["empty"] = Value::object();
    const std::string text = ToLine(line);
    EXPECT_EQ(text, R"({"fn":"quote \" backslash \\ tab \t line\n ctrl \u0001 )"
                    "\xD0\x9C"
                    R"(","min":-9223372036854775808,"max":9223372036854775807,)"
                    R"("list":[null,true,-1],"empty":{}})");
    // A trace holds one value per line, so a newline inside a text must be written as \n or it
    // would cut the line in two.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(Parsed(text), line);
}

TEST(TraceJson, ReadsEscapesAndComparesObjectsWhateverTheirOrder) {
    EXPECT_EQ(Parsed(R"("\u041c\ud83d\ude00\/")").get<std::string>(), "\xD0\x9C\xF0\x9F\x98\x80/");
    EXPECT_TRUE(SameValue(Parsed(R"( {"a":1, "b":[2]} )"), Parsed(R"({"b":[2],"a":1})")));
    EXPECT_FALSE(SameValue(Parsed(R"({"a":1})"), Parsed(R"({"a":1,"b":2})")));
    EXPECT_FALSE(SameValue(Parsed(R"({"a":1})"), Parsed(R"({"a":"1"})")));
    EXPECT_FALSE(SameValue(Parsed(R"([1,2])"), Parsed(R"([2,1])")));
}

// Columns count from 1 and name the place where the text stops fitting. In {"a":1,"a":2} the
// second "a" opens at column 8; in 9223372036854775808 the 19th digit is the one that passes
// INT64_MAX. Two cases carry nlohmann's own wording after the column, so a change of that
// library's messages shows up here.
TEST(TraceJson, RefusesWhatIsNotOneValueOfTheFormat) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "column 1: a value is missing"},
        {"tag 1", "column 1: not a JSON value"},
        // What was read does not decide the text, though it says "while parsing object key".
        {R"(["while parsing object key)",
         "column 27: syntax error while parsing value - invalid string: missing closing quote; "
         "last read: '\"while parsing object key'"},
        {R"({"a":1} x)", "column 9: text after the value"},
        {R"({"a":1,"a":2})", "column 8: member \"a\" appears twice"},
        {"9223372036854775808", "column 19: number out of range"},
        {"-9223372036854775809", "column 20: number out of range"},
        {"18446744073709551616", "column 20: number out of range"},
        {"1e3", "column 2: numbers in a trace are whole numbers"},
        {R"({"size":1.5})", "column 10: numbers in a trace are whole numbers"},
        {R"("\ud800")", "column 8: a lone surrogate in \\u escapes"},
        {"\"a\tb\"", "column 3: a control character inside a string"},
        {"[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]", "column 18: nested too deeply"},
        {R"({"a" 1})", "column 6: ':' is expected"},
        {R"({"a":1 2})", "column 8: ',' or '}' is expected"},
        {"[1 2]", "column 4: ',' or ']' is expected"},
        {R"({"a":1,)", "column 8: a member name in quotes is expected"},
        // A stray byte of an older writer counts one column, though read as its escape.
        {"\"\xCF\" x", "column 5: text after the value"},
        {R"("\q")",
         "column 3: syntax error while parsing value - invalid string: forbidden "
         "character after backslash; last read: '\"\\q'"},
    };
    // Messages are compared whole, column included. The checks are non-fatal, so one wrong message
    // does not hide the cases after it.
    for (const auto& test : cases) {
        Value value;
        std::string error;
        EXPECT_FALSE(ParseLine(test.text, value, error)) << test.text;
        EXPECT_EQ(error, test.error) << test.text;
    }
}

// Refused before their values are built: memory stays proportional to what a trace holds.
TEST(TraceJson, RefusesLinesBeyondTheBoundsOfATrace) {
    // Callers append the last element themselves, without a comma: 65535 times "{}," and then "{}"
    // make an array of 65536.
    const auto repeated = [](const std::string& piece, size_t times) {
        std::string text;
        for (size_t i = 0; i < times; ++i) {
            text += piece;
        }
        return text;
    };
    // An object filled exactly to the bound, its last comma kept, so one more member starts at
    // size() + 1, the column the error names. The names all differ; otherwise the duplicate check
    // would refuse the line first.
    std::string members = "{";
    for (size_t i = 0; i < korvel::trace::MAX_MEMBERS; ++i) {
        members += "\"m" + std::to_string(i) + "\":0,";
    }
    // Texts with a NUL are given their length, since a plain literal would end at that byte. The
    // 65537th element starts at column 1 + 65536 * 3 + 1 = 196610. For the bound on values, the
    // outer array counts as one and each full inner array as 65537: 1 + 4 * 65537 + 1 = 262150
    // once the fifth opens, and 55 objects more make 262205.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {std::string("[1,\0]", 5), "column 4: a NUL byte"},
        {std::string("{\"a\":\"b\"}\0 anything", 19), "column 10: a NUL byte"},
        {std::string("\"a\0\"", 4), "column 3: a NUL byte"},
        // Too large for a double as well: still the format's words, not the reader's.
        {std::string(400, '9'), "column 19: number out of range"},
        {"[-" + std::string(400, '9') + "]", "column 21: number out of range"},
        {"[\"" + std::string((1 << 20) + 1, 'a') + "\"]",
         "column 2: a text longer than 1 MiB, more than a trace holds"},
        {"{\"" + std::string((1 << 20) + 1, 'a') + "\":0}",
         "column 2: a text longer than 1 MiB, more than a trace holds"},
        {std::string((16 << 20) + 1, ' '),
         "column 16777217: the line is longer than 16 MiB, more than a trace line holds"},
        {"[" + repeated("{},", 65536) + "{}]",
         "column 196610: more than 65536 elements in one array, more than a trace holds"},
        // Arrays of 65536 each: the 262205th value is the 55th object of the fifth.
        {"[" + repeated("[" + repeated("{},", 65535) + "{}],", 5) + "[]]",
         "column 786605: more than 262204 values in one line, more than a trace holds"},
        {members + "\"x\":0}", "column " + std::to_string(members.size() + 1) +
                                   ": more than 131072 members in one object, more than a "
                                   "trace holds"},
    };
    // Only the first 40 bytes go into a failure message, as these texts run to 16 MiB.
    for (const auto& test : cases) {
        Value value;
        std::string error;
        EXPECT_FALSE(ParseLine(test.text, value, error)) << test.text.substr(0, 40);
        EXPECT_EQ(error, test.error) << test.text.substr(0, 40);
        // A refused line leaves the value null, not partly filled.
        EXPECT_TRUE(value.is_null());
    }
    // At the bounds, read.
    Value value;
    std::string error;
    // 65535 + 1 = 65536 elements, the most one array may hold. The same text with one element more
    // is refused above.
    EXPECT_TRUE(ParseLine("[" + repeated("{},", 65535) + "{}]", value, error)) << error;
    EXPECT_TRUE(ParseLine("[\"" + std::string(1 << 20, 'a') + "\"]", value, error)) << error;
}

TEST(TraceJson, ReadsALineOfManyMembersAndFindsTheDuplicateAtItsEnd) {
    // One object of 100,000 members: each member is checked against the earlier ones at once.
    std::string text = "{";
    // Comparing each name with all earlier ones would take about 5 billion comparisons for 100,000
    // members, and this test would crawl.
    for (int i = 0; i < 100000; ++i) {
        text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    }
    // Drops the trailing comma and closes the object. `text` itself keeps its comma for the
    // duplicate below.
    const std::string distinct = text.substr(0, text.size() - 1) + "}";
    const Value value = Parsed(distinct);
    ASSERT_EQ(value.size(), 100000u);
    EXPECT_EQ(value.items().begin().key(), "m0");
    EXPECT_EQ(value.at("m99999"), 99999);

    // The repeated name is the very first one, so the check has to remember names across the whole
    // object. It starts right after the last comma, at text.size() + 1.
    const std::string twice = text + "\"m0\":0}";
    Value refused;
    std::string error;
    EXPECT_FALSE(ParseLine(twice, refused, error));
    EXPECT_EQ(error, "column " + std::to_string(text.size() + 1) + ": member \"m0\" appears twice");
}

TEST(TraceJson, WritesBytesOutsideUtf8AsEscapesThatReadBackUnchanged) {
    // A Windows-1251 path ("C:\\Программы\\stapi.dll"), a character of the escapes' own
    // range (U+EF80) and a character of UTF-8 ("М").
    const std::string sdk =
        "C:\\\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB\\stapi.dll \xEE\xBE\x80 \xD0\x9C";
    const std::string line = ToLine(korvel::trace::HeaderLine(sdk));
    EXPECT_EQ(line, R"({"trace":"korvel-stapi-trace","version":1,"sdk":"C:\\)"
                    R"(\uEFCF\uEFF0\uEFEE\uEFE3\uEFF0\uEFE0\uEFEC\uEFEC\uEFFB\\stapi.dll )"
                    R"(\uEFEE\uEFBE\uEF80 )"
                    "\xD0\x9C\"}");
    // Valid UTF-8 JSON for any reader: nlohmann's default parse refuses anything else.
    EXPECT_TRUE(nlohmann::json::accept(line));
    korvel::trace::Trace trace;
    std::string error;
    ASSERT_TRUE(korvel::trace::ParseTrace(line + "\n", trace, error)) << error;
    EXPECT_EQ(trace.sdk, sdk);
}

TEST(TraceJson, ATraceOfTheEarlierWriterWithRawBytesReadsTheSame) {
    // Written before bytes outside UTF-8 were escaped: they stand in the line as they are.
    const std::string sdk = "/opt/\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB/libstapi.so";
    // The raw bytes go into the line unescaped, so the parser has to accept text that is not valid
    // UTF-8 and give the same bytes back.
    const std::string text =
        R"({"trace":"korvel-stapi-trace","version":1,"sdk":")" + sdk + "\"}\n" +
        R"({"call":1,"fn":"SkyeTek_AllocateData","args":{"size":2},"ret":1,"out":{"bytes":"0000"},"us":3})"
        "\n";
    korvel::trace::Trace trace;
    std::string error;
    ASSERT_TRUE(korvel::trace::ParseTrace(text, trace, error)) << error;
    EXPECT_EQ(trace.sdk, sdk);
    // Fatal, because calls[0] is indexed next.
    ASSERT_EQ(trace.calls.size(), 1u);
    EXPECT_EQ(trace.calls[0].out, Parsed(R"({"bytes":"0000"})"));
}

TEST(HandleNumbers, CountPerKindInOrderOfHandingOutWithZeroForNullAndMinusOneForUnknown) {
    HandleNumbers numbers;
    // The ints serve only as distinct addresses; their values play no part.
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(numbers.Deliver(HandleKind::DATA, &a), 1);
    EXPECT_EQ(numbers.Deliver(HandleKind::DATA, &b), 2);
    EXPECT_EQ(numbers.Deliver(HandleKind::TAG_LIST, &c), 1);
    EXPECT_EQ(numbers.Deliver(HandleKind::DATA, nullptr), 0);
    EXPECT_EQ(numbers.Find(HandleKind::DATA, &b), 2);
    EXPECT_EQ(numbers.Find(HandleKind::DATA, &c), -1);  // a tag list, not a data object
    EXPECT_EQ(numbers.Find(HandleKind::DATA, nullptr), 0);

    // A new object at a given-back address is a new object.
    numbers.Forget(HandleKind::DATA, &a);
    // Once forgotten, the address is unknown until it is delivered again. It then gets 3, not its
    // old 1, so within a kind a number in the trace means one object throughout.
    EXPECT_EQ(numbers.Find(HandleKind::DATA, &a), -1);
    EXPECT_EQ(numbers.Deliver(HandleKind::DATA, &a), 3);
}

TEST(HandleNumbers, ReadersKeepTheirNumberAndTagsGoWithTheirList) {
    // A reader delivered again at the same address keeps its number, with no second one handed
    // out.
    HandleNumbers numbers;
    int reader = 0, list = 0, tag = 0;
    EXPECT_EQ(numbers.Deliver(HandleKind::READER, &reader), 1);
    EXPECT_EQ(numbers.Deliver(HandleKind::READER, &reader), 1);  // found again by discovery

    EXPECT_EQ(numbers.Deliver(HandleKind::TAG_LIST, &list), 1);
    EXPECT_EQ(numbers.Deliver(HandleKind::TAG, &tag), 1);
    // Ties the tag to its list. Forgetting the list then forgets the tag too, with no Forget for
    // the tag itself, while the reader is left untouched.
    numbers.AddTagOfList(&list, &tag);
    numbers.Forget(HandleKind::TAG_LIST, &list);
    EXPECT_EQ(numbers.Find(HandleKind::TAG, &tag), -1);
    EXPECT_EQ(numbers.Find(HandleKind::READER, &reader), 1);
}

TEST(TraceFormat, ACallLineReadsBackAsTheSameCall) {
    korvel::trace::Call call;
    call.number = 1;
    call.function = korvel::trace::Function::READ_TAG_DATA;
    // Built from text so that the members keep this order, which the comparison of the written
    // line below depends on.
    call.args = Parsed(R"({"reader":1,"tag":2,"start":0,"blocks":1,"flags":0,"lock":0})");
    call.result = 1;
    call.out = Parsed(R"({"data":3,"bytes":"1DBA"})");
    call.microseconds = 42;
    const std::string text = ToLine(korvel::trace::HeaderLine("/opt/sdk/libstapi.so")) + "\n" +
                             ToLine(korvel::trace::CallLine(call)) + "\n";
    // Pins the written form byte for byte: the header first, then the call, with member names,
    // their order and the newline after each line.
    EXPECT_EQ(text,
              R"({"trace":"korvel-stapi-trace","version":1,"sdk":"/opt/sdk/libstapi.so"})"
              "\n"
              R"({"call":1,"fn":"SkyeTek_ReadTagData","args":{"reader":1,"tag":2,"start":0,)"
              R"("blocks":1,"flags":0,"lock":0},"ret":1,"out":{"data":3,"bytes":"1DBA"},"us":42})"
              "\n");
    korvel::trace::Trace trace;
    std::string error;
    ASSERT_TRUE(korvel::trace::ParseTrace(text, trace, error)) << error;
    EXPECT_EQ(trace.sdk, "/opt/sdk/libstapi.so");
    ASSERT_EQ(trace.calls.size(), 1u);
    EXPECT_EQ(trace.calls[0].args, call.args);
    EXPECT_EQ(trace.calls[0].out, call.out);
    EXPECT_EQ(trace.calls[0].result, 1);
    EXPECT_EQ(trace.calls[0].microseconds, 42);
}

}  // namespace

namespace {

// The cases follow one rule: take what stands after the last slash, backslash or colon, cut it at
// the first dot, drop trailing spaces and compare without regard to case. So "C:\dir/Nul .trace"
// comes down to Nul, a device, and "nul/site.trace" to site, which is none. COM and LPT need
// exactly one digit, and a superscript one (C2 B9 in UTF-8) counts as a digit.
TEST(TraceFile, WindowsDeviceNamesAreKnownInAnyCaseFolderAndExtension) {
    const struct {
        const char* path;
        bool device;
    } cases[] = {
        {"nul", true},
        {"NUL.trace", true},
        {"Com1", true},
        {"aux.txt", true},
        {"con", true},
        {"prn.log.trace", true},
        {"lpt9.trace", true},
        {"COM0", true},
        {"conin$", true},
        {"CONOUT$.x", true},
        {"dir\\nul.trace", true},
        {"C:\\dir/Nul .trace", true},
        {"c:com1", true},
        {"COM\xC2\xB9.trace", true},
        {"nul/site.trace", false},
        {"null.trace", false},
        {"com10", false},
        {"com", false},
        {"lpt", false},
        {"console.trace", false},
        {"site.nul", false},
        {"aux_1", false},
        {"", false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(korvel::trace::IsWindowsDeviceName(test.path), test.device) << test.path;
    }
}

}  // namespace
