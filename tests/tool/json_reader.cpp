/*
 * Turns a text into a tree of JsonValue objects by recursive descent. ParseJson builds a Reader
 * over the text and calls Document, which reads one value and refuses anything but blanks after
 * it. Value looks at the next character that isn't blank, picks the kind from it and calls itself
 * for members and elements. All the reading methods share one position that only moves forward,
 * and a mismatch ends the whole parse with an exception, so no partial tree gets out.
 */
#include "json_reader.h"

#include <cstdlib>

namespace korvel::test {
namespace {

// Holds a view, not a copy, so the text must outlive the Reader. at_ never passes text_.size(),
// which keeps text_.substr(at_, ...) from throwing at the end.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    JsonValue Document() {
        JsonValue value = Value();
        SkipBlanks();
        if (at_ != text_.size()) {
            Fail("text after the value");
        }
        return value;
    }

  private:
    // The offset is where reading stands, which can lie past the cause: a duplicate key is
    // reported only after its value has been read.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(at_) + " in " +
                                 std::string(text_));
    }
    void SkipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    // Gives '\0' at the end of the text. No branch of Value accepts that character, so a missing
    // value ends in Number's "expected a value".
    char Peek() {
        SkipBlanks();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    void Expect(char c) {
        if (Peek() != c) {
            Fail(std::string("expected '") + c + "'");
        }
        ++at_;
    }
    // Doesn't check what follows the word: "truex" takes "true" and leaves the "x" for the caller
    // to refuse.
    bool TakeWord(std::string_view word) {
        if (text_.substr(at_, word.size()) == word) {
            at_ += word.size();
            return true;
        }
        return false;
    }

    JsonValue Value() {
        JsonValue value;
        const char c = Peek();
        if (c == '{') {
            value.type = JsonValue::Type::object;
            ++at_;
            if (Peek() == '}') {
                ++at_;
                return value;
            }
            // A step over the comma always leaves at_ above zero, so the loop condition depends on
            // the comma alone. After a comma another member must follow: {"a":1,} fails because
            // String expects a quote and finds '}'.
            do {
                const std::string key = String();
                Expect(':');
                // emplace keeps the first member and reports false for a repeated key, which is
                // how duplicates are found.
                if (!value.object.emplace(key, Value()).second) {
                    Fail("duplicate key " + key);
                }
            } while (Peek() == ',' && ++at_);
            Expect('}');
        } else if (c == '[') {
            value.type = JsonValue::Type::array;
            ++at_;
            if (Peek() == ']') {
                ++at_;
                return value;
            }
            do {
                // In [1,] the second pass sees ']' where a value should start, and Number refuses
                // it.
                value.array.push_back(Value());
            } while (Peek() == ',' && ++at_);
            Expect(']');
        } else if (c == '"') {
            value.type = JsonValue::Type::string;
            value.string = String();
        } else if (TakeWord("true")) {
            value.type = JsonValue::Type::boolean;
            value.boolean = true;
        } else if (TakeWord("false")) {
            value.type = JsonValue::Type::boolean;
        } else if (TakeWord("null")) {
            value.type = JsonValue::Type::null;
        } else {
            value.type = JsonValue::Type::number;
            value.number = Number();
        }
        return value;
    }

    // Collects the longest run of characters a number may hold, then lets strtod judge it. The run
    // must be used up whole: for "1-2" strtod stops at the '-', so the text is refused instead of
    // being read as 1.
    double Number() {
        const size_t start = at_;
        while (at_ < text_.size() &&
               std::string_view("+-0123456789.eE").find(text_[at_]) != std::string_view::npos) {
            ++at_;
        }
        if (start == at_) {
            Fail("expected a value");
        }
        // strtod needs a terminated string, which a view doesn't promise, hence the copy.
        const std::string digits(text_.substr(start, at_ - start));
        char* end = nullptr;
        const double number = std::strtod(digits.c_str(), &end);
        if (end != digits.c_str() + digits.size()) {
            Fail("bad number " + digits);
        }
        return number;
    }

    // Takes codes up to 0xFFFF, the most four hex digits can give, so three bytes are enough. 0xE9
    // becomes C3 A9, and 0x20AC becomes E2 82 AC.
    void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::string String() {
        Expect('"');
        std::string out;
        while (true) {
            if (at_ >= text_.size()) {
                Fail("unterminated string");
            }
            const char c = text_[at_++];
            if (c == '"') {
                return out;
            }
            // Without the cast, bytes of UTF-8 text from 0x80 up would be negative where char is
            // signed, and would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                Fail("raw control character in a string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash that ends the text yields '\0' here, which falls to the default case.
            const char escape = at_ < text_.size() ? text_[at_++] : '\0';
            switch (escape) {
                case '"':
                case '\\':
                case '/':
                    out += escape;
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    const std::string hex(text_.substr(at_, 4));
                    if (hex.size() != 4 ||
                        hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                        Fail("bad \\u escape");
                    }
                    at_ += 4;
                    AppendUtf8(out, static_cast<unsigned>(std::stoul(hex, nullptr, 16)));
                    break;
                }
                default:
                    Fail("bad escape");
            }
        }
    }

    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

// A value that isn't an object has an empty map, so asking it for a member throws as well.
const JsonValue& JsonValue::operator[](const std::string& key) const {
    const auto member = object.find(key);
    if (member == object.end()) {
        throw std::runtime_error("JSON object has no member " + key);
    }
    return member->second;
}

JsonValue ParseJson(std::string_view text) { return Reader(text).Document(); }

}  // namespace korvel::test
