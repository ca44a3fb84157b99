// Block reads and writes: what reaches tag memory, what is refused with which status, and the
// faults a test can inject.
#include <gmock/gmock.h>

#include <functional>

#include "sdk_fixture.h"

namespace sim_test {
namespace {

using ::testing::ElementsAre;

// Two tags, of 8 and 4 blocks with two bytes to a block, are scanned once, and that inventory
// stays open for the whole test. Tests write and read through the SDK with its records, then look
// at tag memory, the write log and the object count from the simulator's side. The count therefore
// rests at 3: device list, reader list and tag list. The second tag shows whether an operation or
// a fault meant for the first one spills over.
class BlocksTest : public SdkTest {
  protected:
    void SetUp() override {
        SdkTest::SetUp();
        tag_ = stsim_add_tag(ID_A.data(), 12, 0, 8);
        other_ = stsim_add_tag(ID_B.data(), 12, 0, 4);
        reader_ = OpenReader();
        // The scan has to follow both stsim_add_tag calls, since the tests take their records from
        // this one inventory.
        inventory_ = Scan(reader_);
        ASSERT_EQ(inventory_.count, 2);
    }
    void TearDown() override {
        SkyeTek_FreeTags(reader_, inventory_.tags, inventory_.count);
        SdkTest::TearDown();
    }
    // Records come in the order the tags were added, so index 0 is tag_ and index 1 is other_.
    StTag* record() const { return inventory_.tags[0]; }

