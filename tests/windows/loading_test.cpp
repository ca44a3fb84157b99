// Korvel.dll as a host that loads it at run time meets it: LoadLibrary, then GetProcAddress for
// each of the twelve exports by name, WriteTag by its decorated name. This program links only
// the simulator, so the library is loaded and unloaded for real.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sim_fixture.h"
#include "sim_tags.h"
#include "stapi_sim.h"
#include "stdout_capture.h"

namespace korvel::test {
namespace {

// The twelve exports as a host binds them.
struct Exports {
    // GetProcAddress gives an untyped address, so nothing checks these types against the library.
    // A signature changed there must be changed here too, or the call goes wrong at run time.
    int (*OpenReader)(int);
    int (*CloseReader)();
    int (*ReaderVersion)(char*);
    int (*GetError)(char*);
    int (*SetPower)(int);
    int (*GetPower)();
    int (*GetOptimalPower)();
    // The decorated name spells out this signature: H is the int result, PAD a 32-bit pointer to
    // non-const char, K an unsigned long.
    int (*WriteTag)(char*, unsigned long);
    int (*SignTag)(const char*);
    int (*ClearSign)(const char*);
    int (*CheckTag)(const char*, char*);
    int (*ReadTags)(char*, int);
};

// Function is deduced from the Exports member passed in, so the address takes that member's type.
// A missing name leaves the member null and returns false.
template <typename Function>
bool Bind(HMODULE library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return function != nullptr;
}

class LoadedLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes before the load, so that SDK calls made while loading are still in the
        // count a test reads.
        stsim_reset();
        // Capturing must start before LoadLibraryA to catch what the library prints as it
        // initializes. It ends with SetUp, so a test can start a capture of its own.
        StdoutCapture capture;
        library_ = LoadLibraryA("Korvel.dll");
        ASSERT_NE(library_, nullptr) << "LoadLibrary failed: error " << GetLastError();
        load_output_ = capture.Text();
    }

    void TearDown() override {
        // Null when loading failed, since TearDown runs even then, or when the test has already
        // unloaded the library itself.
        if (library_ != nullptr) {
            EXPECT_NE(FreeLibrary(library_), 0);
        }
        // A test that opens the reader must close it or reset the simulator before it ends, or
        // this check fails.
        EXPECT_EQ(stsim_outstanding(), 0u) << "SDK objects never given back";
    }

    // Binds all twelve, failing the test for each name that is missing.
    Exports BindAll() {
        Exports e{};
        // All the Bind calls run while this array is built, so one missing name does not keep the
        // others from being tried.
        const std::pair<const char*, bool> bound[] = {
            {"OpenReader", Bind(library_, "OpenReader", e.OpenReader)},
            {"CloseReader", Bind(library_, "CloseReader", e.CloseReader)},
            {"ReaderVersion", Bind(library_, "ReaderVersion", e.ReaderVersion)},
            {"GetError", Bind(library_, "GetError", e.GetError)},
            {"SetPower", Bind(library_, "SetPower", e.SetPower)},
            {"GetPower", Bind(library_, "GetPower", e.GetPower)},
            {"GetOptimalPower", Bind(library_, "GetOptimalPower", e.GetOptimalPower)},
            {"?WriteTag@@YAHPADK@Z", Bind(library_, "?WriteTag@@YAHPADK@Z", e.WriteTag)},
            {"SignTag", Bind(library_, "SignTag", e.SignTag)},
            {"ClearSign", Bind(library_, "ClearSign", e.ClearSign)},
            {"CheckTag", Bind(library_, "CheckTag", e.CheckTag)},
            {"ReadTags", Bind(library_, "ReadTags", e.ReadTags)},
        };
        for (const auto& [name, found] : bound) {
            EXPECT_TRUE(found) << name << " is not exported";
        }
        return e;
    }

    std::string ErrorText(const Exports& e, int* status = nullptr) {
        // GetError appends to the text in the buffer, so it has to start out empty.
        char text[256] = "";
        const int got = e.GetError(text);
        if (status != nullptr) {
            *status = got;
        }
        return text;
    }

