/*
 * Turns the text of a field file into a Field in one pass from top to bottom. ParseField splits
 * the text into lines; for each one, Parser cuts it into Words and lets the first word choose the
 * method that reads the rest. Parser fills the Field as it goes and remembers which IDs and
 * settings it has seen, so duplicates are caught and a fault can name only a tag already read. A
 * mistake throws LineFailure, which ParseField catches and reports with the line number. The
 * caller's Field is assigned only after the last line has passed.
 */
#include "field_parser.h"

#include <charconv>
#include <limits>
#include <unordered_map>

#include "hex.h"
#include "hex_digit.h"

namespace stsim {
namespace {

// Number of blocks, all zero, for a tag whose line gives no memory.
constexpr uint32_t DEFAULT_BLOCKS = 8;

// `text` is a view into the line, so a token must not outlive it. `column` is a byte offset in
// that line; the memory span used for saving is built from it.
struct Token {
    std::string_view text;
    size_t column = 0;
};

// CR is a blank, so the CR of a CR LF line end drops away. LF is not listed because SplitLines
// cuts at every LF, and no line holds one.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words of a line up to its comment, from column `start` on.
std::vector<Token> Tokenize(std::string_view line, size_t start_column) {
    std::vector<Token> tokens;
    size_t i = start_column;
    while (i < line.size() && line[i] != '#') {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        // A '#' ends a word as well as the line, so "00A1#note" gives the word "00A1".
        while (i < line.size() && !IsBlank(line[i]) && line[i] != '#') {
            ++i;
        }
        tokens.push_back({line.substr(start, i - start), start});
    }
    return tokens;
}

// A word of the file in quotes, every byte that is not printable ASCII shown as \xHH: the
// message goes to a terminal, and a file may hold anything.
std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            quoted += c;
        } else {
            quoted += "\\x" + korvel::HexBytesText(std::span<const uint8_t>(&byte, 1));
        }
    }
    return quoted + "'";
}

// Parse problems travel as this exception up to ParseField, which turns it into FieldError.
struct LineFailure {
    std::string message;
};

// Being noreturn lets a function with a result, such as ParseTagName, end in a call to it without
// a return.
[[noreturn]] void Fail(std::string message) { throw LineFailure{std::move(message)}; }

// People's files may write hex digits in either case.
constexpr int DigitValue(char c) {
    return korvel::HexDigitValue(c, korvel::HexLetters::EITHER_CASE);
}

// Hex digits to bytes, two digits a byte.
std::vector<uint8_t> HexBytes(std::string_view text) {
    // Digits are checked before the length, so "1G2" is reported for its G and not for its odd
    // number of digits.
    for (char c : text) {
        if (DigitValue(c) < 0) {
            Fail("bad hex digit " + Quoted(std::string_view(&c, 1)) + " in " + Quoted(text));
        }
    }
    if (text.size() % 2 != 0) {
        Fail("odd number of hex digits in " + Quoted(text));
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        // "2A" gives 2 * 16 + 10 = 42.
        bytes.push_back(static_cast<uint8_t>(DigitValue(text[i]) * 16 + DigitValue(text[i + 1])));
    }
    return bytes;
}

