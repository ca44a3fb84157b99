// OnScopeExit: runs a release when the scope ends, by return or by an exception passing, so that
// an SDK object taken in a scope is given back exactly once whatever leaves it. The release runs
// from a destructor, which a cancelled thread's unwinding cannot leave, so the thread is not
// cancelled inside it (an SDK may write or wait there, a recording one does): a cancel acts at
// the next cancellation point after it.
#pragma once

#include <utility>

#include "platform/platform.h"

namespace korvel {

template <typename Release>
class [[nodiscard]] OnScopeExit {
  public:
    explicit OnScopeExit(Release release) : release_(std::move(release)) {}
    ~OnScopeExit() {
        const platform::CancellationHeld not_here;
        release_();
    }
    OnScopeExit(const OnScopeExit&) = delete;
    OnScopeExit& operator=(const OnScopeExit&) = delete;

  private:
    Release release_;
};

}  // namespace korvel
