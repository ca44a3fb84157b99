// The replacement operator new of the barrier tests, and a wrapper around each SDK function
// (linked in with --wrap) that suspends the count while the simulator runs: only allocations
// the library makes are counted and failed.
#include "failing_allocator.h"

#include <cstdlib>
#include <new>

#include "stapi.h"

namespace korvel::test {
namespace {

bool counting = false;
bool in_sdk = false;
std::uint64_t counted = 0;
std::uint64_t fail_at = 0;
bool failed = false;

// The allocation of `size` bytes, or nullptr where the k-th counted one is to fail.
void* Allocate(std::size_t size) {
    if (counting && !in_sdk) {
        ++counted;
        if (counted == fail_at) {
            failed = true;
            return nullptr;
        }
    }
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

// Marks the simulator's time inside one SDK call.
class InSdk {
  public:
    InSdk() : outer_(in_sdk) { in_sdk = true; }
    ~InSdk() { in_sdk = outer_; }
    InSdk(const InSdk&) = delete;
    InSdk& operator=(const InSdk&) = delete;

  private:
    bool outer_;
};

FailingAllocator::FailingAllocator(std::uint64_t fail) {
    counted = 0;
    fail_at = fail;
    failed = false;
    counting = true;
}

FailingAllocator::~FailingAllocator() { counting = false; }

std::uint64_t FailingAllocator::Counted() { return counted; }

bool FailingAllocator::Failed() { return failed; }

}  // namespace korvel::test

void* operator new(std::size_t size) {
    void* memory = korvel::test::Allocate(size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

void* operator new[](std::size_t size) { return operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return korvel::test::Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return korvel::test::Allocate(size);
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

// Each SDK function the library imports, run with the count suspended. The names keep C
// linkage inside the namespace, so the linker's --wrap finds them.
#define KORVEL_WRAP_SDK(result, name, parameters, arguments) \
    extern "C" result __real_##name parameters;              \
    extern "C" result __wrap_##name parameters {             \
        const InSdk in_sdk;                                  \
        return __real_##name arguments;                      \
    }

namespace korvel::test {

KORVEL_WRAP_SDK(std::uint32_t, SkyeTek_DiscoverDevices, (StDevice * *devices), (devices))
KORVEL_WRAP_SDK(std::uint32_t, SkyeTek_DiscoverReaders,
                (StDevice * devices, std::uint32_t count, StReader** readers),
                (devices, count, readers))
KORVEL_WRAP_SDK(void, SkyeTek_FreeDevices, (StDevice * devices, std::uint32_t count),
                (devices, count))
KORVEL_WRAP_SDK(void, SkyeTek_FreeReaders, (StReader * readers, std::uint32_t count),
                (readers, count))
KORVEL_WRAP_SDK(std::int32_t, SkyeTek_GetTags,
                (StReader reader, std::uint32_t type, StTag*** tags, std::uint16_t* count),
                (reader, type, tags, count))
KORVEL_WRAP_SDK(std::int32_t, SkyeTek_FreeTags,
                (StReader reader, StTag** tags, std::uint16_t count), (reader, tags, count))
KORVEL_WRAP_SDK(std::int32_t, SkyeTek_ReadTagData,
                (StReader reader, StTag* tag, StAddress* address, std::uint8_t flags,
                 std::uint8_t lock, StData** data),
                (reader, tag, address, flags, lock, data))
KORVEL_WRAP_SDK(std::int32_t, SkyeTek_WriteTagData,
                (StReader reader, StTag* tag, StAddress* address, std::uint8_t flags,
                 std::uint8_t lock, StData* data),
                (reader, tag, address, flags, lock, data))
KORVEL_WRAP_SDK(std::int32_t, SkyeTek_GetSystemParameter,
                (StReader reader, std::uint32_t parameter, StData** data),
                (reader, parameter, data))
KORVEL_WRAP_SDK(std::int32_t, SkyeTek_SetSystemParameter,
                (StReader reader, std::uint32_t parameter, StData* data), (reader, parameter, data))
KORVEL_WRAP_SDK(StData*, SkyeTek_AllocateData, (std::uint32_t size), (size))
KORVEL_WRAP_SDK(void, SkyeTek_FreeData, (StData * data), (data))

}  // namespace korvel::test
