/*
 * Follows the library's log through a pipe and keeps one line on standard error up to date while
 * work goes on. A reader thread and the thread that owns Progress share one State: both drain the
 * pipe with the mutex held, and the bytes go through Take, which cuts them into lines, to Follow,
 * which updates the counts. Drawing is left to the reader thread, while the owner marks where work
 * begins and ends. The destructor stops the thread before it closes the pipe.
 */
#include "progress.h"

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "checked_input.h"
#include "terminal.h"

namespace korvel::tool {
namespace {

using Clock = std::chrono::steady_clock;

// Work that lasts less than this shows no progress line at all.
constexpr auto QUIET_FOR = std::chrono::seconds(1);
// Passed to WaitForBytes as its wait, so the thread also comes round to redraw the seconds and to
// notice `stopping` when no log line arrives.
constexpr int TICK_MS = 100;

// The number after `prefix` in `line`, or -1.
int NumberAfter(std::string_view line, std::string_view prefix) {
    // The prefix may stand anywhere in the line: "Number of attempts = 5" gives 5, and a prefix
    // with no digit right after it gives -1.
    const size_t at = line.find(prefix);
    if (at == std::string_view::npos) {
        return -1;
    }
    int value = 0;
    bool any = false;
    for (size_t i = at + prefix.size(); i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        any = true;
    }
    return any ? value : -1;
}

}  // namespace

struct Progress::State {
    enum class Work { NONE, OPEN, SURVEY };

    int pipe = -1;
    FILE* log = nullptr;
    std::mutex mutex;
    std::thread reader;
    // Set by the destructor under the mutex and read by Run under it.
    bool stopping = false;

    std::string pending;  // a log line not yet ended
    Work work = Work::NONE;
    Clock::time_point started;
    int open_attempts = 0;
    int series = 1;  // the survey runs once, or at both power settings
    int series_now = 0;
    int attempt = 0;
    int attempts = 0;
    // A set, because a tag seen again in a later attempt must count once.
    std::set<std::string> tags;
    bool shown = false;
    std::string drawn;  // the line on the terminal while shown

    // All of the pipe that can be read now; true while the pipe is open.
    bool Drain() {
        char buffer[4096];
        for (;;) {
            const long got = platform::ReadArrived(pipe, buffer, sizeof buffer);
            if (got > 0) {
                Take(std::string_view(buffer, static_cast<size_t>(got)));
                continue;
            }
            return got == 0;  // -1: the write end is closed; 0: nothing more for now
        }
    }

