// Which Korvel.ini the library reads: the one next to the host executable. A copy of
// foundation_settings_host runs from a fresh directory with or without a settings file beside
// it (or beside a copy of the library elsewhere), against the simulator's demo field, and
// reports what OpenReader did.
#if defined(_WIN32)
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation_support.h"
#include "named_cases.h"
#include "sim_fixture.h"

#if !defined(_WIN32)
extern char** environ;
#endif

namespace korvel::test {
namespace {

using ::korvel::test::PrintTo;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

struct HostRun {
    Lines log;                                  // the library's "** " lines, in order
    std::map<std::string, std::string> values;  // the host's key=value lines
    int exit_status = -1;
    std::string output;
};

// Runs `program` with the simulator's default world (its demo field) and, when `library_dir`
// is not empty, with that directory searched first for the shared libraries; otherwise with
// those of the build. Collects its exit status and standard output.
#if defined(_WIN32)
HostRun Spawn(const fs::path& program, const fs::path& library_dir) {
    // The loader looks beside the program, then along PATH.
    const fs::path search_dir =
        library_dir.empty() ? fs::path(KORVEL_LIBRARY_FILE).parent_path() : library_dir;
    std::string environment;
    char* inherited = GetEnvironmentStringsA();
    for (const char* entry = inherited; *entry != '\0'; entry += std::strlen(entry) + 1) {
        const std::string_view variable = entry;
        if (variable.starts_with("STAPI_SIM_FIELD=") || variable.starts_with("PATH=") ||
            variable.starts_with("Path=")) {
            continue;
        }
        environment.append(variable).push_back('\0');
    }
    FreeEnvironmentStringsA(inherited);
    const char* path = std::getenv("PATH");
    environment += "PATH=" + search_dir.string() + ";" + (path != nullptr ? path : "");
    environment.push_back('\0');

    HostRun run;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) {
        ADD_FAILURE() << "CreatePipe failed";
        return run;
    }
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    // On a busy machine Wine now and then cannot start a program at all (ERROR_INTERNAL_ERROR,
    // before any of its code runs), as wine-run.sh also sees: that start, and only that, is
    // tried again, a few times.
    BOOL started = FALSE;
    DWORD start_error = 0;
    for (int attempt = 1; attempt <= 3 && !started; ++attempt) {
        std::string command_line = "\"" + program.string() + "\"";
        started = CreateProcessA(program.string().c_str(), command_line.data(), nullptr, nullptr,
                                 TRUE, 0, environment.data(), nullptr, &startup, &child);
        start_error = started ? 0 : GetLastError();
        if (start_error != ERROR_INTERNAL_ERROR) {
            break;
        }
    }
    CloseHandle(write_end);
    if (!started) {
        CloseHandle(read_end);
        ADD_FAILURE() << "cannot run " << program.string() << ": error " << start_error;
        return run;
    }
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(read_end, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        run.output.append(chunk, got);
    }
    CloseHandle(read_end);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD exit_code = 0;
    GetExitCodeProcess(child.hProcess, &exit_code);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    run.exit_status = static_cast<int>(exit_code);
    return run;
}
#else
HostRun Spawn(const fs::path& program, const fs::path& library_dir) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable = *entry;
        if (variable.starts_with("STAPI_SIM_FIELD=") ||
            (!library_dir.empty() && variable.starts_with("LD_LIBRARY_PATH="))) {
            continue;
        }
        environment.emplace_back(variable);
    }
    if (!library_dir.empty()) {
        environment.push_back("LD_LIBRARY_PATH=" + library_dir.string());
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
    std::string program_text = program.string();
    char* argv[] = {program_text.data(), nullptr};
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program_text.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);

    HostRun run;
    if (spawned != 0) {
        close(pipe_ends[0]);
        ADD_FAILURE() << "cannot run " << program_text << ": " << std::strerror(spawned);
        return run;
    }
    char chunk[4096];
    for (ssize_t got; (got = read(pipe_ends[0], chunk, sizeof chunk)) > 0;) {
        run.output.append(chunk, static_cast<std::size_t>(got));
    }
    close(pipe_ends[0]);
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    run.exit_status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return run;
}
#endif

