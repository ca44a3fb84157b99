// The JSON that trace lines are made of: null, booleans, integers, strings, arrays and objects.
// Traces never hold fractions, so numbers are 64-bit integers; objects keep their members in
// the order they were written, and compare equal whatever the order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel::trace {

class Json {
  public:
    enum class Type { NULL_VALUE, BOOL, INTEGER, STRING, ARRAY, OBJECT };

    Json() = default;
    static Json Bool(bool value);
    static Json Integer(int64_t value);
    static Json String(std::string value);
    static Json Array();
    static Json Object();

    Type type() const { return type_; }
    bool IsNull() const { return type_ == Type::NULL_VALUE; }
    bool IsInteger() const { return type_ == Type::INTEGER; }
    bool IsString() const { return type_ == Type::STRING; }
    bool IsArray() const { return type_ == Type::ARRAY; }
    bool IsObject() const { return type_ == Type::OBJECT; }

    bool boolean() const { return boolean_; }
    int64_t integer() const { return integer_; }
    const std::string& string() const { return string_; }
    const std::vector<Json>& items() const { return items_; }
    const std::vector<std::pair<std::string, Json>>& members() const { return members_; }

    // Appends a member to an object (replacing one of the same key) or an item to an array.
    Json& Set(std::string key, Json value);
    Json& Push(Json value);
    // Appends a member whose key the object does not have yet, without looking.
    Json& AddNew(std::string key, Json value);

    // The member `key` of an object, or nullptr.
    const Json* Find(std::string_view key) const;

    friend bool operator==(const Json& a, const Json& b);

  private:
    Type type_ = Type::NULL_VALUE;
    bool boolean_ = false;
    int64_t integer_ = 0;
    std::string string_;
    std::vector<Json> items_;
    std::vector<std::pair<std::string, Json>> members_;
};

// One line of compact JSON, without the line end.
std::string ToLine(const Json& value);

// Parses exactly one value filling `text` (blanks around it allowed). On failure returns false
// and says what is wrong in `error`.
bool ParseLine(std::string_view text, Json& value, std::string& error);

}  // namespace korvel::trace
