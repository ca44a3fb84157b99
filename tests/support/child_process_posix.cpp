// The POSIX runner: posix_spawnp with pipes on the three standard streams, drained together
// with poll so that no pipe fills up and blocks the child.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include "child_environment.h"
#include "child_process.h"

extern char** environ;

namespace korvel::test {
namespace {

// The pointers borrow the strings' own storage, so `texts` must stay alive and unchanged until the
// spawn call has used them. The closing null pointer is how argv and envp mark their end.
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
        // Close-on-exec keeps these descriptors out of the child, which gets just the copies made
        // by dup2, as those drop the flag. A child holding the write end of its own input would
        // never see that input end.
        if (pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        read = ends[0];
        write = ends[1];
    }
};

// Resets the descriptor to -1, so closing twice does nothing. Wait and the destructor both rely on
// this when they close the same fields.
void Close(int& descriptor) {
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
}

}  // namespace

// While `reaped` is false, `pid` names a child that still has to be waited for. A descriptor of -1
// is closed or was never opened.
struct Child::Running {
    pid_t pid = 0;
    bool reaped = false;
    std::string input;
    std::chrono::seconds timeout{};
    int input_fd = -1;
    int output_fd = -1;
    int errors_fd = -1;
    int terminal_kept = -1;  // the terminal's other end, held open by the test
};

Child::Child(const ChildCall& call) : running_(std::make_unique<Running>()) {
    // A child that exits before reading all its input must not kill the test with SIGPIPE.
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
    } else if (!call.stderr_file.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, call.stderr_file.c_str(), O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, errors.write, 2);
    }

    // File actions run in the child in the order they were added, so these closes come after the
    // redirections and win over them.
    for (const int descriptor : call.closed) {
        posix_spawn_file_actions_addclose(&actions, descriptor);
    }

    std::vector<std::string> argv_texts = {call.program};
    argv_texts.insert(argv_texts.end(), call.args.begin(), call.args.end());
    std::vector<std::string> inherited;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        inherited.emplace_back(*entry);
    }
    std::vector<std::string> environment = ChildEnvironment(inherited, call, false);
    std::vector<char*> argv = Pointers(argv_texts);
    std::vector<char*> envp = Pointers(environment);

    // The result is the error number itself, 0 on success, which is why the message further down
    // formats `spawned` and not errno.
    const int spawned = posix_spawnp(&running_->pid, call.program.c_str(), &actions, nullptr,
                                     argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The test must drop its copies of the child's ends. While it held a write end, reading that
    // output would never reach its end, even after the child had exited.
    close(input.read);
    close(output.write);
    close(errors.write);
    // The test holds the terminal's other end open too, so that no hang-up loses what the child
    // wrote last; the terminal is read to its end once standard output has closed.
    if (terminal >= 0) {
        // The terminal takes the place of the unused error pipe, so Wait reads standard error
        // through one descriptor in either case.
        close(errors.read);
        errors.read = terminal;
        running_->terminal_kept = open(terminal_name.c_str(), O_RDWR | O_NOCTTY);
    }
    running_->input_fd = input.write;
    running_->output_fd = output.read;
    running_->errors_fd = errors.read;
    // A constructor that throws gets no destructor call, so the descriptors have to be closed
    // here.
    if (spawned != 0) {
        running_->reaped = true;
        Close(running_->input_fd);
        Close(running_->output_fd);
        Close(running_->errors_fd);
        Close(running_->terminal_kept);
        throw std::runtime_error("cannot start " + call.program + ": " + std::strerror(spawned));
    }
    running_->input = call.input;
    running_->timeout = call.timeout;
}

Child::~Child() {
    if (!running_->reaped) {
        Kill();
        int status = 0;
        waitpid(running_->pid, &status, 0);
    }
    Close(running_->input_fd);
    Close(running_->output_fd);
    Close(running_->errors_fd);
    Close(running_->terminal_kept);
}

