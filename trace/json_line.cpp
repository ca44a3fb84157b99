#include "json_line.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "hex_digit.h"

namespace korvel::trace {
namespace {

// Deep enough for any trace line; shallow enough that a hostile line cannot exhaust the stack.
constexpr int MAX_DEPTH = 16;

// Bytes outside UTF-8 (a path in Windows-1251, say) are written as the characters
// U+EF80..U+EFFF, one a byte (U+EF00 + the byte), and read back as the bytes, so that every
// line is valid UTF-8 and every text reads back unchanged. A text's own characters of that
// range are written byte by byte the same way, so that they too read back as they were.
constexpr uint32_t BYTE_ESCAPES = 0xEF00;
constexpr uint32_t FIRST_BYTE_ESCAPE = BYTE_ESCAPES + 0x80;
constexpr uint32_t LAST_BYTE_ESCAPE = BYTE_ESCAPES + 0xFF;

bool IsByteEscape(uint32_t code) { return code >= FIRST_BYTE_ESCAPE && code <= LAST_BYTE_ESCAPE; }

// The length of the well-formed UTF-8 character at the start of `text` (no overlong forms,
// no surrogates, nothing past U+10FFFF), its code in `code`; 0 when there is none.
size_t Utf8Character(std::string_view text, uint32_t& code) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    uint32_t low = 0;  // the least code of that length
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, low = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, low = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, low = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (byte(i) & 0x3F);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

void AppendByteEscapes(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04X",
                      static_cast<unsigned>(BYTE_ESCAPES + static_cast<unsigned char>(c)));
        out += escaped;
    }
}

void AppendString(std::string& out, const std::string& text) {
    out += '"';
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            uint32_t code = 0;
            const size_t length = Utf8Character(std::string_view(text).substr(at), code);
            if (length == 0 || IsByteEscape(code)) {
                AppendByteEscapes(out, std::string_view(text).substr(at, length == 0 ? 1 : length));
            } else {
                out.append(text, at, length);
            }
            at += length == 0 ? 1 : length;
            continue;
        }
        ++at;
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

    // A raw character of the line (or a byte outside UTF-8, `whole` false): a byte escape
    // becomes its byte again.
    static void AppendCharacter(std::string& out, std::string_view raw, uint32_t code, bool whole) {
        if (whole && IsByteEscape(code)) {
            out += static_cast<char>(code - BYTE_ESCAPES);
        } else {
            out += raw;
        }
    }

    bool ParseHex4(uint32_t& code) {
        if (text_.size() - at_ < 4) {
            return Fail("\\u needs four hexadecimal digits");
        }
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexDigitValue(text_[at_++], HexLetters::EITHER_CASE);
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
            const char c = text_[at_];
            if (c == '"') {
                ++at_;
                return true;
            }
            if (static_cast<unsigned char>(c) >= 0x80) {
                // Bytes outside UTF-8 stay as they are (traces of older writers hold them so).
                uint32_t code = 0;
                const size_t length = Utf8Character(text_.substr(at_), code);
                AppendCharacter(
                    text,
                    length == 0 ? std::string_view(&text_[at_], 1) : text_.substr(at_, length),
                    code, length != 0);
                at_ += length == 0 ? 1 : length;
                continue;
            }
            ++at_;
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
                    if (IsByteEscape(code)) {
                        text += static_cast<char>(code - BYTE_ESCAPES);
                    } else {
                        AppendUtf8(text, code);
                    }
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
