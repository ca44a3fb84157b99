#include "json_line.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

namespace korvel::trace {
namespace {

// Deep enough for any trace line; shallow enough that a hostile line cannot exhaust the stack.
constexpr int MAX_DEPTH = 16;

void AppendString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

void Append(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::Type::NULL_VALUE:
            out += "null";
            break;
        case Json::Type::BOOL:
            out += value.boolean() ? "true" : "false";
            break;
        case Json::Type::INTEGER:
            out += std::to_string(value.integer());
            break;
        case Json::Type::STRING:
            AppendString(out, value.string());
            break;
        case Json::Type::ARRAY:
            out += '[';
            for (size_t i = 0; i < value.items().size(); ++i) {
                out += i == 0 ? "" : ",";
                Append(out, value.items()[i]);
            }
            out += ']';
            break;
        case Json::Type::OBJECT:
            out += '{';
            for (size_t i = 0; i < value.members().size(); ++i) {
                out += i == 0 ? "" : ",";
                AppendString(out, value.members()[i].first);
                out += ':';
                Append(out, value.members()[i].second);
            }
            out += '}';
            break;
    }
}

class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool ParseWhole(Json& value, std::string& error) {
        SkipBlanks();
        if (!ParseValue(value, 0)) {
            error = error_;
            return false;
        }
        SkipBlanks();
        if (at_ != text_.size()) {
            error = Where() + "text after the value";
            return false;
        }
        return true;
    }

  private:
    std::string Where() const { return "column " + std::to_string(at_ + 1) + ": "; }

    bool Fail(const std::string& what) {
        if (error_.empty()) {
            error_ = Where() + what;
        }
        return false;
    }

    void SkipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\r' || text_[at_] == '\n')) {
            ++at_;
        }
    }

    bool Take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool TakeWord(std::string_view word) {
        if (text_.substr(at_, word.size()) == word) {
            at_ += word.size();
            return true;
        }
        return false;
    }

    bool ParseValue(Json& value, int depth) {
        if (depth > MAX_DEPTH) {
            return Fail("nested too deeply");
        }
        if (at_ >= text_.size()) {
            return Fail("a value is missing");
        }
        const char c = text_[at_];
        if (c == '{') {
            return ParseObject(value, depth);
        }
        if (c == '[') {
            return ParseArray(value, depth);
        }
        if (c == '"') {
            std::string text;
            if (!ParseString(text)) {
                return false;
            }
            value = Json::String(std::move(text));
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            return ParseInteger(value);
        }
        if (TakeWord("null")) {
            value = Json();
            return true;
        }
        if (TakeWord("true")) {
            value = Json::Bool(true);
            return true;
        }
        if (TakeWord("false")) {
            value = Json::Bool(false);
            return true;
        }
        return Fail("not a JSON value");
    }

    bool ParseObject(Json& value, int depth) {
        ++at_;
        value = Json::Object();
        // The keys so far, so that a line of many members is checked in linear time.
        std::unordered_set<std::string> keys;
        SkipBlanks();
        if (Take('}')) {
            return true;
        }
        for (;;) {
            SkipBlanks();
            std::string key;
            if (at_ >= text_.size() || text_[at_] != '"') {
                return Fail("a member name in quotes is expected");
            }
            const size_t key_start = at_;
            if (!ParseString(key)) {
                return false;
            }
            if (!keys.insert(key).second) {
                at_ = key_start;
                return Fail("member \"" + key + "\" appears twice");
            }
            SkipBlanks();
            if (!Take(':')) {
                return Fail("':' is expected");
            }
            SkipBlanks();
            Json member;
            if (!ParseValue(member, depth + 1)) {
                return false;
            }
            value.AddNew(std::move(key), std::move(member));
            SkipBlanks();
            if (Take('}')) {
                return true;
            }
            if (!Take(',')) {
                return Fail("',' or '}' is expected");
            }
        }
    }

    bool ParseArray(Json& value, int depth) {
        ++at_;
        value = Json::Array();
        SkipBlanks();
        if (Take(']')) {
            return true;
        }
        for (;;) {
            SkipBlanks();
            Json item;
            if (!ParseValue(item, depth + 1)) {
                return false;
            }
            value.Push(std::move(item));
            SkipBlanks();
            if (Take(']')) {
                return true;
            }
            if (!Take(',')) {
                return Fail("',' or ']' is expected");
            }
        }
    }

    bool ParseInteger(Json& value) {
        const bool negative = Take('-');
        if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') {
            return Fail("digits are expected");
        }
        uint64_t magnitude = 0;
        const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            const auto digit = static_cast<uint64_t>(text_[at_] - '0');
            if (magnitude > (limit - digit) / 10) {
                return Fail("number out of range");
            }
            magnitude = magnitude * 10 + digit;
            ++at_;
        }
        if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) {
            return Fail("numbers in a trace are whole numbers");
        }
        value = Json::Integer(negative ? static_cast<int64_t>(0 - magnitude)
                                       : static_cast<int64_t>(magnitude));
        return true;
    }

    static void AppendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool ParseHex4(uint32_t& code) {
        if (text_.size() - at_ < 4) {
            return Fail("\\u needs four hexadecimal digits");
        }
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return Fail("\\u needs four hexadecimal digits");
            }
            code = code * 16 + static_cast<uint32_t>(digit);
        }
        return true;
    }

    bool ParseString(std::string& text) {
        ++at_;
        for (;;) {
            if (at_ >= text_.size()) {
                return Fail("the string is not closed");
            }
            if (static_cast<unsigned char>(text_[at_]) < 0x20) {
                return Fail("a control character inside a string");
            }
            const char c = text_[at_++];
            if (c == '"') {
                return true;
            }
            if (c != '\\') {
                text += c;
                continue;
            }
            if (at_ >= text_.size()) {
                return Fail("the string is not closed");
            }
            const char escape = text_[at_++];
            switch (escape) {
                case '"':
                case '\\':
                case '/':
                    text += escape;
                    break;
                case 'b':
                    text += '\b';
                    break;
                case 'f':
                    text += '\f';
                    break;
                case 'n':
                    text += '\n';
                    break;
                case 'r':
                    text += '\r';
                    break;
                case 't':
                    text += '\t';
                    break;
                case 'u': {
                    uint32_t code = 0;
                    if (!ParseHex4(code)) {
                        return false;
                    }
                    if (code >= 0xD800 && code < 0xDC00) {
                        uint32_t low = 0;
                        if (!TakeWord("\\u") || !ParseHex4(low) || low < 0xDC00 || low > 0xDFFF) {
                            return Fail("a lone surrogate in \\u escapes");
                        }
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code <= 0xDFFF) {
                        return Fail("a lone surrogate in \\u escapes");
                    }
                    AppendUtf8(text, code);
                    break;
                }
                default:
                    return Fail(std::string("unknown escape \\") + escape);
            }
        }
    }

    std::string_view text_;
    size_t at_ = 0;
    std::string error_;
};

}  // namespace