    // The simulator's own numbers for the tags, for the stsim_ calls; SDK calls take the records
    // in inventory_ instead.
    int tag_ = 0;
    int other_ = 0;
    StReader reader_ = nullptr;
    Inventory inventory_;
};

TEST_F(BlocksTest, WrittenBlocksReadBackAndLandWhereAddressed) {
    ASSERT_EQ(Write(reader_, record(), 0, {0x04, 0x91}), 1);
    ASSERT_EQ(Write(reader_, record(), 2, {0xA1, 0xA2, 0xA3, 0xA4}), 1);  // blocks 2 and 3
    ASSERT_EQ(Write(reader_, record(), 7, {0xFF, 0xFE}), 1);              // the last block

    // Block n fills bytes 2n and 2n+1, so the write to block 2 starts at byte 4 and the one to
    // block 7 fills bytes 14 and 15.
    EXPECT_THAT(Memory(tag_, 8), ElementsAre(0x04, 0x91, 0, 0, 0xA1, 0xA2, 0xA3, 0xA4, 0, 0, 0, 0,
                                             0, 0, 0xFF, 0xFE));
    EXPECT_THAT(Memory(other_, 4), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_THAT(ReadBlocks(reader_, record(), 0).bytes, ElementsAre(0x04, 0x91));
    EXPECT_THAT(ReadBlocks(reader_, record(), 1, 3).bytes,
                ElementsAre(0, 0, 0xA1, 0xA2, 0xA3, 0xA4));
    // Back at the resting count: the data objects used by the writes and reads above have all been
    // given back.
    EXPECT_EQ(stsim_outstanding(), 3u);
    EXPECT_EQ(stsim_release_errors(), 0u);
}

TEST_F(BlocksTest, ReadHandsOutADataObjectOfItsOwn) {
    StAddress address{0, 1};
    StData* first = nullptr;
    StData* second = nullptr;
    ASSERT_EQ(SkyeTek_ReadTagData(reader_, record(), &address, 0, 0, &first), 1);
    ASSERT_EQ(SkyeTek_ReadTagData(reader_, record(), &address, 0, 0, &second), 1);
    // Reading the same block twice must give two objects; if they were one, the second
    // SkyeTek_FreeData below would be a release error.
    EXPECT_NE(first, second);
    EXPECT_EQ(stsim_outstanding(), 5u);
    SkyeTek_FreeData(first);
    SkyeTek_FreeData(second);
    EXPECT_EQ(stsim_outstanding(), 3u);
}

// Every malformed call fails with its own status, changes no memory and hands out nothing.
TEST_F(BlocksTest, MalformedCallsFailWithTheirStatus) {
    // Scanned and given back at once, to have a record whose list is no longer live.
    Inventory released = Scan(reader_);
    Release(reader_, released);
    StAddress first_block{0, 1};
    // The tag has blocks 0 to 7, so 8 is the first one outside and a run of two from 7 ends one
    // block too far. The wrapping start plus 2 gives 1 in 32 bits, which would pass a plain check
    // of start + blocks against 8.
    StAddress beyond{8, 1};
    StAddress straddling{7, 2};
    StAddress no_blocks{0, 0};
    StAddress wrapping{0xFFFFFFFFu, 2};
    StData on_stack{nullptr, 2};
    StData* two = DataWith({1, 2});
    StData* three = DataWith({1, 2, 3});
    StData* one = DataWith({1});

    // The call is stored and not made while the table is built, so it runs in the loop below under
    // its case's name. The lambdas capture locals by reference and must not outlive this test
    // body.
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        int32_t status;
    };
    auto read = [&](StReader reader, StTag* tag, StAddress* address, uint8_t flags, uint8_t lock) {
        // Starts as NULL and has to stay so: a refused read leaves no object that the caller would
        // need to free.
        StData* data = nullptr;
        const int32_t status = SkyeTek_ReadTagData(reader, tag, address, flags, lock, &data);
        EXPECT_EQ(data, nullptr);
        return status;
    };
    auto write = [&](StReader reader, StTag* tag, StAddress* address, uint8_t flags, uint8_t lock,
                     StData* data) {
        return SkyeTek_WriteTagData(reader, tag, address, flags, lock, data);
    };
    const StReader r = reader_;
    StTag* t = record();
    // Where a call has more than one thing wrong, the expected status also fixes the order of the
    // checks. The straddling write passes 2 bytes for 2 blocks, which is also a wrong length, yet
    // it must report the block range. The unknown reader is a tag record passed in the reader's
    // place.
    const Case cases[] = {
        {"read, NULL reader", [&] { return read(nullptr, t, &first_block, 0, 0); },
         STSIM_STATUS_BAD_READER},
        {"write, unknown reader", [&] { return write(t, t, &first_block, 0, 0, two); },
         STSIM_STATUS_BAD_READER},
        {"read, NULL address", [&] { return read(r, t, nullptr, 0, 0); },
         STSIM_STATUS_NULL_ARGUMENT},
        {"read, NULL result place",
         [&] { return SkyeTek_ReadTagData(r, t, &first_block, 0, 0, nullptr); },
         STSIM_STATUS_NULL_ARGUMENT},
        {"write, NULL data", [&] { return write(r, t, &first_block, 0, 0, nullptr); },
         STSIM_STATUS_NULL_ARGUMENT},
        {"read, flags 1", [&] { return read(r, t, &first_block, 1, 0); }, STSIM_STATUS_BAD_FLAGS},
        {"write, lock 1", [&] { return write(r, t, &first_block, 0, 1, two); },
         STSIM_STATUS_BAD_FLAGS},
        {"read, NULL tag", [&] { return read(r, nullptr, &first_block, 0, 0); },
         STSIM_STATUS_BAD_TAG},
        {"write, tag of a released list",
         [&] { return write(r, released.tags[0], &first_block, 0, 0, two); }, STSIM_STATUS_BAD_TAG},
        {"read, pointer into the middle of a live record",
         [&] {
             // This address lies within a live list's records but is not the start of one, so a
             // check of the address range alone would let it through.
             return read(r, reinterpret_cast<StTag*>(reinterpret_cast<char*>(t) + 1), &first_block,
                         0, 0);
         },
         STSIM_STATUS_BAD_TAG},
        {"read, pointer just past a live list's records",
         [&] { return read(r, inventory_.tags[inventory_.count - 1] + 1, &first_block, 0, 0); },
         STSIM_STATUS_BAD_TAG},
        {"read, block past the end", [&] { return read(r, t, &beyond, 0, 0); },
         STSIM_STATUS_BAD_BLOCK},
        {"write, blocks straddle the end", [&] { return write(r, t, &straddling, 0, 0, two); },
         STSIM_STATUS_BAD_BLOCK},
        {"read, 0 blocks", [&] { return read(r, t, &no_blocks, 0, 0); }, STSIM_STATUS_BAD_BLOCK},
        {"read, start + blocks wraps", [&] { return read(r, t, &wrapping, 0, 0); },
         STSIM_STATUS_BAD_BLOCK},
        {"write, 3 bytes for 1 block", [&] { return write(r, t, &first_block, 0, 0, three); },
         STSIM_STATUS_BAD_LENGTH},
        {"write, 1 byte for 1 block", [&] { return write(r, t, &first_block, 0, 0, one); },
         STSIM_STATUS_BAD_LENGTH},
        {"write, data not handed out", [&] { return write(r, t, &first_block, 0, 0, &on_stack); },
         STSIM_STATUS_BAD_DATA},
    };
    // Taken after the three data objects were made, so an equal count afterwards means that the
    // refused calls neither handed out an object nor took one back.
    const uint32_t outstanding = stsim_outstanding();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.status);
    }
    EXPECT_EQ(stsim_outstanding(), outstanding);
    // Covers the refused writes that carried real bytes, such as the straddling one, whose first
    // block does exist.
    EXPECT_THAT(Memory(tag_, 8), testing::Each(0));
    EXPECT_EQ(stsim_write_count(), 8u);  // every write call is logged, refused ones too
    SkyeTek_FreeData(two);
    SkyeTek_FreeData(three);
    SkyeTek_FreeData(one);
}

