#include "korvel_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace korvel::test {
namespace {

std::vector<std::string> ChildEnvironment(const ToolCall& call) {
    std::vector<std::string> environment;
    const auto replaced = [&](const std::string& entry) {
        for (const auto& [name, value] : call.environment) {
            if (entry.starts_with(name + "=")) {
                return true;
            }
        }
        return entry.starts_with("STAPI_SIM_FIELD=") || entry.starts_with("KORVEL_LIBRARY=") ||
               entry.starts_with("TZ=");
    };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!replaced(*entry)) {
            environment.emplace_back(*entry);
        }
    }
    environment.push_back("TZ=UTC");
    for (const auto& [name, value] : call.environment) {
        environment.push_back(name + "=" + value);
    }
    return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        read = ends[0];
        write = ends[1];
    }
};

}  // namespace

ToolRun RunKorvel(const ToolCall& call) {
    // A tool that exits before reading all its input must not kill the test with SIGPIPE.
    static const bool ignoring_sigpipe = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)ignoring_sigpipe;
    Pipe input;
    Pipe output;
    Pipe errors;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.read, 0);
    if (call.stdout_file.empty()) {
        posix_spawn_file_actions_adddup2(&actions, output.write, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, call.stdout_file.c_str(), O_WRONLY, 0);
    }
    // A terminal for standard error: the master end is read like the pipe would be.
    int terminal = -1;
    std::string terminal_name;
    if (call.stderr_terminal) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        terminal_name = ptsname(terminal);
        posix_spawn_file_actions_addopen(&actions, 2, terminal_name.c_str(), O_RDWR | O_NOCTTY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, errors.write, 2);
    }

    for (const int descriptor : call.closed) {
        posix_spawn_file_actions_addclose(&actions, descriptor);
    }

    std::vector<std::string> argv_texts = {call.program};
    argv_texts.insert(argv_texts.end(), call.args.begin(), call.args.end());
    std::vector<std::string> environment = ChildEnvironment(call);
    std::vector<char*> argv = Pointers(argv_texts);
    std::vector<char*> envp = Pointers(environment);

    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, call.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(input.read);
    close(output.write);
    close(errors.write);
    // The test holds the terminal's other end open too, so that no hang-up loses what korvel
    // wrote last; the terminal is read to its end once standard output has closed.
    int terminal_kept = -1;
    if (terminal >= 0) {
        close(errors.read);
        errors.read = terminal;
        terminal_kept = open(terminal_name.c_str(), O_RDWR | O_NOCTTY);
    }
    if (spawned != 0) {
        close(input.write);
        close(output.read);
        close(errors.read);
        throw std::runtime_error(std::string("cannot start korvel: ") + std::strerror(spawned));
    }

    // Feed standard input and drain both outputs together, so no pipe fills up and blocks.
    ToolRun run;
    size_t written = 0;
    int input_fd = input.write;
    if (call.input.empty()) {
        close(input_fd);
        input_fd = -1;
    }
    int open_outputs = 2;
    while (open_outputs > 0) {
        pollfd fds[3] = {
            {output.read, POLLIN, 0}, {errors.read, POLLIN, 0}, {input_fd, POLLOUT, 0}};
        if (poll(fds, input_fd >= 0 ? 3 : 2, -1) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(got));
            } else {
                close(fds[i].fd);
                (i == 0 ? output.read : errors.read) = -1;
                --open_outputs;
                if (i == 0 && terminal_kept >= 0 && errors.read >= 0) {
                    siginfo_t exited{};
                    waitid(P_PID, static_cast<id_t>(child), &exited, WEXITED | WNOWAIT);
                    fcntl(errors.read, F_SETFL, O_NONBLOCK);
                    for (ssize_t more; (more = read(errors.read, buffer, sizeof buffer)) > 0;) {
                        run.err.append(buffer, static_cast<size_t>(more));
                    }
                    close(errors.read);
                    close(terminal_kept);
                    errors.read = -1;
                    --open_outputs;
                }
            }
        }
        if (input_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t put =
                write(input_fd, call.input.data() + written, call.input.size() - written);
            if (put > 0) {
                written += static_cast<size_t>(put);
            }
            if (put <= 0 || written == call.input.size()) {
                close(input_fd);
                input_fd = -1;
            }
        }
    }
    if (input_fd >= 0) {
        close(input_fd);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peak_rss_kib = usage.ru_maxrss;
    return run;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string Describe(const ToolRun& run) {
    return "exit " + std::to_string(run.exit_code) + "\n--- stdout:\n" + run.out + "--- stderr:\n" +
           run.err;
}

}  // namespace korvel::test
