// The recording stapi in the test's own process, in front of the simulator: what it writes for
// calls the library never makes, and the places it must not read. The process loads it once,
// with the trace it writes named before the first call.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <type_traits>
#include <vector>

#include "stapi_sim.h"
#include "temp_dir.h"
#include "trace_format.h"

namespace {

using korvel::test::TempDir;
using korvel::trace::IntegerOf;

// The recorder's twelve functions, bound by name from its own handle: this program's own
// references to them go to the simulator it links.
struct Recorder {
    decltype(&SkyeTek_DiscoverDevices) discover_devices;
    decltype(&SkyeTek_DiscoverReaders) discover_readers;
    decltype(&SkyeTek_GetTags) get_tags;
    decltype(&SkyeTek_FreeTags) free_tags;
    decltype(&SkyeTek_WriteTagData) write_tag_data;
    decltype(&SkyeTek_FreeData) free_data;
    decltype(&SkyeTek_FreeReaders) free_readers;
    decltype(&SkyeTek_FreeDevices) free_devices;
};

class RecorderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        trace_path_ = (dir_->Path() / "process.trace").string();
        setenv("STAPI_RECORD_SDK", STAPI_SIM_LIBRARY, 1);
        setenv("STAPI_RECORD_TRACE", trace_path_.c_str(), 1);
        void* library = dlopen(KORVEL_RECORDER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto bind = [library](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            ASSERT_NE(function, nullptr) << name;
        };
        bind(recorder_.discover_devices, "SkyeTek_DiscoverDevices");
        bind(recorder_.discover_readers, "SkyeTek_DiscoverReaders");
        bind(recorder_.get_tags, "SkyeTek_GetTags");
        bind(recorder_.free_tags, "SkyeTek_FreeTags");
        bind(recorder_.write_tag_data, "SkyeTek_WriteTagData");
        bind(recorder_.free_data, "SkyeTek_FreeData");
        bind(recorder_.free_readers, "SkyeTek_FreeReaders");
        bind(recorder_.free_devices, "SkyeTek_FreeDevices");
        ASSERT_NE(recorder_.get_tags, &SkyeTek_GetTags);
        recorder_.free_data(nullptr);  // the first call starts the trace
    }

    // The recorder keeps its trace open; the folder goes all the same, and nothing stays in /tmp.
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    void SetUp() override {
        stsim_reset();
        stsim_set_discovery(1, 1, 1);
        const uint8_t id[12] = {0x30, 0x74, 0x25, 0x7B, 0xF7, 0x19, 0, 0, 0, 0, 0, 1};
        stsim_add_tag(id, sizeof id, 0, 8);
        calls_before_ = Calls().size();
        ASSERT_EQ(recorder_.discover_devices(&devices_), 1u);
        ASSERT_EQ(recorder_.discover_readers(devices_, 1, &readers_), 1u);
    }

    void TearDown() override {
        recorder_.free_readers(readers_, 1);
        recorder_.free_devices(devices_, 1);
        EXPECT_EQ(stsim_outstanding(), 0u);
        stsim_reset();
    }

    static std::vector<korvel::trace::Call> Calls() {
        korvel::trace::Trace trace;
        std::string error;
        EXPECT_TRUE(korvel::trace::ReadTraceFile(trace_path_, trace, error)) << error;
        return trace.calls;
    }

    // The calls this test made, after its two discovery calls.
    std::vector<korvel::trace::Call> ThisTestsCalls() const {
        std::vector<korvel::trace::Call> calls = Calls();
        calls.erase(calls.begin(), calls.begin() + static_cast<long>(calls_before_) + 2);
        return calls;
    }

    static korvel::trace::Value Parsed(const std::string& text) {
        korvel::trace::Value value;
        std::string error;
        EXPECT_TRUE(korvel::trace::ParseLine(text, value, error)) << error;
        return value;
    }

    static inline TempDir* dir_ = nullptr;
    static inline std::string trace_path_;
    static inline Recorder recorder_{};
    size_t calls_before_ = 0;
    StDevice* devices_ = nullptr;
    StReader* readers_ = nullptr;
};

