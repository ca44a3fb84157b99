// Just enough JSON writing for one object per result line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel::tool {

// `text` as a JSON string literal, quotes included. The text is expected to be UTF-8; quotes,
// backslashes and control characters are escaped.
std::string JsonString(std::string_view text);

// Builds one JSON object, members in the order they are added.
class JsonObject {
  public:
    JsonObject& AddString(std::string_view key, std::string_view value);
    JsonObject& AddNumber(std::string_view key, int64_t value);
    JsonObject& AddBool(std::string_view key, bool value);
    JsonObject& AddNull(std::string_view key);
    // `json` must already be valid JSON (an array or object built elsewhere).
    JsonObject& AddRaw(std::string_view key, std::string_view json);

    // Appends the members of `other`, in their order.
    JsonObject& Merge(const JsonObject& other);

    std::string Text() const { return "{" + members_ + "}"; }

  private:
    JsonObject& AddMember(std::string_view key, std::string_view json);

    std::string members_;
};

}  // namespace korvel::tool
