// A strict reader of one JSON value, so tests can take korvel's --json lines apart.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::test {

class JsonValue {
  public:
    enum class Type { null, boolean, number, string, array, object };

    Type type = Type::null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<JsonValue> array;
    std::map<std::string, JsonValue> object;

    bool Has(const std::string& key) const { return object.count(key) != 0; }
    // The member `key` of an object; throws when it is missing.
    const JsonValue& operator[](const std::string& key) const;
    bool IsNull() const { return type == Type::null; }
};

// Parses exactly one JSON value filling all of `text` (blanks around it allowed); throws
// std::runtime_error on anything else.
JsonValue ParseJson(std::string_view text);

}  // namespace korvel::test
