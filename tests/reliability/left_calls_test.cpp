// Calls a host leaves without their returning: by siglongjmp out of a pause or out of an SDK
// call, in a child forked while another thread is inside a call, and re-entered from a signal
// handler on the calling thread. None of them may make a later call wait forever, and what the
// left call held is accounted: given back by CloseReader, or still out with the SDK.
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "korvel.h"
#include "stdout_capture.h"
#include "tag_ops_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// GCC says so with a macro, Clang through __has_feature.
#if defined(__SANITIZE_THREAD__)
#define KORVEL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KORVEL_THREAD_SANITIZER 1
#endif
#endif

namespace korvel::test {
namespace {

sigjmp_buf left_call_jump;

// What a left call had allocated is lost with it, by design: not a leak for LeakSanitizer.
class LostOnPurpose {
  public:
    LostOnPurpose() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~LostOnPurpose() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    LostOnPurpose(const LostOnPurpose&) = delete;
    LostOnPurpose& operator=(const LostOnPurpose&) = delete;
};

// A signal whose handler leaves the interrupted call for good.
void JumpOut(int) { siglongjmp(left_call_jump, 1); }

// The library's pause, interrupted by that signal.
void SleepAndJumpOut(std::uint32_t) { pthread_kill(pthread_self(), SIGUSR1); }

class SignalAction {
  public:
    SignalAction(int signal, void (*handler)(int)) : signal_(signal) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &previous_);
    }
    ~SignalAction() { sigaction(signal_, &previous_, nullptr); }
    SignalAction(const SignalAction&) = delete;
    SignalAction& operator=(const SignalAction&) = delete;

  private:
    int signal_;
    struct sigaction previous_ {};
};

class LeftCallTest : public TagOpsTest {
  protected:
    void SetUp() override {
        TagOpsTest::SetUp();
        tag_ = AddTag(AcceptedId(1));
        PutRecord(tag_, ValidRecord(AcceptedId(1), EXAMPLE_DAY, 1));
        survey_ = HexOf(AcceptedId(1)) + ":" + EXAMPLE_DATE + ";";
    }

    // A survey that works and logs, after whatever came before.
    void ExpectAWorkingSurvey() {
        StdoutCapture log;
        char buffer[256] = "";
        EXPECT_EQ(ReadTags(buffer, 1), 1) << Explain();
        EXPECT_EQ(std::string(buffer), survey_);
        EXPECT_NE(log.Text().find("** Tag: " + HexOf(AcceptedId(1)) + "\n"), std::string::npos)
            << "the survey's lines are written, not held for a walk that never ended";
    }

    int tag_ = -1;
    std::string survey_;
};

TEST_F(LeftCallTest, SiglongjmpOutOfTheSurveyPauseLeavesTheLibraryServing) {
    const SignalAction jump(SIGUSR1, &JumpOut);
    const platform::Sleeper previous = platform::SetSleeper(&SleepAndJumpOut);
    int result = -1;
    {
        StdoutCapture log;
        char buffer[256] = "";
        const LostOnPurpose survey_list;
        if (sigsetjmp(left_call_jump, 1) == 0) {
            result = ReadTags(buffer, 2);
        }
    }
    platform::SetSleeper(previous);
    EXPECT_EQ(result, -1) << "ReadTags was left, not returned from";
    // The tag list went back before the pause: only the reader's lists are out.
    EXPECT_EQ(stsim_outstanding(), 2u);
    EXPECT_EQ(GetPower(), 15) << Explain();
    ExpectAWorkingSurvey();
    // And another thread's call is not kept waiting by the call that was left.
    int other = 0;
    std::thread([&other] { other = GetPower(); }).join();
    EXPECT_EQ(other, 15);
}

