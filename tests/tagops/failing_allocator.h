// A test-only operator new that fails the k-th allocation the library makes, and the SDK
// wrappers that keep the simulator's own allocations out of the count.
#pragma once

#include <cstdint>

namespace korvel::test {

class FailingAllocator {
  public:
    // Counts the allocations made from now on; the `fail_at`-th throws std::bad_alloc (0: none).
    explicit FailingAllocator(std::uint64_t fail_at);
    // Stops counting and failing.
    ~FailingAllocator();
    FailingAllocator(const FailingAllocator&) = delete;
    FailingAllocator& operator=(const FailingAllocator&) = delete;

    // How many allocations were counted so far.
    static std::uint64_t Counted();
    // Whether the allocation meant to fail was reached.
    static bool Failed();
};

}  // namespace korvel::test
