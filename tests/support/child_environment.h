// The environment a child process starts with (see ChildCall): shared by the POSIX and the
// Windows runner, which differ only in where the inherited one comes from and whether names
// are compared case-blind.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"

namespace korvel::test {

inline std::vector<std::string> ChildEnvironment(const std::vector<std::string>& inherited,
                                                 const ChildCall& call, bool names_ignore_case) {
    const auto same_name = [&](std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
                   return names_ignore_case ? std::toupper(static_cast<unsigned char>(x)) ==
                                                  std::toupper(static_cast<unsigned char>(y))
                                            : x == y;
               });
    };
    const auto dropped = [&](std::string_view entry) {
        const std::string_view name = entry.substr(0, entry.find('='));
        return std::any_of(call.unset.begin(), call.unset.end(),
                           [&](const std::string& unset) { return same_name(name, unset); }) ||
               std::any_of(call.environment.begin(), call.environment.end(),
                           [&](const auto& set) { return same_name(name, set.first); });
    };
    std::vector<std::string> environment;
    for (const std::string& entry : inherited) {
        if (!dropped(entry)) {
            environment.push_back(entry);
        }
    }
    for (const auto& [name, value] : call.environment) {
        environment.push_back(name + "=" + value);
    }
    return environment;
}

}  // namespace korvel::test
