// TagDateList: what one ReadTags call found, one (ID text, date text) pair per distinct tag, in
// the order the tags were first listed.
#pragma once

#include <string>
#include <string_view>

#include "util/grow_array.h"

namespace korvel {

struct TextPair {
    std::string id_text;
    std::string date_text;
};

class TagDateList : public GrowArray<TextPair> {
  public:
    // Replaces the date text of the pair with this ID text, keeping its place; appends a new
    // pair when there is none.
    void PutTagDate(std::string_view id_text, std::string_view date_text);

    // "ID:date;" for every pair in order, with nothing between or after the entries.
    std::string TagDateText() const;
};

}  // namespace korvel
