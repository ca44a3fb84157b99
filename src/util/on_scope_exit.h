// OnScopeExit: runs a release when the scope ends, by return or by an exception passing, so that
// an SDK object taken in a scope is given back exactly once whatever leaves it.
#pragma once

#include <utility>

namespace korvel {

template <typename Release>
class [[nodiscard]] OnScopeExit {
  public:
    explicit OnScopeExit(Release release) : release_(std::move(release)) {}
    ~OnScopeExit() { release_(); }
    OnScopeExit(const OnScopeExit&) = delete;
    OnScopeExit& operator=(const OnScopeExit&) = delete;

  private:
    Release release_;
};

}  // namespace korvel
