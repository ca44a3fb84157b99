// What the library asks of the platform's threads: a word after a fork, and no cancellation
// where a cancelled thread's unwinding could not pass.
#include "platform/platform.h"

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace korvel::platform {

#if !defined(_WIN32)

void AfterForkInChild(void (*handler)()) { pthread_atfork(nullptr, nullptr, handler); }

CancellationHeld::CancellationHeld() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous_); }

CancellationHeld::~CancellationHeld() { pthread_setcancelstate(previous_, nullptr); }

#else

// Windows has no fork, and ends threads without unwinding them.
void AfterForkInChild(void (*)()) {}

CancellationHeld::CancellationHeld() = default;

CancellationHeld::~CancellationHeld() = default;

#endif

}  // namespace korvel::platform