    HMODULE library_ = nullptr;
    std::string load_output_;
};

TEST_F(LoadedLibraryTest, LoadingPrintsNothingAndCallsNoSdkFunction) {
    EXPECT_EQ(load_output_, "");
    EXPECT_EQ(stsim_call_count(), 0u);
}

TEST_F(LoadedLibraryTest, WriteTagAnswersOnlyToItsDecoratedName) {
    // The plain C name, the names GCC and Clang give the function with unsigned long (m) and with
    // unsigned int (j), and the C name with an underscore.
    for (const char* name : {"WriteTag", "_Z8WriteTagPcm", "_Z8WriteTagPcj", "_WriteTag"}) {
        EXPECT_EQ(GetProcAddress(library_, name), nullptr) << name;
    }
    EXPECT_NE(GetProcAddress(library_, "?WriteTag@@YAHPADK@Z"), nullptr);
}

// Every bound export drives the simulator as the library's contract says; the marks go through
// the decorated WriteTag as the 32-bit DWORD a Windows host passes.
TEST_F(LoadedLibraryTest, BoundExportsSignCheckSurveyAndClear) {
    const Exports e = BindAll();
    // BindAll only records missing names. Going on after one would call through a null pointer.
    ASSERT_FALSE(HasFailure());

    int status = 0;
    // No reader is open yet, so the call fails with -1 and leaves the error that the next lines
    // read.
    EXPECT_EQ(e.GetPower(), -1);
    EXPECT_EQ(ErrorText(e, &status), NO_READER_TEXT);
    EXPECT_EQ(status, KORVEL_STATUS_NO_READER);

    stsim_set_discovery(1, 1, 1);
    const std::string id = HexOf(AcceptedId(0x61));
    const int tag = AddTag(AcceptedId(0x61));
    StdoutCapture log;
    ASSERT_EQ(e.OpenReader(1), 1) << ErrorText(e);
    EXPECT_EQ(e.SetPower(25), 1) << ErrorText(e);
    EXPECT_EQ(e.GetPower(), 25);
    EXPECT_GT(e.GetOptimalPower(), 0);
    // A marker text: if ReaderVersion returned 1 without writing, it would still be there.
    char version[64] = "stale";
    EXPECT_EQ(e.ReaderVersion(version), 1);
    EXPECT_NE(std::string(version), "stale");

    ASSERT_EQ(e.SignTag(id.c_str()), 1) << ErrorText(e);
    char checked[64] = "";
    ASSERT_EQ(e.CheckTag(id.c_str(), checked), 1) << ErrorText(e);
    EXPECT_EQ(std::string(checked).substr(0, 3), "/1/");

    // WriteTag takes a non-const char*, so it gets a writable copy of the ID.
    std::string writable = id;
    // 0x1FF is 511, yet the check below reads back mark 255, which is its low eight bits.
    ASSERT_EQ(e.WriteTag(writable.data(), 0x1FFul), 1) << ErrorText(e);
    char marked[64] = "";
    ASSERT_EQ(e.CheckTag(id.c_str(), marked), 1) << ErrorText(e);
    EXPECT_EQ(std::string(marked).substr(0, 5), "/255/");

    char surveyed[128] = "";
    EXPECT_EQ(e.ReadTags(surveyed, 1), 1);
    // The checked text is "/255/" and the date. Dropping those five characters leaves the date, so
    // the survey entry must be the ID, a colon, that date and a semicolon.
    EXPECT_EQ(std::string(surveyed), id + ":" + std::string(marked).substr(5) + ";");

    // With all 32 bits set the value is no mark: the call succeeds and leaves the first two blocks
    // zero.
    ASSERT_EQ(e.WriteTag(writable.data(), 0xFFFFFFFFul), 1) << ErrorText(e);
    for (std::uint32_t block = 0; block < 2; ++block) {
        // Starting from 0xFF keeps a block that was never read from passing as zero. The OR below
        // is 0 only when both bytes are.
        std::uint8_t bytes[2] = {0xFF, 0xFF};
        stsim_get_block(tag, block, bytes);
        EXPECT_EQ(bytes[0] | bytes[1], 0) << "block " << block;
    }
    // The record was just wiped, so the tag is signed again to give ClearSign something to clear.
    ASSERT_EQ(e.SignTag(id.c_str()), 1);
    ASSERT_EQ(e.ClearSign(id.c_str()), 1) << ErrorText(e);
    EXPECT_EQ(e.CheckTag(id.c_str(), checked), 0);
    EXPECT_EQ(ErrorText(e), BAD_RECORD_TEXT);

    // No tag with this ID was added to the field. The error text must end with the ID asked for.
    EXPECT_EQ(e.SignTag("3074257BF7190000"), 0);
    EXPECT_EQ(ErrorText(e, &status), TAG_NOT_FOUND_TEXT + "3074257BF7190000");
    EXPECT_EQ(status, KORVEL_STATUS_TAG_NOT_FOUND);
    EXPECT_EQ(e.CloseReader(), 1);
    EXPECT_NE(log.Text().find("** Successfully signed.\n"), std::string::npos) << log.Text();
}

