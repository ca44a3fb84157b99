// Appends trace lines to the file named by STAPI_RECORD_TRACE (created as trace_file.h says).
// Each line is flushed as it is written, so a host that crashes leaves every call before the
// crash in the trace. A trace that cannot be written is reported once on standard error and
// removed, since what it holds is not the session; the calls go on unrecorded.
#pragma once

#include <cstdio>
#include <string>

#include "environment_names.h"

namespace korvel::record {

inline constexpr const char* TRACE_VARIABLE = platform::RECORD_TRACE_VARIABLE;

class TraceWriter {
  public:
    TraceWriter() = default;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;
    ~TraceWriter();

    // Creates (or empties) the trace file and writes its header line naming `sdk`.
    void Start(const std::string& sdk);
    // Whether lines are still being written.
    bool Writing() const { return file_ != nullptr; }
    void Append(const std::string& line);
    // For what went wrong outside the file (out of memory): said once, then nothing is written.
    void Abandon(const std::string& why);

  private:
    void Fail(const std::string& why);

    std::string path_;
    std::FILE* file_ = nullptr;
    bool reported_ = false;
};

}  // namespace korvel::record
