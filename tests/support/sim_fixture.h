// A test fixture over the simulator: each test starts from an empty world and ends by checking
// that every object the SDK handed out came back exactly once.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korvel.h"
#include "stapi_sim.h"

namespace korvel::test {

// The library's texts as the Windows-1251 bytes it delivers them in.
inline const std::string NO_READER_TEXT =
    "\xD1\xF7\xE8\xF2\xFB\xE2\xE0\xF2\xE5\xEB\xFC\x20\xED\xE5\x20\xED\xE0\xE9\xE4\xE5\xED";
inline const std::string TAG_NOT_FOUND_TEXT =
    "\xCD\xE5\x20\xED\xE0\xE9\xE4\xE5\xED\xE0\x20\xEC\xE5\xF2\xEA\xE0\x20";
inline const std::string BAD_POWER_TEXT = "10 < \xCC\xEE\xF9\xED\xEE\xF1\xF2\xFC > 30";
inline const std::string WRITE_ERROR_TEXT =
    "\xCE\xF8\xE8\xE1\xEA\xE0\x20\xE7\xE0\xEF\xE8\xF1\xE8\x20\xEF\xE0\xEC\xFF\xF2\xE8";
inline const std::string READ_ERROR_TEXT =
    "\xCE\xF8\xE8\xE1\xEA\xE0\x20\xF7\xF2\xE5\xED\xE8\xFF\x20\xEF\xE0\xEC\xFF\xF2\xE8";
inline const std::string BAD_RECORD_TEXT =
    "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xE0\xFF\x20\xEC\xE5\xF2\xEA\xE0";

// What GetError reports, read without changing it.
struct ErrorReport {
    int status;
    std::string text;
};

inline ErrorReport LastError() {
    char buffer[4096] = "";
    const int status = GetError(buffer);
    return {status, buffer};
}

// Streams into a failed expectation what the library says went wrong.
inline std::string Explain() {
    const ErrorReport report = LastError();
    return "library status " + std::to_string(report.status) + ", error text \"" + report.text +
           "\"";
}

// Every SDK call name in the log, in order.
inline std::vector<std::string> CalledFunctions() {
    std::vector<std::string> names;
    StsimCall call{};
    for (std::size_t i = 0; stsim_call(i, &call) != 0; ++i) {
        names.emplace_back(call.function);
    }
    return names;
}

// The logged calls to one SDK function, in order.
inline std::vector<StsimCall> CallsTo(std::string_view function) {
    std::vector<StsimCall> calls;
    StsimCall call{};
    for (std::size_t i = 0; stsim_call(i, &call) != 0; ++i) {
        if (function == call.function) {
            calls.push_back(call);
        }
    }
    return calls;
}

class SimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CloseReader();
        stsim_reset();
    }

    void TearDown() override {
        CloseReader();
        EXPECT_EQ(stsim_outstanding(), 0u) << "SDK objects never given back";
        for (std::uint32_t i = 0; i < stsim_release_errors(); ++i) {
            ADD_FAILURE() << "bad release: " << stsim_release_error(i);
        }
    }

    // One device with one reader, found at once; opens it and forgets the calls it took.
    void OpenSimReader() {
        stsim_set_discovery(1, 1, 1);
        ASSERT_EQ(OpenReader(1), 1) << Explain();
        stsim_clear_calls();
    }
};

}  // namespace korvel::test
