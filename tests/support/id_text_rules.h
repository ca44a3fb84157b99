// The rules of ID texts written out on the texts themselves: the library compares ID bytes
// instead (tagdata/tag_id.h), and its tests check that it agrees with these.
#pragma once

#include <string_view>

#include "korvel_build_config.h"

namespace korvel::test {

// True when the ID text starts with the accepted prefix; shorter texts never do.
inline bool TextHasAcceptedPrefix(std::string_view id_text) {
    return id_text.starts_with(KORVEL_ACCEPTED_PREFIX);
}

// Whole-text equality: same length, same bytes. Nothing is trimmed or case-folded, so a
// lower-case wanted ID never matches an ID text; a null wanted ID matches nothing.
inline bool MatchesWantedId(std::string_view id_text, const char* wanted_id) {
    return wanted_id != nullptr && id_text == wanted_id;
}

}  // namespace korvel::test
