#include "json_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <new>
#include <unordered_set>
#include <vector>

#include "utf8.h"

namespace korvel::trace {
namespace {

// Deep enough for any trace line; shallow enough that a hostile line cannot exhaust the stack.
constexpr size_t MAX_DEPTH = 16;

constexpr const char* TOO_LONG_TEXT = "a text longer than 1 MiB, more than a trace holds";

constexpr uint32_t BYTE_ESCAPES = 0xEF00;
constexpr uint32_t FIRST_BYTE_ESCAPE = BYTE_ESCAPES + 0x80;
constexpr uint32_t LAST_BYTE_ESCAPE = BYTE_ESCAPES + 0xFF;

bool IsByteEscape(uint32_t code) { return code >= FIRST_BYTE_ESCAPE && code <= LAST_BYTE_ESCAPE; }

// The UTF-8 of the byte escape of `byte` (0x80..0xFF): EE BE/BF xx.
void AppendByteEscape(std::string& out, unsigned char byte) {
    const uint32_t code = BYTE_ESCAPES + byte;
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
}

// `text` as valid UTF-8, its bytes outside UTF-8 and its own byte-escape characters escaped.
std::string EscapedText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        const size_t length = Utf8Character(std::string_view(text).substr(at), code);
        if (length != 0 && !IsByteEscape(code)) {
            out.append(text, at, length);
            at += length;
            continue;
        }
        const size_t bytes = length == 0 ? 1 : length;
        for (size_t i = 0; i < bytes; ++i) {
            AppendByteEscape(out, static_cast<unsigned char>(text[at + i]));
        }
        at += bytes;
    }
    return out;
}

// The bytes a read text stands for: its byte-escape characters taken back as bytes.
std::string UnescapedText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        const size_t length = Utf8Character(std::string_view(text).substr(at), code);
        if (length != 0 && IsByteEscape(code)) {
            out += static_cast<char>(code - BYTE_ESCAPES);
        } else {
            out.append(text, at, length == 0 ? 1 : length);
        }
        at += length == 0 ? 1 : length;
    }
    return out;
}

// A copy of `value` whose texts (and member names) are escaped.
Value Escaped(const Value& value) {
    if (value.is_string()) {
        return EscapedText(value.get_ref<const std::string&>());
    }
    if (value.is_array()) {
        Value array = Value::array();
        for (const Value& item : value) {
            array.push_back(Escaped(item));
        }
        return array;
    }
    if (value.is_object()) {
        Value object = Value::object();
        for (const auto& [key, member] : value.items()) {
            object[EscapedText(key)] = Escaped(member);
        }
        return object;
    }
    return value;
}

// The line's bytes as the JSON reader takes them, with each byte outside UTF-8 (a line of an
// older writer) handed on as its byte escape, and a count of the line's bytes read so far,
// so that a check made while reading can say its column.
class LineSource {
  public:
    explicit LineSource(std::string_view text) : text_(text) {}

    bool AtEnd() const { return next_ == size_ && at_ >= text_.size(); }
    char Current() {
        Fill();
        return bytes_[next_];
    }
    void Advance() {
        Fill();
        ++next_;
    }
    // How many bytes of the line the reader has taken (a character begun counts whole).
    size_t Read() const { return at_; }
    // The line's column of the reader's position `position` (counted in what it was handed).
    size_t ColumnOf(size_t position) const {
        size_t grown = 0;
        for (const size_t at : escapes_) {
            grown += at < position ? 2 : 0;
        }
        return position - grown;
    }
    std::string_view Text() const { return text_; }

  private:
    // Takes the line's next character: its bytes, or the escape of a stray byte.
    void Fill() {
        if (next_ < size_) {
            return;
        }
        uint32_t code = 0;
        const size_t length = Utf8Character(text_.substr(at_), code);
        next_ = 0;
        if (length != 0) {
            std::copy_n(text_.begin() + static_cast<std::ptrdiff_t>(at_), length, bytes_.begin());
            size_ = length;
            at_ += length;
        } else {
            std::string escape;
            AppendByteEscape(escape, static_cast<unsigned char>(text_[at_]));
            std::copy(escape.begin(), escape.end(), bytes_.begin());
            escapes_.push_back(handed_);
            size_ = escape.size();
            at_ += 1;
        }
        handed_ += size_;
    }

    std::string_view text_;
    size_t at_ = 0;  // the line's next byte not yet taken
    std::array<char, 4> bytes_{};
    size_t size_ = 0;  // of bytes_ taken from the line
    size_t next_ = 0;  // the next of bytes_ to hand out
    size_t handed_ = 0;
    std::vector<size_t> escapes_;  // where an escape was handed out
};

// The reader's view of a LineSource: an input iterator.
class SourceIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    explicit SourceIterator(LineSource* source = nullptr) : source_(source) {}
    char operator*() const { return source_->Current(); }
    SourceIterator& operator++() {
        source_->Advance();
        return *this;
    }
    bool operator==(const SourceIterator& other) const { return AtEnd() == other.AtEnd(); }
    bool operator!=(const SourceIterator& other) const { return !(*this == other); }

  private:
    bool AtEnd() const { return source_ == nullptr || source_->AtEnd(); }
    LineSource* source_;
};

