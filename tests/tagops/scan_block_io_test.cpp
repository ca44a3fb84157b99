// InventoryScan and the sign record block I/O against the simulator: log lines, SDK call shape,
// retries, and that every list and data object is given back exactly once (SimTest checks).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "named_cases.h"
#include "reader/reader_state.h"
#include "sim_fixture.h"
#include "sim_tags.h"
#include "status/last_error.h"
#include "stdout_capture.h"
#include "tagdata/inventory_scan.h"
#include "tagdata/record_io.h"

namespace korvel::test {
namespace {

using ::korvel::test::PrintTo;

using Bytes = std::vector<std::uint8_t>;

// Copies the array into a vector so that an expectation compares length and bytes together and
// prints both on a mismatch.
Bytes Contents(const ByteArray& array) { return Bytes(array.begin(), array.end()); }

// Replaces whatever the array held: without the clear, bytes from an earlier use would stay in
// front of the new ones.
void Fill(ByteArray& array, const Bytes& bytes) {
    array.Clear();
    for (std::uint8_t byte : bytes) {
        array.Append(byte);
    }
}

class ScanTest : public SimTest {
  protected:
    // The simulator must be set up by the base class before a reader can be opened in it, so the
    // order of these two calls is fixed.
    void SetUp() override {
        SimTest::SetUp();
        OpenSimReader();
    }

    // Starts over with an empty world, once everything of the last one was given back.
    void FreshWorld() {
        // The reader is closed first so that what it holds is given back before the counts are
        // read, and both counts are read before the reset starts them over. The reader stays
        // closed afterwards: a caller has to open one again before it scans.
        CloseReader();
        EXPECT_EQ(stsim_outstanding(), 0u);
        EXPECT_EQ(stsim_release_errors(), 0u);
        stsim_reset();
    }

    // Opens the reader and returns how many data objects that took (for the power it sets),
    // so that a test can name a later allocation by its number.
    std::uint32_t OpenCountingAllocations() {
        stsim_set_discovery(1, 1, 1);
        EXPECT_EQ(OpenReader(1), 1);
        // Counted before the log is cleared, since the clear would take these calls with it.
        // Clearing the log does not restart the simulator's own numbering of allocations, which is
        // why a test adds this result to the number it wants to fail.
        const auto allocations =
            static_cast<std::uint32_t>(stsim_count_calls("SkyeTek_AllocateData"));
        stsim_clear_calls();
        return allocations;
    }

