// Inventory: which tags are listed at which power, in which order, and what a list holds.
#include <gmock/gmock.h>

#include "sdk_fixture.h"

namespace sim_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks what SkyeTek_GetTags delivers for a simulated field: the tags in reach at the current
// power, their order, the records in the list, and the outcome of failed calls. SetUp opens one
// reader, which leaves a device list and a reader list handed out, so stsim_outstanding() rests at
// 2 in these tests and a tag list not given back shows as 3. Most cases add tags, scan through
// Listed() or Scan(), and compare the last ID bytes, which tell the tags apart. Inventory calls
// are numbered from 1 after the reset, which matters where an order or a fault is set for one
// call.
class InventoryTest : public SdkTest {
  protected:
    void SetUp() override {
        SdkTest::SetUp();
        reader_ = OpenReader();
    }
    // The last ID bytes of the tags one inventory lists, and the list given back.
    std::vector<uint8_t> Listed() {
        const Inventory inventory = Scan(reader_);
        // EXPECT and not ASSERT, because a gtest ASSERT needs a function that returns void.
        EXPECT_EQ(inventory.status, 1);
        std::vector<uint8_t> lasts;
        for (const auto& id : Ids(inventory)) {
            // A tag without ID bytes appears as 0, so a test that uses such tags should not also
            // use an ID ending in 0.
            lasts.push_back(id.empty() ? 0 : id.back());
        }
        Release(reader_, inventory);
        return lasts;
    }
    // Writes the raw bytes straight into the simulator, past the SDK call, so no data object is
    // needed and an empty value can be set.
    void SetRawPower(std::vector<uint8_t> raw) {
        stsim_set_parameter(STAPI_PARAMETER_POWER, raw.data(), static_cast<uint32_t>(raw.size()));
    }
    StReader reader_ = nullptr;
};

// A tag is listed when raw / 10 + 5 dB reaches its minimum: the boundaries of the integer
// division are where an off-by-one would show.
TEST_F(InventoryTest, VisibilityFollowsThePowerScale) {
    // The third argument is the lowest power in dB at which the tag answers, here equal to the
    // last byte of its ID.
    stsim_add_tag(IdEndingIn(10).data(), 12, 10, 8);
    stsim_add_tag(IdEndingIn(15).data(), 12, 15, 8);
    stsim_add_tag(IdEndingIn(20).data(), 12, 20, 8);
    struct Case {
        std::vector<uint8_t> raw;
        std::vector<uint8_t> listed;
    };
    const Case cases[] = {
        {{}, {}},               // no power byte counts as raw 0: 5 dB
        {{49}, {}},             // 9 dB
        {{50}, {10}},           // 10 dB
        {{99}, {10}},           // 14 dB
        {{100}, {10, 15}},      // 15 dB
        {{149}, {10, 15}},      // 19 dB
        {{150}, {10, 15, 20}},  // 20 dB
        {{255}, {10, 15, 20}},  // 30 dB
        {{50, 255}, {10}},      // only the first byte counts
    };
    for (const Case& c : cases) {
        // The label shows the first byte alone, so the case {50, 255} is traced as "50", just like
        // {50}.
        SCOPED_TRACE(c.raw.empty() ? std::string("empty") : std::to_string(c.raw[0]));
        SetRawPower(c.raw);
        EXPECT_EQ(Listed(), c.listed);
    }
}

TEST_F(InventoryTest, PowerSetThroughTheSdkChangesWhatIsSeen) {
    // The default raw value 100 gives 100 / 10 + 5 = 15 dB, short of 18. Raw 130 gives 13 + 5 = 18
    // dB, which just reaches it.
    stsim_add_tag(IdEndingIn(1).data(), 12, 18, 8);
    EXPECT_THAT(Listed(), IsEmpty());  // default 15 dB
    StData* data = DataWith({130});    // 18 dB
    ASSERT_EQ(SkyeTek_SetSystemParameter(reader_, STAPI_PARAMETER_POWER, data), 1);
    // The reader keeps the value after the data object is given back, as the next inventory shows.
    SkyeTek_FreeData(data);
    EXPECT_THAT(Listed(), ElementsAre(1));
}

TEST_F(InventoryTest, ListedInOrderOfAddingUnlessAnOrderIsSetForThatCall) {
    for (uint8_t last : {3, 1, 2}) {
        stsim_add_tag(IdEndingIn(last).data(), 12, 0, 8);
    }
    stsim_add_tag(IdEndingIn(9).data(), 12, 25, 8);  // out of reach at 15 dB
    const int order[] = {3, 0, 0, 7};                // power does not apply; 7 is no tag
    // The order applies to the second inventory and holds tag indexes in order of adding, not ID
    // bytes. Index 3 is the tag ending in 9, index 0 the one ending in 3, listed twice, and 7 is
    // skipped, which gives 9, 3, 3.
    stsim_set_inventory_order(2, order, 4);

    EXPECT_THAT(Listed(), ElementsAre(3, 1, 2));
    EXPECT_THAT(Listed(), ElementsAre(9, 3, 3));
    EXPECT_THAT(Listed(), ElementsAre(3, 1, 2));

    // Call number 0 stands for every call, so this order does not wear off after one inventory.
    stsim_set_inventory_order(0, nullptr, 0);  // every call: an empty field
    EXPECT_THAT(Listed(), IsEmpty());
}

