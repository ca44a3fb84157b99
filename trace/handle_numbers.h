// Small, stable numbers for the SDK's pointers, so that a trace reads "reader 1, taglist 3"
// and two recordings of the same session are the same text. Numbers count from 1 per kind in
// the order the SDK hands things out; 0 stands for NULL and -1 for a pointer the SDK never
// handed out (or that was given back).
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace korvel::trace {

enum class HandleKind { DEVICE_LIST, READER_LIST, DEVICE, READER, TAG_LIST, TAG, DATA };

class HandleNumbers {
  public:
    // A new number for what the SDK just handed out (0 for NULL). Devices and readers keep
    // theirs: the same handle in a later list is the same device or reader.
    int64_t Deliver(HandleKind kind, const void* pointer);
    // Gives `pointer` the number a trace names it by (a replay handing out what was recorded).
    void Assign(HandleKind kind, const void* pointer, int64_t number);
    int64_t Find(HandleKind kind, const void* pointer) const;
    // Forgets a list or data object given back, so that a new one at the same address gets a
    // new number. Forgetting a tag list forgets its tags too.
    void Forget(HandleKind kind, const void* pointer);
    // Tag records belong to the list that delivered them.
    void AddTagOfList(const void* list, const void* tag);

  private:
    std::map<std::pair<HandleKind, const void*>, int64_t> numbers_;
    std::map<HandleKind, int64_t> last_;
    std::map<const void*, std::vector<const void*>> tags_of_list_;
};

}  // namespace korvel::trace
