// The library's exports as C++ calls: buffers sized here, texts returned as strings, and the
// reason of a failure fetched with GetError and converted to UTF-8.
#pragma once

#include <optional>
#include <string>

#include "library_loader.h"
#include "progress.h"

namespace korvel::tool {

// Status and error text that GetError reports, the text in UTF-8.
struct LibraryError {
    int status = 1;
    std::string text;
    std::string english;  // what the text means, when it is one of the library's
};

class Reader {
  public:
    explicit Reader(const KorvelApi& api) : api_(api) {}

    // Long work (discovery, surveys) is shown on `progress` when it is not null.
    void SetProgress(Progress* progress) { progress_ = progress; }

    bool Open(int attempts);
    void Close() { api_.close_reader(); }

    // ReaderVersion's hexadecimal text; nothing when it failed.
    std::optional<std::string> Version();

    // The power in dB; nothing when the library answered -1 (no reader).
    std::optional<int> Power();
    std::optional<int> OptimalPower();
    bool SetPower(int power_db) { return api_.set_power(power_db) == 1; }

    bool Sign(const std::string& id);
    bool Write(const std::string& id, korvel_mark_t mark);
    bool Clear(const std::string& id);

    // The text CheckTag appended ("/MARK/DATE"); nothing when it failed.
    std::optional<std::string> Check(const std::string& id);

    // The text ReadTags appended ("ID:DATE;..."), possibly empty; nothing when it did not run.
    std::optional<std::string> Survey(int attempts);

    // What GetError reports about the last call. It changes nothing in the library.
    LibraryError LastError() const;

  private:
    // Error texts may quote the wanted ID, so GetError's buffer grows with the longest one.
    void NoteId(const std::string& id);

    const KorvelApi& api_;
    Progress* progress_ = nullptr;
    size_t longest_id_ = 0;
};

}  // namespace korvel::tool