// The words of one line, taken from the left.
class Words {
  public:
    explicit Words(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    bool AtEnd() const { return next_ == tokens_.size(); }
    // Gives an empty view at the end. Tokenize makes no empty words, so callers can compare the
    // result with a word without asking AtEnd first.
    std::string_view Peek() const { return AtEnd() ? std::string_view() : tokens_[next_].text; }
    // The reference stays good as long as the Words object, since the list of tokens does not
    // change after construction.
    const Token& Next(const char* what) {
        if (AtEnd()) {
            Fail(std::string("missing ") + what);
        }
        return tokens_[next_++];
    }
    // The word taken most recently. At least one must have been taken: with `next_` at 0 the index
    // would wrap around.
    const Token& Last() const { return tokens_[next_ - 1]; }

    void Expect(const char* word) {
        const std::string_view got = Next(word).text;
        if (got != word) {
            Fail("expected '" + std::string(word) + "', got " + Quoted(got));
        }
    }
    void ExpectEnd() const {
        if (!AtEnd()) {
            Fail("unexpected " + Quoted(Peek()) + " at the end of the line");
        }
    }

    // A decimal number from `lowest` to `highest`.
    template <class Number>
    Number NextNumber(const char* what, Number lowest, Number highest) {
        const std::string_view text = Next(what).text;
        Number value{};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars stops at the first character that does not fit, so reaching the end of the
        // word must be checked too: "12x" parses as 12 and is refused here. A number too large for
        // the type comes back in `error`.
        if (error != std::errc() || end != text.data() + text.size() || value < lowest ||
            value > highest) {
            Fail(std::string(what) + " must be a whole number from " + std::to_string(lowest) +
                 " to " + std::to_string(highest) + ", got " + Quoted(text));
        }
        return value;
    }
    template <class Number>
    Number NextNumber(const char* what) {
        return NextNumber<Number>(what, std::numeric_limits<Number>::min(),
                                  std::numeric_limits<Number>::max());
    }
    // A call or attempt number, counted from 1, or `every_word` ("every", "never"), which
    // stands for 0. 0 itself is refused: it would read as a count and mean something else.
    uint32_t NextCount(const char* what, std::string_view every_word = "every") {
        if (Peek() == every_word) {
            ++next_;
            return 0;
        }
        // Only a plain "0" gets this message; "00" goes on to NextNumber, whose lowest value of 1
        // refuses it.
        if (Peek() == "0") {
            Fail(std::string(what) + " counts from 1; '" + std::string(every_word) + "' means " +
                 (every_word == "every" ? "every one" : "none ever"));
        }
        return NextNumber<uint32_t>(what, 1, std::numeric_limits<uint32_t>::max());
    }
    int32_t NextFaultStatus() {
        Expect("status");
        const auto status = NextNumber<int32_t>("status");
        if (status == 1) {
            Fail("status 1 means success; a fault needs another status");
        }
        return status;
    }
    // Bytes given as hex words, "01 2A FF" or "012AFF"; at least one word.
    std::vector<uint8_t> NextBytes(const char* what) {
        std::vector<uint8_t> bytes = HexBytes(Next(what).text);
        // Takes the whole rest of the line, so no other setting can follow the bytes.
        while (!AtEnd()) {
            const std::vector<uint8_t> more = HexBytes(Next(what).text);
            bytes.insert(bytes.end(), more.begin(), more.end());
        }
        return bytes;
    }

  private:
    std::vector<Token> tokens_;
    // Index of the first word not yet taken, from 0 up to the number of tokens.
    size_t next_ = 0;
};

// One Parser reads all lines of a file in order, because the duplicate checks and the tag names in
// faults depend on the lines before.
class Parser {
  public:
    explicit Parser(Field& field) : field_(field) {}

    // `start_column` skips what comes before the first word of the file (a byte order mark).
    void ParseLine(std::string_view line, size_t line_index, size_t start_column) {
        Words words(Tokenize(line, start_column));
        // A line that is blank or holds only a comment has no words. It is passed over but keeps
        // its place in the line count.
        if (words.AtEnd()) {
            return;
        }
        const std::string_view keyword = words.Next("keyword").text;
        if (keyword == "reader") {
            ParseReader(words);
        } else if (keyword == "tag") {
            ParseTag(words, line_index);
        } else if (keyword == "fault") {
            ParseFault(words);
        } else {
            Fail("unknown keyword " + Quoted(keyword) + " (expected reader, tag or fault)");
        }
    }

  private:
    void SetParameter(uint32_t parameter, std::vector<uint8_t> bytes, std::string_view name) {
        // The check goes by number, not by name, so "reader power" and a "reader parameter" line
        // with the same number count as setting it twice.
        if (!parameters_set_.insert(parameter).second) {
            Fail(std::string(name) + " is set twice (parameter " + std::to_string(parameter) + ")");
        }
        field_.parameters[parameter] = std::move(bytes);
    }