// Unloading gives back nothing: a reader left open keeps its SDK lists.
TEST_F(LoadedLibraryTest, UnloadingLeavesTheReaderOpen) {
    const Exports e = BindAll();
    ASSERT_FALSE(HasFailure());
    stsim_set_discovery(1, 1, 1);
    StdoutCapture log;
    ASSERT_EQ(e.OpenReader(1), 1);
    // Forgets the calls OpenReader made, so the count below covers the unloading alone.
    stsim_clear_calls();

    ASSERT_NE(FreeLibrary(library_), 0);
    // Keeps TearDown from freeing the same handle a second time.
    library_ = nullptr;
    // GetModuleHandleA finds a module only if it is already loaded and adds no reference, so
    // asking does not disturb the result.
    EXPECT_EQ(GetModuleHandleA("Korvel.dll"), nullptr) << "the library stayed loaded";
    EXPECT_EQ(stsim_call_count(), 0u);
    EXPECT_EQ(stsim_outstanding(), 2u) << "the device list and the reader list";
    // Nobody is left to give those lists back.
    stsim_reset();
}

// The version resource, as Explorer and installers read it.
TEST_F(LoadedLibraryTest, VersionResourceCarriesTheLibraryVersion) {
    char path[MAX_PATH] = "";
    // The path comes from the loaded module, so the resource read below belongs to the very file
    // under test.
    ASSERT_NE(GetModuleFileNameA(library_, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_NE(size, 0u) << "no version resource";
    std::string info(size, '\0');
    ASSERT_NE(GetFileVersionInfoA(path, 0, size, info.data()), 0);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    // The query copies nothing: fixed points into info, which must stay alive and unchanged while
    // it is used.
    ASSERT_NE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixed_size), 0);
    // MAKELONG takes the low word first. Version 1.2.3 would give 0x00010002 here and 0x00030000
    // in the line below, with the fourth number 0.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(KORVEL_VERSION_MINOR, KORVEL_VERSION_MAJOR));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, KORVEL_VERSION_PATCH));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    const std::pair<const char*, std::string> strings[] = {
        {"FileVersion", KORVEL_VERSION_TEXT},
        {"ProductVersion", KORVEL_VERSION_TEXT},
        {"OriginalFilename", "Korvel.dll"},
    };
    for (const auto& [name, expected] : strings) {
        char* value = nullptr;
        UINT length = 0;
        // 0409 is US English and 04B0 is code page 1200, Unicode. The strings are found only if
        // the resource has a table under this exact key.
        const std::string query = std::string("\\StringFileInfo\\040904B0\\") + name;
        ASSERT_NE(
            VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length),
            0)
            << name;
        EXPECT_EQ(std::string(value), expected) << name;
    }
}

}  // namespace
}  // namespace korvel::test