    void Take(std::string_view bytes) {
        pending.append(bytes);
        // A read can end in the middle of a line: "Att" waits in pending until "empt 2\n"
        // completes it, and both Follow and the log get whole lines.
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end + 1);
            pending.erase(0, end + 1);
            Follow(line);
            if (log != nullptr) {
                // The log may go to the same terminal, so the progress line is erased first. Draw
                // puts it back later, as Clear has reset `shown`.
                Clear();
                std::fwrite(line.data(), 1, line.size(), log);
                std::fflush(log);
            }
        }
    }

    // What the library's log says about the work.
    void Follow(std::string_view line) {
        if (line.find("Powers are differs") != std::string_view::npos) {
            series = 2;
        } else if (line.find("Powers are equal") != std::string_view::npos) {
            series = 1;
        } else if (const int n = NumberAfter(line, "Number of attempts = "); n >= 0) {
            // This line opens a series. With two power settings it comes twice, so after the
            // second one and "Attempt 1" the text reads "power setting 2 of 2: attempt 1 of ...".
            // The tags are kept across both.
            ++series_now;
            attempts = n;
            attempt = 0;
        } else if (const int k = NumberAfter(line, "Attempt "); k >= 0) {
            attempt = k;
        } else if (line.starts_with("** Tag: ")) {
            // 8 is the length of "** Tag: ". The line end is cut off below so that it does not
            // become part of the id.
            std::string_view id = line.substr(8);
            while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) {
                id.remove_suffix(1);
            }
            if (id.starts_with(ACCEPTED_PREFIX)) {
                tags.emplace(id);
            }
        }
    }

    std::string Text() const {
        // Whole seconds, cut and not rounded: 1.9 s shows as 1. The opening line therefore changes
        // about once a second even without news from the log.
        const long seconds =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
        if (work == Work::OPEN) {
            return "korvel: looking for the reader, up to " + std::to_string(open_attempts) +
                   " attempts (" + std::to_string(seconds) + " s)";
        }
        std::string text = "korvel: survey";
        if (series > 1) {
            text +=
                ", power setting " + std::to_string(series_now) + " of " + std::to_string(series);
        }
        return text + ": attempt " + std::to_string(attempt) + " of " + std::to_string(attempts) +
               ", " + std::to_string(tags.size()) + (tags.size() == 1 ? " tag" : " tags") +
               " so far";
    }

    void Draw() {
        if (work == Work::NONE || Clock::now() - started < QUIET_FOR) {
            return;
        }
        const std::string text = Text();
        if (shown && text == drawn) {
            return;  // nothing new: the terminal is spared a redraw
        }
        // How many characters of the old line would stick out behind the new one: 50 before and 47
        // now leaves 3 to erase.
        const size_t longer = shown && drawn.size() > text.size() ? drawn.size() - text.size() : 0;
        const std::string line = "\r" + text + platform::EraseToLineEnd(longer);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        drawn = text;
        shown = true;
    }

    void Clear() {
        if (shown) {
            const std::string line = "\r" + platform::EraseToLineEnd(drawn.size());
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fflush(stderr);
            shown = false;
        }
    }

    void Run() {
        for (;;) {
            // Waits without the mutex, so that the owner can call Begin, End or Settle meanwhile.
            // If the owner has already drained the pipe, Drain simply finds nothing.
            platform::WaitForBytes(pipe, TICK_MS);
            std::lock_guard<std::mutex> lock(mutex);
            const bool open = Drain();
            // Tested after Drain, so bytes that arrived before the stop are still passed on.
            if (stopping || !open) {
                return;
            }
            Draw();
        }
    }

    void Begin(Work what) {
        std::lock_guard<std::mutex> lock(mutex);
        // Drained before the reset, so that lines already in the pipe from earlier work do not
        // count for the new one.
        Drain();
        work = what;
        started = Clock::now();
        series = 1;
        series_now = 0;
        attempt = 0;
        attempts = 0;
        tags.clear();
    }
};

Progress::Progress(int pipe_read, FILE* log) : state_(std::make_unique<State>()) {
    state_->pipe = pipe_read;
    state_->log = log;
    // Started last, when pipe and log are set. The raw pointer stays valid because the destructor
    // joins the thread before state_ is freed.
    state_->reader = std::thread([state = state_.get()] { state->Run(); });
}

Progress::~Progress() {
    Settle();
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
    }
    if (state_->reader.joinable()) {
        // Joined without holding the mutex, which Run needs to finish its round; the pipe is
        // closed afterwards because the thread reads it until then.
        state_->reader.join();
    }
    platform::Close(state_->pipe);
}

void Progress::BeginOpen(int attempts) {
    state_->Begin(State::Work::OPEN);
    state_->open_attempts = attempts;
}

void Progress::BeginSurvey(int attempts) {
    state_->Begin(State::Work::SURVEY);
    state_->attempts = attempts;
}

void Progress::End() {
    // Flushed before the lock is taken: if the pipe is full, the flush waits until the reader
    // thread empties it, and that thread needs the mutex.
    std::fflush(stdout);
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->Drain();
    // Set before the mutex is released, so the reader thread cannot draw the line again once it is
    // cleared.
    state_->work = State::Work::NONE;
    state_->Clear();
}

// Leaves `work` as it is, unlike End: if the work goes on, the line comes back on a later round.
void Progress::Settle() {
    std::fflush(stdout);  // the library's lines, into the pipe
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->Drain();
    state_->Clear();
}

}  // namespace korvel::tool