    // Runs a scan that hands the first accepted tag to `work`, then stops.
    ScanOutcome WithFirstTag(const std::function<void(StTag*)>& work) {
        // CHECK_LINES prints nothing for an accepted tag, so this scan adds no output for the tag
        // under test. The tag pointer belongs to the scan's list and must not be kept after `work`
        // returns. With no accepted tag in the field `work` does not run, so the tests add one
        // first.
        return InventoryScan(CHECK_LINES, [&](StTag* tag, const std::string&) {
            work(tag);
            return WalkStep::STOP;
        });
    }
};

// ---- Scan ---------------------------------------------------------------------------------

struct LinesCase {
    // Also becomes the last part of the test's name, so it has to be unique and made of characters
    // GoogleTest accepts there.
    const char* caller;
    ScanLines lines;
    // The complete output expected, in order; an extra line fails the test just as a missing one
    // does.
    std::vector<std::string> log;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.caller; }

class ScanLinesTest : public ScanTest, public ::testing::WithParamInterface<LinesCase> {};

// A field of: accepted A, a tag without ID record, a tag without the prefix, accepted B.
TEST_P(ScanLinesTest, LogsWhatTheCallerAsksAndHandsOnAcceptedTagsInOrder) {
    // The order of adding is the order in which the scan meets the tags, and the expected logs
    // rely on it.
    AddTag(AcceptedId(0xA1));
    stsim_add_tag_without_id(0, TAG_BLOCKS);
    AddTag(FOREIGN);
    AddTag(AcceptedId(0xB2));
    StdoutCapture capture;
    std::vector<std::string> handed;
    const ScanOutcome outcome =
        InventoryScan(GetParam().lines, [&](StTag*, const std::string& id_text) {
            handed.push_back(id_text);
            return WalkStep::GO_ON;
        });
    EXPECT_EQ(outcome.status, 1);
    // The count is that of the inventory, not of the tags handed on: four were found although two
    // reach the step.
    EXPECT_EQ(outcome.count, 4);
    EXPECT_EQ(LastStatus(), 1);
    EXPECT_EQ(handed, (std::vector<std::string>{HexOf(AcceptedId(0xA1)), HexOf(AcceptedId(0xB2))}));
    EXPECT_EQ(capture.Lines(), GetParam().log);

    const std::vector<StsimCall> inventory = CallsTo("SkyeTek_GetTags");
    ASSERT_EQ(inventory.size(), 1u);
    EXPECT_EQ(inventory[0].args[1], 0x8200);
    const std::vector<StsimCall> releases = CallsTo("SkyeTek_FreeTags");
    ASSERT_EQ(releases.size(), 1u);
    // The list is released with the full inventory count of 4, so the two skipped tags are given
    // back along with the accepted ones.
    EXPECT_EQ(releases[0].args[2], 4);
}

// The text is 24 hexadecimal digits for the 12 ID bytes: the accepted prefix, then 1020304050A1
// for serial 0xA1.
const std::string TAG_A = "** Tag: " + HexOf(AcceptedId(0xA1));
const std::string TAG_B = "** Tag: " + HexOf(AcceptedId(0xB2));
const std::string SKIPPED = "** Bad mask. Tag skipped.";

// The tag without an ID has an empty text, hence the bare "** Tag: " line. For the same four tags
// the write pass logs eight lines, the survey seven, as it leaves out "Getting Tags ..", and the
// check just the two skips.
INSTANTIATE_TEST_SUITE_P(
    Callers, ScanLinesTest,
    ::testing::Values(LinesCase{"WritePass",
                                WRITE_PASS_LINES,
                                {"** Getting Tags ..", "** Found 4 tag(s).", TAG_A, "** Tag: ",
                                 SKIPPED, "** Tag: 00112233445566778899AABB", SKIPPED, TAG_B}},
                      LinesCase{"Survey",
                                SURVEY_LINES,
                                {"** Found 4 tag(s).", TAG_A, "** Tag: ", SKIPPED,
                                 "** Tag: 00112233445566778899AABB", SKIPPED, TAG_B}},
                      LinesCase{"Check", CHECK_LINES, {SKIPPED, SKIPPED}}),
    [](const auto& info) { return std::string(info.param.caller); });

// With a wanted ID only its tags reach the step; the write pass's lines for the others are
// those it logged when it compared each text itself.
TEST_F(ScanTest, WantedIdHandsOnOnlyItsTagsAndLogsTheOthersAsNotWanted) {
    AddTag(AcceptedId(0xA1));
    stsim_add_tag_without_id(0, TAG_BLOCKS);
    AddTag(FOREIGN);
    AddTag(AcceptedId(0xB2));
    // The wanted tag is the last in the field, so the scan must get past an accepted but unwanted
    // tag and both skipped ones to reach it.
    const WantedIdBytes wanted(HexOf(AcceptedId(0xB2)));
    struct Case {
        ScanLines lines;
        std::vector<std::string> log;
    };
    // The prefix is judged before the wanted ID: the tag without an ID and the foreign one are
    // still logged as a bad mask, and tag A, which has the prefix, is the one called not wanted.
    // With CHECK_LINES, tag A is passed over without a line.
    const Case cases[] = {
        {WRITE_PASS_LINES,
         {"** Getting Tags ..", "** Found 4 tag(s).", TAG_A, "** Found not wanted tag.",
          "** Tag: ", SKIPPED, "** Tag: 00112233445566778899AABB", SKIPPED, TAG_B}},
        {CHECK_LINES, {SKIPPED, SKIPPED}},
    };
    for (const Case& c : cases) {
        StdoutCapture capture;
        std::vector<std::string> handed;
        InventoryScan(c.lines, wanted, [&](StTag*, const std::string& id_text) {
            handed.push_back(id_text);
            return WalkStep::GO_ON;
        });
        EXPECT_EQ(handed, std::vector<std::string>{HexOf(AcceptedId(0xB2))});
        EXPECT_EQ(capture.Lines(), c.log);
    }
}

TEST_F(ScanTest, EmptyFieldStillReleasesItsList) {
    StdoutCapture capture;
    int steps = 0;
    const ScanOutcome outcome = InventoryScan(SURVEY_LINES, [&](StTag*, const std::string&) {
        ++steps;
        return WalkStep::GO_ON;
    });
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.count, 0);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"** Found 0 tag(s)."});
    const std::vector<StsimCall> releases = CallsTo("SkyeTek_FreeTags");
    ASSERT_EQ(releases.size(), 1u);
    // Even a list of zero tags is handed back, with a count of 0.
    EXPECT_EQ(releases[0].args[2], 0);
}

