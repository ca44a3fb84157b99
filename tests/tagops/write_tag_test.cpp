// SignTag, ClearSign and WriteTag end to end against the simulator: log, power strategy,
// which tag gets written, and what the host is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "korvel.h"
#include "named_cases.h"
#include "status/last_error.h"
#include "stdout_capture.h"
#include "tag_ops_fixture.h"
#include "tagdata/record_io.h"

namespace korvel::test {
namespace {

using ::korvel::test::PrintTo;

const IdBytes WANTED = AcceptedId(0xA1);
const std::string WANTED_TEXT = HexOf(WANTED);
const IdBytes OTHER = AcceptedId(0xB2);

// Asks the simulator for its logged writes by index, from 0 up, until stsim_write returns 0. The
// log counts block writes, not records, so one signed tag appears twice in the result.
std::vector<int> WrittenTags() {
    std::vector<int> tags;
    StsimWrite write{};
    for (std::size_t i = 0; stsim_write(i, &write) != 0; ++i) {
        tags.push_back(write.tag);
    }
    return tags;
}

using WriteTagTest = TagOpsTest;

TEST_F(WriteTagTest, SuccessfulSignTagLogsEachStep) {
    const int tag = AddTag(WANTED);
    StdoutCapture capture;
    EXPECT_EQ(SignTag(WANTED_TEXT.c_str()), 1) << Explain();
    // The whole log is compared, so one extra line fails the test. "** WriteTag" is expected
    // twice: once on entry, before the strategy line, and once more for the single pass that equal
    // powers lead to.
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{
                  "** SignTag", "** WriteTag", "** Powers are equal. Using default: 15",
                  "** WriteTag", "** Getting Tags ..", "** Found 1 tag(s).",
                  "** Tag: " + WANTED_TEXT, "** Found wanted tag.", "** Successfully signed."}));
    EXPECT_EQ(RecordOf(tag), ValidRecord(WANTED, EXAMPLE_DAY, 1));
    const ErrorReport report = LastError();
    EXPECT_EQ(report.status, 1);
    EXPECT_EQ(report.text, "");
}

TEST_F(WriteTagTest, DifferentPowersLogTheStrategyAndSetPower) {
    Power1 = 15;
    Power2 = 20;
    AddTag(WANTED);
    StdoutCapture capture;
    EXPECT_EQ(SignTag(WANTED_TEXT.c_str()), 1) << Explain();
    const std::vector<std::string> lines = capture.Lines();
    // Stops the test here if the log is shorter, because the range built next reads six lines from
    // the start.
    ASSERT_GE(lines.size(), 6u);
    // With different powers the setting is applied before the first pass, so the power lines stand
    // between the two "** WriteTag" lines.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{
                  "** SignTag", "** WriteTag",
                  "** Powers are differs. Trying two times if first one will failed.",
                  "** Setting power: 15 db.", "** Have current power: 15 db.", "** WriteTag"}));
}

struct PowerCase {
    const char* name;
    std::int32_t power1;
    std::int32_t power2;
    std::int32_t tag_min_power;   // below 0: no wanted tag in the field
    std::uint32_t failed_writes;  // first write attempts of block 0 that fail
    int result;
    std::int32_t status;
    std::vector<std::string> trail;
    // The default lets the other rows leave this member out; only InventoryFailsThenSecondPass
    // sets it.
    std::uint32_t failed_inventory = 0;  // the inventory call that fails, 0 for none
};

class WritePowerTest : public TagOpsTest, public ::testing::WithParamInterface<PowerCase> {};

