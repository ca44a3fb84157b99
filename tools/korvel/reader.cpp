#include "reader.h"

#include <algorithm>
#include <vector>

#include "checked_input.h"
#include "error_texts.h"
#include "guarded_buffer.h"
#include "library_texts.h"
#include "status_table.h"
#include "text_codec.h"

namespace korvel::tool {
namespace {

// The library never learns a buffer's size, so each one is sized for the most its text can be,
// as far as the tool can tell, and ends at a guard page for what goes beyond (GuardedBuffer).

// Version: two characters per version byte, for versions of up to 64 KiB.
constexpr size_t LONGEST_VERSION_BYTES = 64 * 1024;
constexpr size_t VERSION_ROOM = 2 * LONGEST_VERSION_BYTES + 1;

// Check: "/", up to three digits, "/", and a ten-character date or the 32-character text of a
// date that cannot be converted ("INCORRECT TIME VALUE [FFFFFFFF].").
constexpr size_t CHECK_ROOM = 2 + 3 + 32 + 1;

// Survey: "ID:DATE;" for each tag listed, of IDs up to the longest the tool accepts (128 hex
// digits), with the longest date text. The list holds each distinct ID once, and each of its
// inventories adds at most 65535 (the SDK's count is 16 bits): a series per power setting, two
// at most, of `attempts` inventories each. Where every inventory sees the same tags that is two
// full inventories; a reader that sees a different part of a larger field at each attempt can
// list more. Most of the room is never touched (GuardedBuffer maps it lazily).
constexpr size_t SURVEY_ENTRY_ROOM = LONGEST_ID + 1 + 32 + 1;
constexpr size_t TAGS_PER_INVENTORY = 65535;
constexpr size_t SURVEY_SERIES = 2;
size_t SurveyRoom(int attempts) {
    const size_t inventories = SURVEY_SERIES * static_cast<size_t>(attempts < 1 ? 1 : attempts);
    return inventories * TAGS_PER_INVENTORY * SURVEY_ENTRY_ROOM + 1;
}

// Error texts: the longest text that quotes nothing, or the not-found text with the longest ID
// the tool has passed.
constexpr size_t LongestFixedErrorText() {
    size_t longest = sizeof error_text::WRITE_ERROR - 1;
    for (const size_t length :
         {sizeof error_text::READ_ERROR - 1, sizeof error_text::BAD_RECORD - 1}) {
        longest = length > longest ? length : longest;
    }
    for (const StatusEntry& entry : STATUS_TABLE) {
        longest = entry.text.size() > longest ? entry.text.size() : longest;
    }
    return longest;
}
size_t ErrorRoom(size_t longest_id) {
    const size_t not_found = StatusText(STATUS_TAG_NOT_FOUND).size() + longest_id;
    return std::max(LongestFixedErrorText(), not_found) + 1;
}

// WriteTag takes a mutable pointer although it only reads the ID, so it gets a copy.
std::vector<char> MutableCopy(const std::string& text) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return copy;
}

}  // namespace

bool Reader::Open(int attempts) {
    if (progress_ != nullptr) {
        progress_->BeginOpen(attempts);
    }
    const bool opened = api_.open_reader(attempts) == 1;
    if (progress_ != nullptr) {
        progress_->End();
    }
    return opened;
}

std::optional<std::string> Reader::Version() {
    const GuardedBuffer buffer(VERSION_ROOM, "version");
    if (api_.reader_version(buffer.Data()) != 1) {
        return std::nullopt;
    }
    return std::string(buffer.Data());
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
    const GuardedBuffer buffer(CHECK_ROOM, "check");
    if (api_.check_tag(id.c_str(), buffer.Data()) != 1) {
        return std::nullopt;
    }
    return std::string(buffer.Data());
}

std::optional<std::string> Reader::Survey(int attempts) {
    // Two full inventories at the least, where the address space cannot hold them all.
    const GuardedBuffer buffer(SurveyRoom(attempts), "survey", SurveyRoom(1));
    if (progress_ != nullptr) {
        progress_->BeginSurvey(attempts);
    }
    const bool surveyed = api_.read_tags(buffer.Data(), attempts) == 1;
    if (progress_ != nullptr) {
        progress_->End();
    }
    if (!surveyed) {
        return std::nullopt;
    }
    return std::string(buffer.Data());
}

LibraryError Reader::LastError() const {
    const GuardedBuffer buffer(ErrorRoom(longest_id_), "error text");
    const int status = api_.get_error(buffer.Data());
    return {status, korvel::platform::Utf8FromCp1251(buffer.Data()), EnglishOf(buffer.Data())};
}

void Reader::NoteId(const std::string& id) {
    if (id.size() > longest_id_) {
        longest_id_ = id.size();
    }
}

}  // namespace korvel::tool
