// ReadTags end to end against the simulator: log, pauses, power series, and how the list of
// tags and dates is built from several attempts.
#include <gtest/gtest.h>

#include <algorithm>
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

// Two accepted IDs shared by the tests below, with DATE as the text expected for the EXAMPLE_DAY
// that AddSignedTag writes.
const IdBytes A = AcceptedId(0xA1);
const IdBytes B = AcceptedId(0xB2);
const std::string DATE = EXAMPLE_DATE;

// One tag's part of the list ReadTags builds. An empty date still leaves the colon and semicolon,
// so a listed tag without a date ends in ":;".
std::string Entry(const IdBytes& id, const std::string& date) {
    return HexOf(id) + ":" + date + ";";
}

// The record is made for the tag's own ID, so it verifies and its date is listed. With a
// `min_power_db` above the power in use the inventory misses the tag, as the test with different
// powers needs.
int AddSignedTag(const IdBytes& id, std::int32_t min_power_db = 0) {
    const int tag = AddTag(id, min_power_db);
    PutRecord(tag, ValidRecord(id, EXAMPLE_DAY, 1));
    return tag;
}

// Decides which tags inventory number `call` lists, and in what order. The cases below pass 1 for
// the first attempt and 2 for the second, and name the tags by the handles AddTag returned.
void SetOrder(std::uint32_t call, const std::vector<int>& tags) {
    stsim_set_inventory_order(call, tags.data(), static_cast<std::uint32_t>(tags.size()));
}

using ReadTagsTest = TagOpsTest;

// With equal powers there is one series of attempts. The tag is found and logged in both, but its
// ID is already in the list the second time, so the buffer holds a single entry.
TEST_F(ReadTagsTest, TwoAttemptSurveyLogsAndPausesAfterEach) {
    AddSignedTag(A);
    StdoutCapture capture;
    char buffer[256] = "";
    EXPECT_EQ(ReadTags(buffer, 2), 1);
    const std::string tag_line = "** Tag: " + HexOf(A);
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"** ReadTags", "** Powers are equal. Using default: 15",
                                        "** Reading tags. Number of attempts = 2",
                                        "** Attempt 1 of 2", "** Found 1 tag(s).", tag_line,
                                        "** Attempt 2 of 2", "** Found 1 tag(s).", tag_line}));
    // One pause of 100 per attempt, the last one included.
    EXPECT_EQ(FakePlatform::Pauses(), (std::vector<std::uint32_t>{100, 100}));
    EXPECT_EQ(std::string(buffer), Entry(A, DATE));
    // Equal powers send no power command at all: the trail holds nothing but the two inventories.
    EXPECT_EQ(PowerAndInventoryTrail(), (std::vector<std::string>{"inventory", "inventory"}));
}

// Different powers: a series at Power1, then always one at Power2, into the same list; a tag
// seen only at Power2 comes after every tag seen at Power1.
TEST_F(ReadTagsTest, DifferentPowersRunBothSeries) {
    Power1 = 15;
    Power2 = 20;
    // B is added first but answers only from 20 db, so the series at 15 db finds A alone. The
    // expected order A, B therefore comes from the two series and not from the order of adding.
    AddSignedTag(B, 20);
    AddSignedTag(A);
    StdoutCapture capture;
    char buffer[256] = "";
    EXPECT_EQ(ReadTags(buffer, 1), 1);
    EXPECT_EQ(std::string(buffer), Entry(A, DATE) + Entry(B, DATE));
    // The reader receives the powers in its own unit: 15 db goes out as 100 and 20 db as 150. Each
    // power must be set before the inventory it is meant for.
    EXPECT_EQ(PowerAndInventoryTrail(),
              (std::vector<std::string>{"power=100", "inventory", "power=150", "inventory"}));
    EXPECT_EQ(FakePlatform::Pauses(), (std::vector<std::uint32_t>{100, 100}));
    const std::vector<std::string> lines = capture.Lines();
    // Stops the test here if the log is too short, since begin() + 5 below would otherwise run
    // past the end.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{"** ReadTags", "** Powers are differs. Trying two times.",
                                        "** Setting power: 15 db.", "** Have current power: 15 db.",
                                        "** Reading tags. Number of attempts = 1"}));
    // The second series ends the call, so the reader stays at Power2; Power1 is not put back.
    EXPECT_EQ(GetPower(), 20);
}