// A failed inventory leaves its status and whatever count it wrote; nothing is walked or
// released, and only the write pass's "Getting Tags .." line appears.
TEST_F(ScanTest, FailedInventoryReleasesNothing) {
    AddTag(AcceptedId(1));
    AddTag(AcceptedId(2));
    struct Case {
        int deliver_count;
        std::uint16_t count;
    };
    // In the first case the failing call leaves the count at 0; in the second it writes 2, the
    // number of tags in the field. Neither may lead to a walk, so the status has to decide and not
    // the count.
    for (const Case c : {Case{0, 0}, Case{1, 2}}) {
        stsim_clear_calls();
        stsim_fail_inventory(0, 0x45, c.deliver_count);
        // Puts the kept status back to 1, so that the 0x45 expected below must come from this scan
        // and cannot be left over from the round before.
        KeepSdkStatus(1);
        StdoutCapture capture;
        int steps = 0;
        const ScanOutcome outcome =
            InventoryScan(WRITE_PASS_LINES, [&](StTag*, const std::string&) {
                ++steps;
                return WalkStep::GO_ON;
            });
        EXPECT_EQ(outcome.status, 0x45);
        EXPECT_EQ(outcome.count, c.count);
        EXPECT_EQ(LastStatus(), 0x45);
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{"** Getting Tags .."});
        EXPECT_EQ(stsim_count_calls("SkyeTek_FreeTags"), 0u);
    }
}

// Stopping early still gives the list back once, and only after the step's block reads,
// which address the tag through the list.
TEST_F(ScanTest, EarlyStopReleasesAfterTheStepsWork) {
    AddTag(AcceptedId(1));
    AddTag(AcceptedId(2));
    std::vector<std::string> handed;
    // Starts at 0, which is not the success status, so the 1 expected below also proves that the
    // step ran.
    std::int32_t read_status = 0;
    InventoryScan(SURVEY_LINES, [&](StTag* tag, const std::string& id_text) {
        handed.push_back(id_text);
        ByteArray record;
        read_status = ReadSignRecord(FirstReader(), tag, record);
        return WalkStep::STOP;
    });
    EXPECT_EQ(read_status, 1);
    EXPECT_EQ(handed, std::vector<std::string>{HexOf(AcceptedId(1))});
    // The data object of block 0 is freed before block 1 is read, and the tag list goes last. The
    // second tag leaves no trace here, since the step stopped at the first.
    EXPECT_EQ(
        CalledFunctions(),
        (std::vector<std::string>{"SkyeTek_GetTags", "SkyeTek_ReadTagData", "SkyeTek_FreeData",
                                  "SkyeTek_ReadTagData", "SkyeTek_FreeData", "SkyeTek_FreeTags"}));
}

// ---- Block write --------------------------------------------------------------------------