// The k-th attempt counts per tag, block and direction; a fault there fails only that attempt.
TEST_F(BlocksTest, BlockFaultsHitTheChosenAttemptOnly) {
    // The arguments are tag, block, direction (1 for write, 0 for read), attempt (0 for all of
    // them) and the status to return.
    stsim_fail_block(tag_, 1, 1, 2, 5);    // 2nd write of block 1
    stsim_fail_block(tag_, 0, 0, 0, 7);    // every read of block 0
    stsim_fail_block(other_, 1, 1, 1, 6);  // 1st write of block 1 of the other tag

    std::vector<int32_t> writes;
    for (int i = 0; i < 3; ++i) {
        writes.push_back(Write(reader_, record(), 1, {0x10, static_cast<uint8_t>(i)}));
    }
    EXPECT_THAT(writes, ElementsAre(1, 5, 1));
    // The refused second write would have left 1 in the last byte; the 2 comes from the third
    // write, so the fault passed after one attempt.
    EXPECT_THAT(Memory(tag_, 2), ElementsAre(0, 0, 0x10, 2));
    EXPECT_EQ(Write(reader_, record(), 0, {1, 1}), 1);  // another block counts apart

    EXPECT_EQ(ReadBlocks(reader_, record(), 0).status, 7);
    EXPECT_EQ(ReadBlocks(reader_, record(), 0).status, 7);
    EXPECT_EQ(ReadBlocks(reader_, record(), 1).status, 1);

    // Reads and writes are counted apart: the first read of block 3 comes after two writes.
    stsim_fail_block(tag_, 3, 0, 1, 8);
    EXPECT_EQ(Write(reader_, record(), 3, {3, 3}), 1);
    EXPECT_EQ(Write(reader_, record(), 3, {3, 3}), 1);
    EXPECT_EQ(ReadBlocks(reader_, record(), 3).status, 8);
    EXPECT_EQ(ReadBlocks(reader_, record(), 3).status, 1);

    // Block 1 of the first tag has been written three times by now, yet this is still the first
    // write of block 1 on this tag, so its fault strikes here.
    EXPECT_EQ(Write(reader_, inventory_.tags[1], 1, {9, 9}), 6);
    EXPECT_EQ(Write(reader_, inventory_.tags[1], 1, {9, 9}), 1);

    stsim_fail_block(tag_, 0, 0, 0, 1);  // status 1 lifts the fault
    EXPECT_EQ(ReadBlocks(reader_, record(), 0).status, 1);
}

