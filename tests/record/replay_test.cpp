// The simulator replaying a trace: answers in order with the recorded bytes, accounting as
// ever, the first divergence kept with its call number, and traces it refuses to replay.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "named_cases.h"
#include "stapi_sim.h"
#include "temp_dir.h"

namespace {

using korvel::test::CaseName;
using korvel::test::PrintTo;
using korvel::test::TempDir;

const std::string HEADER = R"({"trace":"korvel-stapi-trace","version":1,"sdk":"vendor"})";

// Open a reader, list two tags (one without ID record), read a block, fail to read another,
// write one, give everything back; one system parameter read fails.
const std::vector<std::string> SESSION = {
    R"({"call":1,"fn":"SkyeTek_DiscoverDevices","args":{},"ret":1,"out":{"devicelist":1,"devices":[1]},"us":5})",
    R"({"call":2,"fn":"SkyeTek_DiscoverReaders","args":{"devicelist":1,"count":1},"ret":1,"out":{"readerlist":1,"readers":[4]}})",
    R"({"call":3,"fn":"SkyeTek_GetTags","args":{"reader":4,"type":33280},"ret":1,"out":{"count":2,"taglist":1,"tags":[{"tag":1,"reserved":7,"id":"3074257BF719000000000001"},{"tag":2,"reserved":0,"id":null}]}})",
    R"({"call":4,"fn":"SkyeTek_ReadTagData","args":{"reader":4,"tag":1,"start":0,"blocks":1,"flags":0,"lock":0},"ret":1,"out":{"data":1,"bytes":"1DBA"}})",
    R"({"call":5,"fn":"SkyeTek_FreeData","args":{"data":1}})",
    R"({"call":6,"fn":"SkyeTek_ReadTagData","args":{"reader":4,"tag":1,"start":1,"blocks":1,"flags":0,"lock":0},"ret":5,"out":{"data":0}})",
    R"({"call":7,"fn":"SkyeTek_AllocateData","args":{"size":2},"ret":2,"out":{"bytes":"0000"}})",
    R"({"call":8,"fn":"SkyeTek_WriteTagData","args":{"reader":4,"tag":1,"start":0,"blocks":1,"flags":0,"lock":0,"data":2,"bytes":"0491"},"ret":1})",
    R"({"call":9,"fn":"SkyeTek_FreeData","args":{"data":2}})",
    R"({"call":10,"fn":"SkyeTek_FreeTags","args":{"reader":4,"taglist":1,"count":2},"ret":1})",
    R"({"call":11,"fn":"SkyeTek_GetSystemParameter","args":{"reader":4,"parameter":18},"ret":9,"out":{"data":0}})",
    R"({"call":12,"fn":"SkyeTek_FreeReaders","args":{"readerlist":1,"count":1}})",
    R"({"call":13,"fn":"SkyeTek_FreeDevices","args":{"devicelist":1,"count":1}})",
};

// Joins the header and one line per call, each ended by a newline, the last one too. The calls are
// taken as they are: nothing renumbers them, so the caller must pass them with "call" running from
// 1.
std::string TraceText(const std::vector<std::string>& calls) {
    std::string text = HEADER + "\n";
    for (const std::string& call : calls) {
        text += call + "\n";
    }
    return text;
}

class ReplayTest : public ::testing::Test {
  protected:
    // The simulator is reached through free functions without a handle, so its state belongs to
    // the whole process. Resetting on both sides of a test keeps a loaded replay, a field or a
    // call count from reaching the next one.
    void SetUp() override { stsim_reset(); }
    void TearDown() override { stsim_reset(); }

    // Writes the text to a file first, because the simulator loads a trace by path only. ASSERT_EQ
    // needs a void function and returns from this one alone, so a refused trace is reported here
    // with the simulator's own words.
    void Load(const std::string& text) {
        const std::string path = dir_.Write("session.trace", text);
        char error[256] = "";
        ASSERT_EQ(stsim_replay_load(path.c_str(), error, sizeof error), 1) << error;
    }

