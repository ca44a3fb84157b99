#include "heap_meter.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace bench {
namespace {

std::size_t in_use = 0;
std::size_t peak = 0;
std::size_t start = 0;

void* Take(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    in_use += malloc_usable_size(block);
    if (in_use > peak) {
        peak = in_use;
    }
    return block;
}

void Give(void* block) {
    if (block != nullptr) {
        in_use -= malloc_usable_size(block);
        std::free(block);
    }
}

}  // namespace

void ResetHeapPeak() {
    start = in_use;
    peak = in_use;
}

std::size_t HeapPeakAboveStart() { return peak - start; }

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
