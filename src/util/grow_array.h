// GrowArray: the library's one container, a growable array of byte values, integer values or
// text pairs.
//
// Its storage is allocated up front (capacity 10) and grows in steps: appending when count + 1
// has reached the capacity first moves the elements into new storage of count + 1 + step
// elements. Every slot of the storage always holds a value-initialised element, so the slots of
// a text-pair array beyond the count are pairs of empty texts. Clearing keeps the storage.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace korvel {

template <typename Element>
class GrowArray {
  public:
    static constexpr std::uint32_t kInitialCapacity = 10;
    static constexpr std::uint32_t kGrowthStep = 10;

    GrowArray() : storage_(std::make_unique<Element[]>(kInitialCapacity)) {}
    GrowArray(const GrowArray&) = delete;
    GrowArray& operator=(const GrowArray&) = delete;
    virtual ~GrowArray() = default;

    std::uint32_t Count() const { return count_; }
    std::uint32_t Capacity() const { return capacity_; }
    bool Empty() const { return count_ == 0; }

    Element& operator[](std::uint32_t index) { return storage_[index]; }
    const Element& operator[](std::uint32_t index) const { return storage_[index]; }

    const Element* begin() const { return storage_.get(); }
    const Element* end() const { return storage_.get() + count_; }
    Element* begin() { return storage_.get(); }
    Element* end() { return storage_.get() + count_; }

    // Keeps the storage; the slots given up hold empty elements again.
    void Clear() {
        std::fill(storage_.get(), storage_.get() + count_, Element{});
        count_ = 0;
    }

    void Append(Element element) {
        if (count_ + 1 >= capacity_) {
            Grow(count_ + 1 + kGrowthStep);
        }
        storage_[count_] = std::move(element);
        ++count_;
    }

  private:
    void Grow(std::uint32_t new_capacity) {
        auto grown = std::make_unique<Element[]>(new_capacity);
        std::move(storage_.get(), storage_.get() + count_, grown.get());
        storage_ = std::move(grown);
        capacity_ = new_capacity;
    }

    std::unique_ptr<Element[]> storage_;
    std::uint32_t count_ = 0;
    std::uint32_t capacity_ = kInitialCapacity;
};

using ByteArray = GrowArray<std::uint8_t>;
using IntArray = GrowArray<std::int32_t>;

}  // namespace korvel
