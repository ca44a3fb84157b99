/*
 * Keeps one number per pair of kind and address, so an address used under two kinds has two
 * independent numbers.
 */
#include "handle_numbers.h"

namespace korvel::trace {

int64_t HandleNumbers::Deliver(HandleKind kind, const void* pointer) {
    if (pointer == nullptr) {
        return 0;
    }
    const auto key = std::pair{kind, pointer};
    if (kind == HandleKind::DEVICE || kind == HandleKind::READER) {
        if (auto known = numbers_.find(key); known != numbers_.end()) {
            return known->second;
        }
    }
    // A missing counter starts at 0, so the first number is 1. Forget leaves counters alone: after
    // tag list 1 is forgotten, the next one is 2, even at the same address.
    return numbers_[key] = ++last_[kind];
}

void HandleNumbers::Assign(HandleKind kind, const void* pointer, int64_t number) {
    // Replaces any earlier number and leaves last_, which Deliver counts with, unchanged.
    numbers_[std::pair{kind, pointer}] = number;
}

int64_t HandleNumbers::Find(HandleKind kind, const void* pointer) const {
    if (pointer == nullptr) {
        return 0;
    }
    auto known = numbers_.find(std::pair{kind, pointer});
    return known == numbers_.end() ? -1 : known->second;
}

void HandleNumbers::Forget(HandleKind kind, const void* pointer) {
    numbers_.erase(std::pair{kind, pointer});
    if (kind == HandleKind::TAG_LIST) {
        if (auto tags = tags_of_list_.find(pointer); tags != tags_of_list_.end()) {
            for (const void* tag : tags->second) {
                numbers_.erase(std::pair{HandleKind::TAG, tag});
            }
            tags_of_list_.erase(tags);
        }
    }
}

void HandleNumbers::AddTagOfList(const void* list, const void* tag) {
    // Records only the link that Forget follows; the tag's number comes from Deliver or Assign.
    tags_of_list_[list].push_back(tag);
}

}  // namespace korvel::trace
