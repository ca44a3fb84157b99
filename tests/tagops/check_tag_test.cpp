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

const IdBytes kWanted = AcceptedId(0xA1);
const std::string kWantedText = HexOf(kWanted);
const IdBytes kOther = AcceptedId(0xB2);
const IdBytes kForeign = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB};

// An accepted ID whose 12 bytes XOR to 0 (the prefix twice): the all-zero record's check byte
// works out right for it, so only the zero test refuses that record.
IdBytes ZeroXorId() {
    IdBytes id = PrefixBytes();
    const IdBytes again = PrefixBytes();
    id.insert(id.end(), again.begin(), again.end());
    return id;
}
const IdBytes kZeroXor = ZeroXorId();

constexpr char kEarlier[] = "abc";

std::string LowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

RecordBytes WithCheck(RecordBytes record, std::uint8_t check) {
    record[3] = check;
    return record;
}

int AddRecordedTag(const IdBytes& id, const RecordBytes& record) {
    const int tag = AddTag(id);
    PutRecord(tag, record);
    return tag;
}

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
    EXPECT_EQ(std::string(buffer), kEarlier + c.appended);
    const ErrorReport report = LastError();
    EXPECT_EQ(report.status, c.status);
    EXPECT_EQ(report.text, c.text);
    // Read retries follow one another at once.
    EXPECT_TRUE(FakePlatform::Pauses().empty());
}

const std::string kNotFound = kTagNotFoundText + kWantedText;
const std::string kSigned = std::string("/1/") + kExampleDate;

INSTANTIATE_TEST_SUITE_P(
    Outcomes, CheckOutcomeTest,
    ::testing::Values(
        CheckCase{"Signed", [] { AddRecordedTag(kWanted, ValidRecord(kWanted, kExampleDay, 1)); },
                  kWantedText, 1, 1, "", kSigned},
        CheckCase{"Mark0", [] { AddRecordedTag(kWanted, ValidRecord(kWanted, kExampleDay, 0)); },
                  kWantedText, 1, 1, "", std::string("/0/") + kExampleDate},
        CheckCase{"Mark255",
                  [] { AddRecordedTag(kWanted, ValidRecord(kWanted, kExampleDay, 255)); },
                  kWantedText, 1, 1, "", std::string("/255/") + kExampleDate},
        CheckCase{"DayZero", [] { AddRecordedTag(kWanted, ValidRecord(kWanted, 0, 7)); },
                  kWantedText, 1, 1, "", "/7/"},
        CheckCase{"Cleared",
                  [] {
                      AddRecordedTag(kWanted, {0, 0, 0, 0});
                  },
                  kWantedText, 0, 1, kBadRecordText, ""},
        CheckCase{"ClearedWhereZerosWouldVerify",
                  [] {
                      ASSERT_EQ(ValidRecord(kZeroXor, 0, 0), (RecordBytes{0, 0, 0, 0}));
                      AddRecordedTag(kZeroXor, {0, 0, 0, 0});
                  },
                  HexOf(kZeroXor), 0, 1, kBadRecordText, ""},
        CheckCase{"WrongCheckByte",
                  [] {
                      const RecordBytes good = ValidRecord(kWanted, kExampleDay, 1);
                      AddRecordedTag(kWanted, WithCheck(good, good[3] ^ 0x01));
                  },
                  kWantedText, 0, 1, kBadRecordText, ""},
        CheckCase{"RecordOfAnotherTag",
                  [] { AddRecordedTag(kWanted, ValidRecord(kOther, kExampleDay, 1)); }, kWantedText,
                  0, 1, kBadRecordText, ""},
        // Block 1 returns one byte: three bytes cannot verify.
        CheckCase{"ShortRecord",
                  [] {
                      const int tag = AddRecordedTag(kWanted, ValidRecord(kWanted, kExampleDay, 1));
                      stsim_short_block_read(tag, 1, 1);
                  },
                  kWantedText, 0, 1, kBadRecordText, ""},
        CheckCase{"ReadFailsOnBlock0", [] { stsim_fail_block(AddTag(kWanted), 0, 0, 0, 0x61); },
                  kWantedText, 0, 0x61, kReadErrorText, ""},
        CheckCase{"ReadFailsOnBlock1", [] { stsim_fail_block(AddTag(kWanted), 1, 0, 0, 0x62); },
                  kWantedText, 0, 0x62, kReadErrorText, ""},
        CheckCase{"LowerCaseWanted",
                  [] { AddRecordedTag(kWanted, ValidRecord(kWanted, kExampleDay, 1)); },
                  LowerCase(kWantedText), 0, 1, "", ""},
        CheckCase{"FieldWithoutWanted", [] { AddTag(kOther); }, kWantedText, 0, 1, "", ""},
        CheckCase{"OnlyForeignTags", [] { AddTag(kForeign); }, HexOf(kForeign), 0, 1, "", ""},
        CheckCase{"EmptyField", [] {}, kWantedText, 0, 6, kNotFound, ""},
        CheckCase{"EmptyWantedEmptyField", [] {}, "", 0, 6, kTagNotFoundText, ""},
        CheckCase{"EmptyWantedAmongTags", [] { AddTag(kWanted); }, "", 0, 1, "", ""},
        // Without a count the failure looks like an empty field; with one it keeps its status.
        CheckCase{"InventoryFailsWithoutCount",
                  [] {
                      AddTag(kWanted);
                      stsim_fail_inventory(0, 0x45, 0);
                  },
                  kWantedText, 0, 6, kNotFound, ""},
        CheckCase{"InventoryFailsWithCount",
                  [] {
                      AddTag(kWanted);
                      stsim_fail_inventory(0, 0x45, 1);
                  },
                  kWantedText, 0, 0x45, "", ""}),
    CaseName());