    // Calls 1 to 3 of SESSION, as a host makes them.
    void Open() {
        // The trace's handle numbers become pointers here: device list 1, reader 4, tags 1 and 2.
        // The simulator later turns such a pointer back into its number to compare arguments, so
        // tests must pass on the pointers received and not make up their own.
        ASSERT_EQ(SkyeTek_DiscoverDevices(&devices_), 1u);
        ASSERT_EQ(SkyeTek_DiscoverReaders(devices_, 1, &readers_), 1u);
        reader_ = readers_[0];
        // The constant has to equal the 33280 that call 3 records as "type"; with another value
        // the session would diverge here, before any test reaches its own part.
        ASSERT_EQ(SkyeTek_GetTags(reader_, STAPI_TAG_TYPE_INVENTORY, &tags_, &count_), 1);
        ASSERT_EQ(count_, 2);
    }

    StsimReplay State() {
        // A result of 1 means that a replay is loaded, also after it diverged. Tests that expect
        // the replay to be over call stsim_replay_state themselves and look for 0.
        StsimReplay state{};
        EXPECT_EQ(stsim_replay_state(&state), 1);
        return state;
    }

    TempDir dir_;
    // Filled by Open and owned by the simulator. A test that checks the accounting gives them back
    // itself with the matching SkyeTek_Free calls; the fixture only resets.
    StDevice* devices_ = nullptr;
    StReader* readers_ = nullptr;
    StReader reader_ = nullptr;
    StTag** tags_ = nullptr;
    uint16_t count_ = 0;
};

// Makes the thirteen calls of SESSION with the arguments recorded, so that each is compared and
// answered from its own line. Leaving one out or swapping two would make the next call differ from
// the trace.
TEST_F(ReplayTest, AnswersEveryCallFromTheTraceInOrderAndAccountsItsObjects) {
    Load(TraceText(SESSION));
    Open();
    ASSERT_NE(tags_[0]->id, nullptr);
    // The ID is recorded as 24 hex digits and delivered as 12 bytes: "30" becomes 0x30, "74"
    // becomes 0x74, and so on to the final "01".
    EXPECT_EQ(std::vector<uint8_t>(tags_[0]->id->bytes, tags_[0]->id->bytes + tags_[0]->id->length),
              (std::vector<uint8_t>{0x30, 0x74, 0x25, 0x7B, 0xF7, 0x19, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(tags_[0]->reserved, 7u);
    // A null "id" in the trace comes out as a null pointer, not as an ID of length 0, so a host
    // has to test the pointer before it reads the length.
    EXPECT_EQ(tags_[1]->id, nullptr);

    // The first member is the start block and the second the number of blocks; call 4 records them
    // as "start":0 and "blocks":1.
    StAddress block0{0, 1};
    StData* read = nullptr;
    ASSERT_EQ(SkyeTek_ReadTagData(reader_, tags_[0], &block0, 0, 0, &read), 1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(read->bytes, read->bytes + read->length),
              (std::vector<uint8_t>{0x1D, 0xBA}));
    SkyeTek_FreeData(read);

    StAddress block1{1, 1};
    StData* failed = nullptr;
    // Call 6 records status 5 and data handle 0. The status reaches the host unchanged and handle
    // 0 becomes a null pointer, so there is nothing to free and the trace has no FreeData for it.
    EXPECT_EQ(SkyeTek_ReadTagData(reader_, tags_[0], &block1, 0, 0, &failed), 5);
    EXPECT_EQ(failed, nullptr);

    // Call 7 returns data handle 2, as handle 1 went to the read before. The recorded "0000" gives
    // the object its length of 2.
    StData* record = SkyeTek_AllocateData(2);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->length, 2u);
    // The content has to be in place before the write: call 8 records "bytes":"0491", and the
    // bytes in the object are compared as well as its handle.
    record->bytes[0] = 0x04;
    record->bytes[1] = 0x91;
    EXPECT_EQ(SkyeTek_WriteTagData(reader_, tags_[0], &block0, 0, 0, record), 1);
    SkyeTek_FreeData(record);
    EXPECT_EQ(SkyeTek_FreeTags(reader_, tags_, count_), 1);

    StData* power = nullptr;
    // The parameter constant matches the 18 of call 11. As with the failed read, handle 0 leaves
    // the pointer null.
    EXPECT_EQ(SkyeTek_GetSystemParameter(reader_, STAPI_PARAMETER_POWER, &power), 9);
    EXPECT_EQ(power, nullptr);
    SkyeTek_FreeReaders(readers_, 1);
    SkyeTek_FreeDevices(devices_, 1);

    // The number of calls is the length of the trace, the number answered is how far the host got.
    // Calls are numbered from 1, so a divergence of 0 can stand for none, and there is then no
    // expected text.
    const StsimReplay state = State();
    EXPECT_EQ(state.calls, 13u);
    EXPECT_EQ(state.answered, 13u);
    EXPECT_EQ(state.divergence, 0u);
    EXPECT_EQ(state.expected, nullptr);
    // The device list, the reader list, the tag list and both data objects went back through calls
    // 5, 9, 10, 12 and 13, so nothing is left and no release was wrong.
    EXPECT_EQ(stsim_outstanding(), 0u);
    EXPECT_EQ(stsim_release_errors(), 0u);
    // The simulator's own counter runs during a replay too. It includes the two calls that failed
    // as recorded and the ones that free objects.
    EXPECT_EQ(stsim_call_count(), 13u);
}

// One call made where the trace has call 4, the read of block 0 of tag 1. The cases are lambdas
// without captures, since only those convert to a plain function pointer; what they need comes in
// as arguments.
struct DivergingCall {
    const char* name;
    // Made after calls 1 to 3; returns the status the host got.
    int32_t (*call)(StReader reader, StTag** tags);
    const char* got;  // a part of the divergence's "got" text
};

// Joins the fixture that loads and opens the session with the case to run, so each case starts
// from a newly loaded trace.
class ReplayDivergenceTest : public ReplayTest,
                             public ::testing::WithParamInterface<DivergingCall> {};

// The three calls made by Open are answered. The fourth differs and is not counted as answered,
// which gives divergence 4 beside answered 3.
TEST_P(ReplayDivergenceTest, IsReportedAtTheCallThatDiffersAndFailsIt) {
    Load(TraceText(SESSION));
    Open();
    EXPECT_EQ(GetParam().call(reader_, tags_), STSIM_STATUS_REPLAY_DIVERGED);

    const StsimReplay state = State();
    EXPECT_EQ(state.divergence, 4u);
    EXPECT_EQ(state.answered, 3u);
    ASSERT_NE(state.expected, nullptr);
    // The expected text is the function name and the recorded arguments, without the result that
    // the trace holds for the call.
    EXPECT_STREQ(
        state.expected,
        R"(SkyeTek_ReadTagData {"reader":4,"tag":1,"start":0,"blocks":1,"flags":0,"lock":0})");
    ASSERT_NE(state.got, nullptr);
    EXPECT_NE(std::string(state.got).find(GetParam().got), std::string::npos) << state.got;
}

// AnotherFunction makes call 11 of the session too early, which shows that the replay compares
// with the next call only and does not search ahead. AnotherBlock asks for start 1 instead of 0,
// AnotherTag passes tag 2 instead of 1. NoResultPlace has every argument right and fails only
// because it gives no place for the data object that call 4 returned.
INSTANTIATE_TEST_SUITE_P(
    Calls, ReplayDivergenceTest,
    ::testing::Values(DivergingCall{"AnotherFunction",
                                    [](StReader reader, StTag**) {
                                        StData* data = nullptr;
                                        return SkyeTek_GetSystemParameter(reader, 18, &data);
                                    },
                                    R"(SkyeTek_GetSystemParameter {"reader":4,"parameter":18})"},
                      DivergingCall{"AnotherBlock",
                                    [](StReader reader, StTag** tags) {
                                        StAddress block{1, 1};
                                        StData* data = nullptr;
                                        return SkyeTek_ReadTagData(reader, tags[0], &block, 0, 0,
                                                                   &data);
                                    },
                                    R"("start":1,)"},
                      DivergingCall{"AnotherTag",
                                    [](StReader reader, StTag** tags) {
                                        StAddress block{0, 1};
                                        StData* data = nullptr;
                                        return SkyeTek_ReadTagData(reader, tags[1], &block, 0, 0,
                                                                   &data);
                                    },
                                    R"("tag":2,)"},
                      DivergingCall{"NoResultPlace",
                                    [](StReader reader, StTag** tags) {
                                        StAddress block{0, 1};
                                        return SkyeTek_ReadTagData(reader, tags[0], &block, 0, 0,
                                                                   nullptr);
                                    },
                                    "} with a NULL result place"}),
    CaseName());

// Follows the trace through call 7, then writes one wrong byte in call 8. From there it checks
// three things: the first divergence is kept, new calls fail, and the objects already handed out
// can still be returned.
TEST_F(ReplayTest, KeepsTheFirstDivergenceFailsLaterCallsAndStillTakesObjectsBack) {
    Load(TraceText(SESSION));
    Open();
    StAddress block0{0, 1};
    StData* read = nullptr;
    ASSERT_EQ(SkyeTek_ReadTagData(reader_, tags_[0], &block0, 0, 0, &read), 1);
    SkyeTek_FreeData(read);
    StAddress block1{1, 1};
    StData* failed = nullptr;
    ASSERT_EQ(SkyeTek_ReadTagData(reader_, tags_[0], &block1, 0, 0, &failed), 5);

    StData* record = SkyeTek_AllocateData(2);
    ASSERT_NE(record, nullptr);
    record->bytes[0] = 0x04;
    record->bytes[1] = 0x92;  // the trace wrote 04 91
    EXPECT_EQ(SkyeTek_WriteTagData(reader_, tags_[0], &block0, 0, 0, record),
              STSIM_STATUS_REPLAY_DIVERGED);
    // Later calls fail too, even the one the trace has next; what came later stays first.
    StData* power = nullptr;
    EXPECT_EQ(SkyeTek_GetSystemParameter(reader_, STAPI_PARAMETER_POWER, &power),
              STSIM_STATUS_REPLAY_DIVERGED);
    // These two functions have no status to return, so they fail in the way their result type
    // allows: a null pointer for the allocation, a count of 0 for the discovery.
    EXPECT_EQ(SkyeTek_AllocateData(1), nullptr);
    StDevice* more = nullptr;
    EXPECT_EQ(SkyeTek_DiscoverDevices(&more), 0u);

    // Releases are still carried out after the divergence, though they no longer follow the trace.
    // A host that cleans up after an error therefore leaves nothing outstanding and causes no
    // release error.
    SkyeTek_FreeData(record);
    EXPECT_EQ(SkyeTek_FreeTags(reader_, tags_, count_), 1);
    SkyeTek_FreeReaders(readers_, 1);
    SkyeTek_FreeDevices(devices_, 1);

    const StsimReplay state = State();
    // Still the number of the write, although the parameter read, the allocation and the discovery
    // failed after it.
    EXPECT_EQ(state.divergence, 8u);
    EXPECT_NE(std::string(state.expected).find(R"("bytes":"0491")"), std::string::npos);
    EXPECT_NE(std::string(state.got).find(R"("bytes":"0492")"), std::string::npos);
    EXPECT_EQ(stsim_outstanding(), 0u);
    EXPECT_EQ(stsim_release_errors(), 0u);
}

// The trace holds the first call of SESSION alone, so the second call made has no line to be
// compared with.
TEST_F(ReplayTest, ACallPastTheEndOfTheTraceDiverges) {
    Load(TraceText({SESSION[0]}));
    StDevice* devices = nullptr;
    ASSERT_EQ(SkyeTek_DiscoverDevices(&devices), 1u);
    StReader* readers = nullptr;
    EXPECT_EQ(SkyeTek_DiscoverReaders(devices, 1, &readers), 0u);
    EXPECT_EQ(readers, nullptr);
    SkyeTek_FreeDevices(devices, 1);

    const StsimReplay state = State();
    // One past the last recorded call. As there is no call to quote, the expected text is a fixed
    // phrase, while the got text has its usual form.
    EXPECT_EQ(state.divergence, 2u);
    EXPECT_STREQ(state.expected, "the end of the trace");
    EXPECT_STREQ(state.got, R"(SkyeTek_DiscoverReaders {"devicelist":1,"count":1})");
    EXPECT_EQ(stsim_outstanding(), 0u);
}

// There are two ways out of a replay, a reset and the loading of a field file. After either one
// the state function returns 0.
TEST_F(ReplayTest, ResetAndFieldFilesEndTheReplay) {
    Load(TraceText(SESSION));
    stsim_reset();
    StsimReplay state{};
    EXPECT_EQ(stsim_replay_state(&state), 0);
    StDevice* devices = nullptr;
    EXPECT_EQ(SkyeTek_DiscoverDevices(&devices), 0u);  // an empty world, not the trace

    // The replay is loaded anew because the reset above ended the first one; without it the field
    // file would have nothing to end.
    Load(TraceText(SESSION));
    const std::string field = dir_.Write("field.txt", "tag 3074257BF719000000000001\n");
    char error[256] = "";
    ASSERT_EQ(stsim_load_field(field.c_str(), error, sizeof error), 1) << error;
    EXPECT_EQ(stsim_replay_state(&state), 0);
}

#ifndef _WIN32
TEST_F(ReplayTest, ReadsOnlyARegularFileOfNoMoreThanATraceHolds) {
    const std::string fifo = (dir_.Path() / "fifo.trace").string();
    // Opening a FIFO to read normally waits for a writer, and there is none here. The loader has
    // to find out the kind of file without such a wait, or this test would hang instead of
    // failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A sparse file one byte over the bound: refused once that much is read, not before.
    const std::string large = dir_.Write("large.trace", HEADER + "\n");
    // The bound is 256 << 20, or 268435456 bytes, and the file gets one more. The added part reads
    // as zeros and follows a valid header line, so the header is no reason to refuse it.
    ASSERT_EQ(truncate(large.c_str(), (off_t{256} << 20) + 1), 0);
    const struct {
        std::string path;
        const char* error;
    } cases[] = {
        {dir_.Path().string(), "cannot read the file: it is a directory, not a trace"},
        {fifo, "cannot read the file: it is not a regular file, not a trace"},
        {"/dev/zero", "cannot read the file: it is not a regular file, not a trace"},
        {large, "cannot read the file: it is larger than 256 MiB, more than a trace holds"},
        {(dir_.Path() / "none.trace").string(), "cannot read the file: No such file or directory"},
    };
    for (const auto& test : cases) {
        char error[512] = "";
        EXPECT_EQ(stsim_replay_load(test.path.c_str(), error, sizeof error), 0) << test.path;
        // These messages have the path and no line number, as the file could not be read at all;
        // refusals of the content, further down, name the line.
        EXPECT_EQ(std::string(error), test.path + ": " + test.error);
    }
}
#endif

// The text is a std::string because most cases are put together from HEADER and further lines; the
// error starts with the line number.
struct RefusedTrace {
    const char* name;
    std::string text;
    const char* error;  // after "FILE:"
};

class RefusedTraceTest : public ReplayTest, public ::testing::WithParamInterface<RefusedTrace> {};

TEST_P(RefusedTraceTest, IsNamedWithItsLineAndLeavesTheWorldAsItWas) {
    // A field is loaded first so that there is a world to lose: a loader that cleared the
    // simulator before checking the trace would change the tag count.
    stsim_load_demo_field();
    const uint32_t tags = stsim_tag_count();
    const std::string path = dir_.Write("bad.trace", GetParam().text);
    char error[512] = "";
    ASSERT_EQ(stsim_replay_load(path.c_str(), error, sizeof error), 0);
    EXPECT_EQ(std::string(error), path + ":" + GetParam().error);
    StsimReplay state{};
    EXPECT_EQ(stsim_replay_state(&state), 0);
    EXPECT_EQ(stsim_tag_count(), tags);
}

const std::string DISCOVER =
    R"({"call":1,"fn":"SkyeTek_DiscoverDevices","args":{},"ret":1,"out":{"devicelist":1,"devices":[1]}})";

// Columns count from 1: in BrokenLine the third line has 10 characters, so the missing member name
// is reported at column 11, and in Fraction column 55 is the decimal point of 1.5. Most other
// cases break one rule of the format each: calls numbered without a gap, lists as long as their
// counts, allocations of exactly the size asked for, values within their range, and no "ret" for a
// function without a result.
INSTANTIATE_TEST_SUITE_P(
    Traces, RefusedTraceTest,
    ::testing::Values(
        RefusedTrace{"Empty", "", "1: the trace is empty"},
        RefusedTrace{"NotATrace", "tag 3074257BF719000000000001\n",
                     "1: column 1: not a JSON value"},
        RefusedTrace{"OtherFormat",
                     R"({"trace":"other","version":1})"
                     "\n",
                     "1: not a trace: the first line must be "
                     R"({"trace":"korvel-stapi-trace","version":1,...})"},
        RefusedTrace{"LaterVersion",
                     R"({"trace":"korvel-stapi-trace","version":2})"
                     "\n",
                     "1: trace version 2 is not supported (this build reads 1)"},
        RefusedTrace{"BrokenLine", HEADER + "\n" + DISCOVER + "\n{\"call\":2,\n",
                     "3: column 11: a member name in quotes is expected"},
        RefusedTrace{"UnknownFunction",
                     HEADER + "\n" + R"({"call":1,"fn":"SkyeTek_Reboot","args":{},"ret":1})",
                     "2: \"fn\" must name one of the twelve SDK functions"},
        RefusedTrace{"CallSkipped",
                     HEADER + "\n" + DISCOVER + "\n" +
                         R"({"call":3,"fn":"SkyeTek_FreeData","args":{"data":0}})",
                     "3: \"call\" is 3, expected 2"},
        RefusedTrace{
            "MoreDevicesThanListed",
            HEADER + "\n" +
                R"({"call":1,"fn":"SkyeTek_DiscoverDevices","args":{},"ret":2,"out":{"devicelist":1,"devices":[1]}})",
            "2: \"devices\" must hold one handle per device or reader the result "
            "counts, in a list that is not 0"},
        RefusedTrace{
            "FewerTagsThanCounted",
            HEADER + "\n" +
                R"({"call":1,"fn":"SkyeTek_GetTags","args":{"reader":1,"type":33280},"ret":1,"out":{"count":2,"taglist":1,"tags":[{"tag":1,"reserved":0,"id":null}]}})",
            "2: \"tags\" must be an array of \"count\" tags"},
        RefusedTrace{
            "BytesNotHex",
            HEADER + "\n" +
                R"({"call":1,"fn":"SkyeTek_AllocateData","args":{"size":1},"ret":1,"out":{"bytes":"0G"}})",
            "2: \"bytes\" must be hexadecimal bytes"},
        RefusedTrace{
            "AllocationShorterThanAsked",
            HEADER + "\n" +
                R"({"call":1,"fn":"SkyeTek_AllocateData","args":{"size":2},"ret":1,"out":{"bytes":""}})",
            "2: \"bytes\" must hold \"size\" bytes (2)"},
        RefusedTrace{
            "AllocationLongerThanAsked",
            HEADER + "\n" +
                R"({"call":1,"fn":"SkyeTek_AllocateData","args":{"size":1},"ret":1,"out":{"bytes":"0000"}})",
            "2: \"bytes\" must hold \"size\" bytes (1)"},
        RefusedTrace{
            "NegativeTagType",
            HEADER + "\n" +
                R"({"call":1,"fn":"SkyeTek_GetTags","args":{"reader":1,"type":-1},"ret":1,"out":{"count":0}})",
            "2: \"type\" must be a whole number from 0 to 4294967295"},
        RefusedTrace{
            "FlagsOverAByte",
            HEADER + "\n" +
                R"({"call":1,"fn":"SkyeTek_ReadTagData","args":{"reader":1,"tag":1,"start":0,"blocks":1,"flags":256,"lock":0},"ret":1,"out":{"data":0}})",
            "2: \"flags\" must be a whole number from 0 to 255"},
        RefusedTrace{
            "DataWithoutBytes",
            HEADER + "\n" +
                R"({"call":1,"fn":"SkyeTek_GetSystemParameter","args":{"reader":1,"parameter":1},"ret":1,"out":{"data":1}})",
            "2: \"bytes\" must be hexadecimal bytes"},
        RefusedTrace{
            "ResultOfAVoidFunction",
            HEADER + "\n" + R"({"call":1,"fn":"SkyeTek_FreeData","args":{"data":1},"ret":1})",
            "2: SkyeTek_FreeData returns nothing; \"ret\" must be left out"},
        RefusedTrace{"MissingArgument",
                     HEADER + "\n" + R"({"call":1,"fn":"SkyeTek_FreeData","args":{}})",
                     "2: \"data\" is missing"},
        RefusedTrace{
            "Fraction",
            HEADER + "\n" + R"({"call":1,"fn":"SkyeTek_AllocateData","args":{"size":1.5},"ret":0})",
            "2: column 55: numbers in a trace are whole numbers"}),
    CaseName());

}  // namespace