// Left inside the walk of a scan, in the simulated reader's delay for a block read: the tag list
// and the walk's held lines are never ended by the call. Run in a child process, since the
// simulator keeps the lock of the call it was in for this thread.
TEST_F(LeftCallTest, SiglongjmpOutOfAnSdkCallLeavesTheTagListAccountedAndTheLogFlowing) {
    EXPECT_EXIT(
        {
            const SignalAction jump(SIGALRM, &JumpOut);
            StsimLatency slow{};
            slow.block_read_us = 2000000000u;
            stsim_set_latency(&slow);
            itimerval timer{};
            timer.it_value.tv_usec = 20000;
            setitimer(ITIMER_REAL, &timer, nullptr);
            char buffer[256] = "";
            if (sigsetjmp(left_call_jump, 1) == 0) {
                ReadTags(buffer, 1);
                std::_Exit(10);  // not left
            }
            stsim_set_latency_profile("zero");
            // The reader's two lists and the left scan's tag list.
            if (stsim_outstanding() != 3u) {
                std::_Exit(11);
            }
            if (GetPower() != 15) {
                std::_Exit(12);
            }
            ExpectAWorkingSurvey();
            CloseReader();
            const bool accounted = stsim_outstanding() == 1u && stsim_release_errors() == 0u;
            std::_Exit(::testing::Test::HasFailure() ? 13 : accounted ? 0 : 14);
        },
        ::testing::ExitedWithCode(0), "");
}

std::atomic<bool> paused{false};
std::atomic<bool> resume{false};
void PauseUntilResumed(std::uint32_t) {
    paused = true;
    paused.notify_all();
    resume.wait(false);
}

// Forked while another thread is inside a call: that thread does not exist in the child, whose
// first call must not wait for it.
TEST_F(LeftCallTest, AChildForkedMidCallServesItsFirstCall) {
    paused = false;
    resume = false;
    const platform::Sleeper previous = platform::SetSleeper(&PauseUntilResumed);
    std::thread inside([] {
        char buffer[256] = "";
        ReadTags(buffer, 1);
    });
    paused.wait(false);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        alarm(30);      // a hang ends the child by a signal, which the parent reports
        resume = true;  // the child's own survey pauses without waiting
        StdoutCapture log;
        char buffer[256] = "";
        const bool served = GetPower() == 15 && ReadTags(buffer, 1) == 1 && buffer == survey_;
        std::_Exit(served ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    resume = true;
    resume.notify_all();
    inside.join();
    platform::SetSleeper(previous);
    EXPECT_TRUE(WIFEXITED(status)) << "the child's call hung (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(GetPower(), 15) << "the parent's lock came back from the thread that held it";
}

// A signal handler on the calling thread that calls the library while the call it interrupted
// waits beneath it: the handler's call is served, the interrupted call then finishes with its
// progress lines written, and the lock is free afterwards.
std::atomic<int> handler_power{0};
void CallFromHandler(int) { handler_power = GetPower(); }
void SleepAndSignal(std::uint32_t) { pthread_kill(pthread_self(), SIGUSR2); }

TEST_F(LeftCallTest, ACallFromASignalHandlerIsServedAndTheInterruptedCallFinishes) {
#if defined(KORVEL_THREAD_SANITIZER)
    GTEST_SKIP() << "ThreadSanitizer reports the library's calls in a signal handler as "
                    "signal-unsafe, which they are: the test makes them on purpose";
#endif
    handler_power = 0;
    const SignalAction reenter(SIGUSR2, &CallFromHandler);
    const platform::Sleeper previous = platform::SetSleeper(&SleepAndSignal);
    StdoutCapture log;
    char buffer[256] = "";
    EXPECT_EQ(ReadTags(buffer, 2), 1) << Explain();
    platform::SetSleeper(previous);
    EXPECT_EQ(handler_power.load(), 15);
    EXPECT_EQ(std::string(buffer), survey_) << "the interrupted survey went on to its end";
    int other = 0;
    std::thread([&other] { other = GetPower(); }).join();
    EXPECT_EQ(other, 15) << "the lock is free once both calls ended";
    ExpectAWorkingSurvey();
}

}  // namespace
}  // namespace korvel::test
