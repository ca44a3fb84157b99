// The simulated reader's delays: which call spends which delay, the named profiles, and the
// switch that turns the call log off for long runs. Delays are counted on the virtual clock, so
// nothing here waits or looks at the wall clock.
#include <gmock/gmock.h>

#include <functional>

#include "sdk_fixture.h"

namespace sim_test {
namespace {

// Each delay a different power of ten, so that a sum shows which delays were spent.
constexpr StsimLatency DISTINCT{
    .call_us = 1,
    .inventory_us = 10,
    .tag_us = 100,
    .block_read_us = 1000,
    .block_write_us = 10000,
    .parameter_us = 100000,
};

// Compares field by field, so a delay added to StsimLatency has to be added here too, or a
// difference in it would pass unseen.
bool SameLatency(const StsimLatency& a, const StsimLatency& b) {
    return a.call_us == b.call_us && a.inventory_us == b.inventory_us && a.tag_us == b.tag_us &&
           a.block_read_us == b.block_read_us && a.block_write_us == b.block_write_us &&
           a.parameter_us == b.parameter_us;
}

StsimLatency Current() {
    StsimLatency latency{};
    stsim_get_latency(&latency);
    return latency;
}

// Starts each test with three tags in reach, an open reader and one inventory still held, whose
// first tag the read and write cases use.
class LatencyTest : public SdkTest {
  protected:
    void SetUp() override {
        SdkTest::SetUp();
        for (uint8_t last = 1; last <= 3; ++last) {
            stsim_add_tag(IdEndingIn(last).data(), 12, 0, 8);
        }
        reader_ = OpenReader();
        // Scanned before the distinct delays are set, so the set-up itself does not spend them.
        inventory_ = Scan(reader_);
        stsim_set_latency(&DISTINCT);
        // From here on delays are added to a counter, which Spent() reads, and are not waited for.
        stsim_set_virtual_latency(1);
    }
    void TearDown() override {
        // The tags go back while their reader is still handed out, before CloseReader(). The
        // status is not checked, unlike in Release(), and two of the tests reset the simulator
        // while this list is still held.
        SkyeTek_FreeTags(reader_, inventory_.tags, inventory_.count);
        CloseReader();
        SdkTest::TearDown();
    }

    // The delay one action spent.
    static uint64_t Spent(const std::function<void()>& action) {
        // The difference of two readings, so what earlier actions spent does not count.
        const uint64_t before = stsim_latency_spent_us();
        action();
        return stsim_latency_spent_us() - before;
    }