Json Json::Bool(bool value) {
    Json json;
    json.type_ = Type::BOOL;
    json.boolean_ = value;
    return json;
}

Json Json::Integer(int64_t value) {
    Json json;
    json.type_ = Type::INTEGER;
    json.integer_ = value;
    return json;
}

Json Json::String(std::string value) {
    Json json;
    json.type_ = Type::STRING;
    json.string_ = std::move(value);
    return json;
}

Json Json::Array() {
    Json json;
    json.type_ = Type::ARRAY;
    return json;
}

Json Json::Object() {
    Json json;
    json.type_ = Type::OBJECT;
    return json;
}

Json& Json::Set(std::string key, Json value) {
    for (auto& member : members_) {
        if (member.first == key) {
            member.second = std::move(value);
            return *this;
        }
    }
    members_.emplace_back(std::move(key), std::move(value));
    return *this;
}

Json& Json::AddNew(std::string key, Json value) {
    members_.emplace_back(std::move(key), std::move(value));
    return *this;
}

Json& Json::Push(Json value) {
    items_.push_back(std::move(value));
    return *this;
}

const Json* Json::Find(std::string_view key) const {
    for (const auto& member : members_) {
        if (member.first == key) {
            return &member.second;
        }
    }
    return nullptr;
}

bool operator==(const Json& a, const Json& b) {
    if (a.type_ != b.type_) {
        return false;
    }
    switch (a.type_) {
        case Json::Type::NULL_VALUE:
            return true;
        case Json::Type::BOOL:
            return a.boolean_ == b.boolean_;
        case Json::Type::INTEGER:
            return a.integer_ == b.integer_;
        case Json::Type::STRING:
            return a.string_ == b.string_;
        case Json::Type::ARRAY:
            return a.items_ == b.items_;
        case Json::Type::OBJECT:
            return a.members_.size() == b.members_.size() &&
                   std::all_of(a.members_.begin(), a.members_.end(), [&](const auto& member) {
                       const Json* other = b.Find(member.first);
                       return other != nullptr && *other == member.second;
                   });
    }
    return false;
}

std::string ToLine(const Json& value) {
    std::string out;
    Append(out, value);
    return out;
}

bool ParseLine(std::string_view text, Json& value, std::string& error) {
    return Parser(text).ParseWhole(value, error);
}

}  // namespace korvel::trace
