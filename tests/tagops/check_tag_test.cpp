// CheckTag end to end against the simulator: every outcome, what reaches the buffer, and the
// worked example's sign-check-clear round trip.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "korvel.h"
#include "named_cases.h"
#include "stdout_capture.h"
#include "tag_ops_fixture.h"

namespace korvel::test {
namespace {

using ::korvel::test::PrintTo;

const IdBytes WANTED = AcceptedId(0xA1);
const std::string WANTED_TEXT = HexOf(WANTED);
// A second ID, for tags that must not match WANTED and for a record whose check byte belongs to
// another tag.
const IdBytes OTHER = AcceptedId(0xB2);

// An accepted ID whose 12 bytes XOR to 0 (the prefix twice): the all-zero record's check byte
// works out right for it, so only the zero test refuses that record.
IdBytes ZeroXorId() {
    IdBytes id = PrefixBytes();
    const IdBytes again = PrefixBytes();
    id.insert(id.end(), again.begin(), again.end());
    return id;
}
const IdBytes ZERO_XOR = ZeroXorId();

// What the buffer holds before the call. Expecting it in front of each case's own text shows that
// CheckTag appends on success and leaves the buffer alone on failure.
constexpr char EARLIER[] = "abc";

std::string LowerCase(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char matters because std::tolower is undefined for negative values
        // other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Takes the record by value, so the caller's good record stays as it was. Byte 3 is the check
// byte, after two day bytes and the mark.
RecordBytes WithCheck(RecordBytes record, std::uint8_t check) {
    record[3] = check;
    return record;
}

int AddRecordedTag(const IdBytes& id, const RecordBytes& record) {
    const int tag = AddTag(id);
    PutRecord(tag, record);
    return tag;
}

// One row of the outcome table. The field is built by a function, not in advance, because the
// table exists before the fixture has prepared the simulator for the test. The result and the
// status are separate expectations: a refused record gives result 0 while the status stays 1.
struct CheckCase {
    const char* name;
    std::function<void()> field;
    std::string wanted;
    int result;
    std::int32_t status;
    std::string text;
    std::string appended;
};

class CheckOutcomeTest : public TagOpsTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckOutcomeTest, ResultStatusTextAndBuffer) {
    const CheckCase& c = GetParam();
    c.field();
    char buffer[256] = "abc";
    EXPECT_EQ(CheckTag(c.wanted.c_str(), buffer), c.result);
    EXPECT_EQ(std::string(buffer), EARLIER + c.appended);
    // LastError reads the report without changing it, so status and text both describe the
    // CheckTag call above.
    const ErrorReport report = LastError();
    EXPECT_EQ(report.status, c.status);
    EXPECT_EQ(report.text, c.text);
    // Read retries follow one another at once.
    EXPECT_TRUE(FakePlatform::Pauses().empty());
}

// Must stay below WANTED_TEXT: objects at namespace scope in one file are initialised in the order
// of their definitions. With an empty wanted ID the text stands without anything after it.
const std::string NOT_FOUND = TAG_NOT_FOUND_TEXT + WANTED_TEXT;
const std::string SIGNED = std::string("/1/") + EXAMPLE_DATE;

// The failures fall into groups. Status 6 with the not-found text means the inventory came back
// empty; tags that answer without a match give status 1 and no text. The match is case-sensitive,
// so a lower-case ID finds nothing. A record that was read but refused has status 1 and the
// bad-record text, while a failed read passes on the SDK's own status. A valid record with day 0
// still succeeds, with the date left empty, as in "/7/".
INSTANTIATE_TEST_SUITE_P(
    Outcomes, CheckOutcomeTest,
    ::testing::Values(
        CheckCase{"Signed", [] { AddRecordedTag(WANTED, ValidRecord(WANTED, EXAMPLE_DAY, 1)); },
                  WANTED_TEXT, 1, 1, "", SIGNED},
        CheckCase{"Mark0", [] { AddRecordedTag(WANTED, ValidRecord(WANTED, EXAMPLE_DAY, 0)); },
                  WANTED_TEXT, 1, 1, "", std::string("/0/") + EXAMPLE_DATE},
        CheckCase{"Mark255", [] { AddRecordedTag(WANTED, ValidRecord(WANTED, EXAMPLE_DAY, 255)); },
                  WANTED_TEXT, 1, 1, "", std::string("/255/") + EXAMPLE_DATE},
        CheckCase{"DayZero", [] { AddRecordedTag(WANTED, ValidRecord(WANTED, 0, 7)); }, WANTED_TEXT,
                  1, 1, "", "/7/"},
        CheckCase{"Cleared",
                  [] {
                      AddRecordedTag(WANTED, {0, 0, 0, 0});
                  },
                  WANTED_TEXT, 0, 1, BAD_RECORD_TEXT, ""},
        CheckCase{"ClearedWhereZerosWouldVerify",
                  [] {
                      // Guards the case itself: if the valid record for this ID were not all
                      // zeros, the case would only repeat the plain cleared one.
                      ASSERT_EQ(ValidRecord(ZERO_XOR, 0, 0), (RecordBytes{0, 0, 0, 0}));
                      AddRecordedTag(ZERO_XOR, {0, 0, 0, 0});
                  },
                  HexOf(ZERO_XOR), 0, 1, BAD_RECORD_TEXT, ""},
        CheckCase{"WrongCheckByte",
                  [] {
                      const RecordBytes good = ValidRecord(WANTED, EXAMPLE_DAY, 1);
                      // Flipping the lowest bit is sure to give a wrong check byte, while the day
                      // and the mark stay valid.
                      AddRecordedTag(WANTED, WithCheck(good, good[3] ^ 0x01));
                  },
                  WANTED_TEXT, 0, 1, BAD_RECORD_TEXT, ""},
        CheckCase{"RecordOfAnotherTag",
                  [] { AddRecordedTag(WANTED, ValidRecord(OTHER, EXAMPLE_DAY, 1)); }, WANTED_TEXT,
                  0, 1, BAD_RECORD_TEXT, ""},
        // Block 1 returns one byte: three bytes cannot verify.
        CheckCase{"ShortRecord",
                  [] {
                      const int tag = AddRecordedTag(WANTED, ValidRecord(WANTED, EXAMPLE_DAY, 1));
                      // Block 0 supplies the two day bytes and the cut block 1 only the mark, so
                      // the check byte is the one that is lacking.
                      stsim_short_block_read(tag, 1, 1);
                  },
                  WANTED_TEXT, 0, 1, BAD_RECORD_TEXT, ""},
        CheckCase{"ReadFailsOnBlock0", [] { stsim_fail_block(AddTag(WANTED), 0, 0, 0, 0x61); },
                  WANTED_TEXT, 0, 0x61, READ_ERROR_TEXT, ""},
        CheckCase{"ReadFailsOnBlock1", [] { stsim_fail_block(AddTag(WANTED), 1, 0, 0, 0x62); },
                  WANTED_TEXT, 0, 0x62, READ_ERROR_TEXT, ""},
        CheckCase{"LowerCaseWanted",
                  [] { AddRecordedTag(WANTED, ValidRecord(WANTED, EXAMPLE_DAY, 1)); },
                  LowerCase(WANTED_TEXT), 0, 1, "", ""},
        CheckCase{"FieldWithoutWanted", [] { AddTag(OTHER); }, WANTED_TEXT, 0, 1, "", ""},
        CheckCase{"OnlyForeignTags", [] { AddTag(FOREIGN); }, HexOf(FOREIGN), 0, 1, "", ""},
        CheckCase{"EmptyField", [] {}, WANTED_TEXT, 0, 6, NOT_FOUND, ""},
        CheckCase{"EmptyWantedEmptyField", [] {}, "", 0, 6, TAG_NOT_FOUND_TEXT, ""},
        CheckCase{"EmptyWantedAmongTags", [] { AddTag(WANTED); }, "", 0, 1, "", ""},
        // Without a count the failure looks like an empty field; with one it keeps its status.
        CheckCase{"InventoryFailsWithoutCount",
                  [] {
                      // The wanted tag is in the field, so the not-found result can only come from
                      // the failed inventory.
                      AddTag(WANTED);
                      stsim_fail_inventory(0, 0x45, 0);
                  },
                  WANTED_TEXT, 0, 6, NOT_FOUND, ""},
        CheckCase{"InventoryFailsWithCount",
                  [] {
                      AddTag(WANTED);
                      // The same failure with a count of 1: status 0x45 now reaches the caller,
                      // with no error text.
                      stsim_fail_inventory(0, 0x45, 1);
                  },
                  WANTED_TEXT, 0, 0x45, "", ""}),
    CaseName());

using CheckTagTest = TagOpsTest;

TEST_F(CheckTagTest, NullIdOrBufferReturnsBeforeAnySdkCall) {
    AddRecordedTag(WANTED, ValidRecord(WANTED, EXAMPLE_DAY, 1));
    char buffer[64] = "abc";
    SetPower(40);  // leaves a failure for the checks to reset
    // Clears the log after SetPower, so that the count of 0 at the end covers just the two
    // CheckTag calls.
    stsim_clear_calls();
    EXPECT_EQ(CheckTag(WANTED_TEXT.c_str(), nullptr), 0);
    // Status 1 and an empty text show that the earlier failure is reset even though the null
    // argument ends the call early.
    EXPECT_EQ(LastError().status, 1);
    EXPECT_EQ(LastError().text, "");
    EXPECT_EQ(CheckTag(nullptr, buffer), 0);
    EXPECT_EQ(LastError().status, 1);
    EXPECT_EQ(std::string(buffer), "abc");
    EXPECT_EQ(stsim_call_count(), 0u);
}

TEST_F(CheckTagTest, NoReader) {
    CloseReader();
    char buffer[64] = "abc";
    EXPECT_EQ(CheckTag(WANTED_TEXT.c_str(), buffer), 0);
    EXPECT_EQ(LastError().status, 2);
    EXPECT_EQ(LastError().text, NO_READER_TEXT);
    EXPECT_EQ(std::string(buffer), "abc");
}

// Only the first entry with the wanted ID is read, whatever it holds.
TEST_F(CheckTagTest, OnlyTheFirstMatchingEntryIsRead) {
    struct Case {
        const char* name;
        std::function<void(int first)> spoil;
        std::string text;
    };
    const Case cases[] = {
        {"cleared",
         [](int first) {
             PutRecord(first, {0, 0, 0, 0});
         },
         BAD_RECORD_TEXT},
        {"unreadable", [](int first) { stsim_fail_block(first, 0, 0, 0, 0x63); }, READ_ERROR_TEXT},
    };
    for (const Case& c : cases) {
        // The fixture's SetUp runs once for the whole test, so each round rebuilds the world
        // itself. The reader is closed before the reset, as in SetUp, and opening it again clears
        // the call log for the checks below.
        CloseReader();
        stsim_reset();
        OpenSimReader();
        AddTag(OTHER);
        const int first = AddTag(WANTED);
        // A second tag with the same ID and a valid record. If CheckTag went on past the spoiled
        // first one, it would return 1.
        AddRecordedTag(WANTED, ValidRecord(WANTED, EXAMPLE_DAY, 1));
        c.spoil(first);
        // The open reader still holds SDK objects, so the count afterwards is compared with this
        // one, not with 0.
        const std::uint32_t held = stsim_outstanding();
        char buffer[64] = "";
        EXPECT_EQ(CheckTag(WANTED_TEXT.c_str(), buffer), 0) << c.name;
        EXPECT_EQ(LastError().text, c.text) << c.name;
        StsimCall call{};
        for (std::size_t i = 0; stsim_call(i, &call) != 0; ++i) {
            if (std::string(call.function) == "SkyeTek_ReadTagData") {
                // The second argument of the logged read names the tag, so a read of the later
                // duplicate would show up here.
                EXPECT_EQ(call.args[1], first) << c.name;
            }
        }
        // The tag list is released once even when the read fails.
        EXPECT_EQ(stsim_count_calls("SkyeTek_FreeTags"), 1u);
        EXPECT_EQ(stsim_outstanding(), held) << c.name;
        EXPECT_EQ(stsim_release_errors(), 0u) << c.name;
    }
}

// CheckTag works at the reader's power: no SetPower, and only the prefix filter logs.
TEST_F(CheckTagTest, NeitherSetsPowerNorLogsBeyondBadMask) {
    // Two different power settings, so that an operation which switches power would have to set
    // the parameter and be counted below.
    Power1 = 15;
    Power2 = 20;
    AddTag(FOREIGN);
    AddRecordedTag(WANTED, ValidRecord(WANTED, EXAMPLE_DAY, 1));
    // Capture begins once the field is ready, so the single expected line comes from CheckTag
    // skipping the one foreign tag.
    StdoutCapture capture;
    char buffer[64] = "";
    EXPECT_EQ(CheckTag(WANTED_TEXT.c_str(), buffer), 1) << Explain();
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"** Bad mask. Tag skipped."});
    EXPECT_EQ(stsim_count_calls("SkyeTek_SetSystemParameter"), 0u);
    EXPECT_EQ(stsim_count_calls("SkyeTek_GetTags"), 1u);
}

