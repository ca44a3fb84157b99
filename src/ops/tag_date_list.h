// TagDateList: what one ReadTags call found, one (ID text, date text) pair per distinct tag, in
// the order the tags were first listed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/grow_array.h"

namespace korvel {

struct TextPair {
    std::string id_text;
    std::string date_text;
};

// Beside the pairs it keeps an index from ID text to position, so that putting a pair costs
// constant time however long the list is, and a survey of n tags costs O(n). The pairs alone
// say what the list holds; the index only finds them.
class TagDateList : public GrowArray<TextPair> {
  public:
    TagDateList();

    // Replaces the date text of the pair with this ID text, keeping its place; appends a new
    // pair when there is none.
    void PutTagDate(std::string_view id_text, std::string_view date_text);

    // "ID:date;" for every pair in order, with nothing between or after the entries.
    std::string TagDateText() const;

  private:
    // Pairs come only through PutTagDate and never go: the index must see every change.
    using GrowArray<TextPair>::Append;
    using GrowArray<TextPair>::Clear;

    static constexpr std::uint32_t NO_PAIR = UINT32_MAX;

    // A pair's position with the hash of its ID text: probing compares hashes first and reads a
    // pair's text only when they agree, and growing the index needs no text at all. A list of
    // a full field is megabytes, and each text read there is a cache miss.
    struct Slot {
        std::uint32_t position = NO_PAIR;
        std::uint32_t hash = 0;
    };

    // Open addressing with linear probing over a power-of-two table at most half full: the
    // slot that holds the position of the pair with this ID text, or the empty slot where it
    // would go.
    std::size_t SlotOf(std::string_view id_text, std::uint32_t hash) const;
    void GrowIndex();

    std::vector<Slot> slots_;
};

}  // namespace korvel