// The second pass, at Power2, follows only a failed first pass, whatever made it fail.
TEST_P(WritePowerTest, PassesAndPowerChangesInOrder) {
    const PowerCase& c = GetParam();
    Power1 = c.power1;
    Power2 = c.power2;
    // Stays -1 when the case puts no wanted tag in the field. Such cases must expect result 0,
    // since RecordOf(tag) below runs only for result 1.
    int tag = -1;
    if (c.tag_min_power >= 0) {
        tag = AddTag(WANTED, c.tag_min_power);
        // Arms one fault per attempt number, and the numbering runs on across passes. With
        // failed_writes at 4, attempts 1 to 4 use up the first pass, and attempt 5, the first of
        // the second pass, succeeds.
        for (std::uint32_t attempt = 1; attempt <= c.failed_writes; ++attempt) {
            stsim_fail_block(tag, 0, 1, attempt, 0x51);
        }
    }
    // The guard is needed because 0 is not harmless to the simulator: the InventoryFails outcome
    // passes 0 and gets a failing inventory.
    if (c.failed_inventory != 0) {
        stsim_fail_inventory(c.failed_inventory, 0x52, 0);
    }
    EXPECT_EQ(SignTag(WANTED_TEXT.c_str()), c.result);
    EXPECT_EQ(PowerAndInventoryTrail(), c.trail);
    // Block retries follow one another at once; only discovery and the survey pause.
    EXPECT_TRUE(FakePlatform::Pauses().empty());
    const ErrorReport report = LastError();
    EXPECT_EQ(report.status, c.status);
    // Each failing row is expected to end with the not-found text, so a case that fails for
    // another reason does not fit this table.
    EXPECT_EQ(report.text, c.result == 1 ? std::string() : TAG_NOT_FOUND_TEXT + WANTED_TEXT);
    if (c.result == 1) {
        EXPECT_EQ(RecordOf(tag), ValidRecord(WANTED, EXAMPLE_DAY, 1));
    }
}

const std::vector<std::string> ONE_PASS = {"inventory"};
// The trail does not show the setting itself: 15 appears as power=100 and 20 as power=150. Equal
// powers leave no power entry at all, as in ONE_PASS.
const std::vector<std::string> FIRST_PASS_ONLY = {"power=100", "inventory"};
const std::vector<std::string> TWO_PASSES = {"power=100", "inventory", "power=150", "inventory"};

INSTANTIATE_TEST_SUITE_P(
    Strategies, WritePowerTest,
    ::testing::Values(
        PowerCase{"EqualFound", 15, 15, 0, 0, 1, 1, ONE_PASS},
        PowerCase{"EqualMissing", 20, 20, -1, 0, 0, 6, ONE_PASS},
        PowerCase{"FirstPassWrites", 15, 20, 0, 0, 1, 1, FIRST_PASS_ONLY},
        PowerCase{"SeenOnlyAtPower2", 15, 20, 20, 0, 1, 1, TWO_PASSES},
        PowerCase{"MissingAtBoth", 15, 20, -1, 0, 0, 6, TWO_PASSES},
        // The first pass used up four failing attempts; the second writes.
        PowerCase{"WriteErrorThenSecondPass", 15, 20, 0, 4, 1, 1, TWO_PASSES},
        PowerCase{"InventoryFailsThenSecondPass", 15, 20, 0, 0, 1, 1, TWO_PASSES, 1},
        // SetPower refuses 40 without touching the reader; its status 8 does not survive.
        PowerCase{
            "Power2OutOfRange", 15, 40, 20, 0, 0, 6, {"power=100", "inventory", "inventory"}}),
    CaseName());

struct OutcomeCase {
    const char* name;
    // Kept as a function so that the tags and faults are set up inside the test body, on the
    // fixture's simulator, and not when the parameter list is built.
    std::function<void()> field;
    std::optional<std::string> wanted;  // none: a null ID
    int result;
    std::int32_t status;
    std::string text;
    std::size_t writes;
};

class WriteOutcomeTest : public TagOpsTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(WriteOutcomeTest, ResultStatusAndText) {
    const OutcomeCase& c = GetParam();
    c.field();
    // A modifiable copy, because the case is const and WriteTag takes a plain char pointer.
    std::string wanted = c.wanted.value_or("");
    EXPECT_EQ(WriteTag(c.wanted ? wanted.data() : nullptr, 1), c.result);
    const ErrorReport report = LastError();
    EXPECT_EQ(report.status, c.status);
    EXPECT_EQ(report.text, c.text);
    // Failed attempts count too, so this also pins down the number of retries.
    EXPECT_EQ(stsim_write_count(), c.writes);
}