// A count of zero or less skips the attempts but not what surrounds them: the heading is logged,
// and with different powers both are still set. The call returns 1 and leaves status 1.
TEST_F(ReadTagsTest, NoAttemptsRunNoInventory) {
    AddSignedTag(A);
    struct Case {
        std::int32_t power2;
        int attempts;
        std::vector<std::string> lines;
    };
    // Power1 is 15 throughout, so a `power2` of 15 takes the branch for equal powers and 20 the
    // one that runs two series.
    const Case cases[] = {
        {15,
         0,
         {"** ReadTags", "** Powers are equal. Using default: 15",
          "** Reading tags. Number of attempts = 0"}},
        {15,
         -3,
         {"** ReadTags", "** Powers are equal. Using default: 15",
          "** Reading tags. Number of attempts = -3"}},
        {20,
         -1,
         {"** ReadTags", "** Powers are differs. Trying two times.", "** Setting power: 15 db.",
          "** Have current power: 15 db.", "** Reading tags. Number of attempts = -1",
          "** Setting power: 20 db.", "** Have current power: 20 db.",
          "** Reading tags. Number of attempts = -1"}},
    };
    for (const Case& c : cases) {
        Power2 = c.power2;
        // The recorded calls and pauses outlive one ReadTags call, so they are emptied for each
        // case; the capture is new in each round for the same reason.
        stsim_clear_calls();
        FakePlatform::Pauses().clear();
        StdoutCapture capture;
        // The old text shows that an empty survey leaves the buffer alone and does not shorten it
        // to "".
        char buffer[64] = "abc";
        EXPECT_EQ(ReadTags(buffer, c.attempts), 1);
        EXPECT_EQ(capture.Lines(), c.lines);
        EXPECT_EQ(std::string(buffer), "abc");
        EXPECT_EQ(stsim_count_calls("SkyeTek_GetTags"), 0u);
        EXPECT_TRUE(FakePlatform::Pauses().empty());
        EXPECT_EQ(LastError().status, 1);
    }
}

// An inventory that finds nothing still succeeds: it logs a count of 0, pauses and leaves status
// 1.
TEST_F(ReadTagsTest, EmptyFieldReleasesEveryListAndPauses) {
    StdoutCapture capture;
    char buffer[64] = "abc";
    EXPECT_EQ(ReadTags(buffer, 3), 1);
    EXPECT_EQ(std::string(buffer), "abc");
    // Each successful inventory hands out a list that has to be given back, even with no tags in
    // it; three attempts make three calls.
    EXPECT_EQ(stsim_count_calls("SkyeTek_FreeTags"), 3u);
    EXPECT_EQ(FakePlatform::Pauses(), (std::vector<std::uint32_t>{100, 100, 100}));
    const std::vector<std::string> lines = capture.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "** Found 0 tag(s)."), 3);
    EXPECT_EQ(LastError().status, 1);
}

// A failed inventory ends neither the series nor the call: all three attempts run and pause, and
// ReadTags returns 1. Each failure overwrites the status of the one before, so 0x43 remains,
// without a text.
TEST_F(ReadTagsTest, FailedInventoriesStillPauseAndLeaveTheLastStatus) {
    AddSignedTag(A);
    stsim_fail_inventory(1, 0x41, 0);
    stsim_fail_inventory(2, 0x42, 1);
    stsim_fail_inventory(3, 0x43, 0);
    StdoutCapture capture;
    char buffer[64] = "abc";
    EXPECT_EQ(ReadTags(buffer, 3), 1);
    EXPECT_EQ(std::string(buffer), "abc");
    EXPECT_EQ(LastError().status, 0x43);
    EXPECT_EQ(LastError().text, "");
    // There is no list to release after a failed inventory.
    EXPECT_EQ(stsim_count_calls("SkyeTek_FreeTags"), 0u);
    EXPECT_EQ(FakePlatform::Pauses(), (std::vector<std::uint32_t>{100, 100, 100}));
    for (const std::string& line : capture.Lines()) {
        EXPECT_EQ(line.find("Found"), std::string::npos) << line;
    }
}