    static uint8_t RawPower(Words& words) {
        const auto db = words.NextNumber<int32_t>("power in dB");
        if (db < 5 || db > 30) {
            Fail("power " + std::to_string(db) + " dB is outside 5 to 30");
        }
        // Tenths of a dB above 5 dB: 5 dB gives 0, 15 dB gives 100 and 30 dB gives 250. The range
        // check above is what keeps the result within one byte.
        return static_cast<uint8_t>(db * 10 - 50);
    }

    void ParseReader(Words& words) {
        const std::string_view setting = words.Next("reader setting").text;
        if (setting == "version") {
            SetParameter(STAPI_PARAMETER_VERSION, words.NextBytes("version bytes"),
                         "reader version");
        } else if (setting == "power") {
            SetParameter(STAPI_PARAMETER_POWER, {RawPower(words)}, "reader power");
        } else if (setting == "optimal-power") {
            SetParameter(STAPI_PARAMETER_OPTIMAL_POWER, {RawPower(words)}, "reader optimal-power");
        } else if (setting == "parameter") {
            const auto parameter = words.NextNumber<uint32_t>("parameter number");
            SetParameter(parameter, words.NextBytes("parameter bytes"), "reader parameter");
        } else if (setting == "found-from-call") {
            // This setting is not a parameter, so parameters_set_ can't catch a second one and it
            // has a flag of its own.
            if (found_from_set_) {
                Fail("reader found-from-call is set twice");
            }
            found_from_set_ = true;
            field_.reader_from_call = words.NextCount("call number", "never");
        } else {
            Fail("unknown reader setting " + Quoted(setting) +
                 " (expected version, power, optimal-power, parameter or found-from-call)");
        }
        // Refuses what is left after a setting that takes one value, as in "reader power 15 20".
        words.ExpectEnd();
    }

    void ParseTag(Words& words, size_t line_index) {
        FieldTag tag;
        const std::string_view id = words.Next("tag ID").text;
        // "empty" is an ID of no bytes, and "none" leaves the optional unset. Neither goes into
        // tags_by_id_, so a file may hold many tags of both kinds.
        if (id == "empty") {
            tag.id = std::vector<uint8_t>{};
        } else if (id != "none") {
            tag.id = HexBytes(id);
            if (tag.id->empty()) {
                Fail("missing tag ID");
            }
            // The key is made of the parsed bytes, so "ab01" and "AB01" are the same ID.
            if (const auto other = tags_by_id_.find(IdKey(*tag.id)); other != tags_by_id_.end()) {
                Fail("duplicate tag ID " + korvel::HexBytesText(*tag.id) + " (first on line " +
                     std::to_string(field_.tags[other->second].memory_span.line + 1) + ")");
            }
        }
        bool has_min_power = false;
        tag.memory_span.line = line_index;
        tag.memory_span.begin = tag.memory_span.end = words.Last().column + id.size();
        while (!words.AtEnd()) {
            const std::string_view setting = words.Next("tag setting").text;
            if (setting == "min-power") {
                if (has_min_power) {
                    Fail("min-power is given twice");
                }
                has_min_power = true;
                // A power past the reader's 30 dB would hide the tag for good: say so instead.
                tag.min_power_db = words.NextNumber<int32_t>("min-power value", 0, 30);
            } else if (setting == "memory") {
                if (tag.memory_span.present) {
                    Fail("memory is given twice");
                }
                tag.memory_span.present = true;
                // Last() is the word "memory" here, and after ParseMemory it is the last block. In
                // "tag 00A1 memory 0000 1234" the span is therefore [9, 25).
                tag.memory_span.begin = words.Last().column;
                tag.memory = ParseMemory(words);
                tag.memory_span.end = words.Last().column + words.Last().text.size();
                continue;
            } else {
                Fail("unknown tag setting " + Quoted(setting) + " (expected min-power or memory)");
            }
        }
        if (!tag.memory_span.present) {
            tag.memory.assign(DEFAULT_BLOCKS, Block{0, 0});
            // The empty span stands behind the last word and before any comment: at column 20 in
            // "tag 00A1 min-power 5 # far".
            tag.memory_span.begin = tag.memory_span.end =
                words.Last().column + words.Last().text.size();
        }
        if (tag.id && !tag.id->empty()) {
            // The current size is the index that push_back gives this tag just below, so the two
            // steps must stay in this order.
            tags_by_id_.emplace(IdKey(*tag.id), field_.tags.size());
        }
        field_.tags.push_back(std::move(tag));
    }

