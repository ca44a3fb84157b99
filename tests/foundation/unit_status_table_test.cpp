// The status table is the one source of the library's statuses: its texts are the Russian
// texts' Windows-1251 bytes, and the exported header and the README say the same as it does.
#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>

#include "error_texts.h"
#include "status_table.h"
#include "temp_dir.h"

namespace korvel::test {
namespace {

// The text converted between UTF-8 and Windows-1251 by the system's converter; nullopt when the
// system has no such converter or the text does not convert.
std::optional<std::string> Convert(std::string_view text, const char* to, const char* from) {
#if defined(_WIN32)
    // Through UTF-16, with the system's own code page tables.
    const auto code_page = [](std::string_view name) -> UINT {
        return name == "UTF-8" ? CP_UTF8 : 1251;
    };
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(
        code_page(from), MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
        wide.data(), static_cast<int>(wide.size()))));
    std::string out(wide.size() * 4, '\0');
    out.resize(static_cast<std::size_t>(
        WideCharToMultiByte(code_page(to), 0, wide.data(), static_cast<int>(wide.size()),
                            out.data(), static_cast<int>(out.size()), nullptr, nullptr)));
    if (out.empty() != text.empty()) {
        return std::nullopt;
    }
    return out;
#else
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string in(text);
    std::string out(in.size() * 2 + 1, '\0');
    char* in_next = in.data();
    char* out_next = out.data();
    std::size_t in_left = in.size();
    std::size_t out_left = out.size();
    const std::size_t converted = iconv(converter, &in_next, &in_left, &out_next, &out_left);
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1)) {
        return std::nullopt;
    }
    out.resize(out.size() - out_left);
    return out;
#endif
}

// Every match of `pattern` in `text`: the first group mapped to the second.
std::map<std::string, std::string> Matches(const std::string& text, const std::string& pattern) {
    std::map<std::string, std::string> found;
    const std::regex expression(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression);
         it != std::sregex_iterator(); ++it) {
        found[(*it)[1]] = (*it)[2];
    }
    return found;
}

// Hosts compare the error texts byte for byte; the bytes are checked against the Russian texts.
TEST(StatusTableTest, TextsAreTheirWindows1251Bytes) {
    const std::pair<std::string_view, const char*> texts[] = {
        {StatusText(STATUS_SUCCESS), ""},
        {StatusText(STATUS_NO_READER), "Считыватель не найден"},
        {StatusText(STATUS_TAG_NOT_FOUND), "Не найдена метка "},
        {StatusText(STATUS_BAD_POWER), "10 < Мощность > 30"},
        {StatusText(STATUS_OUT_OF_MEMORY), "Недостаточно памяти"},
        {StatusText(STATUS_INTERNAL_ERROR), "Внутренняя ошибка"},
        {error_text::WRITE_ERROR, "Ошибка записи памяти"},
        {error_text::READ_ERROR, "Ошибка чтения памяти"},
        {error_text::BAD_RECORD, "Неправильная метка"},
    };
    for (const auto& [bytes, russian] : texts) {
        const std::optional<std::string> expected = Convert(russian, "CP1251", "UTF-8");
        if (!expected) {
            GTEST_SKIP() << "no UTF-8 to CP1251 converter on this system";
        }
        EXPECT_EQ(std::string(bytes), *expected) << russian;
    }
}

// Hosts size GetError's buffer for the longest fixed text they know of, "Считыватель не найден"
// (21 bytes), or for the tag-not-found text and the wanted ID behind it. A longer text, new or
// changed, would overrun such a buffer: the only text that grows is the one with the ID.
TEST(StatusTableTest, NoTextIsLongerThanTheReaderNotFoundText) {
    constexpr std::size_t LONGEST = 21;
    ASSERT_EQ(StatusText(STATUS_NO_READER).size(), LONGEST);
    for (const StatusEntry& entry : STATUS_TABLE) {
        EXPECT_LE(entry.text.size(), LONGEST) << entry.name;
    }
    for (const std::string_view text :
         {error_text::WRITE_ERROR, error_text::READ_ERROR, error_text::BAD_RECORD}) {
        EXPECT_LE(text.size(), LONGEST) << text;
    }
}

TEST(StatusTableTest, ValuesAndNamesAreDistinctAndNameTheirValue) {
    std::map<std::int32_t, std::string_view> names;
    for (const StatusEntry& entry : STATUS_TABLE) {
        EXPECT_TRUE(names.emplace(entry.value, entry.name).second) << entry.name;
        EXPECT_EQ(StatusName(entry.value), entry.name);
    }
    EXPECT_EQ(StatusName(STATUS_BAD_POWER), "STATUS_BAD_POWER");
    EXPECT_EQ(StatusName(9), "") << "an SDK status has no name of the library's";
    EXPECT_EQ(StatusText(9), "");
}

// The header's status macros are exactly the table's, with the table's values.
TEST(StatusTableTest, ExportedHeaderDefinesExactlyTheTable) {
    const std::map<std::string, std::string> defined = Matches(
        ReadFile(KORVEL_HEADER_FILE), R"(#define KORVEL_(STATUS_[A-Z_]+) +\(?(-?[0-9]+)\)?)");
    std::map<std::string, std::string> expected;
    for (const StatusEntry& entry : STATUS_TABLE) {
        expected[std::string(entry.name)] = std::to_string(entry.value);
    }
    EXPECT_EQ(defined, expected);
}

// The README's status table lists every status of the table and no other, and its text table
// has each status's text, in UTF-8, beside the status's value.
TEST(StatusTableTest, ReadmeTablesMatchTheTable) {
    const std::string readme = ReadFile(KORVEL_README_FILE);
    const std::map<std::string, std::string> listed =
        Matches(readme, R"(\n\| (-?[0-9]+) \| `(STATUS_[A-Z_]+)` \|)");
    std::map<std::string, std::string> expected;
    for (const StatusEntry& entry : STATUS_TABLE) {
        expected[std::to_string(entry.value)] = std::string(entry.name);
    }
    EXPECT_EQ(listed, expected);

    for (const StatusEntry& entry : STATUS_TABLE) {
        if (entry.text.empty()) {
            continue;
        }
        const std::optional<std::string> utf8 = Convert(entry.text, "UTF-8", "CP1251");
        if (!utf8) {
            GTEST_SKIP() << "no CP1251 to UTF-8 converter on this system";
        }
        // The tag-not-found text is followed by the ID, which the README writes as *ID*.
        const std::string shown = utf8->back() == ' ' ? utf8->substr(0, utf8->size() - 1) : *utf8;
        const std::string row = "\n| " + shown;
        const std::size_t at = readme.find(row);
        ASSERT_NE(at, std::string::npos) << "README lacks the text of " << entry.name;
        const std::string line = readme.substr(at + 1, readme.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.find("| " + std::to_string(entry.value) + " |"), std::string::npos)
            << "README gives " << entry.name << "'s text another status: " << line;
    }
}

}  // namespace
}  // namespace korvel::test
