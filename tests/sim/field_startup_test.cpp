// What the simulator does when it is loaded: STAPI_SIM_FIELD names a field file, or the demo
// field is built. Each case loads a private copy of the library, so that its load-time code
// runs afresh under the environment the case sets.
#include <gmock/gmock.h>

#if !defined(_WIN32)

#include <dlfcn.h>
#include <stdlib.h>
#include <cstdio>

#include "sdk_fixture.h"
#include "temp_dir.h"

namespace sim_test {

using korvel::test::ReadFile;
using korvel::test::TempDir;
namespace {

using ::testing::HasSubstr;

// Copies the simulator library to a fresh path and loads that copy with dlopen, so that its
// load-time code runs under the environment set just before. The cases then look up functions in
// the copy to check the field, the error or warning and the latency profile that loading produced,
// and some also check what was printed to stderr. A copy keeps its state apart from the library
// linked into the test binary, which the plain stsim_ calls reach. loaded() has to be asserted
// before any lookup.
class LoadedCopy {
  public:
    LoadedCopy(const TempDir& dir, const char* field_env, const char* latency_env = nullptr) {
        // The number gives each copy its own file name. copy_file without an overwrite option
        // fails on an existing target, and dlopen of a file that is already loaded would hand back
        // the same handle without running the load-time code again.
        static int copies = 0;
        const auto copy = dir.Path() / ("libstapi-copy-" + std::to_string(++copies) + ".so");
        std::filesystem::copy_file(STAPI_SIM_LIBRARY, copy);
        // Null leaves the variable as the process has it and does not clear it, so a case that
        // wants the demo field needs it unset beforehand.
        if (field_env != nullptr) {
            setenv("STAPI_SIM_FIELD", field_env, 1);
        }
        if (latency_env != nullptr) {
            setenv("STAPI_SIM_LATENCY", latency_env, 1);
        }
        // The variables must be set by now, since the load-time code runs inside dlopen. RTLD_NOW
        // makes an unresolved symbol fail here and not at a later call, and RTLD_LOCAL keeps the
        // copy's symbols out of the global scope.
        handle_ = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        // Cleared even when loading failed, so that the next copy does not inherit this one's
        // settings.
        unsetenv("STAPI_SIM_FIELD");
        unsetenv("STAPI_SIM_LATENCY");
    }
    ~LoadedCopy() {
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
    }
    LoadedCopy(const LoadedCopy&) = delete;
    LoadedCopy& operator=(const LoadedCopy&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    template <class Function>
    Function* Get(const char* name) const {
        // The type given as Function must match the exported C signature, because dlsym returns an
        // untyped address and nothing checks the cast.
        return reinterpret_cast<Function*>(dlsym(handle_, name));
    }
    const char* FieldError() const { return Get<const char*()>("stsim_field_error")(); }
    uint32_t TagCount() const { return Get<uint32_t()>("stsim_tag_count")(); }
    StsimLatency Latency() const {
        StsimLatency latency{};
        Get<void(StsimLatency*)>("stsim_get_latency")(&latency);
        return latency;
    }
    void Reset() const { Get<void()>("stsim_reset")(); }
    // Runs a discovery inside the copy and gives the list back through the same copy, so the count
    // is the one thing that outlives the call.
    uint32_t DevicesFound() const {
        StDevice* devices = nullptr;
        const uint32_t count = Get<uint32_t(StDevice**)>("SkyeTek_DiscoverDevices")(&devices);
        Get<void(StDevice*, uint32_t)>("SkyeTek_FreeDevices")(devices, count);
        return count;
    }

  private:
    void* handle_ = nullptr;
};

class FieldStartupTest : public ::testing::Test {
  protected:
    TempDir dir_;
};

TEST_F(FieldStartupTest, WithoutTheVariableTheDemoFieldIsLoaded) {
    unsetenv("STAPI_SIM_FIELD");
    LoadedCopy copy(dir_, nullptr);
    ASSERT_TRUE(copy.loaded()) << dlerror();
    EXPECT_EQ(copy.FieldError(), nullptr);
    EXPECT_EQ(copy.TagCount(), 6u);
    EXPECT_EQ(copy.DevicesFound(), 1u);
}

TEST_F(FieldStartupTest, NamedFieldFileIsLoaded) {
    const std::string path = dir_.Write("field.txt", "tag 3074\ntag 3075\n");
    LoadedCopy copy(dir_, path.c_str());
    ASSERT_TRUE(copy.loaded()) << dlerror();
    EXPECT_EQ(copy.FieldError(), nullptr);
    EXPECT_EQ(copy.TagCount(), 2u);
    EXPECT_EQ(copy.DevicesFound(), 1u);
}

TEST_F(FieldStartupTest, MalformedFieldFileLeavesAnEmptyWorldAndSaysWhy) {
    const std::string content = "tag 3074\ntag 3074\n";
    const std::string path = dir_.Write("field.txt", content);
    // Capturing has to start before the copy is built, because the message is printed while the
    // library loads.
    testing::internal::CaptureStderr();
    LoadedCopy copy(dir_, path.c_str());
    const std::string stderr_text = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(copy.loaded()) << dlerror();

    const std::string expected = path + ":2: duplicate tag ID 3074 (first on line 1)";
    // Stops the test on null, which the comparison with a std::string below could not take.
    ASSERT_NE(copy.FieldError(), nullptr);
    EXPECT_EQ(copy.FieldError(), expected);
    EXPECT_EQ(stderr_text, "stapi sim: " + expected + "\n");
    EXPECT_EQ(copy.TagCount(), 0u);
    EXPECT_EQ(copy.DevicesFound(), 0u);
    // Loading must leave the user's file as it was, even when it is refused.
    EXPECT_EQ(ReadFile(path), content);
}

// An inventory's count is 16 bits: a larger field loads whole, and says what will go unseen.
TEST_F(FieldStartupTest, FieldLargerThanAnInventoryLoadsWithAWarning) {
    // 65535 is the largest value 16 bits can hold, and 65536 is the first that does not fit.
    for (const size_t tags : {size_t{65535}, size_t{65536}}) {
        SCOPED_TRACE(tags);
        std::string content;
        for (size_t i = 0; i < tags; ++i) {
            char line[32];
            // The index in eight hex digits keeps the IDs distinct, as a duplicate would make the
            // file malformed: 255 gives "tag 000000FF".
            std::snprintf(line, sizeof line, "tag %08zX\n", i);
            content += line;
        }
        const std::string path = dir_.Write("field-" + std::to_string(tags) + ".txt", content);
        testing::internal::CaptureStderr();
        LoadedCopy copy(dir_, path.c_str());
        const std::string stderr_text = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(copy.loaded()) << dlerror();
        EXPECT_EQ(copy.FieldError(), nullptr);
        EXPECT_EQ(copy.TagCount(), tags);
        const auto field_warning = copy.Get<const char*()>("stsim_field_warning");
        ASSERT_NE(field_warning, nullptr);
        const char* warning = field_warning();
        if (tags == 65535) {
            EXPECT_EQ(warning, nullptr);
            EXPECT_EQ(stderr_text, "");
            continue;
        }
        const std::string expected =
            path +
            ": 65536 tags; an inventory lists only the first 65535 it sees (its count is 16 bits)";
        ASSERT_NE(warning, nullptr);
        EXPECT_EQ(warning, expected);
        EXPECT_EQ(stderr_text, "stapi sim: warning: " + expected + "\n");
    }
}

// The linked library supplies the expected numbers, so the test does not repeat them. It is then
// set back to "zero", because the other tests in this binary share it.
TEST_F(FieldStartupTest, LatencyProfileIsChosenAtLoadAndKeptAcrossResets) {
    stsim_set_latency_profile("realistic");
    StsimLatency realistic{};
    stsim_get_latency(&realistic);
    stsim_set_latency_profile("zero");

    LoadedCopy copy(dir_, nullptr, "realistic");
    ASSERT_TRUE(copy.loaded()) << dlerror();
    // Reset must return to the profile chosen at load, not to zero delays.
    copy.Reset();
    const StsimLatency chosen = copy.Latency();
    EXPECT_EQ(chosen.call_us, realistic.call_us);
    EXPECT_EQ(chosen.tag_us, realistic.tag_us);
    EXPECT_EQ(chosen.block_write_us, realistic.block_write_us);
}

TEST_F(FieldStartupTest, UnknownLatencyProfileGivesZeroAndSaysSo) {
    testing::internal::CaptureStderr();
    LoadedCopy copy(dir_, nullptr, "fast");
    const std::string stderr_text = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(copy.loaded()) << dlerror();
    EXPECT_EQ(stderr_text, "stapi sim: unknown STAPI_SIM_LATENCY 'fast' (zero or realistic)\n");
    const StsimLatency chosen = copy.Latency();
    EXPECT_EQ(chosen.call_us, 0u);
    EXPECT_EQ(chosen.inventory_us, 0u);
    EXPECT_EQ(chosen.block_read_us, 0u);
    // A bad latency name does not stop the field from loading: the six demo tags are there.
    EXPECT_EQ(copy.TagCount(), 6u);
}

// The library linked into this test loaded with the variable unset: no error to report.
TEST(FieldStartup, LinkedLibraryReportsNoFieldError) { EXPECT_EQ(stsim_field_error(), nullptr); }

}  // namespace
}  // namespace sim_test

#endif