// A tag record belongs to the reader whose inventory delivered it.
TEST_F(BlocksTest, RecordsOfAnotherReadersListAreRefused) {
    // One device with two readers, so both can scan the same tags.
    stsim_set_discovery(1, 2, 1);
    ASSERT_NE(Discover(), nullptr);
    const Inventory second = Scan(readers_[1]);
    EXPECT_EQ(ReadBlocks(readers_[0], second.tags[0], 0).status, STSIM_STATUS_BAD_TAG);
    EXPECT_EQ(Write(readers_[0], second.tags[0], 0, {1, 1}), STSIM_STATUS_BAD_TAG);
    // The same record works through its own reader, which pins the two refusals above on the
    // reader and not on the record.
    EXPECT_EQ(ReadBlocks(readers_[1], second.tags[0], 0).status, 1);
    Release(readers_[1], second);
}

// Six bytes from block 1 cover blocks 1, 2 and 3, with the fault on the middle one. Block 1 comes
// before it and would hold 1 and 2 if blocks were stored one by one, so the zeros show that
// nothing is written in part.
TEST_F(BlocksTest, FaultInsideAMultiBlockWriteFailsItWhole) {
    stsim_fail_block(tag_, 2, 1, 1, 5);
    EXPECT_EQ(Write(reader_, record(), 1, {1, 2, 3, 4, 5, 6}), 5);
    EXPECT_THAT(Memory(tag_, 4), testing::Each(0));
}

TEST_F(BlocksTest, ShortReadsReturnTheChosenLength) {
    const uint8_t bytes[2] = {0xAB, 0xCD};
    stsim_set_block(tag_, 1, bytes);
    struct Case {
        uint32_t length;
        std::vector<uint8_t> read;
    };
    // A length above the block's two bytes is filled up with 0xEE, and a length of 2 gives the
    // plain block again. Each pass replaces the length set by the one before.
    const Case cases[] = {{0, {}}, {1, {0xAB}}, {3, {0xAB, 0xCD, 0xEE}}, {2, {0xAB, 0xCD}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        stsim_short_block_read(tag_, 1, c.length);
        const Read read = ReadBlocks(reader_, record(), 1);
        // A short read still reports success, so a caller can notice it only by the length of the
        // data.
        EXPECT_EQ(read.status, 1);
        EXPECT_EQ(read.bytes, c.read);
    }
    stsim_short_block_read(tag_, 1, 1);
    // The shortening applies to block 1 alone: block 0 gives its two bytes and block 1 only its
    // first, 3 bytes in place of 4.
    EXPECT_THAT(ReadBlocks(reader_, record(), 0, 2).bytes, ElementsAre(0, 0, 0xAB));
    EXPECT_EQ(stsim_outstanding(), 3u);
}

TEST_F(BlocksTest, WriteLogHoldsEveryWriteWithItsStatus) {
    stsim_fail_block(tag_, 1, 1, 1, 5);
    Write(reader_, record(), 0, {0x04, 0x91});
    Write(reader_, record(), 1, {0x01, 0x88});
    // One call makes one log entry, even when it covers two blocks.
    Write(reader_, record(), 2, {1, 2, 3, 4});
    StAddress address{0, 1};
    // Both tag and data are NULL here, and the logged status is the one for a NULL argument, so
    // that check comes before the tag lookup. The entry has -1 for the tag and no bytes.
    SkyeTek_WriteTagData(reader_, nullptr, &address, 0, 0, nullptr);

    ASSERT_EQ(stsim_write_count(), 4u);
    struct Expect {
        int tag;
        uint32_t block;
        std::vector<uint8_t> bytes;
        int32_t status;
    };
    const Expect expected[] = {{tag_, 0, {0x04, 0x91}, 1},
                               {tag_, 1, {0x01, 0x88}, 5},
                               {tag_, 2, {1, 2, 3, 4}, 1},
                               {-1, 0, {}, STSIM_STATUS_NULL_ARGUMENT}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        StsimWrite write{};
        ASSERT_EQ(stsim_write(i, &write), 1);
        EXPECT_EQ(write.tag, expected[i].tag);
        EXPECT_EQ(write.block, expected[i].block);
        EXPECT_EQ(std::vector<uint8_t>(write.bytes, write.bytes + write.length), expected[i].bytes);
        EXPECT_EQ(write.status, expected[i].status);
    }
    // Index 4 is one past the last entry; the result 0 says so, and no place for the entry is
    // needed.
    EXPECT_EQ(stsim_write(4, nullptr), 0);
}

}  // namespace
}  // namespace sim_test