// Runs the host as Spawn does and sorts what it printed.
HostRun RunHost(const fs::path& program, const fs::path& library_dir) {
    HostRun run = Spawn(program, library_dir);
    std::size_t start = 0;
    while (start < run.output.size()) {
        std::size_t end = run.output.find('\n', start);
        if (end == std::string::npos) {
            end = run.output.size();
        }
        std::string line = run.output.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) {
            line.pop_back();  // a Windows host's text-mode line end
        }
        if (line.starts_with("** ")) {
            run.log.push_back(line);
        } else if (const std::size_t equals = line.find('='); equals != std::string::npos) {
            run.values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return run;
}

enum class IniPlace { NONE, BESIDE_HOST, BESIDE_LIBRARY };

struct SettingsCase {
    const char* name;
    IniPlace place;
    const char* ini;
    bool deep_host_directory;  // a host path far longer than 512 characters
    std::string status;
    std::string error;
    Lines log;
};

const char BOTH_POWERS[] = "[Options]\r\nPower1=12\r\nPower2=25\r\n";

const Lines DEFAULTS_APPLIED = {"** Initializing reader with repeats = 1",
                                "** Setting power: 15 db.", "** Have current power: 15 db."};
const Lines FILE_APPLIED = {"** Initializing reader with repeats = 1",
                            "** Have power values from INI: 12, 25", "** Setting power: 12 db.",
                            "** Have current power: 12 db."};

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
    TempDir root_;
};

TEST_P(HostDirectoryTest, OpenReaderReadsTheSettingsFileBesideTheHost) {
    const SettingsCase& c = GetParam();
    fs::path host_dir = root_.Path() / "host";
    if (c.deep_host_directory) {
        for (int level = 0; level < 7; ++level) {
            host_dir /= std::string(100, static_cast<char>('a' + level));
        }
        ASSERT_GT(host_dir.string().size(), 700u);
    }
    fs::create_directories(host_dir);
    const fs::path host =
        (host_dir / "host").replace_extension(fs::path(KORVEL_SETTINGS_HOST).extension());
    fs::copy_file(KORVEL_SETTINGS_HOST, host);

    fs::path library_dir;
    if (c.place == IniPlace::BESIDE_LIBRARY) {
        library_dir = root_.Path() / "library";
        fs::create_directories(library_dir);
        fs::copy_file(KORVEL_LIBRARY_FILE, library_dir / KORVEL_LIBRARY_SONAME);
        fs::copy_file(KORVEL_STAPI_FILE, library_dir / KORVEL_STAPI_SONAME);
        WriteFile(library_dir, "Korvel.ini", c.ini);
    } else if (c.place == IniPlace::BESIDE_HOST) {
        WriteFile(host_dir, "Korvel.ini", c.ini);
    }

    const HostRun run = RunHost(host, library_dir);

    ASSERT_EQ(run.exit_status, 0) << run.output;
    EXPECT_EQ(run.values.at("result"), "1") << run.output;
    EXPECT_EQ(run.log, c.log) << run.output;
    EXPECT_EQ(run.values.at("status"), c.status) << run.output;
    EXPECT_EQ(run.values.at("error"), c.error) << run.output;
    EXPECT_EQ(run.values.at("rand"), "same") << "OpenReader disturbed the host's rand() sequence";
    EXPECT_EQ(run.values.at("outstanding"), "0") << "SDK objects never given back";
    if (!library_dir.empty()) {
        EXPECT_EQ(fs::path(run.values.at("library")).parent_path(), library_dir)
            << "the host did not load the copy of the library";
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, HostDirectoryTest, ::testing::ValuesIn(SETTINGS_CASES),
                         CaseName());

}  // namespace
}  // namespace korvel::test