    // A string serves as the key because the standard library has no hash for a vector of bytes.
    static std::string IdKey(const std::vector<uint8_t>& id) {
        return std::string(id.begin(), id.end());
    }

    // Blocks of four hex digits, block 0 first, up to the next tag setting.
    static std::vector<Block> ParseMemory(Words& words) {
        std::vector<Block> memory;
        // The next setting's name ends the list, so "memory 0000 min-power 5" works. A second
        // "memory" is left for ParseTag to refuse.
        while (!words.AtEnd() && words.Peek() != "min-power" && words.Peek() != "memory") {
            const std::string_view text = words.Next("memory block").text;
            // Four digits make exactly the two bytes read below; "00" would give one byte, and
            // bytes[1] would lie outside the vector.
            if (text.size() != 4) {
                Fail("memory block " + Quoted(text) + " must be 4 hex digits");
            }
            const std::vector<uint8_t> bytes = HexBytes(text);
            memory.push_back({bytes[0], bytes[1]});
        }
        if (memory.empty()) {
            Fail("missing memory blocks");
        }
        return memory;
    }

    // A tag named in a fault: by its ID, or "index N" for the N-th tag line (from 0). Only tags
    // above the fault's line can be named.
    int ParseTagName(Words& words) {
        const std::string_view name = words.Next("tag ID").text;
        // "index" can't be mistaken for an ID, since it is not made of hex digits.
        if (name == "index") {
            const auto index = words.NextNumber<uint32_t>("tag index");
            // With three tags read so far, 0, 1 and 2 are valid.
            if (index >= field_.tags.size()) {
                Fail("no tag with index " + std::to_string(index) + " above this line");
            }
            return static_cast<int>(index);
        }
        if (name == "none" || name == "empty") {
            Fail("a tag without an ID is named by 'index N' (N counts tag lines from 0)");
        }
        const std::vector<uint8_t> id = HexBytes(name);
        if (const auto tag = tags_by_id_.find(IdKey(id)); tag != tags_by_id_.end()) {
            return static_cast<int>(tag->second);
        }
        Fail("no tag with ID " + korvel::HexBytesText(id) + " above this line");
    }

    uint32_t ParseBlockOf(Words& words, int tag) {
        words.Expect("block");
        const auto block = words.NextNumber<uint32_t>("block");
        // `tag` must be an index from ParseTagName. The limit is that tag's own memory: blocks 0
        // to 7 when its line gave none, 0 and 1 after "memory 0000 1234".
        const size_t blocks = field_.tags[static_cast<size_t>(tag)].memory.size();
        if (block >= blocks) {
            Fail("block " + std::to_string(block) + " is outside the tag's " +
                 std::to_string(blocks) + " blocks");
        }
        return block;
    }

