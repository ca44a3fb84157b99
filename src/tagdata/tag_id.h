// Tag ID texts: how a tag is named, which tags the library handles at all, and how a tag is
// recognised as the one a caller wants.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "hex.h"
#include "korvel_build_config.h"

namespace korvel {

// The text of the first six ID bytes that every tag the library handles carries. The build
// chooses it (KORVEL_ACCEPTED_PREFIX in korvel_build_config.h) and checks its form.
inline constexpr std::string_view AcceptedPrefix = KORVEL_ACCEPTED_PREFIX;
static_assert(AcceptedPrefix.size() == 12, "the accepted prefix names exactly six ID bytes");

// The ID's text into `text`: two upper-case hexadecimal digits per ID byte, in byte order, with
// no separators. The text's storage is reused: a scan formats every tag's text into one.
// Inline, as the scans call it once per entry of lists of up to 65535.
inline void AssignTagIdText(std::string& text, const std::uint8_t* bytes, std::uint32_t count) {
    if (bytes == nullptr) {
        text.clear();
        return;
    }
    // The IDs of one field mostly have one length: the text keeps its size from entry to entry
    // and is only written over.
    text.resize(std::size_t{count} * 2);
    WriteHexBytes(text.data(), std::span(bytes, count));
}

// True when the ID's text would start with AcceptedPrefix: the first six bytes are the
// prefix's, so shorter IDs never do.
inline bool HasAcceptedPrefix(const std::uint8_t* bytes, std::uint32_t count) {
    static constexpr std::uint8_t PREFIX_BYTES[] = {KORVEL_ACCEPTED_PREFIX_BYTES};
    static_assert(sizeof PREFIX_BYTES == 6);
    return bytes != nullptr && count >= sizeof PREFIX_BYTES &&
           std::memcmp(bytes, PREFIX_BYTES, sizeof PREFIX_BYTES) == 0;
}

// A wanted ID as the ID bytes whose text it is, so that a scan can compare each entry's bytes
// and make the text of the match only. An ID text equals the wanted ID exactly when the
// entry's bytes equal these; a wanted ID that no ID text can equal (an odd number of
// characters, or one that is not 0-9 or A-F) matches no bytes at all.
class WantedIdBytes {
  public:
    explicit WantedIdBytes(std::string_view wanted_id);
    bool Matches(const std::uint8_t* bytes, std::uint32_t count) const {
        return possible_ && count == bytes_.size() &&
               (count == 0 || std::memcmp(bytes, bytes_.data(), count) == 0);
    }

  private:
    std::string bytes_;  // a 12-byte ID stays in the string's own buffer
    bool possible_ = true;
};

}  // namespace korvel
