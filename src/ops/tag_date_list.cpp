/*
 * Keeps one date text per tag ID in order of first appearance, with a hash index beside the pairs
 * for quick lookup. PutTagDate finds the slot of an ID, then either replaces the date there or
 * appends a pair and records its position. The index doubles before it gets crowded, and
 * TagDateText joins the pairs into the text for the host.
 */
#include "ops/tag_date_list.h"

#include <functional>

namespace korvel {

namespace {

// Must be a power of two: slots are picked with size - 1 as a bit mask, and doubling keeps that
// true.
constexpr std::size_t INITIAL_SLOTS = 32;

}  // namespace

TagDateList::TagDateList() : slots_(INITIAL_SLOTS) {}

// Returns the slot holding this ID, or the empty slot where it belongs. With 32 slots, hash 33
// starts at slot 1 and moves on to 2 if another ID is there. The loop ends because PutTagDate
// keeps at least half the slots empty.
std::size_t TagDateList::SlotOf(std::string_view id_text, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    while (slots_[slot].position != NO_PAIR &&
           (slots_[slot].hash != hash || (*this)[slots_[slot].position].id_text != id_text)) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

void TagDateList::GrowIndex() {
    std::vector<Slot> old(slots_.size() * 2);
    // After the swap, slots_ is the larger empty table and old holds the entries to move over.
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& entry : old) {
        if (entry.position == NO_PAIR) {
            continue;
        }
        // The texts are distinct: the first empty slot is the entry's.
        std::size_t slot = entry.hash & mask;
        while (slots_[slot].position != NO_PAIR) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = entry;
    }
}

void TagDateList::PutTagDate(std::string_view id_text, std::string_view date_text) {
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(id_text));
    const std::size_t slot = SlotOf(id_text, hash);
    // A known ID keeps its place and takes the newer date, even when that date is empty.
    if (slots_[slot].position != NO_PAIR) {
        (*this)[slots_[slot].position].date_text.assign(date_text);
        return;
    }
    Append(TextPair{std::string(id_text), std::string(date_text)});
    // The pair is already appended, so its position is the count less one.
    slots_[slot] = {Count() - 1, hash};
    // In 32 slots the 17th pair triggers the growth to 64, as 34 is more than 32.
    if (std::size_t{Count()} * 2 > slots_.size()) {
        GrowIndex();
    }
}

std::string TagDateList::TagDateText() const {
    // Sized once: the text of a full field is some 2.4 MB.
    std::size_t length = 0;
    for (const TextPair& pair : *this) {
        // The 2 covers the ':' and the ';' of each pair.
        length += pair.id_text.size() + pair.date_text.size() + 2;
    }
    std::string text;
    text.reserve(length);
    for (const TextPair& pair : *this) {
        text += pair.id_text;
        text += ':';
        text += pair.date_text;
        text += ';';
    }
    return text;
}

}  // namespace korvel