// Two attempts over a field that the case shapes: what each attempt lists and reads.
struct SurveyCase {
    const char* name;
    // Run inside the test body, when the fixture has the simulator ready; the tag handles exist
    // only from then on, so each case creates its own.
    std::function<void()> field;
    std::string listed;
    std::int32_t status;
};

class SurveyListTest : public TagOpsTest, public ::testing::WithParamInterface<SurveyCase> {};

// A tag takes its place in the list when it is first read. A later successful read replaces its
// date, even with an empty one, while a failed read changes nothing. Read failures show in the
// status only: the return value stays 1 and the text empty.
TEST_P(SurveyListTest, ListsDistinctTagsInFirstOrderWithLatestDate) {
    const SurveyCase& c = GetParam();
    c.field();
    char buffer[512] = "";
    EXPECT_EQ(ReadTags(buffer, 2), 1);
    EXPECT_EQ(std::string(buffer), c.listed);
    EXPECT_EQ(LastError().status, c.status);
    EXPECT_EQ(LastError().text, "");
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, SurveyListTest,
    ::testing::Values(
        SurveyCase{"OrderOfFirstListing",
                   [] {
                       const int a = AddSignedTag(A);
                       const int b = AddSignedTag(B);
                       // The second attempt lists the tags the other way round, which must not
                       // move the entries.
                       SetOrder(1, {a, b});
                       SetOrder(2, {b, a});
                   },
                   Entry(A, DATE) + Entry(B, DATE), 1},
        // Two simulated tags share one ID, so the second attempt reads another record.
        SurveyCase{"LaterReadThatFailsVerificationEmptiesTheDate",
                   [] {
                       const int good = AddSignedTag(A);
                       const int spoilt = AddTag(A);
                       // This record is read without error but was made for B, so its check byte
                       // does not fit A. The empty date that results replaces the good one from
                       // the first attempt.
                       PutRecord(spoilt, ValidRecord(B, EXAMPLE_DAY, 1));
                       SetOrder(1, {good});
                       SetOrder(2, {spoilt});
                   },
                   Entry(A, ""), 1},
        SurveyCase{"LaterReadGivesTheDate",
                   [] {
                       // No record is written, so the first attempt lists A with an empty date,
                       // which the second then fills in.
                       const int cleared = AddTag(A);
                       const int good = AddSignedTag(A);
                       SetOrder(1, {cleared});
                       SetOrder(2, {good});
                   },
                   Entry(A, DATE), 1},
        // Block 0 reads from the second attempt on fail: the first attempt's date stays.
        SurveyCase{"LaterReadFailureKeepsTheDate",
                   [] {
                       const int a = AddSignedTag(A);
                       // The first read of block 0 belongs to attempt one and succeeds. The four
                       // after it fail, so a repeated read within the second attempt would fail as
                       // well.
                       for (std::uint32_t attempt = 2; attempt <= 5; ++attempt) {
                           stsim_fail_block(a, 0, 0, attempt, 0x71);
                       }
                   },
                   Entry(A, DATE), 0x71},
        SurveyCase{"NeverReadNeverListed",
                   [] {
                       const int a = AddSignedTag(A);
                       AddSignedTag(B);
                       // Block 0 can still be read, but half a record does not count as a read, so
                       // A gets no entry. B is read after A and succeeds, which is why the status
                       // ends as 1.
                       stsim_fail_block(a, 1, 0, 0, 0x72);
                   },
                   Entry(B, DATE), 1},
        SurveyCase{"LastReadFailureIsTheStatus",
                   [] {
                       AddSignedTag(A);
                       // The same failure as in the case before, now on the tag read last, so 0x72
                       // is not overwritten.
                       stsim_fail_block(AddSignedTag(B), 1, 0, 0, 0x72);
                   },
                   Entry(A, DATE), 0x72},
        // The last attempt's inventory succeeds and lists no accepted tag: its 1 stands.
        SurveyCase{"LastAttemptWithoutAcceptedTagLeavesSuccess",
                   [] {
                       AddTag(FOREIGN);
                       stsim_fail_inventory(1, 0x73, 0);
                   },
                   "", 1},
        SurveyCase{"ClearedTagHasEmptyDate", [] { AddTag(A); }, Entry(A, ""), 1},
        SurveyCase{"ForeignTagNeverListed",
                   [] {
                       const int foreign = AddTag(FOREIGN);
                       // The record is valid for the foreign ID, so only the ID itself keeps this
                       // tag out of the list.
                       PutRecord(foreign, ValidRecord(FOREIGN, EXAMPLE_DAY, 1));
                       AddSignedTag(B);
                   },
                   Entry(B, DATE), 1},
        SurveyCase{"DayZeroVerifiesWithEmptyDate",
                   [] { PutRecord(AddTag(A), ValidRecord(A, 0, 1)); }, Entry(A, ""), 1}),
    CaseName());