using CheckTagTest = TagOpsTest;

TEST_F(CheckTagTest, NullIdOrBufferReturnsBeforeAnySdkCall) {
    AddRecordedTag(kWanted, ValidRecord(kWanted, kExampleDay, 1));
    char buffer[64] = "abc";
    SetPower(40);  // leaves a failure for the checks to reset
    stsim_clear_calls();
    EXPECT_EQ(CheckTag(kWantedText.c_str(), nullptr), 0);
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
    EXPECT_EQ(CheckTag(kWantedText.c_str(), buffer), 0);
    EXPECT_EQ(LastError().status, 2);
    EXPECT_EQ(LastError().text, kNoReaderText);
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
         kBadRecordText},
        {"unreadable", [](int first) { stsim_fail_block(first, 0, 0, 0, 0x63); }, kReadErrorText},
    };
    for (const Case& c : cases) {
        CloseReader();
        stsim_reset();
        OpenSimReader();
        AddTag(kOther);
        const int first = AddTag(kWanted);
        AddRecordedTag(kWanted, ValidRecord(kWanted, kExampleDay, 1));
        c.spoil(first);
        const std::uint32_t held = stsim_outstanding();
        char buffer[64] = "";
        EXPECT_EQ(CheckTag(kWantedText.c_str(), buffer), 0) << c.name;
        EXPECT_EQ(LastError().text, c.text) << c.name;
        StsimCall call{};
        for (std::size_t i = 0; stsim_call(i, &call) != 0; ++i) {
            if (std::string(call.function) == "SkyeTek_ReadTagData") {
                EXPECT_EQ(call.args[1], first) << c.name;
            }
        }
        EXPECT_EQ(stsim_count_calls("SkyeTek_FreeTags"), 1u);
        EXPECT_EQ(stsim_outstanding(), held) << c.name;
        EXPECT_EQ(stsim_release_errors(), 0u) << c.name;
    }
}

// CheckTag works at the reader's power: no SetPower, and only the prefix filter logs.
TEST_F(CheckTagTest, NeitherSetsPowerNorLogsBeyondBadMask) {
    Power1 = 15;
    Power2 = 20;
    AddTag(kForeign);
    AddRecordedTag(kWanted, ValidRecord(kWanted, kExampleDay, 1));
    StdoutCapture capture;
    char buffer[64] = "";
    EXPECT_EQ(CheckTag(kWantedText.c_str(), buffer), 1) << Explain();
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"** Bad mask. Tag skipped."});
    EXPECT_EQ(stsim_count_calls("SkyeTek_SetSystemParameter"), 0u);
    EXPECT_EQ(stsim_count_calls("SkyeTek_GetTags"), 1u);
}

// 2009-03-15 10:00 at UTC+3: the record carries day 0x0491, mark 1 and the check byte of
// the ID; it checks as /1/2009-03-15 and survives a survey; clearing refuses it.
TEST_F(CheckTagTest, WorkedExampleSignCheckClear) {
    const int tag = AddTag(kWanted);
    ASSERT_EQ(SignTag(kWantedText.c_str()), 1) << Explain();
    EXPECT_EQ(RecordOf(tag),
              (RecordBytes{0x04, 0x91, 0x01, ExpectedCheck(kWanted, 0x04, 0x91, 0x01)}));

    char checked[64] = "";
    EXPECT_EQ(CheckTag(kWantedText.c_str(), checked), 1) << Explain();
    EXPECT_EQ(std::string(checked), "/1/2009-03-15");

    char surveyed[128] = "";
    EXPECT_EQ(ReadTags(surveyed, 1), 1);
    EXPECT_EQ(std::string(surveyed), kWantedText + ":2009-03-15;");

    ASSERT_EQ(ClearSign(kWantedText.c_str()), 1) << Explain();
    EXPECT_EQ(RecordOf(tag), (RecordBytes{0, 0, 0, 0}));
    char cleared[64] = "";
    EXPECT_EQ(CheckTag(kWantedText.c_str(), cleared), 0);
    EXPECT_EQ(std::string(cleared), "");
    EXPECT_EQ(LastError().status, 1);
    EXPECT_EQ(LastError().text, kBadRecordText);
}

}  // namespace
}  // namespace korvel::test
