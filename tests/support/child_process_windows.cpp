// The Windows runner: CreateProcess with pipes on the three standard streams. Anonymous pipes
// have no poll: both outputs are drained by peeking at them in turn, so that neither fills up
// and blocks the child. The POSIX-only parts of a call (files, a terminal, closed streams) are
// refused rather than left out quietly.
#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "child_environment.h"
#include "child_process.h"

namespace korvel::test {
namespace {

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    // `child_reads`: the child gets the read end (standard input), else the write end.
    explicit Pipe(bool child_reads) {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!CreatePipe(&read, &write, &inheritable, 0)) {
            throw std::runtime_error("CreatePipe failed");
        }
        SetHandleInformation(child_reads ? write : read, HANDLE_FLAG_INHERIT, 0);
    }
};

void Close(HANDLE& handle) {
    if (handle != nullptr) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

// The program and its arguments as one command line, each quoted as the C runtime splits it.
std::string CommandLine(const ChildCall& call) {
    std::string line;
    std::vector<std::string> words = {call.program};
    words.insert(words.end(), call.args.begin(), call.args.end());
    for (const std::string& word : words) {
        line += line.empty() ? "\"" : " \"";
        size_t backslashes = 0;
        for (const char c : word) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes before a quote are doubled, and the quote escaped.
            line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, '\\');
        line += '"';
    }
    return line;
}

// Appends what `pipe` holds now; false once the child's end is closed and it is empty.
bool DrainAvailable(HANDLE pipe, std::string& text) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
        return false;
    }
    while (available > 0) {
        char buffer[4096];
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &got,
                      nullptr) ||
            got == 0) {
            return false;
        }
        text.append(buffer, got);
        available -= got;
    }
    return true;
}

}  // namespace

struct Child::Running {
    PROCESS_INFORMATION process{};
    bool reaped = false;
    std::chrono::seconds timeout{};
    HANDLE output = nullptr;
    HANDLE errors = nullptr;
};

Child::Child(const ChildCall& call) : running_(std::make_unique<Running>()) {
    if (!call.stdout_file.empty() || !call.stderr_file.empty() || call.stderr_terminal ||
        !call.closed.empty()) {
        throw std::runtime_error("files, terminals and closed streams are for POSIX children");
    }
    std::vector<std::string> inherited;
    char* block = GetEnvironmentStringsA();
    for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
        inherited.emplace_back(entry);
    }
    FreeEnvironmentStringsA(block);
    std::string environment;
    for (const std::string& entry : ChildEnvironment(inherited, call, true)) {
        environment.append(entry).push_back('\0');
    }
    environment.push_back('\0');

    Pipe input(true);
    Pipe output(false);
    Pipe errors(false);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.read;
    startup.hStdOutput = output.write;
    startup.hStdError = errors.write;
    // On a busy machine Wine now and then cannot start a program at all (ERROR_INTERNAL_ERROR,
    // before any of its code runs), as wine-run.sh also sees: that start, and only that, is
    // tried again, a few times.
    BOOL started = FALSE;
    DWORD start_error = 0;
    for (int attempt = 1; attempt <= 3 && !started; ++attempt) {
        std::string command_line = CommandLine(call);
        started = CreateProcessA(call.program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                 0, environment.data(), nullptr, &startup, &running_->process);
        start_error = started ? 0 : GetLastError();
        if (start_error != ERROR_INTERNAL_ERROR) {
            break;
        }
    }
    Close(input.read);
    Close(output.write);
    Close(errors.write);
    running_->output = output.read;
    running_->errors = errors.read;
    if (!started) {
        running_->reaped = true;
        Close(input.write);
        Close(running_->output);
        Close(running_->errors);
        throw std::runtime_error("cannot start " + call.program + ": error " +
                                 std::to_string(start_error));
    }
    // Short inputs only: the pipe's buffer holds them before the child reads.
    DWORD put = 0;
    if (!call.input.empty()) {
        WriteFile(input.write, call.input.data(), static_cast<DWORD>(call.input.size()), &put,
                  nullptr);
    }
    Close(input.write);
    running_->timeout = call.timeout;
}

Child::~Child() {
    if (!running_->reaped) {
        Kill();
        WaitForSingleObject(running_->process.hProcess, INFINITE);
    }
    Close(running_->output);
    Close(running_->errors);
    Close(running_->process.hProcess);
    Close(running_->process.hThread);
}

void Child::Kill() {
    if (!running_->reaped) {
        TerminateProcess(running_->process.hProcess, 1);
    }
}

ChildRun Child::Wait() {
    Running& child = *running_;
    ChildRun run;
    const ULONGLONG deadline = GetTickCount64() + 1000ULL * child.timeout.count();
    bool output_open = true;
    bool errors_open = true;
    while (output_open || errors_open) {
        output_open = output_open && DrainAvailable(child.output, run.out);
        errors_open = errors_open && DrainAvailable(child.errors, run.err);
        if (GetTickCount64() > deadline) {
            Kill();
            run.timed_out = true;
            break;
        }
        // Nothing to read: wait a little for the child to write or end.
        if (output_open || errors_open) {
            WaitForSingleObject(child.process.hProcess, 10);
        }
    }
    WaitForSingleObject(child.process.hProcess, INFINITE);
    DrainAvailable(child.output, run.out);
    DrainAvailable(child.errors, run.err);
    child.reaped = true;
    DWORD exit_code = 0;
    GetExitCodeProcess(child.process.hProcess, &exit_code);
    run.exit_code = run.timed_out ? -1 : static_cast<int>(exit_code);
    return run;
}

}  // namespace korvel::test