TEST_F(InventoryTest, RecordsAreFreshCopiesForEveryKindOfId) {
    stsim_add_tag(ID_A.data(), 12, 0, 8);
    stsim_add_tag_without_id(0, 8);
    stsim_add_tag(nullptr, 0, 0, 8);
    // Eighteen values are given for twenty bytes, so the last two are zero.
    const uint8_t long_id[20] = {0xAB, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    stsim_add_tag(long_id, 20, 0, 8);

    const Inventory first = Scan(reader_);
    ASSERT_EQ(first.count, 4);
    EXPECT_EQ(IdOf(first.tags[0]), ID_A);
    // A tag without an ID has a null id pointer, while a zero-length ID still comes as an object
    // with length 0. Callers have to handle both.
    EXPECT_EQ(first.tags[1]->id, nullptr);
    ASSERT_NE(first.tags[2]->id, nullptr);
    EXPECT_EQ(first.tags[2]->id->length, 0u);
    EXPECT_EQ(first.tags[3]->id->length, 20u);

    // Scribbling over a delivered ID must not reach the tag itself.
    first.tags[0]->id->bytes[11] = 0xEE;
    const Inventory second = Scan(reader_);
    EXPECT_EQ(IdOf(second.tags[0]), ID_A);
    // The first list is still handed out, so equal addresses would mean shared records and not
    // reused memory.
    EXPECT_NE(second.tags, first.tags);
    EXPECT_NE(second.tags[0], first.tags[0]);
    Release(reader_, first);
    Release(reader_, second);
}

TEST_F(InventoryTest, EmptyFieldStillDeliversAListToGiveBack) {
    const Inventory inventory = Scan(reader_);
    ASSERT_EQ(inventory.status, 1);
    EXPECT_EQ(inventory.count, 0);
    EXPECT_NE(inventory.tags, nullptr);
    // The device list, the reader list and the empty tag list: even a count of 0 leaves something
    // to give back.
    EXPECT_EQ(stsim_outstanding(), 3u);
    Release(reader_, inventory);
    EXPECT_EQ(stsim_outstanding(), 2u);
}

TEST_F(InventoryTest, OtherTagTypesFailAndDeliverNothing) {
    stsim_add_tag(ID_A.data(), 12, 0, 8);
    for (uint32_t type : {0u, 0x8201u, 0x0082u}) {
        Inventory inventory;
        // A value no scan here would produce, so that a write to the count would show.
        inventory.count = 77;
        inventory.status = SkyeTek_GetTags(reader_, type, &inventory.tags, &inventory.count);
        EXPECT_EQ(inventory.status, STSIM_STATUS_BAD_TAG_TYPE);
        EXPECT_EQ(inventory.tags, nullptr);
        EXPECT_EQ(inventory.count, 77);
    }
    EXPECT_EQ(stsim_outstanding(), 2u);
}

TEST_F(InventoryTest, FaultedCallsFailWithTheirStatusAndMayStillWriteTheCount) {
    stsim_add_tag(ID_A.data(), 12, 0, 8);
    stsim_add_tag(ID_B.data(), 12, 0, 8);
    // The second call fails with status 9 and leaves the count at 55. The third fails with status
    // 12 yet writes the count 2, so a caller must not take a count as proof that a list came with
    // it.
    stsim_fail_inventory(2, 9, 0);
    stsim_fail_inventory(3, 12, 1);
    struct Expect {
        int32_t status;
        uint16_t count;
        bool list;
    };
    const Expect expected[] = {{1, 2, true}, {9, 55, false}, {12, 2, false}, {1, 2, true}};
    for (const Expect& e : expected) {
        Inventory inventory;
        inventory.count = 55;
        inventory.status =
            SkyeTek_GetTags(reader_, STAPI_TAG_TYPE_INVENTORY, &inventory.tags, &inventory.count);
        EXPECT_EQ(inventory.status, e.status);
        EXPECT_EQ(inventory.count, e.count);
        EXPECT_EQ(inventory.tags != nullptr, e.list);
        if (e.list) {
            Release(reader_, inventory);
        }
    }
    stsim_fail_inventory(0, 4, 0);
    // The failed scans are not released, as they hand out no list. The final count of 2 confirms
    // it.
    EXPECT_EQ(Scan(reader_).status, 4);
    EXPECT_EQ(Scan(reader_).status, 4);
    stsim_fail_inventory(0, 1, 0);  // status 1 lifts the fault
    const Inventory inventory = Scan(reader_);
    EXPECT_EQ(inventory.status, 1);
    Release(reader_, inventory);
    EXPECT_EQ(stsim_outstanding(), 2u);
}

TEST_F(InventoryTest, NullResultPlacesFail) {
    StTag** tags = nullptr;
    uint16_t count = 0;
    EXPECT_EQ(SkyeTek_GetTags(reader_, STAPI_TAG_TYPE_INVENTORY, nullptr, &count),
              STSIM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(SkyeTek_GetTags(reader_, STAPI_TAG_TYPE_INVENTORY, &tags, nullptr),
              STSIM_STATUS_NULL_ARGUMENT);
    // A refused call must not leave a list behind that nobody holds a pointer to.
    EXPECT_EQ(stsim_outstanding(), 2u);
}

}  // namespace
}  // namespace sim_test