    void ParseFault(Words& words) {
        const std::string_view kind = words.Next("fault kind").text;
        if (kind == "inventory") {
            words.Expect("call");
            const uint32_t call = words.NextCount("call number");
            InventoryFault fault;
            fault.status = words.NextFaultStatus();
            // This word is optional, so it is looked at before it is taken; another word stays in
            // place for ExpectEnd to refuse.
            if (words.Peek() == "deliver-count") {
                words.Next("deliver-count");
                fault.deliver_count = true;
            }
            // A later line for the same call replaces this one, while block faults are all kept,
            // in file order.
            field_.inventory_faults[call] = fault;
        } else if (kind == "read" || kind == "write") {
            BlockFault fault;
            fault.is_write = kind == "write";
            fault.tag = ParseTagName(words);
            fault.block = ParseBlockOf(words, fault.tag);
            words.Expect("attempt");
            fault.attempt = words.NextCount("attempt number");
            fault.status = words.NextFaultStatus();
            field_.block_faults.push_back(fault);
        } else if (kind == "short-read") {
            FieldShortRead short_read;
            short_read.tag = ParseTagName(words);
            short_read.block = ParseBlockOf(words, short_read.tag);
            words.Expect("length");
            short_read.length = words.NextNumber<uint32_t>("short-read length", 0, 3);
            field_.short_reads.push_back(short_read);
        } else if (kind == "allocate") {
            words.Expect("call");
            // The faults kept in sets may be repeated: the same line written twice arms one fault.
            field_.allocate_faults.insert(words.NextCount("call number"));
        } else if (kind == "parameter-read") {
            const auto parameter = words.NextNumber<uint32_t>("parameter number");
            field_.parameter_read_faults[parameter] = words.NextFaultStatus();
        } else if (kind == "parameter-no-data") {
            field_.parameters_read_without_data.insert(
                words.NextNumber<uint32_t>("parameter number"));
        } else if (kind == "parameter-refuse-write") {
            field_.parameter_writes_refused.insert(words.NextNumber<uint32_t>("parameter number"));
        } else if (kind == "free-data") {
            words.Expect("call");
            field_.free_data_kept.insert(words.NextCount("call number"));
        } else {
            Fail("unknown fault " + Quoted(kind) +
                 " (expected inventory, read, write, short-read, allocate, parameter-read, "
                 "parameter-no-data, parameter-refuse-write or free-data)");
        }
        words.ExpectEnd();
    }

    // Filled in place, because later lines look up the tags and block counts already in it. It
    // must outlive the Parser.
    Field& field_;
    // Tags with an ID of at least one byte, by ID: duplicates are found in constant time, so a
    // field of any size loads in linear time.
    std::unordered_map<std::string, size_t> tags_by_id_;
    std::set<uint32_t> parameters_set_;
    bool found_from_set_ = false;
};

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// A file's lines end with LF (a CR before it is a blank), or, when it has no LF at all, with
// CR alone, as old Mac editors write them.
std::string_view LineEnd(std::string_view text) {
    // One LF anywhere is enough to choose LF. A text with neither character, even an empty one,
    // gets LF as well.
    return text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos
               ? "\r"
               : "\n";
}

// Text that ends with the separator gives a last empty line: "a", "b" and "" for two lines that
// both end in LF. Joining the lines with the separator thus gives back the same text.
std::vector<std::string> SplitLines(std::string_view text, char end_of_line) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(end_of_line, start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

bool ParseField(std::string_view text, Field& field, FieldError& error) {
    // Parsing fills a local Field, so a mistake halfway leaves the caller's as it was.
    Field parsed;
    parsed.line_end = LineEnd(text);
    parsed.lines = SplitLines(text, parsed.line_end.front());
    // The lines keep a byte order mark, so that saving writes it back; parsing skips it.
    const size_t mark = text.starts_with(BYTE_ORDER_MARK) ? BYTE_ORDER_MARK.size() : 0;
    Parser parser(parsed);
    for (size_t i = 0; i < parsed.lines.size(); ++i) {
        try {
            // Only the first line can start with the mark. Its three bytes are skipped but still
            // count in the columns, so a memory span fits the line as it is kept.
            parser.ParseLine(parsed.lines[i], i, i == 0 ? mark : 0);
        } catch (const LineFailure& failure) {
            // `i` counts from 0 and the reported line from 1. The first mistake ends the parse, so
            // a file with several shows one at a time.
            error = FieldError{i + 1, failure.message};
            return false;
        }
    }
    field = std::move(parsed);
    return true;
}

}  // namespace stsim
