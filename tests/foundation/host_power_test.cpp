// Transmit power through libKorvel.so: dB to the raw byte of parameter 18 and back, the range
// check, the two log lines of SetPower, and reads that fail.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "foundation_support.h"
#include "korvel.h"
#include "named_cases.h"
#include "sim_fixture.h"

namespace korvel::test {
namespace {

using ::korvel::test::PrintTo;

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// Exercises the power exports against the simulated reader: the fixture opens a reader and presets
// the raw power, then each test calls an export and compares its result with the log lines, the
// SDK calls and the stored bytes. Writing converts dB to (dB - 5) * 10 and reading converts back
// with raw / 10 + 5 in whole numbers, so 15 dB is stored as 100, and raw 105 reads as 15 too.
// Failures inside the SDK do not reach the caller: the last status stays success, and a failed
// read counts as raw 0.
Bytes ParameterBytes(std::uint32_t parameter) {
    Bytes bytes(16);
    const std::uint32_t length = stsim_get_parameter(parameter, bytes.data(), 16);
    // Cutting the vector to the returned length makes comparisons cover the number of bytes as
    // well: {50, 0} would not equal {50}.
    bytes.resize(length);
    return bytes;
}

// Sets the value in the simulator directly, past the library, so a test can store bytes that
// SetPower would not write, including none at all.
void SetParameterBytes(std::uint32_t parameter, const Bytes& bytes) {
    stsim_set_parameter(parameter, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// `what` brings its own colon and trailing space: "Setting power: " with 20 gives "** Setting
// power: 20 db.".
std::string PowerLine(const char* what, int db) {
    return "** " + std::string(what) + std::to_string(db) + " db.";
}

class PowerTest : public SimTest {
  protected:
    void SetUp() override {
        // The base set-up comes first, because opening the reader already talks to the simulator.
        SimTest::SetUp();
        OpenSimReader();
        // A value no SetPower writes, so that every write shows.
        SetParameterBytes(STAPI_PARAMETER_POWER, {7});
    }
};

// Each pair follows (dB - 5) * 10: 10 gives 50, and 30, the top of the range, gives 250, which
// still fits one byte.
struct AcceptedPower {
    int db;
    std::uint8_t raw;
};
void PrintTo(const AcceptedPower& p, std::ostream* os) { *os << p.db << " dB"; }

class SetPowerAcceptedTest : public PowerTest,
                             public ::testing::WithParamInterface<AcceptedPower> {};

TEST_P(SetPowerAcceptedTest, WritesOneRawByteAndLogsThePowerReadBack) {
    const AcceptedPower& p = GetParam();
    int result = 0;

    const Lines log = LogOf([&] { result = SetPower(p.db); });

    EXPECT_EQ(result, 1) << Explain();
    EXPECT_EQ(ParameterBytes(STAPI_PARAMETER_POWER), Bytes{p.raw});
    // The second line shows the power read back from the reader, not the argument. The two agree
    // here because the write was accepted.
    EXPECT_EQ(log,
              (Lines{PowerLine("Setting power: ", p.db), PowerLine("Have current power: ", p.db)}));
    const ErrorReport report = LastError();
    EXPECT_EQ(report.status, KORVEL_STATUS_SUCCESS);
    EXPECT_EQ(report.text, "");

    // The order matters: the data object must live until the write has used it, and the read-back
    // must follow the write. The second SkyeTek_FreeData releases the object the read returned.
    EXPECT_EQ(CalledFunctions(),
              (Lines{"SkyeTek_AllocateData", "SkyeTek_SetSystemParameter", "SkyeTek_FreeData",
                     "SkyeTek_GetSystemParameter", "SkyeTek_FreeData"}))
        << CallLogText();
    const auto allocations = CallsTo("SkyeTek_AllocateData");
    const auto writes = CallsTo("SkyeTek_SetSystemParameter");
    const auto reads = CallsTo("SkyeTek_GetSystemParameter");
    ASSERT_EQ(allocations.size(), 1u);
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(allocations[0].args[0], 1) << "the power travels as exactly one byte";
    EXPECT_EQ(writes[0].args[1], STAPI_PARAMETER_POWER);
    EXPECT_EQ(reads[0].args[1], STAPI_PARAMETER_POWER);
}

INSTANTIATE_TEST_SUITE_P(Power, SetPowerAcceptedTest,
                         ::testing::Values(AcceptedPower{10, 50}, AcceptedPower{15, 100},
                                           AcceptedPower{20, 150}, AcceptedPower{30, 250}),
                         [](const auto& info) { return std::to_string(info.param.db) + "db"; });

struct RejectedPower {
    // Becomes part of the test name, where GoogleTest allows no minus sign; hence "Minus5db".
    const char* name;
    int db;
};

class SetPowerRejectedTest : public PowerTest,
                             public ::testing::WithParamInterface<RejectedPower> {};

TEST_P(SetPowerRejectedTest, LeavesStatus8AndDoesNotTouchTheReader) {
    // Starts at the opposite of the expected result, so the 0 checked below must come from
    // SetPower.
    int result = 1;

    const Lines log = LogOf([&] { result = SetPower(GetParam().db); });

    EXPECT_EQ(result, 0);
    const ErrorReport report = LastError();
    EXPECT_EQ(report.status, KORVEL_STATUS_BAD_POWER);
    EXPECT_EQ(report.text, BAD_POWER_TEXT);
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(stsim_call_count(), 0u) << CallLogText();
    // The 7 from the fixture is still there, so nothing was written on the way to the refusal.
    EXPECT_EQ(ParameterBytes(STAPI_PARAMETER_POWER), Bytes{7});
}

// 9 and 31 lie just outside the accepted range of 10 to 30. The two extremes would overflow an int
// in (dB - 5) * 10, so the range check has to come before the conversion.
INSTANTIATE_TEST_SUITE_P(Power, SetPowerRejectedTest,
                         ::testing::Values(RejectedPower{"9db", 9}, RejectedPower{"31db", 31},
                                           RejectedPower{"0db", 0}, RejectedPower{"Minus5db", -5},
                                           RejectedPower{"IntMin", INT_MIN},
                                           RejectedPower{"IntMax", INT_MAX}),
                         CaseName());

TEST_F(PowerTest, RefusedWriteStillSucceedsAndLogsThePowerTheReaderKept) {
    // The reader keeps raw 100 when it refuses the write, so the read-back logs 100 / 10 + 5 = 15
    // dB, not the 20 asked for.
    SetParameterBytes(STAPI_PARAMETER_POWER, {100});
    stsim_refuse_parameter_write(STAPI_PARAMETER_POWER, 1);
    int result = 0;

    const Lines log = LogOf([&] { result = SetPower(20); });

    // The result is 1 although the power did not change; the log line with the power read back is
    // the only sign of it.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(log, (Lines{"** Setting power: 20 db.", "** Have current power: 15 db."}));
    const ErrorReport report = LastError();
    EXPECT_EQ(report.status, KORVEL_STATUS_SUCCESS) << "the SDK status leaked out";
    EXPECT_EQ(report.text, "");
}

// Without a data object nothing can be sent; the power is read back all the same.
TEST_F(PowerTest, NoDataObjectForTheWriteSendsNothing) {
    SetParameterBytes(STAPI_PARAMETER_POWER, {100});
    stsim_fail_allocate(0);
    int result = 0;

    const Lines log = LogOf([&] { result = SetPower(20); });

    EXPECT_EQ(result, 1);
    EXPECT_EQ(log, (Lines{"** Setting power: 20 db.", "** Have current power: 15 db."}));
    EXPECT_EQ(stsim_count_calls("SkyeTek_SetSystemParameter"), 0u) << CallLogText();
    // An ordinary SetPower releases two objects, one for the write and one for the read.
    EXPECT_EQ(stsim_count_calls("SkyeTek_FreeData"), 1u) << "only the read's data object";
    EXPECT_EQ(ParameterBytes(STAPI_PARAMETER_POWER), Bytes{100});
}

struct PowerReader {
    const char* name;
    std::uint32_t parameter;
    std::uint32_t other_parameter;
    // Both exports take no arguments and return dB, so one function pointer type serves the two.
    int (*read)();
};

const PowerReader POWER_READERS[] = {
    {"GetPower", STAPI_PARAMETER_POWER, STAPI_PARAMETER_OPTIMAL_POWER, &GetPower},
    {"GetOptimalPower", STAPI_PARAMETER_OPTIMAL_POWER, STAPI_PARAMETER_POWER, &GetOptimalPower},
};

struct RawPower {
    const char* name;
    // May hold more or fewer bytes than one: the first alone decides, and an empty value counts as
    // raw 0, which is 5 dB.
    Bytes bytes;
    int db;
};

class PowerReadTest : public PowerTest,
                      public ::testing::WithParamInterface<std::tuple<PowerReader, RawPower>> {};

TEST_P(PowerReadTest, ConvertsTheFirstRawByteToDb) {
    const auto& [reader, raw] = GetParam();
    SetParameterBytes(reader.parameter, raw.bytes);
    // The other parameter holds a power no case expects, so a swapped number shows.
    SetParameterBytes(reader.other_parameter, {233});
    // Drops whatever the set-up logged, so the total of two calls below belongs to this one read.
    stsim_clear_calls();

    EXPECT_EQ(reader.read(), raw.db);

    const ErrorReport report = LastError();
    EXPECT_EQ(report.status, KORVEL_STATUS_SUCCESS);
    EXPECT_EQ(report.text, "");
    const auto reads = CallsTo("SkyeTek_GetSystemParameter");
    ASSERT_EQ(reads.size(), 1u) << CallLogText();
    EXPECT_EQ(reads[0].args[1], reader.parameter);
    EXPECT_EQ(stsim_call_count(), 2u) << "one read, one release" << CallLogText();
}

// The raw values sit on both sides of the steps of the whole-number division: 9 gives 0 + 5, 10
// gives 1 + 5, and 49 gives 4 + 5. Raw 255 is above anything SetPower writes and still reads as
// 30.
INSTANTIATE_TEST_SUITE_P(
    Power, PowerReadTest,
    ::testing::Combine(::testing::ValuesIn(POWER_READERS),
                       ::testing::Values(RawPower{"Raw0", {0}, 5}, RawPower{"Raw9", {9}, 5},
                                         RawPower{"Raw10", {10}, 6}, RawPower{"Raw49", {49}, 9},
                                         RawPower{"Raw100", {100}, 15},
                                         RawPower{"Raw105", {105}, 15},
                                         RawPower{"Raw250", {250}, 30},
                                         RawPower{"Raw255", {255}, 30},
                                         RawPower{"FirstOfThreeBytes", {105, 200, 7}, 15},
                                         RawPower{"NoBytes", {}, 5})),
    [](const auto& info) {
        // Each parameter is a pair of export and raw value, joined to a name such as
        // "GetPower_Raw10".
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

struct ReadFault {
    const char* name;
    // Takes the parameter number as an argument, so the same fault can be armed for either export.
    // The lambdas in the table capture nothing and therefore convert to this pointer type.
    void (*arm)(std::uint32_t parameter);
};

const ReadFault READ_FAULTS[] = {
    {"Status7", [](std::uint32_t parameter) { stsim_fail_parameter_read(parameter, 7); }},
    {"Status0", [](std::uint32_t parameter) { stsim_fail_parameter_read(parameter, 0); }},
    {"NoDataObject",
     [](std::uint32_t parameter) { stsim_parameter_read_without_data(parameter, 1); }},
};

class PowerReadFaultTest
    : public PowerTest,
      public ::testing::WithParamInterface<std::tuple<PowerReader, ReadFault>> {};

// A failed read looks like raw 0: 5 dB, not -1, and the SDK status stays inside.
TEST_P(PowerReadFaultTest, ReadsAsFiveDbWithSuccess) {
    const auto& [reader, fault] = GetParam();
    // 200 would read as 25 dB, so a result of 5 shows that the stored value did not get through.
    SetParameterBytes(reader.parameter, {200});
    fault.arm(reader.parameter);

    EXPECT_EQ(reader.read(), 5);

    const ErrorReport report = LastError();
    EXPECT_EQ(report.status, KORVEL_STATUS_SUCCESS);
    EXPECT_EQ(report.text, "");
}

INSTANTIATE_TEST_SUITE_P(Power, PowerReadFaultTest,
                         ::testing::Combine(::testing::ValuesIn(POWER_READERS),
                                            ::testing::ValuesIn(READ_FAULTS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace korvel::test