// The reader's syntax errors in the words of the format, by what its own message says;
// others are said as the reader says them.
struct SyntaxText {
    const char* nlohmann;
    const char* ours;
    bool at_word_start;  // said at the start of the word the reader stopped in
};
constexpr SyntaxText SYNTAX_TEXTS[] = {
    {"; expected end of input", "text after the value", true},
    {"while parsing object key", "a member name in quotes is expected", false},
    {"while parsing object separator", "':' is expected", false},
    {"while parsing object -", "',' or '}' is expected", false},
    {"while parsing array -", "',' or ']' is expected", false},
    {"invalid string: control character", "a control character inside a string", false},
    {"invalid string: surrogate", "a lone surrogate in \\u escapes", false},
    {"invalid literal", "not a JSON value", true},
    {"unexpected end of input", "a value is missing", false},
};

// What an object holds, in order.
using Members = std::vector<std::pair<const std::string, Value>>;

// Builds the value as the reader goes, with the checks of the format.
class StrictBuilder : public nlohmann::json_sax<Value> {
  public:
    StrictBuilder(const LineSource& source, Value& root) : source_(source), root_(root) {}

    const std::string& Error() const { return error_; }

    bool null() override { return Put(nullptr); }
    bool boolean(bool value) override { return Put(value); }
    bool number_integer(number_integer_t value) override { return Put(value); }
    bool number_unsigned(number_unsigned_t value) override {
        if (value > static_cast<uint64_t>(INT64_MAX)) {
            return OutOfRange();
        }
        return Put(static_cast<int64_t>(value));
    }
    bool number_float(number_float_t, const string_t& text) override {
        const size_t fraction = text.find_first_of(".eE");
        if (fraction == std::string::npos) {
            return OutOfRange();
        }
        return Fail(NumberStart() + fraction, "numbers in a trace are whole numbers");
    }
    bool string(string_t& text) override {
        if (text.size() > MAX_TEXT_BYTES) {
            return Fail(StringStart(), TOO_LONG_TEXT);
        }
        return Put(UnescapedText(text));
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return Open(Value::object()); }
    bool key(string_t& key) override {
        if (key.size() > MAX_TEXT_BYTES) {
            return Fail(StringStart(), TOO_LONG_TEXT);
        }
        if (keys_.back().size() >= MAX_MEMBERS) {
            return Fail(StringStart(), "more than " + std::to_string(MAX_MEMBERS) +
                                           " members in one object, more than a trace holds");
        }
        if (!keys_.back().insert(key).second) {
            return Fail(StringStart(), "member \"" + key + "\" appears twice");
        }
        key_ = key;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Value::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& failure) override {
        if (failure.id == 406) {  // a number too large even for a double
            return OutOfRange();
        }
        // "[json.exception.parse_error.101] parse error at line 1, column 9: what" → "what".
        const std::string what = failure.what();
        const size_t colon = what.find(": ", what.find("column "));
        const std::string said = colon == std::string::npos ? what : what.substr(colon + 2);
        const size_t column = source_.ColumnOf(position);
        const size_t at = column == 0 ? 0 : column - 1;
        // Matched without what was read, which is the line's own text.
        const size_t read = said.find("; last read:");
        std::string kind = said.substr(0, read);
        if (const size_t expected = said.rfind("; expected ");
            read != std::string::npos && expected != std::string::npos && expected > read) {
            kind += said.substr(expected);
        }
        for (const SyntaxText& text : SYNTAX_TEXTS) {
            if (kind.find(text.nlohmann) != std::string::npos) {
                return Fail(text.at_word_start ? WordStart(at) : at, text.ours);
            }
        }
        return Fail(at, said);
    }

  private:
    bool Fail(size_t at, const std::string& what) {
        if (error_.empty()) {
            error_ = "column " + std::to_string(at + 1) + ": " + what;
        }
        return false;
    }

