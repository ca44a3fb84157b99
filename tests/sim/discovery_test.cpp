// Device and reader discovery: what each call finds, and that each call hands out a new list.
#include <gmock/gmock.h>

#include "sdk_fixture.h"

namespace sim_test {
namespace {

// Tells the simulator how many devices and readers to present and from which call on, then
// compares the counts and pointers that discovery returns with the simulator's tally of lists
// handed out. Tests that call the SDK directly give their lists back themselves, with the matching
// count; the others go through the fixture, where Discover and CloseReader share devices_ and
// readers_. A tally back at zero without release errors shows that what was handed out came back
// properly.
class DiscoveryTest : public SdkTest {};

// For each reader_from_call k, the first k-1 reader discoveries find nothing and hand out
// nothing; from the k-th on the reader is found.
TEST_F(DiscoveryTest, ReaderIsFoundFromTheChosenCallOn) {
    for (uint32_t from_call : {1u, 2u, 4u}) {
        SCOPED_TRACE("reader found from call " + std::to_string(from_call));
        // The count of discovery calls has to start afresh: after the five calls of one case, call
        // 1 of the next would already be past its from_call of 2 or 4.
        stsim_reset();
        stsim_set_discovery(1, 1, from_call);
        for (uint32_t call = 1; call <= 5; ++call) {
            StDevice* devices = nullptr;
            ASSERT_EQ(SkyeTek_DiscoverDevices(&devices), 1u);
            // Starts as a non-null junk value, so a null afterwards proves that the call wrote it.
            StReader* readers = reinterpret_cast<StReader*>(uintptr_t{0x1});
            const uint32_t found = SkyeTek_DiscoverReaders(devices, 1, &readers);
            if (call < from_call) {
                EXPECT_EQ(found, 0u) << "call " << call;
                EXPECT_EQ(readers, nullptr);
                EXPECT_EQ(stsim_outstanding(), 1u);
            } else {
                EXPECT_EQ(found, 1u) << "call " << call;
                ASSERT_NE(readers, nullptr);
                SkyeTek_FreeReaders(readers, found);
            }
            SkyeTek_FreeDevices(devices, 1);
        }
        EXPECT_EQ(stsim_outstanding(), 0u);
        EXPECT_EQ(stsim_release_errors(), 0u);
    }
}

TEST_F(DiscoveryTest, ReaderFromCallZeroIsNeverFound) {
    stsim_set_discovery(1, 1, 0);
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(Discover(), nullptr);
        CloseReader();
    }
    // Three calls show that each attempt got as far as the readers, so the null did not come from
    // a missing device.
    EXPECT_EQ(stsim_count_calls("SkyeTek_DiscoverReaders"), 3u);
}

TEST_F(DiscoveryTest, NoDeviceGivesNullAndHandsOutNothing) {
    for (uint32_t readers : {0u, 1u}) {
        stsim_reset();
        stsim_set_discovery(0, readers, 1);
        StDevice* devices = reinterpret_cast<StDevice*>(uintptr_t{0x1});
        EXPECT_EQ(SkyeTek_DiscoverDevices(&devices), 0u);
        EXPECT_EQ(devices, nullptr);
        EXPECT_EQ(stsim_outstanding(), 0u);
    }
}

TEST_F(DiscoveryTest, EachCallHandsOutANewListOfTheSameHandles) {
    stsim_set_discovery(2, 3, 1);
    ASSERT_NE(Discover(), nullptr);
    ASSERT_EQ(device_count_, 2u);
    ASSERT_EQ(reader_count_, 3u);
    StDevice* first_devices = devices_;
    StReader* first_readers = readers_;
    const std::vector<StReader> first(readers_, readers_ + 3);
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[1], first[2]);

    // This replaces the fixture's pointers without giving the first lists back, so those are kept
    // in locals above and freed by hand below. Two device lists and two reader lists make the four
    // outstanding.
    ASSERT_NE(Discover(), nullptr);
    EXPECT_NE(devices_, first_devices);
    EXPECT_NE(readers_, first_readers);
    EXPECT_EQ(std::vector<StReader>(readers_, readers_ + 3), first);
    EXPECT_EQ(stsim_outstanding(), 4u);

    SkyeTek_FreeReaders(first_readers, 3);
    SkyeTek_FreeDevices(first_devices, 2);
    CloseReader();
    EXPECT_EQ(stsim_outstanding(), 0u);
    EXPECT_EQ(stsim_release_errors(), 0u);
}

// A reader is usable only while a reader list holding it is handed out.
TEST_F(DiscoveryTest, ReaderIsUnusableOnceItsListIsGivenBack) {
    stsim_add_tag(ID_A.data(), 12, 0, 8);
    StReader reader = OpenReader();
    ASSERT_EQ(Scan(reader).status, 1);
    CloseReader();
    // The same handle scanned with status 1 above, so the refusal comes from giving the list back.
    EXPECT_EQ(Scan(reader).status, STSIM_STATUS_BAD_READER);
    EXPECT_EQ(Scan(nullptr).status, STSIM_STATUS_BAD_READER);
}

TEST_F(DiscoveryTest, ReadersNeedALiveDeviceListWithItsCount) {
    stsim_set_discovery(1, 1, 1);
    StDevice* devices = nullptr;
    ASSERT_EQ(SkyeTek_DiscoverDevices(&devices), 1u);
    StReader* readers = nullptr;
    EXPECT_EQ(SkyeTek_DiscoverReaders(devices, 2, &readers), 0u);
    EXPECT_EQ(SkyeTek_DiscoverReaders(nullptr, 0, &readers), 0u);
    SkyeTek_FreeDevices(devices, 1);
    // The count is right this time, so only the freed list can explain the refusal; the stale
    // pointer is passed on purpose.
    EXPECT_EQ(SkyeTek_DiscoverReaders(devices, 1, &readers), 0u);
    EXPECT_EQ(readers, nullptr);
    EXPECT_EQ(stsim_outstanding(), 0u);
}

}  // namespace
}  // namespace sim_test
