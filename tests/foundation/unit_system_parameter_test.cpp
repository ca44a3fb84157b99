// The two system-parameter adapters between integer arrays and the SDK's data objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation_support.h"
#include "reader/reader_state.h"
#include "reader/system_parameter.h"
#include "sim_fixture.h"

namespace korvel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Values = std::vector<std::int32_t>;

constexpr std::uint32_t PARAMETER = 40;

// Copies only the counted elements, begin() to end(), so a comparison checks length and order but
// not spare capacity.
Values Elements(const IntArray& array) { return Values(array.begin(), array.end()); }

// Clears first, so the array ends up with exactly these values whatever it held before.
void Fill(IntArray& array, const Values& values) {
    array.Clear();
    for (std::int32_t value : values) {
        array.Append(value);
    }
}

// The returned length cuts the 64-byte buffer down to the stored value, so comparisons see its
// length too. Values used here must fit in 64 bytes.
Bytes ParameterBytes(std::uint32_t parameter) {
    Bytes bytes(64);
    bytes.resize(stsim_get_parameter(parameter, bytes.data(), 64));
    return bytes;
}

class SystemParameterTest : public SimTest {
  protected:
    // The base fixture is set up first; the reader opened after it is the one every test gets from
    // FirstReader().
    void SetUp() override {
        SimTest::SetUp();
        OpenSimReader();
    }
};

TEST_F(SystemParameterTest, ReadReplacesTheArrayWithTheBytesZeroExtended) {
    // 0x80 and 0xFF have the top bit set: sign extension would turn them into -128 and -1 instead
    // of 128 and 255.
    const Bytes stored = {0x00, 0x7F, 0x80, 0xFF, 0x2A};
    stsim_set_parameter(PARAMETER, stored.data(), static_cast<std::uint32_t>(stored.size()));
    IntArray values;
    // Seven old values against five stored bytes: appending, or overwriting without shortening,
    // would leave nines behind.
    Fill(values, {9, 9, 9, 9, 9, 9, 9});

    ReadSystemParameter(FirstReader(), PARAMETER, values);

    EXPECT_EQ(Elements(values), (Values{0, 127, 128, 255, 42}));
    const auto reads = CallsTo("SkyeTek_GetSystemParameter");
    ASSERT_EQ(reads.size(), 1u) << CallLogText();
    EXPECT_EQ(reads[0].args[1], PARAMETER);
    EXPECT_EQ(stsim_count_calls("SkyeTek_FreeData"), 1u);
}

TEST_F(SystemParameterTest, ReadOfAnEmptyValueStillGivesTheDataObjectBack) {
    stsim_set_parameter(PARAMETER, nullptr, 0);
    IntArray values;
    Fill(values, {1, 2});

    ReadSystemParameter(FirstReader(), PARAMETER, values);

    EXPECT_TRUE(values.Empty());
    EXPECT_EQ(stsim_count_calls("SkyeTek_FreeData"), 1u) << CallLogText();
}

TEST_F(SystemParameterTest, FailedReadLeavesTheArrayEmpty) {
    const Bytes stored = {1, 2, 3};
    const auto fail_with_status = [] { stsim_fail_parameter_read(PARAMETER, 4); };
    const auto fail_without_data = [] { stsim_parameter_read_without_data(PARAMETER, 1); };
    // The unary plus turns each captureless lambda into a plain function pointer; without it the
    // two have different types and the braced list has no common one.
    for (void (*fault)() : {+fail_with_status, +fail_without_data}) {
        // Each fault gets a fresh reader on a reset simulator, so the counts below belong to this
        // round alone.
        CloseReader();
        stsim_reset();
        OpenSimReader();
        stsim_set_parameter(PARAMETER, stored.data(), 3);
        fault();
        IntArray values;
        Fill(values, {5, 6, 7});

        ReadSystemParameter(FirstReader(), PARAMETER, values);

        EXPECT_TRUE(values.Empty()) << values.Count() << " values left";
        // Neither fault hands out a data object, so there is nothing to give back.
        EXPECT_EQ(stsim_count_calls("SkyeTek_FreeData"), 0u) << CallLogText();
    }
}

TEST_F(SystemParameterTest, WriteSendsTheLowByteOfEachElementInOrder) {
    IntArray values;
    // Only the low eight bits survive: 300 is 0x12C and goes out as 0x2C, 44; -1 becomes 255 and
    // 256 becomes 0.
    Fill(values, {100, 300, -1, 0, 255, 256});

    WriteSystemParameter(FirstReader(), PARAMETER, values);

    EXPECT_EQ(ParameterBytes(PARAMETER), (Bytes{100, 44, 255, 0, 255, 0}));
    const auto allocations = CallsTo("SkyeTek_AllocateData");
    const auto writes = CallsTo("SkyeTek_SetSystemParameter");
    ASSERT_EQ(allocations.size(), 1u) << CallLogText();
    ASSERT_EQ(writes.size(), 1u) << CallLogText();
    EXPECT_EQ(allocations[0].args[0], 6);
    EXPECT_EQ(writes[0].args[1], PARAMETER);
    // The data object is freed only after the write has used it.
    EXPECT_EQ(CalledFunctions(),
              (std::vector<std::string>{"SkyeTek_AllocateData", "SkyeTek_SetSystemParameter",
                                        "SkyeTek_FreeData"}));
}

TEST_F(SystemParameterTest, WriteWithoutDataObjectSendsNothing) {
    const Bytes stored = {1, 2, 3};
    stsim_set_parameter(PARAMETER, stored.data(), 3);
    stsim_fail_allocate(0);
    IntArray values;
    Fill(values, {100});

    WriteSystemParameter(FirstReader(), PARAMETER, values);

    // With no data object the write stops at once: the old three bytes stay, and neither the set
    // nor the free call is made.
    EXPECT_EQ(ParameterBytes(PARAMETER), stored);
    EXPECT_EQ(CalledFunctions(), (std::vector<std::string>{"SkyeTek_AllocateData"}))
        << CallLogText();
}

}  // namespace
}  // namespace korvel::test