std::string LowerCase(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char comes first because std::tolower is undefined for negative
        // values other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// WriteFails expects 5 writes: block 0 succeeds once, then block 1 is tried four times. A foreign
// tag is not found even when its own ID is asked for. NullId returns 0 while the status stays 1
// and the text empty, so only the result shows that failure.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, WriteOutcomeTest,
    ::testing::Values(
        OutcomeCase{"Written", [] { AddTag(WANTED); }, WANTED_TEXT, 1, 1, "", 2},
        OutcomeCase{"NullId", [] { AddTag(WANTED); }, std::nullopt, 0, 1, "", 0},
        OutcomeCase{"EmptyField", [] {}, WANTED_TEXT, 0, 6, TAG_NOT_FOUND_TEXT + WANTED_TEXT, 0},
        OutcomeCase{"OnlyOtherTags", [] { AddTag(OTHER); }, WANTED_TEXT, 0, 6,
                    TAG_NOT_FOUND_TEXT + WANTED_TEXT, 0},
        OutcomeCase{"OnlyForeignTags", [] { AddTag(FOREIGN); }, HexOf(FOREIGN), 0, 6,
                    TAG_NOT_FOUND_TEXT + HexOf(FOREIGN), 0},
        OutcomeCase{"InventoryFails",
                    [] {
                        // The wanted tag is present, so the failure can come only from the
                        // inventory and not from an empty field.
                        AddTag(WANTED);
                        stsim_fail_inventory(0, 0x45, 1);
                    },
                    WANTED_TEXT, 0, 0x45, "", 0},
        OutcomeCase{"WriteFails", [] { stsim_fail_block(AddTag(WANTED), 1, 1, 0, 0x52); },
                    WANTED_TEXT, 0, 0x52, WRITE_ERROR_TEXT, 5},
        // No data object for block 0: no write call, reported like a failed write.
        OutcomeCase{"NoDataObject",
                    [] {
                        // With the tag in the field, the pass gets as far as writing before the
                        // allocation fails.
                        AddTag(WANTED);
                        stsim_fail_allocate(0);
                    },
                    WANTED_TEXT, 0, STATUS_NO_DATA_OBJECT, WRITE_ERROR_TEXT, 0}),
    CaseName());

// The wanted ID is compared exactly and copied into the text exactly as given.
TEST_F(WriteTagTest, LowerCaseIdIsNeverFound) {
    AddTag(WANTED);
    // The test depends on WANTED_TEXT holding at least one hex letter; without one, the lowered ID
    // would be the same ID and would be found.
    const std::string LOWER_WANTED = LowerCase(WANTED_TEXT);
    EXPECT_EQ(SignTag(LOWER_WANTED.c_str()), 0);
    EXPECT_EQ(LastError().text, TAG_NOT_FOUND_TEXT + LOWER_WANTED);
    EXPECT_EQ(stsim_write_count(), 0u);
}

TEST_F(WriteTagTest, NoReaderFailsBothPasses) {
    CloseReader();
    Power1 = 15;
    Power2 = 20;
    // Drops the calls made by opening and closing the reader, so the zero count below speaks for
    // SignTag alone.
    stsim_clear_calls();
    StdoutCapture capture;
    EXPECT_EQ(SignTag(WANTED_TEXT.c_str()), 0);
    EXPECT_EQ(LastError().status, 2);
    EXPECT_EQ(LastError().text, NO_READER_TEXT);
    EXPECT_EQ(stsim_call_count(), 0u);
    // The log ends at the strategy line: without a reader, neither pass gets as far as a power
    // line or its own "** WriteTag".
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{
                  "** SignTag", "** WriteTag",
                  "** Powers are differs. Trying two times if first one will failed."}));
}

TEST_F(WriteTagTest, NullIdStillRunsBothPowerSteps) {
    Power1 = 15;
    Power2 = 20;
    AddTag(WANTED);
    EXPECT_EQ(WriteTag(nullptr, 1), 0);
    // A null ID fails each pass before its inventory, and the failed first pass still leads to the
    // second power. Hence two power entries with no inventory between them.
    EXPECT_EQ(PowerAndInventoryTrail(), (std::vector<std::string>{"power=100", "power=150"}));
    EXPECT_EQ(LastError().status, 1);
    EXPECT_EQ(LastError().text, "");
}