    // The start of the word (a literal the reader could not take) that ends at `at`.
    size_t WordStart(size_t at) const {
        const std::string_view text = source_.Text();
        at = std::min(at, text.size());
        while (at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1])) != 0) {
            --at;
        }
        return at;
    }

    // The line's index where the number just read starts: the reader has read one character
    // past it, unless the line ends there.
    size_t NumberStart() const {
        const std::string_view text = source_.Text();
        size_t end = source_.Read();
        if (end > 0 &&
            std::string_view("0123456789+-.eE").find(text[end - 1]) == std::string_view::npos) {
            --end;
        }
        size_t start = end;
        while (start > 0 && std::string_view("0123456789+-.eE").find(text[start - 1]) !=
                                std::string_view::npos) {
            --start;
        }
        return start;
    }

    // A whole number beyond 64 bits: said at the digit that takes it out of range.
    bool OutOfRange() {
        const std::string_view text = source_.Text();
        size_t at = NumberStart();
        const bool negative = text[at] == '-';
        at += negative ? 1 : 0;
        const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
        uint64_t magnitude = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            const auto digit = static_cast<uint64_t>(text[at] - '0');
            if (magnitude > (limit - digit) / 10) {
                break;
            }
            magnitude = magnitude * 10 + digit;
        }
        return Fail(at, "number out of range");
    }

    // The line's index of the opening quote of the text or member name just read.
    size_t StringStart() const {
        const std::string_view text = source_.Text();
        size_t at = source_.Read() - 1;  // its closing quote
        while (at > 0) {
            --at;
            size_t backslashes = 0;
            while (at >= backslashes + 1 && text[at - backslashes - 1] == '\\') {
                ++backslashes;
            }
            if (text[at] == '"' && backslashes % 2 == 0) {
                break;
            }
        }
        return at;
    }

    // Adds `value` to the innermost open container (an object's member under key_). Members go
    // straight to the end: their names were checked for duplicates already.
    Value* Insert(Value value) {
        if (++values_ > MAX_LINE_VALUES) {
            Fail(source_.Read() - 1, "more than " + std::to_string(MAX_LINE_VALUES) +
                                         " values in one line, more than a trace holds");
            return nullptr;
        }
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Value& parent = *open_.back();
        if (parent.is_array() && parent.size() >= MAX_ELEMENTS) {
            Fail(source_.Read() - 1, "more than " + std::to_string(MAX_ELEMENTS) +
                                         " elements in one array, more than a trace holds");
            return nullptr;
        }
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        auto& members = static_cast<Members&>(parent.get_ref<Value::object_t&>());
        members.emplace_back(key_, std::move(value));
        return &members.back().second;
    }
    bool Put(Value value) { return Insert(std::move(value)) != nullptr; }

    bool Open(Value container) {
        if (open_.size() >= MAX_DEPTH + 1) {
            return Fail(source_.Read() - 1, "nested too deeply");
        }
        Value* opened = Insert(std::move(container));
        if (opened == nullptr) {
            return false;
        }
        open_.push_back(opened);
        keys_.emplace_back();
        return true;
    }
    bool Close() {
        open_.pop_back();
        keys_.pop_back();
        return true;
    }

    const LineSource& source_;
    Value& root_;
    std::vector<Value*> open_;
    // The member names of each open object so far, so that a line of many members is checked
    // in linear time.
    std::vector<std::unordered_set<std::string>> keys_;
    std::string key_;
    std::string error_;
    size_t values_ = 0;
};

}  // namespace

bool SameValue(const Value& a, const Value& b) {
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) {
            return false;
        }
        for (const auto& [key, member] : a.items()) {
            const Value* other = Find(b, key);
            if (other == nullptr || !SameValue(member, *other)) {
                return false;
            }
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (!SameValue(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    return a == b;
}

std::string ToLine(const Value& value) {
    const std::string text = Escaped(value).dump(-1, ' ', false, Value::error_handler_t::replace);
    // The byte escapes as \uEFxx, readable where a raw private-use character shows nothing.
    std::string line;
    line.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        const size_t length = Utf8Character(std::string_view(text).substr(at), code);
        if (length == 3 && IsByteEscape(code)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(code));
            line += escaped;
        } else {
            line.append(text, at, length == 0 ? 1 : length);
        }
        at += length == 0 ? 1 : length;
    }
    return line;
}

void Dismantle(Value& value) noexcept {
    if (value.is_array()) {
        auto& elements = value.get_ref<Value::array_t&>();
        for (Value& element : elements) {
            Dismantle(element);
        }
        elements.clear();
    } else if (value.is_object()) {
        auto& members = value.get_ref<Value::object_t&>();
        for (auto& member : members) {
            Dismantle(member.second);
        }
        members.clear();
    }
}

bool ParseLine(std::string_view text, Value& value, std::string& error) {
    Dismantle(value);
    value = Value();
    // Said before the reader builds anything: a line too long for a trace, and a NUL byte,
    // which no JSON text holds raw and which must not end the line early for any reader.
    if (text.size() > MAX_LINE_BYTES) {
        error = "column " + std::to_string(MAX_LINE_BYTES + 1) + ": the line is longer than " +
                std::to_string(MAX_LINE_BYTES >> 20) + " MiB, more than a trace line holds";
        return false;
    }
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        error = "column " + std::to_string(nul + 1) + ": a NUL byte";
        return false;
    }
    LineSource source(text);
    StrictBuilder builder(source, value);
    try {
        if (!Value::sax_parse(SourceIterator(&source), SourceIterator(), &builder,
                              Value::input_format_t::json, true, false)) {
            error = builder.Error().empty() ? "column 1: not a JSON value" : builder.Error();
            Dismantle(value);
            value = Value();
            return false;
        }
    } catch (const std::bad_alloc&) {
        Dismantle(value);
        value = Value();
        error = "column " + std::to_string(source.Read() + 1) + ": out of memory";
        return false;
    }
    return true;
}

const Value* Find(const Value& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto member = object.find(key);
    return member == object.end() ? nullptr : &*member;
}

}  // namespace korvel::trace
