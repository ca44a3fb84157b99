#include "reader.h"

#include <vector>

#include "library_texts.h"
#include "text_codec.h"

namespace korvel::tool {
namespace {

// The library never learns a buffer's size, so each one is sized for the most its text can be.
// Version: two characters per version byte; readers report a few bytes.
constexpr size_t kVersionRoom = 4096;
// Check: "/", up to three digits, "/", and a ten-character date or the library's 30-odd
// character text for a date it cannot convert.
constexpr size_t kCheckRoom = 256;
// Survey: about 36 characters per tag with a 96-bit ID ("ID:YYYY-MM-DD;"), so 64 KiB holds
// some 1800 tags, far more than a reader's field.
constexpr size_t kSurveyRoom = 64 * 1024;
// Error texts: the longest fixed text is some 20 characters; the not-found text adds the ID.
constexpr size_t kErrorRoom = 256;

// A buffer holding the empty text, as the appending exports expect.
std::vector<char> EmptyText(size_t room) { return std::vector<char>(room, '\0'); }

// WriteTag takes a mutable pointer although it only reads the ID, so it gets a copy.
std::vector<char> MutableCopy(const std::string& text) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return copy;
}

}  // namespace

std::optional<std::string> Reader::Version() {
    std::vector<char> buffer = EmptyText(kVersionRoom);
    if (api_.reader_version(buffer.data()) != 1) {
        return std::nullopt;
    }
    return std::string(buffer.data());
}

std::optional<int> Reader::Power() {
    const int power_db = api_.get_power();
    return power_db == -1 ? std::nullopt : std::optional<int>(power_db);
}

std::optional<int> Reader::OptimalPower() {
    const int power_db = api_.get_optimal_power();
    return power_db == -1 ? std::nullopt : std::optional<int>(power_db);
}

bool Reader::Sign(const std::string& id) {
    NoteId(id);
    return api_.sign_tag(id.c_str()) == 1;
}

bool Reader::Write(const std::string& id, korvel_mark_t mark) {
    NoteId(id);
    std::vector<char> wanted = MutableCopy(id);
    return api_.write_tag(wanted.data(), mark) == 1;
}

bool Reader::Clear(const std::string& id) {
    NoteId(id);
    return api_.clear_sign(id.c_str()) == 1;
}

std::optional<std::string> Reader::Check(const std::string& id) {
    NoteId(id);
    std::vector<char> buffer = EmptyText(kCheckRoom);
    if (api_.check_tag(id.c_str(), buffer.data()) != 1) {
        return std::nullopt;
    }
    return std::string(buffer.data());
}

std::optional<std::string> Reader::Survey(int attempts) {
    std::vector<char> buffer = EmptyText(kSurveyRoom);
    if (api_.read_tags(buffer.data(), attempts) != 1) {
        return std::nullopt;
    }
    return std::string(buffer.data());
}

LibraryError Reader::LastError() const {
    std::vector<char> buffer = EmptyText(kErrorRoom + longest_id_);
    const int status = api_.get_error(buffer.data());
    return {status, Utf8FromCp1251(buffer.data()), EnglishOf(buffer.data())};
}

void Reader::NoteId(const std::string& id) {
    if (id.size() > longest_id_) {
        longest_id_ = id.size();
    }
}

}  // namespace korvel::tool
