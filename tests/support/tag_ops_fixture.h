// The fixture of the tag operation tests: the simulator with one open reader, a fixed clock and
// sleeper, the zone of the worked example, and the power settings as each test wants them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "config/power_settings.h"
#include "fake_platform.h"
#include "sim_fixture.h"
#include "sim_tags.h"

namespace korvel::test {

// 2009-03-15 10:00 in a zone of UTC+3: day 1169 (0x0491) since 2006-01-01.
inline constexpr std::int64_t EXAMPLE_NOW = 1237100400;
inline constexpr char EXAMPLE_DATE[] = "2009-03-15";
inline constexpr std::uint16_t EXAMPLE_DAY = 0x0491;

class TagOpsTest : public SimTest {
  protected:
    void SetUp() override {
        SimTest::SetUp();
        FakePlatform::Now() = EXAMPLE_NOW;
        OpenSimReader();
        FakePlatform::Pauses().clear();
        // Equal unless a test says otherwise: no SetPower calls, one pass.
        Power1 = 15;
        Power2 = 15;
    }

    void TearDown() override {
        SimTest::TearDown();
        Power1 = DEFAULT_POWER1;
        Power2 = DEFAULT_POWER2;
    }

    FakePlatform platform_;
    ScopedTimeZone zone_{"UTC-3"};
};

// The raw power byte a SetSystemParameter call for parameter 18 carried: the call log keeps
// the data object's bytes in its text only, as the last hexadecimal digits before ")".
inline int PowerByteOf(const StsimCall& call) {
    const std::string text = call.text;
    const std::size_t close = text.find(')');
    if (close == std::string::npos || close < 2) {
        return -1;
    }
    return std::stoi(text.substr(close - 2, 2), nullptr, 16);
}

// The reader-level story of a call: "power=<raw byte>" for each power write and "inventory"
// for each inventory call, in order. Raw byte = dB * 10 - 50, so 15 dB is 100 and 20 dB 150.
inline std::vector<std::string> PowerAndInventoryTrail() {
    std::vector<std::string> trail;
    StsimCall call{};
    for (std::size_t i = 0; stsim_call(i, &call) != 0; ++i) {
        const std::string function = call.function;
        if (function == "SkyeTek_SetSystemParameter" && call.args[1] == 18) {
            trail.push_back("power=" + std::to_string(PowerByteOf(call)));
        } else if (function == "SkyeTek_GetTags") {
            trail.emplace_back("inventory");
        }
    }
    return trail;
}

}  // namespace korvel::test
