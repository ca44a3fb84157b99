#include "api/call_lock.h"

#include "platform/platform.h"

namespace korvel {

// In the static TLS block where the platform has one: it is there from the thread's start,
// so reading it needs no allocation, in a signal handler either, and tools that walk the
// threads' dynamically allocated TLS at exit (LeakSanitizer) never meet it.
#if defined(__ELF__)
#define KORVEL_STATIC_TLS __attribute__((tls_model("initial-exec")))
#else
#define KORVEL_STATIC_TLS
#endif

std::uint32_t ThisThreadNumber() {
    KORVEL_STATIC_TLS thread_local std::uint32_t number = 0;
    if (number == 0) {
        static std::atomic<std::uint32_t> last{0};
        do {
            number = last.fetch_add(1, std::memory_order_relaxed) + 1;
        } while (number == 0);
    }
    return number;
}

CallLock::CallLock() = default;

CallLock::Ticket CallLock::Acquire(bool& left_call) {
    const std::uint32_t self = ThisThreadNumber();
    left_call = false;
    std::uint32_t holder = 0;
    while (!holder_.compare_exchange_weak(holder, self, std::memory_order_acquire,
                                          std::memory_order_relaxed)) {
        if (holder == self) {
            left_call = true;
            break;
        }
        if (holder != 0) {
            holder_.wait(holder, std::memory_order_relaxed);
        }
        holder = 0;
    }
    if (left_by_fork_.exchange(false, std::memory_order_relaxed)) {
        left_call = true;
    }
    const Ticket ticket{generation_.load(std::memory_order_relaxed) + 1};
    generation_.store(ticket.generation, std::memory_order_relaxed);
    return ticket;
}

void CallLock::Release(const Ticket& ticket) {
    if (generation_.load(std::memory_order_relaxed) != ticket.generation) {
        return;  // taken over by a later call of this thread, which gives it back
    }
    holder_.store(0, std::memory_order_release);
    holder_.notify_one();
}

void CallLock::FreeInForkedChild() {
    // The forking thread may itself be inside a call (an SDK that forks): that call goes on.
    const std::uint32_t holder = holder_.load(std::memory_order_relaxed);
    if (holder != 0 && holder != ThisThreadNumber()) {
        generation_.fetch_add(1, std::memory_order_relaxed);
        left_by_fork_.store(true, std::memory_order_relaxed);
        holder_.store(0, std::memory_order_release);
    }
}

CallLock& TheCallLock() {
    static CallLock lock;
    static const bool watched = [] {
        platform::AfterForkInChild([] { lock.FreeInForkedChild(); });
        return true;
    }();
    (void)watched;
    return lock;
}

}  // namespace korvel
