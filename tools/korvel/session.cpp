#include "session.h"

#include "library_texts.h"

namespace korvel::tool {
namespace {

// The settings file the library reads: Korvel.ini beside the host executable, korvel here.
std::string SettingsFile() {
    const std::string directory = ExecutableDirectory();
    return directory.empty() ? "Korvel.ini beside korvel" : directory + "/Korvel.ini";
}

}  // namespace

bool Session::Open() {
    if (!reader_.Open(open_attempts_)) {
        Print(Failure("open", reader_.LastError()));
        return false;
    }
    // OpenReader reports only that it found a reader; a refused Power1 from Korvel.ini stays
    // behind as the last status.
    const LibraryError after = reader_.LastError();
    if (after.status != KORVEL_STATUS_SUCCESS) {
        output_.ErrorLine("warning " + StatusLabel(after.status) + ": " +
                          WithEnglish(after.text, after.english) +
                          ", left by OpenReader applying Power1 of " + SettingsFile());
    }
    return true;
}

Result Session::Execute(const Request& request) {
    Result result = RunRequest(reader_, request);
    AttachTrace(result);
    return result;
}

int Session::Run(const Request& request) { return Print(Execute(request)); }

int Session::Print(Result result) {
    if (!result.traced) {
        AttachTrace(result);
    }
    output_.Emit(result);
    return ExitCode(result);
}

void Session::Close() {
    reader_.Close();
    if (trace_ != nullptr) {
        Print(Success("close"));
    }
}

void Session::AttachTrace(Result& result) {
    if (trace_ != nullptr) {
        result.traced = true;
        result.trace = trace_->Take();
    }
}

}  // namespace korvel::tool