// 2009-03-15 10:00 at UTC+3: the record carries day 0x0491, mark 1 and the check byte of
// the ID; it checks as /1/2009-03-15 and survives a survey; clearing refuses it.
TEST_F(CheckTagTest, WorkedExampleSignCheckClear) {
    const int tag = AddTag(WANTED);
    ASSERT_EQ(SignTag(WANTED_TEXT.c_str()), 1) << Explain();
    // The day is stored high byte first: 0x04, 0x91 is 0x0491, or 1169, the number of days from
    // 2006-01-01 to 2009-03-15.
    EXPECT_EQ(RecordOf(tag),
              (RecordBytes{0x04, 0x91, 0x01, ExpectedCheck(WANTED, 0x04, 0x91, 0x01)}));

    char checked[64] = "";
    EXPECT_EQ(CheckTag(WANTED_TEXT.c_str(), checked), 1) << Explain();
    EXPECT_EQ(std::string(checked), "/1/2009-03-15");

    char surveyed[128] = "";
    EXPECT_EQ(ReadTags(surveyed, 1), 1);
    // The survey writes its own format, ID, colon, date and semicolon, and leaves out the mark
    // that CheckTag reports.
    EXPECT_EQ(std::string(surveyed), WANTED_TEXT + ":2009-03-15;");

    ASSERT_EQ(ClearSign(WANTED_TEXT.c_str()), 1) << Explain();
    // Clearing overwrites all four bytes with zeros, check byte included.
    EXPECT_EQ(RecordOf(tag), (RecordBytes{0, 0, 0, 0}));
    char cleared[64] = "";
    EXPECT_EQ(CheckTag(WANTED_TEXT.c_str(), cleared), 0);
    EXPECT_EQ(std::string(cleared), "");
    // The SDK calls themselves succeeded, so only the result and the text tell of the refusal.
    EXPECT_EQ(LastError().status, 1);
    EXPECT_EQ(LastError().text, BAD_RECORD_TEXT);
}

}  // namespace
}  // namespace korvel::test
