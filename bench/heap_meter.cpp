#include "heap_meter.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace bench {
namespace {

// Counting costs a look-up per allocation, so it runs only between ResetHeapPeak and
// HeapPeakAboveStart. Blocks from before that are given back during it lower the count: what
// is measured is the growth of the heap.
bool metering = false;
long long in_use = 0;
long long peak = 0;

void* Take(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    if (metering) {
        in_use += static_cast<long long>(malloc_usable_size(block));
        if (in_use > peak) {
            peak = in_use;
        }
    }
    return block;
}

void Give(void* block) {
    if (block != nullptr) {
        if (metering) {
            in_use -= static_cast<long long>(malloc_usable_size(block));
        }
        std::free(block);
    }
}

}  // namespace

void ResetHeapPeak() {
    in_use = 0;
    peak = 0;
    metering = true;
}

std::size_t HeapPeakAboveStart() {
    metering = false;
    return static_cast<std::size_t>(peak);
}

}  // namespace bench

// The bench is single-threaded, so plain counters do.
void* operator new(std::size_t size) { return bench::Take(size); }
void* operator new[](std::size_t size) { return bench::Take(size); }
void operator delete(void* block) noexcept { bench::Give(block); }
void operator delete[](void* block) noexcept { bench::Give(block); }
void operator delete(void* block, std::size_t) noexcept { bench::Give(block); }
void operator delete[](void* block, std::size_t) noexcept { bench::Give(block); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return bench::Take(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* block, const std::nothrow_t&) noexcept { bench::Give(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { bench::Give(block); }
