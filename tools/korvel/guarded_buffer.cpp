#include "guarded_buffer.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "guard_pages.h"
#include "terminal.h"

namespace korvel::tool {
namespace {

// Exit status of a tool stopped by a text longer than its buffer.
constexpr int OVERFLOW_EXIT = 3;

// Wider than a progress line gets (progress.cpp's survey line with the largest numbers is
// under 100 characters), for a console where erasing means writing over it.
constexpr std::size_t PROGRESS_WIDTH_MOST = 100;

// The inaccessible span after each buffer: reserved address space, which costs no memory. A
// text that outgrows its room is copied in one go, and a copy may store its last bytes first
// (glibc's memcpy runs backwards for large copies), so the first fault can land as far past
// the room as the text is long. On 64-bit systems the span is far larger than any text the
// library could hold in memory to copy; where address space is scarce (a 32-bit process, a
// limit on it) it shrinks to what can be had, down to GUARD_BYTES_LEAST.
constexpr std::size_t GUARD_BYTES_MOST =
    sizeof(void*) >= 8 ? std::size_t{1} << 36 : std::size_t{1} << 28;
constexpr std::size_t GUARD_BYTES_LEAST = std::size_t{1} << 20;

// The guard pages of the live buffers, for the fault handler. A handful at most are alive at a
// time (one per export call), so a small fixed table suffices and needs no allocation.
struct Guard {
    char* pages = nullptr;  // the room's first page; its pages are opened as they are touched
    const char* begin = nullptr;
    const char* end = nullptr;
    char message[256] = "";  // composed beforehand: the fault handler only writes it
    int length = 0;
};
constexpr int GUARDS = 8;
Guard guards[GUARDS];

// Runs in a fault handler, so it only writes and exits.
[[noreturn]] void StopOnOverflow(const Guard& guard) {
    korvel::platform::WriteErrorAndExit(guard.message, guard.length, OVERFLOW_EXIT);
}

const Guard* GuardAt(const void* address) {
    const char* at = static_cast<const char*>(address);
    for (const Guard& guard : guards) {
        if (guard.begin != nullptr && at >= guard.begin && at < guard.end) {
            return &guard;
        }
    }
    return nullptr;
}

// Whether `address` lies in a live buffer's room, whose pages Windows opens as they are touched.
bool InRoom(const void* address) {
    const char* at = static_cast<const char*>(address);
    for (const Guard& guard : guards) {
        if (guard.begin != nullptr && at >= guard.pages && at < guard.begin) {
            return true;
        }
    }
    return false;
}

// A fault in a live buffer's guard stops the tool; any other goes on its way.
void StopAtGuard(const void* address) {
    if (const Guard* guard = GuardAt(address)) {
        StopOnOverflow(*guard);
    }
}

}  // namespace

GuardedBuffer::GuardedBuffer(std::size_t room, const char* what, std::size_t least_room) {
    korvel::platform::InstallPageFaultHandler(InRoom, StopAtGuard);
    const std::size_t page = korvel::platform::PageSize();
    least_room = std::min(least_room, room);
    // All of it is reserved inaccessible, and only the room's pages are opened: they are zero
    // and cost nothing until the library writes to them. Where address space is scarce (a
    // 32-bit process) the guard, then the room, shrink to what can be had: a text longer than
    // a smaller room still stops at its guard.
    std::size_t data_size = 0;
    std::size_t guard_size = 0;
    for (;;) {
        data_size = (room + page - 1) / page * page;
        guard_size = GUARD_BYTES_MOST;
        while ((mapping_ = korvel::platform::ReservePages(data_size + guard_size)) == nullptr &&
               guard_size > GUARD_BYTES_LEAST) {
            guard_size /= 2;
        }
        // Halved while that is above the floor, then the floor itself: a room between the
        // floor and twice it must not be the last one tried.
        if (mapping_ != nullptr || room <= least_room) {
            break;
        }
        room = std::max(room / 2, least_room);
    }
    const auto unavailable = [&] {
        return BufferUnavailable("no memory for the " + std::to_string(room) + "-byte " + what +
                                 " buffer");
    };
    if (mapping_ == nullptr) {
        throw unavailable();
    }
    mapping_size_ = data_size + guard_size;
    char* guard_page = static_cast<char*>(mapping_) + data_size;
    Guard* free_guard = nullptr;
    for (Guard& guard : guards) {
        if (guard.begin == nullptr) {
            free_guard = &guard;
            break;
        }
    }
    if (free_guard == nullptr || !korvel::platform::OpenPages(mapping_, data_size)) {
        korvel::platform::ReleasePages(mapping_, mapping_size_);
        throw unavailable();
    }
    data_ = guard_page - room;
    room_ = room;
    free_guard->pages = static_cast<char*>(mapping_);
    free_guard->begin = guard_page;
    free_guard->end = guard_page + guard_size;
    // On a terminal the message starts on an erased line: a progress line may stand there,
    // which nothing else will clear before the tool stops.
    const std::string fresh_line = platform::IsTerminal(platform::STANDARD_ERROR)
                                       ? "\r" + platform::EraseToLineEnd(PROGRESS_WIDTH_MOST)
                                       : std::string();
    free_guard->length = std::snprintf(
        free_guard->message, sizeof free_guard->message,
        "%skorvel: the library wrote past the end of the %zu-byte %s buffer; stopped\n",
        fresh_line.c_str(), room, what);
}

GuardedBuffer::~GuardedBuffer() {
    const char* guard_page = data_ + room_;
    for (Guard& guard : guards) {
        if (guard.begin == guard_page) {
            guard = Guard{};
        }
    }
    korvel::platform::ReleasePages(mapping_, mapping_size_);
}

}  // namespace korvel::tool
