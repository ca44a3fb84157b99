// The log of SDK calls: what each call was given and what it returned, as numbers for tests
// and as one readable line for people (the host tool prints it with --trace); and the write
// log, every block write with its bytes and status.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "stapi_sim.h"

namespace stsim {

struct LoggedCall {
    std::string function;
    std::vector<int64_t> args;
    int64_t result = 0;
    std::string text;
};

// Builds one entry: Arg() for each argument, Result() for the return value, Note() for what
// the call handed out or what went wrong, then Commit().
class CallRecord {
  public:
    explicit CallRecord(const char* function);

    CallRecord& Arg(int64_t value, std::string text);
    // An argument the text shows but whose number is not logged (data bytes, say).
    CallRecord& TextArg(std::string text);
    // A logged number that an earlier argument's text already shows ("block 0 x1" is two).
    CallRecord& Number(int64_t value);
    CallRecord& Result(int64_t value, std::string text);
    CallRecord& Note(std::string text);
    void Commit();

  private:
    LoggedCall call_;
    std::vector<std::string> arg_texts_;
    std::string result_text_;
    std::string notes_;
    bool has_result_ = false;
};

class CallLog {
  public:
    // A deque: entries never move, so the text pointers handed out stay valid.
    const std::deque<LoggedCall>& Calls() const { return calls_; }
    void Add(LoggedCall call) {
        if (enabled_) {
            calls_.push_back(std::move(call));
        }
    }
    void Clear() { calls_.clear(); }
    size_t Count(std::string_view function) const;
    // Logging off drops every call from then on; the write log follows this switch too.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }

    const std::vector<StsimWrite>& Writes() const { return writes_; }
    void AddWrite(const StsimWrite& write) {
        if (enabled_) {
            writes_.push_back(write);
        }
    }

    // Empties both logs; the switch stays as it was.
    void Reset() {
        calls_.clear();
        writes_.clear();
    }

  private:
    std::deque<LoggedCall> calls_;
    std::vector<StsimWrite> writes_;
    // Off until something asks: a host that never reads the log must not pay for it, which
    // in a long session is memory without end (some 300 bytes a call). stsim_reset and
    // stsim_set_call_logging turn it on; loading a field keeps the switch as it was.
    bool enabled_ = false;
};

CallLog& TheCallLog();

}  // namespace stsim