// Sends the signal without collecting the child, which Wait or the destructor does later. Once the
// child is reaped its process ID may belong to another process, hence the check.
void Child::Kill() {
    if (!running_->reaped) {
        ::kill(running_->pid, SIGKILL);
    }
}

ChildRun Child::Wait() {
    Running& child = *running_;
    ChildRun run;
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + child.timeout;
    size_t written = 0;
    // With nothing to feed, closing at once lets a child that reads its input see the end
    // immediately.
    if (child.input.empty()) {
        Close(child.input_fd);
    } else {
        // A blocking write of more than the pipe holds would wait for a child that waits in
        // turn for its own full output pipe to be read.
        fcntl(child.input_fd, F_SETFL, O_NONBLOCK);
    }
    // Counts the outputs not yet read to their end. The loop stops at zero, even if the child left
    // part of its input unread.
    int open_outputs = 2;
    while (open_outputs > 0) {
        // poll skips entries with a negative descriptor, so an output already closed can stay in
        // the array. The input comes last so that a count of 2 leaves it out.
        pollfd fds[3] = {{child.output_fd, POLLIN, 0},
                         {child.errors_fd, POLLIN, 0},
                         {child.input_fd, POLLOUT, 0}};
        // Rounding up turns a remaining 0.4 ms into 1 ms instead of a zero timeout that would
        // report the limit early. The clamp to 0 matters because a negative timeout makes poll
        // wait forever.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const int ready = poll(fds, child.input_fd >= 0 ? 3 : 2,
                               static_cast<int>(std::max<long>(left.count(), 0)));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready == 0) {
            if (run.timed_out) {
                break;  // killed, and still something holds its outputs open
            }
            // The first expiry kills the child and allows one more second to collect what it had
            // written. A second expiry ends the loop.
            Kill();
            run.timed_out = true;
            deadline = Clock::now() + std::chrono::seconds(1);
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up may arrive without POLLIN, and the read that follows is what finds the end
            // of the output.
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(got));
                continue;
            }
            Close(i == 0 ? child.output_fd : child.errors_fd);
            --open_outputs;
            // The held terminal end means standard error never reports its own end, so the end of
            // standard output triggers the last drain. WNOWAIT leaves the exited child for wait4
            // to collect, and non-blocking reads stop once the terminal is empty.
            if (i == 0 && child.terminal_kept >= 0 && child.errors_fd >= 0) {
                siginfo_t exited{};
                waitid(P_PID, static_cast<id_t>(child.pid), &exited, WEXITED | WNOWAIT);
                fcntl(child.errors_fd, F_SETFL, O_NONBLOCK);
                for (ssize_t more; (more = read(child.errors_fd, buffer, sizeof buffer)) > 0;) {
                    run.err.append(buffer, static_cast<size_t>(more));
                }
                Close(child.errors_fd);
                Close(child.terminal_kept);
                --open_outputs;
            }
        }
        // POLLERR means the child closed its input. The write then fails, and the input is given
        // up without failing the run.
        if (child.input_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t put =
                write(child.input_fd, child.input.data() + written, child.input.size() - written);
            if (put > 0) {
                written += static_cast<size_t>(put);
            } else if (put < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            if (put <= 0 || written == child.input.size()) {
                Close(child.input_fd);
            }
        }
    }
    Close(child.input_fd);
    Close(child.output_fd);
    Close(child.errors_fd);
    Close(child.terminal_kept);
    if (run.timed_out) {
        Kill();
    }
    int status = 0;
    rusage usage{};
    // wait4 also returns the resource usage, from which the peak size comes. `reaped` is set
    // before the result is checked, so the destructor does not wait again.
    const pid_t waited = wait4(child.pid, &status, 0, &usage);
    child.reaped = true;
    if (waited != child.pid) {
        throw std::runtime_error(std::string("cannot wait for the child: ") + std::strerror(errno));
    }
    // A child ending with `exit 3` gives 3, while one ended by SIGKILL gives -1.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peak_rss_kib = usage.ru_maxrss;
    return run;
}

}  // namespace korvel::test
