// A thread cancelled while the library writes: its progress lines into a standard output that
// nobody reads (a full pipe, as from a host whose log reader stalled), or an SDK's release that
// reaches a cancellation point (the recording stapi writes its trace there). The thread must end
// cancelled and the host go on. Each case runs in a child process, so that an abort fails the
// case instead of ending the test program.
#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "korvel.h"
#include "named_cases.h"
#include "stdout_capture.h"
#include "tag_ops_fixture.h"
#include "temp_dir.h"
#include "util/on_scope_exit.h"

namespace korvel::test {
namespace {

// The state of a thread of this process as /proc shows it: 'S' while it waits in a call.
char ThreadState(pid_t thread) {
    const std::string text = ReadFile("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() ? text[end + 2] : '?';
}

struct CallOnThread {
    std::function<int()> call;
    pid_t thread_id = 0;
};

void* RunCall(void* argument) {
    auto* run = static_cast<CallOnThread*>(argument);
    run->thread_id = gettid();
    run->call();
    return nullptr;
}

struct WriteCase {
    const char* name;
    std::function<int()> call;  // holds lines in a walk over the tag list
};
using ::korvel::test::PrintTo;

class CancelledLogWriteTest : public TagOpsTest, public ::testing::WithParamInterface<WriteCase> {};

// 1,500 tags without the accepted prefix: their walk holds some 40 to 60 KB of lines, which are
// written with one write at its end.
void ArrangeALongWalk() {
    for (int i = 0; i < 1500; ++i) {
        AddTag(IdBytes{0x11, 0x22, 0x33});
    }
}

// Standard output is a pipe with room for two pages, enough for the lines before the walk and
// not for the walk's: the call blocks writing these, and is cancelled there.
TEST_P(CancelledLogWriteTest, ThreadEndsCancelledAndTheNextCallWorks) {
    ArrangeALongWalk();
    std::size_t before_walk = 0;
    {
        StdoutCapture log;
        GetParam().call();
        const std::string text = log.Text();
        before_walk = std::min(text.find("** Tag: "), text.find("** Bad mask"));
        ASSERT_LT(before_walk + 8192, text.size()) << text.substr(0, 200);
    }
    EXPECT_EXIT(
        {
            int ends[2];
            if (pipe(ends) != 0) {
                std::_Exit(20);
            }
            const int capacity = fcntl(ends[1], F_GETPIPE_SZ);
            const std::string filling(static_cast<std::size_t>(capacity - 8192), 'x');
            if (write(ends[1], filling.data(), filling.size()) !=
                static_cast<ssize_t>(filling.size())) {
                std::_Exit(21);
            }
            std::fflush(stdout);
            setvbuf(stdout, nullptr, _IONBF, 0);
            dup2(ends[1], STDOUT_FILENO);
            CallOnThread run{GetParam().call};
            pthread_t thread{};
            pthread_create(&thread, nullptr, &RunCall, &run);
            // Past the lines before the walk, and waiting: in the write of the walk's lines.
            for (int queued = 0;;) {
                ioctl(ends[0], FIONREAD, &queued);
                if (static_cast<std::size_t>(queued) >= filling.size() + before_walk &&
                    run.thread_id != 0 && ThreadState(run.thread_id) == 'S') {
                    break;
                }
                sched_yield();
            }
            pthread_cancel(thread);
            void* result = nullptr;
            pthread_join(thread, &result);
            if (result != PTHREAD_CANCELED) {
                std::_Exit(22);
            }
            // The host drops the stalled log; the next call works.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            std::_Exit(GetPower() == 15 ? 0 : 23);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CancelledLogWriteTest,
    ::testing::Values(WriteCase{"CheckTag",
                                [] {
                                    char text[64] = "";
                                    return CheckTag(HexOf(AcceptedId(1)).c_str(), text);
                                }},
                      WriteCase{"ReadTags",
                                [] {
                                    char text[256] = "";
                                    return ReadTags(text, 1);
                                }},
                      WriteCase{"SignTag", [] { return SignTag(HexOf(AcceptedId(1)).c_str()); }}),
    CaseName());

// A release that reaches a cancellation point, as an SDK's release may (the recording stapi
// writes its trace line there), after a cancel arrived: the release runs to its end, and the
// cancel acts at the next cancellation point, where unwinding can pass.
TEST(CancelledReleaseTest, ACancelPendingAtAReleaseActsAfterIt) {
#if defined(__SANITIZE_ADDRESS__)
    // The thread's end reads the stack that the unwinding left poisoned (google/sanitizers#1399).
    GTEST_SKIP() << "AddressSanitizer misreads a thread cancelled out of a libc call";
#endif
    EXPECT_EXIT(
        {
            static int released = 0;
            pthread_t thread{};
            pthread_create(
                &thread, nullptr,
                [](void*) -> void* {
                    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
                    pthread_cancel(pthread_self());
                    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
                    {
                        const OnScopeExit release([] {
                            const int null = open("/dev/null", O_WRONLY);
                            released = write(null, "x", 1);
                            close(null);
                        });
                    }
                    pthread_testcancel();
                    return nullptr;
                },
                nullptr);
            void* result = nullptr;
            pthread_join(thread, &result);
            std::_Exit(result == PTHREAD_CANCELED && released == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvel::test