    StReader reader_ = nullptr;
    Inventory inventory_;
};

TEST_F(LatencyTest, EachCallSpendsTheDelaysOfWhatItAsksOfTheReader) {
    // The expected sums can be read digit by digit: 311 for the inventory is one call (1), one
    // inventory (10) and three tags (3 x 100). Reading two blocks gives 2001, because the call
    // delay is spent once however many blocks are asked for.
    StTag* tag = inventory_.tags[0];
    const struct {
        const char* what;
        std::function<void()> action;
        uint64_t spent_us;
    } cases[] = {
        {"discover devices",
         [&] {
             // Discovery and giving back come to 1 together, so giving back spends nothing. The
             // same holds for the other cases that release what they were given.
             StDevice* d = nullptr;
             SkyeTek_DiscoverDevices(&d);
             SkyeTek_FreeDevices(d, 1);
         },
         1},
        {"discover readers",
         [&] {
             StReader* r = nullptr;
             SkyeTek_FreeReaders(r, SkyeTek_DiscoverReaders(devices_, 1, &r));
         },
         1},
        {"inventory of three tags", [&] { Release(reader_, Scan(reader_)); }, 1 + 10 + 300},
        {"read of one block", [&] { ReadBlocks(reader_, tag, 0); }, 1 + 1000},
        {"read of two blocks", [&] { ReadBlocks(reader_, tag, 0, 2); }, 1 + 2000},
        {"write of one block",
         [&] {
             // Two bytes make one block, so one block write is spent.
             Write(reader_, tag, 1, {0x01, 0x02});
         },
         1 + 10000},
        {"parameter read",
         [&] {
             StData* data = nullptr;
             SkyeTek_GetSystemParameter(reader_, STAPI_PARAMETER_POWER, &data);
             SkyeTek_FreeData(data);
         },
         1 + 100000},
        {"parameter write",
         [&] {
             StData* data = DataWith({0x96});
             SkyeTek_SetSystemParameter(reader_, STAPI_PARAMETER_POWER, data);
             SkyeTek_FreeData(data);
         },
         1 + 100000},
        {"allocating and giving back data", [&] { SkyeTek_FreeData(SkyeTek_AllocateData(2)); }, 0},
        {"inventory on an unknown reader", [&] { Scan(nullptr); }, 0},
        {"discover readers of an unknown device list",
         [&] {
             // A call refused for its arguments never gets as far as the reader and spends no
             // delay at all, not even call_us.
             StReader* r = nullptr;
             SkyeTek_DiscoverReaders(nullptr, 1, &r);
         },
         0},
        {"read outside the tag's memory", [&] { ReadBlocks(reader_, tag, 9); }, 0},
    };
    // The cases run one after another in the same world, so a new one must leave the three tags in
    // reach and inventory_ held.
    for (const auto& c : cases) {
        EXPECT_EQ(Spent(c.action), c.spent_us) << c.what;
    }
}

TEST_F(LatencyTest, CallsFailedByAFaultTakeTheirTimeAllTheSame) {
    stsim_fail_inventory(0, 7, 0);
    stsim_fail_block(0, 0, 0, 0, 9);
    // 11 and not 311: a failed inventory lists no tags, so no tag delay is added. Unlike a refused
    // argument, a fault still costs the call and the inventory.
    EXPECT_EQ(Spent([&] { Scan(reader_); }), 1u + 10u);
    // The failed block costs as much as a successful read of one block, 1001.
    EXPECT_EQ(Spent([&] { ReadBlocks(reader_, inventory_.tags[0], 0); }), 1u + 1000u);
}

TEST_F(LatencyTest, NamedProfilesAndResetToTheProfileOfLoad) {
    ASSERT_EQ(stsim_set_latency_profile("realistic"), 1);
    const StsimLatency realistic = Current();
    // A few milliseconds a call, as a reader on USB or a serial line takes.
    EXPECT_GE(realistic.call_us, 1000u);
    EXPECT_LE(realistic.call_us, 10000u);
    EXPECT_GT(realistic.inventory_us, 0u);
    EXPECT_GT(realistic.tag_us, 0u);
    EXPECT_GT(realistic.block_read_us, 0u);
    // Writing a block must take longer than reading one in this profile.
    EXPECT_GT(realistic.block_write_us, realistic.block_read_us);
    EXPECT_GT(realistic.parameter_us, 0u);

    EXPECT_EQ(stsim_set_latency_profile("slow"), 0);
    EXPECT_EQ(stsim_set_latency_profile(nullptr), 0);
    // An unknown name and a null name both return 0 and leave the delays in force, so a mistyped
    // profile does not fall back to zero here.
    EXPECT_TRUE(SameLatency(Current(), realistic));

    ASSERT_EQ(stsim_set_latency_profile("zero"), 1);
    EXPECT_TRUE(SameLatency(Current(), StsimLatency{}));

    // This test binary loaded the simulator without STAPI_SIM_LATENCY: reset gives "zero".
    stsim_set_latency_profile("realistic");
    // The realistic profile was set just before so that the reset has something to undo.
    stsim_reset();
    EXPECT_TRUE(SameLatency(Current(), StsimLatency{}));
}

TEST_F(LatencyTest, WithLoggingOffNoCallOrWriteIsLoggedUntilReset) {
    stsim_clear_calls();
    // The write log is compared with its earlier length, so the test does not rely on clearing the
    // calls to empty it as well.
    const size_t writes = stsim_write_count();
    stsim_set_call_logging(0);
    Write(reader_, inventory_.tags[0], 0, {0x04, 0x91});
    ReadBlocks(reader_, inventory_.tags[0], 0);
    EXPECT_EQ(stsim_call_count(), 0u);
    EXPECT_EQ(stsim_write_count(), writes);
    // The write still reaches the tag's memory: switching the log off changes what is recorded,
    // not what is done.
    EXPECT_EQ(Memory(0, 1), (std::vector<uint8_t>{0x04, 0x91}));

    stsim_set_call_logging(1);
    ReadBlocks(reader_, inventory_.tags[0], 0);
    // Exactly one, so the read made while logging was off is not added afterwards.
    EXPECT_EQ(stsim_count_calls("SkyeTek_ReadTagData"), 1u);

    stsim_set_call_logging(0);
    // Reset empties the log and turns logging on again. It also clears the discovery settings, so
    // a device has to be set up anew before the next discovery.
    stsim_reset();
    stsim_set_discovery(1, 1, 1);
    StDevice* devices = nullptr;
    SkyeTek_FreeDevices(devices, SkyeTek_DiscoverDevices(&devices));
    EXPECT_EQ(stsim_call_count(), 2u);
}

}  // namespace
}  // namespace sim_test
