// Reader system parameters through the SDK: defaults, writes, and the faults around them.
#include <gmock/gmock.h>

#include "sdk_fixture.h"

namespace sim_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the reader's system parameters through the SDK get and set calls and compares the results
// with the value the simulator holds. Get() and Set() take care of the data objects, while Value()
// looks past the SDK, so it still works when a fault is set or the reader is closed. Faults are
// set for one parameter, and the tests check that other parameters are not touched. An outstanding
// count of 2, for the device and reader lists, shows that no data object was left behind.
class ParametersTest : public SdkTest {
  protected:
    void SetUp() override {
        SdkTest::SetUp();
        reader_ = OpenReader();
    }
    // has_data is kept apart from bytes because a read may succeed with an empty data object or
    // with none at all, and both leave bytes empty.
    struct Got {
        int32_t status = 0;
        bool has_data = false;
        std::vector<uint8_t> bytes;
    };
    Got Get(uint32_t parameter) {
        Got got;
        StData* data = reinterpret_cast<StData*>(uintptr_t{0x1});  // must be overwritten
        got.status = SkyeTek_GetSystemParameter(reader_, parameter, &data);
        got.has_data = data != nullptr;
        if (data != nullptr) {
            got.bytes.assign(data->bytes, data->bytes + data->length);
            SkyeTek_FreeData(data);
        }
        return got;
    }
    // The data object is given back whether or not the write succeeded, as a refused write does
    // not take it over.
    int32_t Set(uint32_t parameter, const std::vector<uint8_t>& bytes) {
        StData* data = DataWith(bytes);
        const int32_t status = SkyeTek_SetSystemParameter(reader_, parameter, data);
        SkyeTek_FreeData(data);
        return status;
    }
    static std::vector<uint8_t> Value(uint32_t parameter) {
        uint8_t bytes[8] = {};
        const uint32_t length = stsim_get_parameter(parameter, bytes, sizeof bytes);
        // The returned length is that of the whole value, not of the part copied, so it is cut to
        // the buffer: a 12-byte value would yield its first 8 bytes.
        return {bytes, bytes + std::min<uint32_t>(length, sizeof bytes)};
    }
    StReader reader_ = nullptr;
};

TEST_F(ParametersTest, DefaultsAreVersionAnd15And20Db) {
    EXPECT_THAT(Get(STAPI_PARAMETER_VERSION).bytes, ElementsAre(0x01, 0x2A, 0xFF));
    // On the reader's scale of raw / 10 + 5, 100 is 15 dB and 150 is 20 dB.
    EXPECT_THAT(Get(STAPI_PARAMETER_POWER).bytes, ElementsAre(100));
    EXPECT_THAT(Get(STAPI_PARAMETER_OPTIMAL_POWER).bytes, ElementsAre(150));
    EXPECT_EQ(stsim_outstanding(), 2u);
}

TEST_F(ParametersTest, AnyParameterHoldsWhatWasWritten) {
    ASSERT_EQ(Set(42, {9, 8, 7}), 1);
    ASSERT_EQ(Set(STAPI_PARAMETER_POWER, {150}), 1);
    // Writing no bytes still creates the parameter: 43 then reads with status 1 and an empty data
    // object, while 44, never written, fails.
    ASSERT_EQ(Set(43, {}), 1);
    EXPECT_THAT(Get(42).bytes, ElementsAre(9, 8, 7));
    EXPECT_THAT(Value(STAPI_PARAMETER_POWER), ElementsAre(150));
    const Got empty = Get(43);
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(empty.has_data);
    EXPECT_THAT(empty.bytes, IsEmpty());

    const Got missing = Get(44);
    EXPECT_EQ(missing.status, STSIM_STATUS_NO_PARAMETER);
    EXPECT_FALSE(missing.has_data);
}

TEST_F(ParametersTest, StsimGetParameterCopiesAtMostCapacity) {
    const uint8_t value[] = {1, 2, 3, 4};
    stsim_set_parameter(7, value, 4);
    uint8_t bytes[2] = {0, 0};
    // Returns the full length 4 though two bytes were copied, so a caller can tell that its buffer
    // was too small. A parameter that was never set gives 0.
    EXPECT_EQ(stsim_get_parameter(7, bytes, 2), 4u);
    EXPECT_THAT(bytes, ElementsAre(1, 2));
    EXPECT_EQ(stsim_get_parameter(8, bytes, 2), 0u);
}

