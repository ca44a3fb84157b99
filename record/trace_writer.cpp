#include "trace_writer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "environment.h"
#include "trace_file.h"
#include "trace_format.h"

namespace korvel::record {

TraceWriter::~TraceWriter() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void TraceWriter::Start(const std::string& sdk) {
    const std::string path = platform::EnvironmentValue(TRACE_VARIABLE);
    if (path.empty()) {
        Fail(std::string(TRACE_VARIABLE) + " does not name a trace file");
        return;
    }
    path_ = path;
    std::string why;
    file_ = trace::CreateTraceFile(path_, why);
    if (file_ == nullptr) {
        Fail(why);
        return;
    }
    Append(trace::ToLine(trace::HeaderLine(sdk)));
}

void TraceWriter::Append(const std::string& line) {
    if (file_ == nullptr) {
        return;
    }
    // A stdio failure need not set errno, and a stale value would be reported as the reason.
    errno = 0;
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF ||
        std::fflush(file_) != 0) {
        Fail(errno != 0 ? std::strerror(errno) : "write failed");
    }
}

void TraceWriter::Abandon(const std::string& why) { Fail(why); }

void TraceWriter::Fail(const std::string& why) {
    // Taken before file_ is cleared, since the message mentions removal only if a file was open.
    const bool started = file_ != nullptr;
    if (started) {
        trace::RemoveTraceFile(file_, path_);
        file_ = nullptr;
    }
    if (!reported_) {
        reported_ = true;
        // Empty when Start found no path, so the message reads "the trace:" without a gap.
        const std::string where = path_.empty() ? std::string() : " " + path_;
        std::fprintf(stderr,
                     "stapi record: cannot write the trace%s: %s; %sSDK calls go on unrecorded\n",
                     where.c_str(), why.c_str(), started ? "it is removed, and " : "");
    }
}

}  // namespace korvel::record
