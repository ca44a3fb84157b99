// How korvel finds and binds the library, and what it does with an SDK other than the simulator.
#include <gtest/gtest.h>

#include "temp_dir.h"
#include "tool_test.h"

namespace korvel::test {
namespace {

TEST(ToolLoading, ALibraryThatCannotBeLoadedOrBoundIsAFailure) {
    struct Case {
        ToolCall call;
        std::string err_start;
    };
    const std::string stapi = std::string(KORVEL_BIN_DIR) + "/libstapi.so";
    const Case cases[] = {
        {{{"--library", "/nonexistent/libKorvel.so", "version"}},
         "error: cannot load /nonexistent/libKorvel.so"},
        {{{"version"}, "", {{"KORVEL_LIBRARY", "/nonexistent/libKorvel.so"}}},
         "error: cannot load /nonexistent/libKorvel.so"},
        // The simulator loads fine but is not the library: the first export is missing.
        {{{"--library", stapi, "version"}}, "error: " + stapi + " does not export OpenReader"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunKorvel(c.call);
        EXPECT_EQ(run.exit_code, 1) << Describe(run);
        EXPECT_TRUE(run.err.starts_with(c.err_start)) << run.err;
    }
}

// A path korvel echoes is escaped like every text it echoes: the title-setting sequence
// ESC ] 0 ; ... BEL in a library's path reaches the terminal as text.
TEST(ToolLoading, PathsInMessagesShowControlCharactersEscaped) {
    const std::string raw = "/nonexistent/\x1b]0;owned\x07.so";
    const std::string shown = "/nonexistent/\\x1B]0;owned\\x07.so";
    const TempDir trace_dir;
    const std::string trace = (trace_dir.Path() / "site.trace").string();
    const struct {
        ToolCall call;
        std::string err_start;
    } cases[] = {
        {{{"--library", raw, "version"}}, "error: cannot load " + shown + ": "},
        {{{"version"}, "", {{"KORVEL_LIBRARY", raw}}}, "error: cannot load " + shown + ": "},
        {{{"--record", trace, "--sdk", raw, "version"}},
         "error: cannot load the SDK to record: cannot load " + shown + ": "},
        {{{"--record", trace_dir.Path().string() + "/\x1b]0;owned\x07/site.trace", "version"}},
         "error: cannot write the trace " + trace_dir.Path().string() + "/\\x1B]0;owned\\x07/"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunKorvel(c.call);
        EXPECT_EQ(run.exit_code, 1) << Describe(run);
        EXPECT_TRUE(run.err.starts_with(c.err_start)) << run.err;
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\x07'), std::string::npos) << run.err;
    }
}

#ifdef KORVEL_OTHER_SDK_DIR
// Another build of the SDK ABI, without the simulator's control functions, found before the
// simulator through the library's search path.
ToolRun RunWithOtherSdk(std::vector<std::string> args) {
    ToolCall call;
    call.args = std::move(args);
    call.environment = {{"LD_LIBRARY_PATH", KORVEL_OTHER_SDK_DIR}};
    return RunKorvel(call);
}

TEST(ToolOtherSdk, CommandsWorkAndSimulatorOptionsAreRefused) {
    const ToolRun version = RunWithOtherSdk({"version"});
    EXPECT_EQ(version.exit_code, 0) << Describe(version);
    EXPECT_EQ(version.out, "reader version DEADBEEF\n");

    const FieldFile field(FieldText());
    const std::vector<std::vector<std::string>> refused = {{"--trace", "version"},
                                                           {"--field", field.Path(), "version"}};
    for (const std::vector<std::string>& args : refused) {
        SCOPED_TRACE(args.front());
        const ToolRun run = RunWithOtherSdk(args);
        EXPECT_EQ(run.exit_code, 2) << Describe(run);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "korvel: " + args.front() +
                               " needs the stapi simulator; the SDK behind the library is "
                               "another one\n");
    }
}
#endif

}  // namespace
}  // namespace korvel::test