TEST_F(ScanTest, WriteMakesOneCallPerBlockWithItsTwoBytes) {
    const int tag = AddTag(AcceptedId(1));
    // Block 2 lies just behind the record. Giving it known bytes shows whether a write runs past
    // blocks 0 and 1.
    const std::uint8_t kept[2] = {0x5A, 0x5B};
    stsim_set_block(tag, 2, kept);
    ByteArray record;
    Fill(record, {0xB0, 0xB1, 0xB2, 0xB3});
    std::int32_t status = 0;
    WithFirstTag([&](StTag* tag_record) {
        // Cleared inside the step, after the inventory, so the log compared below starts with the
        // write's first allocation. The release of the list comes after the step and therefore
        // still ends it.
        stsim_clear_calls();
        status = WriteSignRecord(FirstReader(), tag_record, record);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(RecordOf(tag), (RecordBytes{0xB0, 0xB1, 0xB2, 0xB3}));
    ASSERT_EQ(stsim_write_count(), 2u);
    for (std::uint32_t block = 0; block < 2; ++block) {
        StsimWrite write{};
        stsim_write(block, &write);
        EXPECT_EQ(write.block, block);
        EXPECT_EQ(write.length, 2u);
        // Block n takes record bytes 2n and 2n + 1, so block 1 carries record[2] and record[3],
        // here 0xB2 and 0xB3.
        EXPECT_EQ(write.bytes[0], record[2 * block]);
        EXPECT_EQ(write.bytes[1], record[2 * block + 1]);
    }
    EXPECT_EQ(
        CalledFunctions(),
        (std::vector<std::string>{"SkyeTek_AllocateData", "SkyeTek_WriteTagData",
                                  "SkyeTek_FreeData", "SkyeTek_AllocateData",
                                  "SkyeTek_WriteTagData", "SkyeTek_FreeData", "SkyeTek_FreeTags"}));
    const std::vector<StsimCall> writes = CallsTo("SkyeTek_WriteTagData");
    for (std::uint32_t block = 0; block < 2; ++block) {
        // reader, tag, start block, block count, flags, lock
        EXPECT_EQ(writes[block].args[2], block);
        EXPECT_EQ(writes[block].args[3], 1);
        EXPECT_EQ(writes[block].args[4], 0);
        EXPECT_EQ(writes[block].args[5], 0);
    }
    // The data object is asked for with the size of one block, 2 bytes, not that of the whole
    // record.
    EXPECT_EQ(CallsTo("SkyeTek_AllocateData")[0].args[0], 2);
    std::uint8_t untouched[2] = {};
    stsim_get_block(tag, 2, untouched);
    EXPECT_EQ(untouched[0], 0x5A);
}

TEST_F(ScanTest, ClearedRecordWritesZerosIntoTwoBlocksOnly) {
    const int tag = AddTag(AcceptedId(1));
    PutRecord(tag, {1, 2, 3, 4});
    const std::uint8_t kept[2] = {0x5A, 0x5B};
    stsim_set_block(tag, 2, kept);
    ByteArray record;
    // Ten bytes are more than the record's four. The surplus must not reach the tag: two writes
    // are expected, and block 2 keeps its bytes.
    Fill(record, Bytes(10, 0));
    WithFirstTag([&](StTag* tag_record) {
        EXPECT_EQ(WriteSignRecord(FirstReader(), tag_record, record), 1);
    });
    EXPECT_EQ(RecordOf(tag), (RecordBytes{0, 0, 0, 0}));
    EXPECT_EQ(stsim_write_count(), 2u);
    std::uint8_t block2[2] = {};
    stsim_get_block(tag, 2, block2);
    EXPECT_EQ(block2[0], 0x5A);
    EXPECT_EQ(block2[1], 0x5B);
}

struct RetryCase {
    const char* name;
    std::uint32_t block0_failures;  // first attempts of block 0 that fail
    std::uint32_t block1_failures;
    std::int32_t status;
    // SDK calls for both blocks together, the failed attempts included.
    std::size_t calls;
};

// Failed attempt k of a block returns status 0x30 + k, so the status returned tells which
// attempt was the last.
void FailAttempts(int tag, std::uint32_t block, int is_write, std::uint32_t failures) {
    // Attempts are numbered from 1. With three failures armed, the fourth attempt goes through;
    // with four, the last one returns 0x34.
    for (std::uint32_t attempt = 1; attempt <= failures; ++attempt) {
        stsim_fail_block(tag, block, is_write, attempt, static_cast<std::int32_t>(0x30 + attempt));
    }
}

// Each block has four attempts of its own. Three failures on block 0 cost four calls, and block 1
// adds one, which makes 5. Four failures on block 0 end the work after 4 calls with block 1
// untried. Four on block 1 make 1 + 4 = 5, and three on both make 4 + 4 = 8.
const RetryCase RETRY_CASES[] = {
    {"AtOnce", 0, 0, 1, 2},
    {"Block0ThreeFailures", 3, 0, 1, 5},
    {"Block0FourFailures", 4, 0, 0x34, 4},
    {"Block1ThreeFailures", 0, 3, 1, 5},
    {"Block1FourFailures", 0, 4, 0x34, 5},
    {"BothThreeFailures", 3, 3, 1, 8},
};

// One table serves writing and reading, so both are held to the same number of attempts, the same
// final status and the same stop after a failed block.
class BlockRetryTest : public ScanTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(BlockRetryTest, WriteTriesEachBlockUpToFourTimes) {
    const RetryCase& c = GetParam();
    const int tag = AddTag(AcceptedId(1));
    // The old bytes differ from the new ones at each position, so the record read back shows which
    // blocks were written.
    PutRecord(tag, {0x01, 0x02, 0x03, 0x04});
    FailAttempts(tag, 0, 1, c.block0_failures);
    FailAttempts(tag, 1, 1, c.block1_failures);
    ByteArray record;
    Fill(record, {0xB0, 0xB1, 0xB2, 0xB3});
    WithFirstTag([&](StTag* tag_record) {
        EXPECT_EQ(WriteSignRecord(FirstReader(), tag_record, record), c.status);
    });
    EXPECT_EQ(stsim_count_calls("SkyeTek_WriteTagData"), c.calls);
    // One data object per block tried; each is given back (SimTest checks).
    const bool block1_tried = c.block0_failures < 4;
    EXPECT_EQ(stsim_count_calls("SkyeTek_AllocateData"), block1_tried ? 2u : 1u);
    // Nothing is undone: a block 1 failure leaves the new block 0 beside the old block 1.
    const RecordBytes expected = c.status == 1            ? RecordBytes{0xB0, 0xB1, 0xB2, 0xB3}
                                 : c.block0_failures == 4 ? RecordBytes{0x01, 0x02, 0x03, 0x04}
                                                          : RecordBytes{0xB0, 0xB1, 0x03, 0x04};
    EXPECT_EQ(RecordOf(tag), expected);
}

TEST_P(BlockRetryTest, ReadTriesEachBlockUpToFourTimes) {
    const RetryCase& c = GetParam();
    const int tag = AddTag(AcceptedId(1));
    PutRecord(tag, {0xB0, 0xB1, 0xB2, 0xB3});
    FailAttempts(tag, 0, 0, c.block0_failures);
    FailAttempts(tag, 1, 0, c.block1_failures);
    ByteArray record;
    WithFirstTag([&](StTag* tag_record) {
        EXPECT_EQ(ReadSignRecord(FirstReader(), tag_record, record), c.status);
    });
    EXPECT_EQ(stsim_count_calls("SkyeTek_ReadTagData"), c.calls);
    // A failed read keeps what it had already collected: two bytes when block 1 fails, none when
    // block 0 does. The status, not the presence of bytes, tells whether the record is complete.
    const Bytes expected = c.status == 1            ? Bytes{0xB0, 0xB1, 0xB2, 0xB3}
                           : c.block0_failures == 4 ? Bytes{}
                                                    : Bytes{0xB0, 0xB1};
    EXPECT_EQ(Contents(record), expected);
}

// An SDK may hand a data object back with a failed read: each goes back before the next try,
// the last failure's too, so that a read leaves none outstanding however its attempts went.
TEST_P(BlockRetryTest, ReadGivesBackTheDataObjectOfEachFailedAttempt) {
    const RetryCase& c = GetParam();
    const int tag = AddTag(AcceptedId(1));
    PutRecord(tag, {0xB0, 0xB1, 0xB2, 0xB3});
    FailAttempts(tag, 0, 0, c.block0_failures);
    FailAttempts(tag, 1, 0, c.block1_failures);
    stsim_data_on_failed_reads(1);
    ByteArray record;
    WithFirstTag([&](StTag* tag_record) {
        const std::uint32_t before = stsim_outstanding();
        EXPECT_EQ(ReadSignRecord(FirstReader(), tag_record, record), c.status);
        EXPECT_EQ(stsim_outstanding(), before);
    });
    stsim_data_on_failed_reads(0);
    EXPECT_EQ(stsim_release_errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Attempts, BlockRetryTest, ::testing::ValuesIn(RETRY_CASES), CaseName());

// Without a data object a block cannot be written: it fails with STATUS_NO_DATA_OBJECT, no
// write call is made for it, and a later block is not tried.
TEST_F(ScanTest, WriteWithoutDataObjectFailsThatBlock) {
    struct Case {
        // Counted from 1 among the allocations made after the reader was opened; the write makes
        // one for each block.
        std::uint32_t failing_allocation;
        std::size_t writes;
        RecordBytes tag_after;
    };
    // If the first allocation fails, nothing is written and the tag keeps 1, 2, 3, 4. If the
    // second fails, block 0 already holds 0xB0, 0xB1 while block 1 keeps 3, 4.
    const Case cases[] = {{1, 0, {1, 2, 3, 4}}, {2, 1, {0xB0, 0xB1, 3, 4}}};
    for (const Case& c : cases) {
        FreshWorld();
        const std::uint32_t opening = OpenCountingAllocations();
        const int tag = AddTag(AcceptedId(1));
        PutRecord(tag, {1, 2, 3, 4});
        // Had opening taken one allocation, failing the write's second would mean arming number 3.
        // It is armed before the scan, so no other allocation may come between opening and
        // writing.
        stsim_fail_allocate(opening + c.failing_allocation);
        ByteArray record;
        Fill(record, {0xB0, 0xB1, 0xB2, 0xB3});
        WithFirstTag([&](StTag* tag_record) {
            EXPECT_EQ(WriteSignRecord(FirstReader(), tag_record, record), STATUS_NO_DATA_OBJECT);
        });
        // Were the two values equal, the status could not tell this failure from success.
        EXPECT_NE(STATUS_NO_DATA_OBJECT, 1);
        EXPECT_EQ(stsim_count_calls("SkyeTek_WriteTagData"), c.writes);
        // The refused request is in the log too, and it is not repeated: unlike a failed block
        // write, a failed allocation ends the work at once.
        EXPECT_EQ(stsim_count_calls("SkyeTek_AllocateData"), c.failing_allocation);
        EXPECT_EQ(RecordOf(tag), c.tag_after);
    }
}

// ---- Block read ---------------------------------------------------------------------------

TEST_F(ScanTest, ReadReplacesTheDestinationWithBothBlocks) {
    const int tag = AddTag(AcceptedId(1));
    PutRecord(tag, {0xB0, 0xB1, 0xB2, 0xB3});
    ByteArray record;
    // Twelve stale bytes, more than the read delivers, so any left behind would show up in the
    // contents.
    Fill(record, Bytes(12, 0x77));
    const std::uint32_t capacity = record.Capacity();
    WithFirstTag([&](StTag* tag_record) {
        stsim_clear_calls();
        EXPECT_EQ(ReadSignRecord(FirstReader(), tag_record, record), 1);
    });
    EXPECT_EQ(Contents(record), (Bytes{0xB0, 0xB1, 0xB2, 0xB3}));
    // The read empties the array but keeps its storage, so a destination can be used again without
    // a new allocation of its own.
    EXPECT_EQ(record.Capacity(), capacity);
    const std::vector<StsimCall> reads = CallsTo("SkyeTek_ReadTagData");
    ASSERT_EQ(reads.size(), 2u);
    for (std::uint32_t block = 0; block < 2; ++block) {
        EXPECT_EQ(reads[block].args[2], block);
        EXPECT_EQ(reads[block].args[3], 1);
        EXPECT_EQ(reads[block].args[4], 0);
        EXPECT_EQ(reads[block].args[5], 0);
    }
}

// Whatever a block returns is taken, a block of no bytes included.
TEST_F(ScanTest, ReadAppendsEveryByteEachBlockReturns) {
    struct Case {
        std::uint32_t block0_length;
        std::uint32_t block1_length;
        Bytes record;
    };
    // Block 0 returning three bytes adds 0xEE, a byte the tag's record does not hold, and block 1
    // follows after it. With one byte from each block the result is 0xB0, 0xB2: the pieces are
    // joined without padding, so a byte's place in the record depends on the lengths before it.
    const Case cases[] = {
        {3, 2, {0xB0, 0xB1, 0xEE, 0xB2, 0xB3}},
        {0, 2, {0xB2, 0xB3}},
        {1, 1, {0xB0, 0xB2}},
        {2, 0, {0xB0, 0xB1}},
    };
    for (const Case& c : cases) {
        // Drops the tag and the block lengths set in the round before; otherwise the first
        // accepted tag found would be the old one.
        FreshWorld();
        OpenSimReader();
        const int tag = AddTag(AcceptedId(1));
        PutRecord(tag, {0xB0, 0xB1, 0xB2, 0xB3});
        stsim_short_block_read(tag, 0, c.block0_length);
        stsim_short_block_read(tag, 1, c.block1_length);
        ByteArray record;
        WithFirstTag([&](StTag* tag_record) {
            // A short or empty block still counts as success, so a caller that needs four bytes
            // has to check the length as well as the status.
            EXPECT_EQ(ReadSignRecord(FirstReader(), tag_record, record), 1);
        });
        EXPECT_EQ(Contents(record), c.record);
    }
}

}  // namespace
}  // namespace korvel::test