// Only the first wanted tag in list order is written; nothing after it is logged or compared.
TEST_F(WriteTagTest, StopsAtTheFirstWantedTag) {
    // The order matters: OTHER comes first to be logged as not wanted, while the second WANTED and
    // FOREIGN stand behind the match to show that the search has ended.
    AddTag(OTHER);
    const int first = AddTag(WANTED);
    const int second = AddTag(WANTED);
    AddTag(FOREIGN);
    StdoutCapture capture;
    EXPECT_EQ(SignTag(WANTED_TEXT.c_str()), 1) << Explain();
    // One entry for each of the two blocks, both on the first match.
    EXPECT_EQ(WrittenTags(), (std::vector<int>{first, first}));
    EXPECT_EQ(RecordOf(second), (RecordBytes{0, 0, 0, 0}));
    const std::vector<std::string> lines = capture.Lines();
    const std::vector<std::string> tail(lines.end() - 5, lines.end());
    // Two lines for each tag looked at, then the success line. Had the search gone on, lines for
    // the later tags would appear here.
    EXPECT_EQ(tail, (std::vector<std::string>{"** Tag: " + HexOf(OTHER), "** Found not wanted tag.",
                                              "** Tag: " + WANTED_TEXT, "** Found wanted tag.",
                                              "** Successfully signed."}));
}

// A failed write ends the pass at once, even with another tag of the same ID behind it.
TEST_F(WriteTagTest, StopsAtTheFirstWriteError) {
    const int first = AddTag(WANTED);
    const int second = AddTag(WANTED);
    // Attempt 0 makes every try at block 0 fail, unlike the numbered attempts in WritePowerTest.
    // The pass gives up after four tries and never reaches block 1, which gives the four entries
    // expected below.
    stsim_fail_block(first, 0, 1, 0, 0x53);
    StdoutCapture capture;
    EXPECT_EQ(SignTag(WANTED_TEXT.c_str()), 0);
    EXPECT_EQ(WrittenTags(), (std::vector<int>{first, first, first, first}));
    EXPECT_EQ(RecordOf(second), (RecordBytes{0, 0, 0, 0}));
    EXPECT_EQ(LastError().status, 0x53);
    EXPECT_EQ(LastError().text, WRITE_ERROR_TEXT);
    const std::vector<std::string> lines = capture.Lines();
    EXPECT_EQ(lines.back(), "** Memory write error.");
    // Both tags share this text, so a count of 1 proves that the second was never looked at.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "** Tag: " + WANTED_TEXT), 1);
    // The tag list is released on the error path too, and just once, as equal powers allow only
    // one pass.
    EXPECT_EQ(stsim_count_calls("SkyeTek_FreeTags"), 1u);
}

// Only the low byte of the mark is stored: 0x1FF & 0xFF gives 0xFF. Mark 0 still writes a dated
// record with a check byte; KORVEL_MARK_CLEAR alone zeroes all four bytes.
TEST_F(WriteTagTest, MarkDecidesTheRecord) {
    struct Case {
        korvel_mark_t mark;
        RecordBytes record;
    };
    const Case cases[] = {
        {1, ValidRecord(WANTED, EXAMPLE_DAY, 1)}, {2, ValidRecord(WANTED, EXAMPLE_DAY, 2)},
        {0, ValidRecord(WANTED, EXAMPLE_DAY, 0)}, {0x1FF, ValidRecord(WANTED, EXAMPLE_DAY, 0xFF)},
        {KORVEL_MARK_CLEAR, {0, 0, 0, 0}},
    };
    const int tag = AddTag(WANTED);
    for (const Case& c : cases) {
        // Overwrites what the previous case left, so a write that changes nothing cannot pass,
        // least of all in the clearing case.
        PutRecord(tag, {0xAA, 0xAA, 0xAA, 0xAA});
        EXPECT_EQ(WriteTag(const_cast<char*>(WANTED_TEXT.c_str()), c.mark), 1) << Explain();
        EXPECT_EQ(RecordOf(tag), c.record) << "mark " << c.mark;
    }
}

TEST_F(WriteTagTest, ClearSignZeroesTheRecordWithoutSignTagLine) {
    const int tag = AddTag(WANTED);
    // Starts from a signed record, because a new tag's record is already zero and would prove
    // nothing.
    PutRecord(tag, ValidRecord(WANTED, EXAMPLE_DAY, 1));
    StdoutCapture capture;
    EXPECT_EQ(ClearSign(WANTED_TEXT.c_str()), 1) << Explain();
    EXPECT_EQ(RecordOf(tag), (RecordBytes{0, 0, 0, 0}));
    EXPECT_EQ(capture.Lines().front(), "** WriteTag");
    // Clearing writes both blocks, just as signing does.
    EXPECT_EQ(stsim_write_count(), 2u);
}

}  // namespace
}  // namespace korvel::test
