// What a host that uses threads carelessly gets: calls that overlap are served one after the
// other, never mixed, and a thread cancelled while the library pauses ends cleanly, leaving the
// library free for the next call.
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "korvel.h"
#include "named_cases.h"
#include "stdout_capture.h"
#include "tag_ops_fixture.h"

namespace korvel::test {
namespace {

constexpr int THREADS = 8;
constexpr int ROUNDS = 200;
constexpr int TAGS = 3;

class OverlappingCallsTest : public TagOpsTest {
  protected:
    void SetUp() override {
        TagOpsTest::SetUp();
        for (std::uint8_t serial = 1; serial <= TAGS; ++serial) {
            const IdBytes id = AcceptedId(serial);
            ids_.push_back(HexOf(id));
            tags_.push_back(AddTag(id));
            PutRecord(tags_.back(), ValidRecord(id, EXAMPLE_DAY, 1));
        }
    }

    // The pairs of status and text a call may leave: any other pair is two calls mixed.
    bool ConsistentError(const ErrorReport& report) const {
        switch (report.status) {
            case KORVEL_STATUS_SUCCESS:
                // OpenReader sets the status and leaves the text of the failure before it.
                return true;
            case KORVEL_STATUS_NO_READER:
                return report.text == NO_READER_TEXT;
            case KORVEL_STATUS_BAD_POWER:
                return report.text == BAD_POWER_TEXT;
            case KORVEL_STATUS_TAG_NOT_FOUND:
                for (const std::string& id : ids_) {
                    if (report.text == TAG_NOT_FOUND_TEXT + id) {
                        return true;
                    }
                }
                return false;
            default:
                return false;
        }
    }

    // A survey text is whole entries "ID:DATE;" or "ID:;" of the field's tags.
    bool WholeSurvey(const std::string& text) const {
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find(';', at);
            if (end == std::string::npos) {
                return false;
            }
            const std::string entry = text.substr(at, end - at);
            bool known = false;
            for (const std::string& id : ids_) {
                known = known || entry == id + ":" || entry == id + ":" + EXAMPLE_DATE;
            }
            if (!known) {
                return false;
            }
            at = end + 1;
        }
        return true;
    }

    // One thread's share: ROUNDS turns through the exports, each result and each error report
    // checked. Returns what went wrong, empty when nothing did.
    std::string Hammer(int thread) const {
        const std::string& id = ids_[static_cast<std::size_t>(thread % TAGS)];
        for (int round = 0; round < ROUNDS; ++round) {
            char text[512] = "";
            std::string failure;
            const auto expect = [&](bool good, const char* what) {
                if (!good && failure.empty()) {
                    failure = std::string(what) + " in round " + std::to_string(round);
                }
            };
            switch ((thread + round) % 9) {
                case 0:
                    expect(SignTag(id.c_str()) <= 1, "SignTag");
                    break;
                case 1:
                    expect(ClearSign(id.c_str()) <= 1, "ClearSign");
                    break;
                case 2: {
                    const int result = CheckTag(id.c_str(), text);
                    expect(result == 0 || std::string(text) == std::string("/1/") + EXAMPLE_DATE,
                           "CheckTag");
                    break;
                }
                case 3:
                    expect(ReadTags(text, 1) <= 1 && WholeSurvey(text), "ReadTags");
                    break;
                case 4:
                    expect(SetPower(round % 2 == 0 ? 20 : 40) <= 1, "SetPower");
                    break;
                case 5: {
                    const int power = GetPower();
                    expect(power == -1 || (power >= 5 && power <= 30), "GetPower");
                    break;
                }
                case 6:
                    expect(ReaderVersion(text) <= 1, "ReaderVersion");
                    break;
                case 7:
                    // Closing and opening again: calls between see no reader, consistently.
                    if (thread == 0) {
                        expect(CloseReader() == 1, "CloseReader");
                    } else if (thread == 1) {
                        expect(OpenReader(1) == 1, "OpenReader");
                    }
                    break;
                default:
                    expect(GetOptimalPower() >= -1, "GetOptimalPower");
                    break;
            }
            expect(ConsistentError(LastError()), "GetError");
            if (!failure.empty()) {
                return failure;
            }
        }
        return "";
    }

