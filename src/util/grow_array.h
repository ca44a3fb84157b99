// GrowArray: the library's one container, a growable array of byte values, integer values or
// text pairs.
//
// Its storage is allocated up front (capacity 10) and grows in steps: appending when count + 1
// has reached the capacity first makes the storage count + 1 + step elements, the elements
// keeping their order. Every slot of the storage always holds a value-initialised element, so
// the slots of a text-pair array beyond the count are pairs of empty texts. Clearing keeps the
// storage.
//
// The slots live in a std::vector whose size is the capacity. The vector reserves memory by
// doubling and moves the elements when it must reallocate, so growing by a fixed step still
// costs amortised constant time per element: a list of 65535 text pairs is built in linear
// time, where moving every element on every step would take quadratic time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace korvel {

template <typename Element>
class GrowArray {
  public:
    static constexpr std::uint32_t INITIAL_CAPACITY = 10;
    static constexpr std::uint32_t GROWTH_STEP = 10;

    GrowArray() : storage_(INITIAL_CAPACITY) {}
    GrowArray(const GrowArray&) = delete;
    GrowArray& operator=(const GrowArray&) = delete;
    virtual ~GrowArray() = default;

    std::uint32_t Count() const { return count_; }
    std::uint32_t Capacity() const { return static_cast<std::uint32_t>(storage_.size()); }
    bool Empty() const { return count_ == 0; }

    Element& operator[](std::uint32_t index) { return storage_[index]; }
    const Element& operator[](std::uint32_t index) const { return storage_[index]; }

    const Element* begin() const { return storage_.data(); }
    const Element* end() const { return storage_.data() + count_; }
    Element* begin() { return storage_.data(); }
    Element* end() { return storage_.data() + count_; }

    // Keeps the storage; the slots given up hold empty elements again.
    void Clear() {
        std::fill(begin(), end(), Element{});
        count_ = 0;
    }

    void Append(Element element) {
        if (count_ + 1 >= Capacity()) {
            storage_.resize(count_ + 1 + GROWTH_STEP);
        }
        storage_[count_] = std::move(element);
        ++count_;
    }

  private:
    std::vector<Element> storage_;
    std::uint32_t count_ = 0;
};

using ByteArray = GrowArray<std::uint8_t>;
using IntArray = GrowArray<std::int32_t>;

}  // namespace korvel
