// Every object handed out is accounted until given back; bad releases are recorded, not acted
// on, and never crash.
#include <gmock/gmock.h>

#include "sdk_fixture.h"

namespace sim_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each test starts with one tag in the field and an open reader, which already makes two objects
// handed out: the device list and the reader list. The tests take more objects, give them back
// rightly or wrongly, and then compare two things: the simulator's count of outstanding objects
// and the release errors it recorded. A good release lowers the count and records nothing, while a
// refused one leaves a message and the count as it was.
class AccountingTest : public SdkTest {
  protected:
    void SetUp() override {
        SdkTest::SetUp();
        stsim_add_tag(ID_A.data(), 12, 0, 8);
        reader_ = OpenReader();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // reader.
        ASSERT_NE(reader_, nullptr);
    }
    StReader reader_ = nullptr;
};

TEST_F(AccountingTest, EveryKindOfHandoutCountsUntilGivenBack) {
    EXPECT_EQ(stsim_outstanding(), 2u);  // device list and reader list

    const Inventory inventory = Scan(reader_);
    ASSERT_EQ(inventory.status, 1);
    StAddress address{0, 1};
    StData* read = nullptr;
    ASSERT_EQ(SkyeTek_ReadTagData(reader_, inventory.tags[0], &address, 0, 0, &read), 1);
    StData* parameter = nullptr;
    ASSERT_EQ(SkyeTek_GetSystemParameter(reader_, STAPI_PARAMETER_VERSION, &parameter), 1);
    StData* allocated = SkyeTek_AllocateData(4);
    ASSERT_NE(allocated, nullptr);
    // The two lists from SetUp, the tag list and three data objects, from the read, the parameter
    // and the allocation. A tag list counts as one object however many tags it holds.
    EXPECT_EQ(stsim_outstanding(), 6u);

    SkyeTek_FreeData(allocated);
    SkyeTek_FreeData(parameter);
    SkyeTek_FreeData(read);
    Release(reader_, inventory);
    // Gives back the reader list and the device list, the last two on the count.
    CloseReader();
    EXPECT_EQ(stsim_outstanding(), 0u);
    EXPECT_EQ(stsim_release_errors(), 0u);
}

// Giving anything back a second time is recorded once per attempt and changes no count.
TEST_F(AccountingTest, SecondReleaseOfEachKindIsARecordedError) {
    const Inventory inventory = Scan(reader_);
    StData* data = SkyeTek_AllocateData(2);
    // The list pointers are copied while they are live, so the second release does not depend on
    // what CloseReader leaves in the members.
    StDevice* devices = devices_;
    StReader* readers = readers_;

    Release(reader_, inventory);
    SkyeTek_FreeData(data);
    CloseReader();
    ASSERT_EQ(stsim_outstanding(), 0u);

    // Only this call's status is checked; for the other three the recorded error is the evidence.
    EXPECT_EQ(SkyeTek_FreeTags(reader_, inventory.tags, inventory.count), STSIM_STATUS_BAD_RELEASE);
    SkyeTek_FreeData(data);
    SkyeTek_FreeReaders(readers, 1);
    SkyeTek_FreeDevices(devices, 1);

    EXPECT_EQ(stsim_outstanding(), 0u);
    const auto errors = ReleaseErrors();
    ASSERT_EQ(errors.size(), 4u);
    for (const auto& error : errors) {
        EXPECT_THAT(error, HasSubstr("already released"));
    }
    // Errors are kept in call order, and a released object still goes by the number it had while
    // live.
    EXPECT_THAT(errors[0], HasSubstr("SkyeTek_FreeTags(reader#1, taglist#1 (released), 1)"));
    EXPECT_THAT(errors[1], HasSubstr("SkyeTek_FreeData(data#1 (released))"));
}

// Pointers the simulator never handed out are looked up, not dereferenced: these point at
// nothing valid, and the calls must still return normally.
TEST_F(AccountingTest, ForeignPointersAreRecordedWithoutBeingTouched) {
    auto* bogus = reinterpret_cast<void*>(uintptr_t{0x10});
    // A well-formed object at a readable address, so only a lookup can tell it from one the
    // simulator handed out.
    StData on_stack{nullptr, 2};

    SkyeTek_FreeData(static_cast<StData*>(bogus));
    SkyeTek_FreeData(&on_stack);
    EXPECT_EQ(SkyeTek_FreeTags(reader_, static_cast<StTag**>(bogus), 1), STSIM_STATUS_BAD_RELEASE);
    SkyeTek_FreeDevices(static_cast<StDevice*>(bogus), 1);
    SkyeTek_FreeReaders(static_cast<StReader*>(bogus), 1);

    const auto errors = ReleaseErrors();
    ASSERT_EQ(errors.size(), 5u);
    for (const auto& error : errors) {
        EXPECT_THAT(error, HasSubstr("not handed out by the simulator"));
    }
    EXPECT_EQ(stsim_outstanding(), 2u);
}