TEST_F(RecorderTest, AFailedInventoryLeavesTheHostsListPlaceUnread) {
    stsim_fail_inventory(1, 9, 1);
    // Whatever the host left in its place is not a list: reading it would crash.
    auto* const left = reinterpret_cast<StTag**>(uintptr_t{1});
    StTag** tags = left;
    uint16_t count = 0;
    EXPECT_EQ(recorder_.get_tags(readers_[0], STAPI_TAG_TYPE_INVENTORY, &tags, &count), 9);
    EXPECT_EQ(tags, left);  // and passed through untouched
    EXPECT_EQ(count, 1);

    const auto calls = ThisTestsCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].result, 9);
    EXPECT_EQ(calls[0].out, Parsed(R"({"count":1})"));
}

TEST_F(RecorderTest, DataTheSdkNeverHandedOutIsNamedUnknownAndNotRead) {
    StTag** tags = nullptr;
    uint16_t count = 0;
    ASSERT_EQ(recorder_.get_tags(readers_[0], STAPI_TAG_TYPE_INVENTORY, &tags, &count), 1);
    StAddress block{0, 1};
    // Not a data object at all: the SDK refuses it, and the recorder must not look inside.
    auto* const stranger = reinterpret_cast<StData*>(uintptr_t{8});
    EXPECT_EQ(recorder_.write_tag_data(readers_[0], tags[0], &block, 0, 0, stranger),
              STSIM_STATUS_BAD_DATA);
    recorder_.free_data(stranger);
    EXPECT_EQ(recorder_.free_tags(readers_[0], tags, count), 1);
    EXPECT_EQ(stsim_release_errors(), 1u);  // the simulator saw the stranger given back

    const auto calls = ThisTestsCalls();
    ASSERT_EQ(calls.size(), 4u);
    const korvel::trace::Value& listed = calls[0].out.at("tags").at(0);
    EXPECT_EQ(listed.at("id"), korvel::trace::Value("3074257BF719000000000001"));
    EXPECT_EQ(calls[1].function, korvel::trace::Function::WRITE_TAG_DATA);
    EXPECT_EQ(IntegerOf(calls[1].args, "tag"), IntegerOf(listed, "tag"));
    EXPECT_EQ(IntegerOf(calls[1].args, "data"), -1);
    EXPECT_FALSE(calls[1].args.contains("bytes"));
    EXPECT_EQ(calls[1].result, STSIM_STATUS_BAD_DATA);
    EXPECT_EQ(calls[2].args, Parsed(R"({"data":-1})"));
    EXPECT_EQ(IntegerOf(calls[3].args, "taglist"), IntegerOf(calls[0].out, "taglist"));
}

TEST_F(RecorderTest, AGivenBackListsTagsAreUnknownAfterwardsAndItsAddressGetsANewNumber) {
    StTag** tags = nullptr;
    uint16_t count = 0;
    ASSERT_EQ(recorder_.get_tags(readers_[0], STAPI_TAG_TYPE_INVENTORY, &tags, &count), 1);
    StTag* const first = tags[0];
    ASSERT_EQ(recorder_.free_tags(readers_[0], tags, count), 1);
    StAddress block{0, 1};
    // A stale tag record: the simulator refuses it, the trace names it unknown.
    EXPECT_EQ(recorder_.write_tag_data(readers_[0], first, &block, 0, 0, nullptr),
              STSIM_STATUS_NULL_ARGUMENT);
    ASSERT_EQ(recorder_.get_tags(readers_[0], STAPI_TAG_TYPE_INVENTORY, &tags, &count), 1);
    ASSERT_EQ(recorder_.free_tags(readers_[0], tags, count), 1);

    const auto calls = ThisTestsCalls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(IntegerOf(calls[2].args, "tag"), -1);
    EXPECT_EQ(IntegerOf(calls[3].out, "taglist"), IntegerOf(calls[0].out, "taglist") + 1);
    EXPECT_EQ(IntegerOf(calls[3].out.at("tags").at(0), "tag"),
              IntegerOf(calls[0].out.at("tags").at(0), "tag") + 1);
}

}  // namespace