TEST_F(ParametersTest, ReadFaultsAndReadsWithoutData) {
    stsim_fail_parameter_read(STAPI_PARAMETER_POWER, 13);
    const Got failed = Get(STAPI_PARAMETER_POWER);
    EXPECT_EQ(failed.status, 13);
    EXPECT_FALSE(failed.has_data);
    EXPECT_EQ(Get(STAPI_PARAMETER_OPTIMAL_POWER).status, 1);  // other parameters still read
    // Status 1 lifts the fault, as it does for inventories.
    stsim_fail_parameter_read(STAPI_PARAMETER_POWER, 1);
    EXPECT_EQ(Get(STAPI_PARAMETER_POWER).status, 1);

    // The read reports success but delivers a null data pointer, so a caller has to check the
    // pointer as well as the status.
    stsim_parameter_read_without_data(STAPI_PARAMETER_VERSION, 1);
    const Got nothing = Get(STAPI_PARAMETER_VERSION);
    EXPECT_EQ(nothing.status, 1);
    EXPECT_FALSE(nothing.has_data);
    EXPECT_EQ(stsim_outstanding(), 2u);
    stsim_parameter_read_without_data(STAPI_PARAMETER_VERSION, 0);
    EXPECT_TRUE(Get(STAPI_PARAMETER_VERSION).has_data);
}

TEST_F(ParametersTest, RefusedWriteLeavesTheValue) {
    stsim_refuse_parameter_write(STAPI_PARAMETER_POWER, 1);
    EXPECT_EQ(Set(STAPI_PARAMETER_POWER, {150}), STSIM_STATUS_REFUSED);
    // Read past the SDK, to see the stored value and not just the refusal.
    EXPECT_THAT(Value(STAPI_PARAMETER_POWER), ElementsAre(100));
    EXPECT_EQ(Set(STAPI_PARAMETER_OPTIMAL_POWER, {200}), 1);
    stsim_refuse_parameter_write(STAPI_PARAMETER_POWER, 0);
    EXPECT_EQ(Set(STAPI_PARAMETER_POWER, {150}), 1);
    EXPECT_EQ(stsim_outstanding(), 2u);
}

TEST_F(ParametersTest, WritesWithoutAUsableDataObjectFailAndChangeNothing) {
    EXPECT_EQ(SkyeTek_SetSystemParameter(reader_, STAPI_PARAMETER_POWER, nullptr),
              STSIM_STATUS_NULL_ARGUMENT);
    // A call refused for a null argument is logged all the same, with its status and the reason.
    EXPECT_EQ(
        LastCall().text,
        std::string("SkyeTek_SetSystemParameter(reader#1, 18, data NULL) -> 103 (NULL argument)"));
    uint8_t byte = 150;
    // This object lives on the stack and was not handed out by SkyeTek_AllocateData, so it is
    // refused although its contents would be valid.
    StData foreign{&byte, 1};
    EXPECT_EQ(SkyeTek_SetSystemParameter(reader_, STAPI_PARAMETER_POWER, &foreign),
              STSIM_STATUS_BAD_DATA);
    // An object that was already given back is treated like one that was never handed out.
    StData* released = DataWith({150});
    SkyeTek_FreeData(released);
    EXPECT_EQ(SkyeTek_SetSystemParameter(reader_, STAPI_PARAMETER_POWER, released),
              STSIM_STATUS_BAD_DATA);
    EXPECT_THAT(Value(STAPI_PARAMETER_POWER), ElementsAre(100));
}

TEST_F(ParametersTest, CallsOnAReaderNotHandedOutFail) {
    // reader_ keeps its old value after this, so the calls below pass a reader that has been given
    // back.
    CloseReader();
    EXPECT_EQ(Get(STAPI_PARAMETER_VERSION).status, STSIM_STATUS_BAD_READER);
    EXPECT_EQ(Set(STAPI_PARAMETER_POWER, {150}), STSIM_STATUS_BAD_READER);
    EXPECT_THAT(Value(STAPI_PARAMETER_POWER), ElementsAre(100));
}

}  // namespace
}  // namespace sim_test