// The count is part of the release: a list goes back whole or not at all, so neither a count too
// high (3 for 2 tags) nor one too low (0 for 1 device) frees anything.
TEST_F(AccountingTest, WrongCountLeavesTheListLiveUntilTheRightRelease) {
    stsim_add_tag(ID_B.data(), 12, 0, 8);
    const Inventory inventory = Scan(reader_);
    ASSERT_EQ(inventory.count, 2);

    EXPECT_EQ(SkyeTek_FreeTags(reader_, inventory.tags, 3), STSIM_STATUS_BAD_RELEASE);
    SkyeTek_FreeDevices(devices_, 0);
    // The device list, the reader list and the tag list are all still out.
    EXPECT_EQ(stsim_outstanding(), 3u);
    // The list is still live, so its records still address tags.
    EXPECT_EQ(ReadBlocks(reader_, inventory.tags[1], 0).status, 1);

    Release(reader_, inventory);
    CloseReader();
    EXPECT_EQ(stsim_outstanding(), 0u);
    EXPECT_THAT(ReleaseErrors(), ElementsAre(HasSubstr("wrong count 3, the list has 2"),
                                             HasSubstr("wrong count 0, the list has 1")));
}

TEST_F(AccountingTest, TagListGivenBackThroughAnotherReaderIsAnError) {
    CloseReader();
    stsim_set_discovery(1, 2, 1);
    ASSERT_NE(Discover(), nullptr);
    ASSERT_EQ(reader_count_, 2u);
    const Inventory inventory = Scan(readers_[0]);

    EXPECT_EQ(SkyeTek_FreeTags(readers_[1], inventory.tags, inventory.count),
              STSIM_STATUS_BAD_RELEASE);
    EXPECT_THAT(ReleaseErrors(), ElementsAre(HasSubstr("delivered to another reader")));
    // The refused call did not take the list back, so it goes back here through the reader that
    // scanned it.
    Release(readers_[0], inventory);
}

// NULL with count 0 describes an empty list and is accepted, while NULL with count 1 claims an
// element that is not there.
TEST_F(AccountingTest, EmptyListsAndNullDataAreFineButNullWithACountIsNot) {
    SkyeTek_FreeDevices(nullptr, 0);
    SkyeTek_FreeReaders(nullptr, 0);
    SkyeTek_FreeData(nullptr);
    EXPECT_EQ(stsim_release_errors(), 0u);

    SkyeTek_FreeDevices(nullptr, 1);
    EXPECT_THAT(ReleaseErrors(), ElementsAre(HasSubstr("NULL list with count 1")));
}

// After a reset the caller may still hold pointers of the old world; using them is refused,
// and the memory behind them stays valid to read.
TEST_F(AccountingTest, ObjectsFromBeforeAResetAreUnknownButStillReadable) {
    const Inventory inventory = Scan(reader_);
    StTag* old_record = inventory.tags[0];
    stsim_reset();
    // The same ID is in the new world too, so the refusal below comes from the old record's
    // address and not from a tag that is gone.
    stsim_add_tag(ID_A.data(), 12, 0, 8);
    StReader reader = OpenReader();

    EXPECT_EQ(IdOf(old_record), ID_A);
    EXPECT_EQ(ReadBlocks(reader, old_record, 0).status, STSIM_STATUS_BAD_TAG);
    EXPECT_EQ(SkyeTek_FreeTags(reader_, inventory.tags, inventory.count), STSIM_STATUS_BAD_RELEASE);
    // Only the two lists opened after the reset count; the three objects of the old world dropped
    // out with it.
    EXPECT_EQ(stsim_outstanding(), 2u);
}

TEST_F(AccountingTest, AllocateFailsOnTheChosenCallsOnly) {
    // The two faults hold side by side, so of the five calls below the second and the fourth
    // return NULL.
    stsim_fail_allocate(2);
    stsim_fail_allocate(4);
    std::vector<bool> got;
    for (int call = 1; call <= 5; ++call) {
        StData* data = SkyeTek_AllocateData(2);
        got.push_back(data != nullptr);
        if (data != nullptr) {
            EXPECT_EQ(data->length, 2u);
            // The OR is 0 only if both bytes are, so this checks that the memory comes zeroed.
            EXPECT_EQ(data->bytes[0] | data->bytes[1], 0);
            SkyeTek_FreeData(data);
        }
    }
    EXPECT_THAT(got, ElementsAre(true, false, true, false, true));

    // 0 is not a call number: with it set, the next call fails too, though it is the sixth and
    // neither earlier fault names it.
    stsim_fail_allocate(0);
    EXPECT_EQ(SkyeTek_AllocateData(2), nullptr);
    EXPECT_EQ(stsim_outstanding(), 2u);
}

// An empty object is told by its length alone. Its own pointer and its byte pointer are both
// non-null, which leaves a NULL result to mean that the allocation failed.
TEST_F(AccountingTest, ZeroByteDataObjectStillHasAnAddress) {
    StData* data = SkyeTek_AllocateData(0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->length, 0u);
    EXPECT_NE(data->bytes, nullptr);
    SkyeTek_FreeData(data);
    EXPECT_EQ(stsim_release_errors(), 0u);
}

}  // namespace
}  // namespace sim_test
