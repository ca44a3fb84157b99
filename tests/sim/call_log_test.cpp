// The call log: every SDK call as numbers for tests and as one line people can read.
#include <gmock/gmock.h>

#include "sdk_fixture.h"

namespace sim_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class CallLogTest : public SdkTest {};

// One session of every kind of call, with the line each one leaves; a change of format shows
// here first, and the host tool's --trace output depends on it.
TEST_F(CallLogTest, EachCallLeavesOneReadableLine) {
    stsim_add_tag(ID_A.data(), 12, 0, 8);
    stsim_add_tag_without_id(0, 8);
    StReader reader = OpenReader();

    StData* data = nullptr;
    SkyeTek_GetSystemParameter(reader, STAPI_PARAMETER_VERSION, &data);
    SkyeTek_FreeData(data);
    StData* power = DataWith({0x96});
    SkyeTek_SetSystemParameter(reader, STAPI_PARAMETER_POWER, power);
    SkyeTek_FreeData(power);
    const Inventory inventory = Scan(reader);
    Write(reader, inventory.tags[0], 0, {0x04, 0x91});
    ReadBlocks(reader, inventory.tags[1], 0);
    ReadBlocks(reader, inventory.tags[0], 9);
    SkyeTek_FreeTags(reader, inventory.tags, inventory.count);
    SkyeTek_FreeTags(reader, inventory.tags, inventory.count);
    CloseReader();

    EXPECT_THAT(CallTexts(),
                ElementsAreArray<std::string>({
                    "SkyeTek_DiscoverDevices() -> 1 devicelist#1 [device#1]",
                    "SkyeTek_DiscoverReaders(devicelist#1, 1) -> 1 readerlist#1 [reader#1]",
                    "SkyeTek_GetSystemParameter(reader#1, 1) -> 1 data#1 01 2A FF",
                    "SkyeTek_FreeData(data#1)",
                    "SkyeTek_AllocateData(1) -> data#2",
                    "SkyeTek_SetSystemParameter(reader#1, 18, data 96) -> 1",
                    "SkyeTek_FreeData(data#2)",
                    "SkyeTek_GetTags(reader#1, 0x8200) -> 1 count=2 taglist#1",
                    "SkyeTek_AllocateData(2) -> data#3",
                    "SkyeTek_WriteTagData(reader#1, tag " KORVEL_ACCEPTED_PREFIX
                    "000000000001, block 0 x1, 0, 0, "
                    "data 04 91) -> 1",
                    "SkyeTek_FreeData(data#3)",
                    "SkyeTek_ReadTagData(reader#1, tag #1 (no ID record), block 0 x1, 0, 0) -> 1 "
                    "data#4 00 00",
                    "SkyeTek_FreeData(data#4)",
                    "SkyeTek_ReadTagData(reader#1, tag " KORVEL_ACCEPTED_PREFIX
                    "000000000001, block 9 x1, 0, 0) -> "
                    "104 (block outside tag memory)",
                    "SkyeTek_FreeTags(reader#1, taglist#1, 2) -> 1",
                    "SkyeTek_FreeTags(reader#1, taglist#1 (released), 2) -> 108 (release error) "
                    "release error: already released",
                    "SkyeTek_FreeReaders(readerlist#1, 1)",
                    "SkyeTek_FreeDevices(devicelist#1, 1)",
                }));
}

TEST_F(CallLogTest, ArgumentsAreLoggedAsNumbers) {
    stsim_add_tag(ID_B.data(), 12, 0, 8);
    stsim_add_tag(ID_A.data(), 12, 0, 8);
    StReader reader = OpenReader();
    const Inventory inventory = Scan(reader);
    StsimCall call = LastCall();
    EXPECT_STREQ(call.function, "SkyeTek_GetTags");
    EXPECT_THAT(std::vector<int64_t>(call.args, call.args + call.arg_count),
                ElementsAre(1, 0x8200));
    EXPECT_EQ(call.result, 1);

    StAddress address{1, 2};
    StData* data = DataWith({1, 2, 3, 4});
    SkyeTek_WriteTagData(reader, inventory.tags[1], &address, 0, 0, data);
    call = LastCall();
    EXPECT_THAT(std::vector<int64_t>(call.args, call.args + call.arg_count),
                ElementsAre(1, 1, 1, 2, 0, 0));  // reader#1, world tag 1, blocks 1..2
    EXPECT_EQ(call.result, 1);

    SkyeTek_WriteTagData(nullptr, nullptr, nullptr, 0, 0, data);
    call = LastCall();
    EXPECT_THAT(std::vector<int64_t>(call.args, call.args + call.arg_count),
                ElementsAre(0, -1, -1, -1, 0, 0));
    EXPECT_EQ(call.result, STSIM_STATUS_BAD_READER);

    SkyeTek_FreeData(data);
    call = LastCall();
    EXPECT_THAT(std::vector<int64_t>(call.args, call.args + call.arg_count), ElementsAre(1));
    Release(reader, inventory);
}

TEST_F(CallLogTest, CountAndClear) {
    StReader reader = OpenReader();
    Release(reader, Scan(reader));
    Release(reader, Scan(reader));
    EXPECT_EQ(stsim_count_calls("SkyeTek_GetTags"), 2u);
    EXPECT_EQ(stsim_count_calls("SkyeTek_FreeTags"), 2u);
    EXPECT_EQ(stsim_count_calls("SkyeTek_GetTag"), 0u);
    EXPECT_EQ(stsim_call_count(), 6u);

    stsim_clear_calls();
    EXPECT_EQ(stsim_call_count(), 0u);
    StsimCall call{};
    EXPECT_EQ(stsim_call(0, &call), 0);
    // Clearing the log is not a reset: the reader stays handed out.
    EXPECT_EQ(Scan(reader).status, 1);
}

// A host that turned logging off (or never had it on: it is off at load) keeps it off when it
// loads a field, so a simulator loaded for a long session holds no call records.
TEST_F(CallLogTest, LoadingAFieldLeavesLoggingAsItWas) {
    stsim_set_call_logging(0);
    stsim_load_demo_field();
    StReader reader = OpenReader();
    Release(reader, Scan(reader));
    EXPECT_EQ(stsim_call_count(), 0u);

    stsim_set_call_logging(1);
    stsim_load_demo_field();
    reader = OpenReader();
    Release(reader, Scan(reader));
    EXPECT_EQ(stsim_count_calls("SkyeTek_GetTags"), 1u);
}

TEST_F(CallLogTest, StatusNamesCoverTheSimulatorsStatusesOnly) {
    EXPECT_STREQ(stsim_status_name(STSIM_STATUS_BAD_BLOCK), "STSIM_STATUS_BAD_BLOCK");
    EXPECT_STREQ(stsim_status_name(STSIM_STATUS_INTERNAL), "STSIM_STATUS_INTERNAL");
    EXPECT_EQ(stsim_status_name(1), nullptr);
    EXPECT_EQ(stsim_status_name(9), nullptr);
}

}  // namespace
}  // namespace sim_test
