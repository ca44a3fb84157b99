/*
 * Reads integer keys from one section of INI text in a single pass, without copying the text: each
 * line is a trimmed view into it. A section header switches the reading on or off, and a key line
 * inside the section is compared with every wanted name. ProfileInt is the same pass with one key,
 * so both follow the same rules.
 */
#include "profile_text.h"

#include "hex_digit.h"

namespace korvel::platform {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The hex lookup takes letters too, so a value not below the base becomes -1: 'a' is 10 in base 16
// but ends a decimal number.
int DigitValue(char c, unsigned base) {
    const int value = HexDigitValue(c, HexLetters::EITHER_CASE);
    return value < static_cast<int>(base) ? value : -1;
}

std::int32_t IntegerValue(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    if (text.size() >= 2 && text[0] == '0' && Lower(text[1]) == 'x') {
        base = 16;
        text.remove_prefix(2);
    }
    // Unsigned arithmetic makes overflow wrap instead of being undefined: 4294967295 comes out as
    // -1. A sign is applied last, so "-0x10" gathers 16 and gives -16.
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = DigitValue(c, base);
        if (digit < 0) {
            break;
        }
        value = value * base + static_cast<std::uint32_t>(digit);
    }
    if (negative) {
        value = 0u - value;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::vector<std::optional<std::int32_t>> ProfileInts(std::string_view content,
                                                     std::string_view section,
                                                     const std::vector<std::string>& keys) {
    std::vector<std::optional<std::int32_t>> values(keys.size());
    std::vector<bool> seen(keys.size(), false);
    std::size_t unseen = keys.size();
    bool in_section = false;
    bool section_seen = false;
    // Once every wanted key has been seen, the rest of the text cannot change the result.
    while (!content.empty() && unseen != 0) {
        const std::size_t end = content.find('\n');
        std::string_view line = Trim(content.substr(0, end));
        // A last line without a newline leaves the content empty, which ends the loop after that
        // line is handled.
        content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);

        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            // For "[Reader]" the bracket closes at 7, so 6 characters are taken from position 1.
            // Without a closing bracket the name runs to the end of the line.
            const std::size_t close = line.find(']');
            const std::string_view name = Trim(line.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            if (in_section) {
                // Only the first section of that name is read.
                break;
            }
            in_section = !section_seen && SameName(name, section);
            section_seen = section_seen || in_section;
            continue;
        }
        if (!in_section) {
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view name = Trim(line.substr(0, equals));
        // The loop goes on after a match, so a name that stands twice in `keys` gets its value in
        // both places.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // The first occurrence of a key counts, even with an empty value.
            if (seen[i] || !SameName(name, keys[i])) {
                continue;
            }
            // Marked before the value is looked at: after "Power=" a later "Power=5" is ignored
            // and the result stays nullopt.
            seen[i] = true;
            --unseen;
            const std::string_view value = Trim(line.substr(equals + 1));
            if (!value.empty()) {
                values[i] = IntegerValue(value);
            }
        }
    }
    return values;
}

std::optional<std::int32_t> ProfileInt(std::string_view content, std::string_view section,
                                       std::string_view key) {
    return ProfileInts(content, section, {std::string(key)}).front();
}

}  // namespace korvel::platform
