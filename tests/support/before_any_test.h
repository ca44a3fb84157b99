// What a test program saw before its first test ran: the library's state right after loading,
// before any test could touch it. A GoogleTest environment records it once, at the start.
#pragma once

#include <gtest/gtest.h>

namespace korvel::test {

template <class State>
class BeforeAnyTest : public ::testing::Environment {
  public:
    explicit BeforeAnyTest(State (*record)()) : record_(record) {}
    void SetUp() override { state_ = record_(); }
    const State& Recorded() const { return state_; }

  private:
    State (*record_)();
    State state_{};
};

// Registers `record` to run before the first test; GoogleTest owns the environment. Call it
// in a namespace-scope initializer: `const auto& LOADED = RecordBeforeAnyTest(&ReadState);`.
template <class State>
const BeforeAnyTest<State>& RecordBeforeAnyTest(State (*record)()) {
    auto* environment = new BeforeAnyTest<State>(record);
    ::testing::AddGlobalTestEnvironment(environment);
    return *environment;
}

}  // namespace korvel::test
