// Helpers the foundation tests share: log capture around one action, the calls the simulator
// logged for one SDK function, and scratch directories.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stapi_sim.h"
#include "stdout_capture.h"
#include "temp_dir.h"

namespace korvel::test {

// Runs `action` with standard output captured and returns the lines it printed. The capture
// ends before the caller asserts anything, so GoogleTest's own messages are never swallowed.
template <typename Action>
std::vector<std::string> LogOf(Action&& action) {
    StdoutCapture capture;
    std::forward<Action>(action)();
    return capture.Lines();
}

// The discovery and list-release calls of the log, in order, each as its short name with the
// count it was given: "DiscoverDevices", "DiscoverReaders(2)", "FreeDevices(2)",
// "FreeReaders(1)".
inline std::vector<std::string> DiscoveryCalls() {
    std::vector<std::string> digest;
    StsimCall call{};
    for (std::size_t i = 0; stsim_call(i, &call) != 0; ++i) {
        const std::string_view name = call.function;
        if (name == "SkyeTek_DiscoverDevices") {
            digest.emplace_back("DiscoverDevices");
        } else if (name == "SkyeTek_DiscoverReaders" || name == "SkyeTek_FreeDevices" ||
                   name == "SkyeTek_FreeReaders") {
            digest.push_back(std::string(name.substr(8)) + "(" + std::to_string(call.args[1]) +
                             ")");
        }
    }
    return digest;
}

// Every logged call as its readable line, for failure messages.
inline std::string CallLogText() {
    std::string text;
    StsimCall call{};
    for (std::size_t i = 0; stsim_call(i, &call) != 0; ++i) {
        text += "\n  ";
        text += call.text != nullptr ? call.text : call.function;
    }
    return text.empty() ? " (no SDK call)" : text;
}

// A fresh directory under the system's temporary directory, removed with everything in it.
}  // namespace korvel::test
