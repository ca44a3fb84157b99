// The exception barrier: an allocation of the library's that fails at any point of an export
// leaves the host running, makes the export fail with STATUS_OUT_OF_MEMORY, and gives every
// SDK object back. Each operation is run once to count its allocations, then once for every k
// with the k-th of them failing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "config/power_settings.h"
#include "failing_allocator.h"
#include "korvel.h"
#include "named_cases.h"
#include "stdout_capture.h"
#include "tag_ops_fixture.h"

namespace korvel::test {
namespace {

using ::korvel::test::PrintTo;

const IdBytes SIGNED = AcceptedId(0x01);
const IdBytes UNSIGNED = AcceptedId(0x02);
const std::string SIGNED_TEXT = HexOf(SIGNED);
const std::string UNSIGNED_TEXT = HexOf(UNSIGNED);

struct Operation {
    std::string name;
    bool opens_reader;  // runs with no reader open, and must leave none
    int success;        // its result when nothing fails
    std::function<int(char* buffer)> run;
};

class AllocationFailureTest : public TagOpsTest, public ::testing::WithParamInterface<Operation> {
  protected:
    // A small field: a signed and an unsigned accepted tag and a foreign one; two power
    // settings, so that writes and surveys switch power as well.
    void PrepareField() {
        StdoutCapture quiet;
        CloseReader();
        stsim_reset();
        PutRecord(AddTag(SIGNED), ValidRecord(SIGNED, EXAMPLE_DAY, 7));
        AddTag(UNSIGNED);
        AddTag(FOREIGN);
        if (!GetParam().opens_reader) {
            OpenSimReader();
        } else {
            stsim_set_discovery(1, 1, 1);
        }
        Power1 = 15;
        Power2 = 20;
        // The fake sleeper records each pause; room made now keeps its growth out of the count.
        FakePlatform::Pauses().clear();
        FakePlatform::Pauses().reserve(64);
    }

    // Runs the operation with the k-th allocation failing (0: none); the allocations counted.
    std::uint64_t RunFailing(std::uint64_t k, int& result) {
        char buffer[1024] = "";
        StdoutCapture quiet;
        const FailingAllocator allocator(k);
        result = GetParam().run(buffer);
        return FailingAllocator::Counted();
    }
};

TEST_P(AllocationFailureTest, EveryFailedAllocationIsAFailureThatLeaksNothing) {
    const Operation& operation = GetParam();
    PrepareField();
    int result = 0;
    const std::uint64_t allocations = RunFailing(0, result);
    ASSERT_EQ(result, operation.success) << Explain();
    ASSERT_GT(allocations, 0u) << "nothing to fail";

    for (std::uint64_t k = 1; k <= allocations; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(allocations));
        PrepareField();
        const std::uint32_t held_before = stsim_outstanding();
        RunFailing(k, result);
        ASSERT_TRUE(FailingAllocator::Failed());
        EXPECT_EQ(result, 0);
        const ErrorReport report = LastError();
        EXPECT_EQ(report.status, KORVEL_STATUS_OUT_OF_MEMORY);
        EXPECT_EQ(report.text,
                  "\xCD\xE5\xE4\xEE\xF1\xF2\xE0\xF2\xEE\xF7\xED\xEE\x20\xEF\xE0\xEC"
                  "\xFF\xF2\xE8");
        if (operation.opens_reader) {
            // A failed open holds nothing, and the library knows it holds nothing.
            EXPECT_EQ(stsim_outstanding(), 0u);
            EXPECT_EQ(GetPower(), -1);
        } else {
            EXPECT_EQ(stsim_outstanding(), held_before) << "an SDK object was not given back";
        }
        CloseReader();
        EXPECT_EQ(stsim_outstanding(), 0u);
        EXPECT_EQ(stsim_release_errors(), 0u);
    }

    // One allocation past the last one: nothing fails, and the operation succeeds again.
    PrepareField();
    RunFailing(allocations + 1, result);
    EXPECT_FALSE(FailingAllocator::Failed());
    EXPECT_EQ(result, operation.success) << Explain();
}

INSTANTIATE_TEST_SUITE_P(
    Exports, AllocationFailureTest,
    ::testing::Values(
        Operation{"Sign", false, 1, [](char*) { return SignTag(UNSIGNED_TEXT.c_str()); }},
        Operation{"Check", false, 1,
                  [](char* buffer) { return CheckTag(SIGNED_TEXT.c_str(), buffer); }},
        Operation{"Survey", false, 1, [](char* buffer) { return ReadTags(buffer, 2); }},
        Operation{"Open", true, 1, [](char*) { return OpenReader(1); }},
        Operation{"SetPower", false, 1, [](char*) { return SetPower(25); }}),
    CaseName());

}  // namespace
}  // namespace korvel::test
