// ForcedUnwind: what a catch-all must let pass. Cancelling a thread (pthread_cancel) on glibc
// unwinds its stack with an exception of this type; a handler that swallows it ends the process
// ("exception not rethrown"), so every catch (...) on a path a cancelled thread can take catches
// ForcedUnwind first and rethrows it. Where threads are not cancelled by unwinding, the type is
// one that nothing throws. Header-only, for the library and the simulator alike.
#pragma once

#if defined(__GLIBCXX__) && !defined(_WIN32)
#include <cxxabi.h>
#endif

namespace korvel {

#if defined(__GLIBCXX__) && !defined(_WIN32)
using ForcedUnwind = abi::__forced_unwind;
#else
struct ForcedUnwind {};
#endif

}  // namespace korvel

// Marks a function with a catch (ForcedUnwind&). The unwinding has no C++ object, so libstdc++
// binds the handler's reference to null, which UndefinedBehaviorSanitizer reports as undefined
// behaviour; the reference is never used. The function's own code is left unchecked (GCC drops
// the null check alone only outside templates); what it calls keeps its checks.
#if defined(__GLIBCXX__) && !defined(_WIN32)
#define KORVEL_CATCHES_FORCED_UNWIND __attribute__((no_sanitize("undefined")))
#else
#define KORVEL_CATCHES_FORCED_UNWIND
#endif
