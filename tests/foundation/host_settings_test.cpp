// Which Korvel.ini the library reads: the one next to the host executable. A copy of
// foundation_settings_host runs from a fresh directory with or without a settings file beside
// it (or beside a copy of the library elsewhere), against the simulator's demo field, and
// reports what OpenReader did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "foundation_support.h"
#include "named_cases.h"
#include "sim_fixture.h"

namespace korvel::test {
namespace {

using ::korvel::test::PrintTo;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

struct HostRun {
    Lines log;                                  // the library's "** " lines, in order
    std::map<std::string, std::string> values;  // the host's key=value lines
    // Stays -1 when the host could not be started, so the test's check for exit status 0 fails
    // instead of passing on an empty run.
    int exit_status = -1;
    std::string output;
};

// Runs `program` with the simulator's default world (its demo field) and, when `library_dir`
// is not empty, with that directory searched first for the shared libraries; otherwise with
// those of the build. Collects its exit status and standard output.
HostRun Spawn(const fs::path& program, const fs::path& library_dir) {
    ChildCall call;
    call.program = program.string();
    call.unset = {"STAPI_SIM_FIELD"};
#if defined(_WIN32)
    // The loader looks beside the program, then along PATH.
    const fs::path search_dir =
        library_dir.empty() ? fs::path(KORVEL_LIBRARY_FILE).parent_path() : library_dir;
    const char* path = std::getenv("PATH");
    call.environment = {{"PATH", search_dir.string() + ";" + (path != nullptr ? path : "")}};
#else
    if (!library_dir.empty()) {
        call.environment = {{"LD_LIBRARY_PATH", library_dir.string()}};
    }
#endif
    const ChildRun child = RunChild(call);
    HostRun run;
    run.exit_status = child.exit_code;
    run.output = child.out;
    return run;
}

// Runs the host as Spawn does and sorts what it printed.
HostRun RunHost(const fs::path& program, const fs::path& library_dir) {
    HostRun run = Spawn(program, library_dir);
    std::size_t start = 0;
    while (start < run.output.size()) {
        std::size_t end = run.output.find('\n', start);
        // The last line may lack a line end. Then end is the size of the output, start moves one
        // past it, and the loop stops.
        if (end == std::string::npos) {
            end = run.output.size();
        }
        std::string line = run.output.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) {
            line.pop_back();  // a Windows host's text-mode line end
        }
        // Log lines are tested first because they may hold an equals sign too: "** Initializing
        // reader with repeats = 1" belongs in the log, not among the values.
        if (line.starts_with("** ")) {
            run.log.push_back(line);
        } else if (const std::size_t equals = line.find('='); equals != std::string::npos) {
            // The split is at the first equals sign, so a value may contain more of them. An empty
            // value, as in "error=", is stored as an empty string, and lines without an equals
            // sign are dropped.
            run.values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return run;
}

enum class IniPlace { NONE, BESIDE_HOST, BESIDE_LIBRARY };

// The status and error are kept as text because they are compared with what the host printed. An
// ini of "" goes with IniPlace::NONE, where no file is written.
struct SettingsCase {
    const char* name;
    IniPlace place;
    const char* ini;
    bool deep_host_directory;  // a host path far longer than 512 characters
    std::string status;
    std::string error;
    Lines log;
};

// Both values differ from the default power of 15, so the log shows whether the file was read.
const char BOTH_POWERS[] = "[Options]\r\nPower1=12\r\nPower2=25\r\n";

const Lines DEFAULTS_APPLIED = {"** Initializing reader with repeats = 1",
                                "** Setting power: 15 db.", "** Have current power: 15 db."};
const Lines FILE_APPLIED = {"** Initializing reader with repeats = 1",
                            "** Have power values from INI: 12, 25", "** Setting power: 12 db.",
                            "** Have current power: 12 db."};

// A file that exists but lacks a key gives 0 for it, not the default: with only Power2=25 the log
// shows "0, 25", no power is set, and the status is 8. Without any file beside the host the
// defaults apply and the status is 1. A file beside the library counts as no file at all.
const SettingsCase SETTINGS_CASES[] = {
    {"NoSettingsFile", IniPlace::NONE, "", false, "1", "", DEFAULTS_APPLIED},
    {"FileBesideHost", IniPlace::BESIDE_HOST, BOTH_POWERS, false, "1", "", FILE_APPLIED},
    {"FileWithoutPower1",
     IniPlace::BESIDE_HOST,
     "[Options]\nPower2=25\n",
     false,
     "8",
     BAD_POWER_TEXT,
     {"** Initializing reader with repeats = 1", "** Have power values from INI: 0, 25"}},
    {"FileWithoutOptionsSection",
     IniPlace::BESIDE_HOST,
     "[Other]\nPower1=12\nPower2=25\n",
     false,
     "8",
     BAD_POWER_TEXT,
     {"** Initializing reader with repeats = 1", "** Have power values from INI: 0, 0"}},
    {"FileBesideLibraryOnly", IniPlace::BESIDE_LIBRARY, BOTH_POWERS, false, "1", "",
     DEFAULTS_APPLIED},
#if !defined(_WIN32)  // Windows starts no program from a path longer than MAX_PATH.
    {"FileBesideHostInDeepDirectory", IniPlace::BESIDE_HOST, BOTH_POWERS, true, "1", "",
     FILE_APPLIED},
#endif
};

class HostDirectoryTest : public ::testing::TestWithParam<SettingsCase> {
  protected:
    // Each case runs on a fixture object of its own, so no settings file or host copy carries over
    // from one case to the next.
    TempDir root_;
};

TEST_P(HostDirectoryTest, OpenReaderReadsTheSettingsFileBesideTheHost) {
    const SettingsCase& c = GetParam();
    fs::path host_dir = root_.Path() / "host";
    if (c.deep_host_directory) {
        // Seven nested names of 100 characters, from "aaa..." to "ggg...", give 700 characters
        // plus the separators and the root. The length is spread over levels because file systems
        // commonly limit a single name to 255 characters.
        for (int level = 0; level < 7; ++level) {
            host_dir /= std::string(100, static_cast<char>('a' + level));
        }
        ASSERT_GT(host_dir.string().size(), 700u);
    }
    fs::create_directories(host_dir);
    // The copy takes over the extension of the built host, such as .exe on Windows, and has none
    // where the original has none.
    const fs::path host =
        (host_dir / "host").replace_extension(fs::path(KORVEL_SETTINGS_HOST).extension());
    fs::copy_file(KORVEL_SETTINGS_HOST, host);

    // Left empty unless the case is about the library's directory; Spawn then uses the libraries
    // of the build.
    fs::path library_dir;
    if (c.place == IniPlace::BESIDE_LIBRARY) {
        library_dir = root_.Path() / "library";
        fs::create_directories(library_dir);
        // The copies get the names under which the loader looks for them, which may differ from
        // the names of the built files.
        fs::copy_file(KORVEL_LIBRARY_FILE, library_dir / KORVEL_LIBRARY_SONAME);
        fs::copy_file(KORVEL_STAPI_FILE, library_dir / KORVEL_STAPI_SONAME);
        WriteFile(library_dir, "Korvel.ini", c.ini);
    } else if (c.place == IniPlace::BESIDE_HOST) {
        WriteFile(host_dir, "Korvel.ini", c.ini);
    }

    const HostRun run = RunHost(host, library_dir);

    // A host that failed may not have printed its values, and at() throws on a missing key, so the
    // test stops here with the output in the message.
    ASSERT_EQ(run.exit_status, 0) << run.output;
    // The open itself succeeds in each case, also where the power value is refused; such a refusal
    // shows only in status and error.
    EXPECT_EQ(run.values.at("result"), "1") << run.output;
    EXPECT_EQ(run.log, c.log) << run.output;
    EXPECT_EQ(run.values.at("status"), c.status) << run.output;
    EXPECT_EQ(run.values.at("error"), c.error) << run.output;
    EXPECT_EQ(run.values.at("rand"), "same") << "OpenReader disturbed the host's rand() sequence";
    // The host prints this line only if it finds the simulator's counter, so the at() call also
    // fails the test when no simulator stands behind the library.
    EXPECT_EQ(run.values.at("outstanding"), "0") << "SDK objects never given back";
    // Without this check the case could pass with the build's own library loaded, which has no
    // part in the question of whether a file beside the library is read.
    if (!library_dir.empty()) {
        EXPECT_EQ(fs::path(run.values.at("library")).parent_path(), library_dir)
            << "the host did not load the copy of the library";
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, HostDirectoryTest, ::testing::ValuesIn(SETTINGS_CASES),
                         CaseName());

}  // namespace
}  // namespace korvel::test
