// CallLock: the library's one lock, held by every export for its whole run, so that calls a
// host lets overlap run one after the other. A call does not always give it back: a host may
// leave a call by longjmp, or its __except may handle an SDK exception, which on Windows skips
// the frames between without running their destructors. So the lock knows the thread that holds
// it, and a call arriving on that very thread takes it over instead of waiting for itself: the
// earlier call was left and is gone. What it held stays where the next OpenReader or CloseReader
// finds it, or is lost (a tag list the SDK still counts as handed out). The same holds for a
// call from a signal handler that interrupted a call on its thread: it runs, and the
// interrupted call, which cannot be told from a left one, finishes without the lock.
// A child forked while another thread held the lock has no such thread: the lock is free there.
// Taking and waiting need no other lock, so a signal handler never waits for its own thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace korvel {

class CallLock {
  public:
    // What one call holds, given back by Release.
    struct Ticket {
        std::uint32_t generation = 0;
    };

    CallLock();
    CallLock(const CallLock&) = delete;
    CallLock& operator=(const CallLock&) = delete;

    // Waits until no other thread holds the lock and takes it. `left_call` is set when the lock
    // was taken from a call that was left without returning (on this thread, or on a thread
    // that a fork left behind).
    Ticket Acquire(bool& left_call);
    // Gives the lock back, unless a later call of this thread took it over meanwhile.
    void Release(const Ticket& ticket);

    // In a forked child: the lock held by a thread of the parent is free.
    void FreeInForkedChild();

  private:
    std::atomic<std::uint32_t> holder_{0};  // the holding thread's number; 0 when free
    // Written by the holder only (its signal handlers included), read by it and by the next
    // holder after the hand-over: which call holds the lock now.
    std::atomic<std::uint32_t> generation_{0};
    std::atomic<bool> left_by_fork_{false};
};

// The lock of the exports.
CallLock& TheCallLock();

// The thread's number for CallLock: never 0, never shared by two threads alive together.
std::uint32_t ThisThreadNumber();

}  // namespace korvel