// Twelve tags in one attempt make the list outgrow ten entries; each one must survive that, in the
// order of adding.
TEST_F(ReadTagsTest, ListGrowsPastTenTags) {
    std::string expected;
    for (std::uint8_t serial = 0; serial < 12; ++serial) {
        const IdBytes id = AcceptedId(serial);
        AddSignedTag(id);
        expected += Entry(id, DATE);
    }
    char buffer[1024] = "";
    EXPECT_EQ(ReadTags(buffer, 1), 1);
    EXPECT_EQ(std::string(buffer), expected);
}

// ReadTags appends, so the buffer must hold a terminated string on entry. A host that wants only
// the new list has to empty it first.
TEST_F(ReadTagsTest, ListFollowsWhatTheBufferHeld) {
    AddSignedTag(A);
    AddTag(B);
    char buffer[256] = "XYZ;";
    EXPECT_EQ(ReadTags(buffer, 1), 1);
    EXPECT_EQ(std::string(buffer), "XYZ;" + Entry(A, DATE) + Entry(B, ""));
}

// A rejected Power2 does not stop the second series; its text is what the host sees.
TEST_F(ReadTagsTest, Power2OutOfRangeStillRunsBothSeries) {
    Power1 = 15;
    Power2 = 40;
    AddSignedTag(A);
    struct Case {
        int attempts;
        std::int32_t status;
        std::size_t inventories;
        std::string listed;
    };
    // With one attempt the inventories after the rejected power succeed and set the status to 1,
    // but the text of the rejection stays. With no attempts nothing overwrites the status, so the
    // rejection's 8 remains too. Two inventories are one for each series.
    const Case cases[] = {{1, 1, 2, Entry(A, DATE)}, {0, 8, 0, ""}};
    for (const Case& c : cases) {
        stsim_clear_calls();
        char buffer[128] = "";
        EXPECT_EQ(ReadTags(buffer, c.attempts), 1);
        EXPECT_EQ(std::string(buffer), c.listed);
        EXPECT_EQ(stsim_count_calls("SkyeTek_GetTags"), c.inventories);
        EXPECT_EQ(LastError().status, c.status);
        EXPECT_EQ(LastError().text, BAD_POWER_TEXT);
    }
}

TEST_F(ReadTagsTest, NotStartedWithoutBufferOrReader) {
    AddSignedTag(A);
    SetPower(40);  // leaves a failure for the check to reset
    stsim_clear_calls();
    StdoutCapture capture;
    // A null buffer is refused with 0, yet the error state is reset to status 1 and no text, and
    // the reader is not called.
    EXPECT_EQ(ReadTags(nullptr, 2), 0);
    EXPECT_EQ(LastError().status, 1);
    EXPECT_EQ(LastError().text, "");
    EXPECT_EQ(stsim_call_count(), 0u);

    // Without a reader the refusal does set an error, and the buffer keeps its text.
    CloseReader();
    char buffer[64] = "abc";
    EXPECT_EQ(ReadTags(buffer, 2), 0);
    EXPECT_EQ(LastError().status, 2);
    EXPECT_EQ(LastError().text, NO_READER_TEXT);
    EXPECT_EQ(std::string(buffer), "abc");
    // Covers both refused calls: neither gets as far as the heading line or a pause.
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_TRUE(FakePlatform::Pauses().empty());
}

}  // namespace
}  // namespace korvel::test
