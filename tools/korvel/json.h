// JSON for results: nlohmann's, members kept in the order they are added.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace korvel::tool {

using Json = nlohmann::ordered_json;

// `value` on one line, without blanks. Text that is not UTF-8 never makes invalid JSON.
std::string JsonText(const Json& value);

}  // namespace korvel::tool