    std::vector<std::string> ids_;
    std::vector<int> tags_;
};

// Before the library took a lock around each call, this crashed or mixed calls.
TEST_F(OverlappingCallsTest, CallsFromEightThreadsAreServedOneAtATime) {
    std::vector<std::string> failures(THREADS);
    {
        StdoutCapture log;  // eight threads' progress lines, of no interest here
        std::vector<std::thread> threads;
        for (int i = 0; i < THREADS; ++i) {
            threads.emplace_back([this, i, &failures] { failures[i] = Hammer(i); });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    for (int i = 0; i < THREADS; ++i) {
        EXPECT_EQ(failures[i], "") << "thread " << i;
    }
    // Each write of a record was whole: the tag holds a record or none, never half of each.
    for (int i = 0; i < TAGS; ++i) {
        const RecordBytes record = RecordOf(tags_[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(record ==
                        ValidRecord(AcceptedId(static_cast<std::uint8_t>(i + 1)), EXAMPLE_DAY, 1) ||
                    record == RecordBytes{})
            << "tag " << i;
    }
    // And the library is as good as new.
    ASSERT_EQ(OpenReader(1), 1) << Explain();
    char check[64] = "";
    EXPECT_EQ(SignTag(ids_[0].c_str()), 1) << Explain();
    EXPECT_EQ(CheckTag(ids_[0].c_str(), check), 1) << Explain();
    EXPECT_EQ(std::string(check), std::string("/1/") + EXAMPLE_DATE);
}

// A sleeper that never returns: it waits in pause(), a cancellation point as the real sleeper's
// nanosleep is, so that the thread can only leave it by being cancelled.
std::atomic<bool> sleeper_entered{false};
void SleepUntilCancelled(std::uint32_t) {
    sleeper_entered = true;
    for (;;) {
        pause();
    }
}

struct CancelCase {
    const char* name;
    std::function<void()> arrange;  // with the reader open
    std::function<int()> call;      // pauses, and is cancelled there
    std::function<void()> check;    // afterwards: the state left, and a next call that works
};
using ::korvel::test::PrintTo;

class CancelledCallTest : public TagOpsTest, public ::testing::WithParamInterface<CancelCase> {
  protected:
    void SetUp() override {
        TagOpsTest::SetUp();
        id_ = AcceptedId(1);
        tag_ = AddTag(id_);
        PutRecord(tag_, ValidRecord(id_, EXAMPLE_DAY, 1));
    }

    IdBytes id_;
    int tag_ = -1;
};

// Runs `call` on a thread of its own and cancels the thread, once it waits in the library's
// pause when `in_pause`, else at once; expects the thread to end cancelled.
void CancelInsideCall(const std::function<int()>& call, bool in_pause) {
    sleeper_entered = false;
    const platform::Sleeper previous = platform::SetSleeper(&SleepUntilCancelled);
    StdoutCapture log;
    pthread_t thread{};
    ASSERT_EQ(pthread_create(
                  &thread, nullptr,
                  [](void* body) -> void* {
                      (*static_cast<const std::function<int()>*>(body))();
                      return nullptr;
                  },
                  const_cast<std::function<int()>*>(&call)),
              0);
    while (in_pause && !sleeper_entered) {
        std::this_thread::yield();
    }
    ASSERT_EQ(pthread_cancel(thread), 0);
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);
    EXPECT_EQ(result, PTHREAD_CANCELED);
    platform::SetSleeper(previous);
}

// ThreadSanitizer misses the unlocks made while a cancelled thread unwinds, and then reports
// the next lock as a double lock; in any other build a lock left held would hang the next call.
#if defined(__SANITIZE_THREAD__)
#define KORVEL_SKIP_UNDER_THREAD_SANITIZER() \
    GTEST_SKIP() << "ThreadSanitizer misses a cancelled thread's unlocks"
#else
#define KORVEL_SKIP_UNDER_THREAD_SANITIZER() (void)0
#endif

TEST_P(CancelledCallTest, ThreadEndsAndTheLibraryServesTheNextCall) {
    KORVEL_SKIP_UNDER_THREAD_SANITIZER();
    GetParam().arrange();
    CancelInsideCall(GetParam().call, true);
    GetParam().check();
}

// Cancelled inside an SDK call, in the simulated reader's delay: the unwinding passes through
// the simulator and the library, and both are free afterwards.
class CancelledSdkCallTest : public TagOpsTest {};

TEST_F(CancelledSdkCallTest, UnwindsThroughTheSimulatorAndLeavesBothFree) {
    KORVEL_SKIP_UNDER_THREAD_SANITIZER();
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer does not see a cancellation's unwinding: the redzones of the frames it
    // passes stay poisoned, and its own next check reports them (google/sanitizers#1399).
    GTEST_SKIP() << "AddressSanitizer misreads a thread cancelled out of a libc call";
#endif
    StsimLatency slow{};
    slow.parameter_us = 4000000000u;  // over an hour: the thread can only leave by cancellation
    stsim_set_latency(&slow);
    CancelInsideCall([] { return GetPower(); }, false);
    stsim_set_latency_profile("zero");
    EXPECT_EQ(stsim_outstanding(), 2u) << "the reader's two lists, and nothing else";
    EXPECT_EQ(stsim_release_errors(), 0u);
    EXPECT_EQ(GetPower(), 15) << Explain();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CancelledCallTest,
    ::testing::Values(CancelCase{"ReadTagsInItsSurveyPause", [] {},
                                 [] {
                                     char buffer[256] = "";
                                     return ReadTags(buffer, 2);
                                 },
                                 [] {
                                     // The tag list was given back before the pause; the reader
                                     // stays open.
                                     EXPECT_EQ(stsim_outstanding(), 2u);
                                     EXPECT_EQ(stsim_count_calls("SkyeTek_GetTags"),
                                               stsim_count_calls("SkyeTek_FreeTags"));
                                     char buffer[256] = "";
                                     EXPECT_EQ(ReadTags(buffer, 1), 1) << Explain();
                                     EXPECT_EQ(std::string(buffer),
                                               HexOf(AcceptedId(1)) + ":" + EXAMPLE_DATE + ";");
                                     EXPECT_EQ(LastError().status, KORVEL_STATUS_SUCCESS);
                                 }},
                      CancelCase{"OpenReaderInItsDiscoveryPause",
                                 [] {
                                     CloseReader();
                                     // The first attempt finds no reader and pauses; the second
                                     // would.
                                     stsim_reset();
                                     stsim_set_discovery(1, 1, 2);
                                 },
                                 [] { return OpenReader(3); },
                                 [] {
                                     // No reader is held, and the next open finds one.
                                     EXPECT_EQ(stsim_outstanding(), 0u);
                                     EXPECT_EQ(GetPower(), -1);
                                     EXPECT_EQ(LastError().status, KORVEL_STATUS_NO_READER);
                                     EXPECT_EQ(OpenReader(1), 1) << Explain();
                                     EXPECT_EQ(GetPower(), 15) << Explain();
                                 }}),
    CaseName());

}  // namespace
}  // namespace korvel::test
