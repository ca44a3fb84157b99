#include "ops/tag_date_list.h"

namespace korvel {

namespace {

constexpr std::size_t INITIAL_SLOTS = 32;

}  // namespace

TagDateList::TagDateList() : slots_(INITIAL_SLOTS, NO_PAIR) {}

std::size_t TagDateList::SlotOf(std::string_view id_text) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = std::hash<std::string_view>{}(id_text)&mask;
    while (slots_[slot] != NO_PAIR && (*this)[slots_[slot]].id_text != id_text) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

void TagDateList::GrowIndex() {
    slots_.assign(slots_.size() * 2, NO_PAIR);
    for (std::uint32_t position = 0; position < Count(); ++position) {
        slots_[SlotOf((*this)[position].id_text)] = position;
    }
}

void TagDateList::PutTagDate(std::string_view id_text, std::string_view date_text) {
    const std::size_t slot = SlotOf(id_text);
    if (slots_[slot] != NO_PAIR) {
        (*this)[slots_[slot]].date_text.assign(date_text);
        return;
    }
    Append(TextPair{std::string(id_text), std::string(date_text)});
    slots_[slot] = Count() - 1;
    if (std::size_t{Count()} * 2 > slots_.size()) {
        GrowIndex();
    }
}

std::string TagDateList::TagDateText() const {
    // Sized once: the text of a full field is some 2.4 MB.
    std::size_t length = 0;
    for (const TextPair& pair : *this) {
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
