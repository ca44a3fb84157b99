// Several korvel processes on one field file: concurrent writes all land, a process killed at
// any moment leaves the old or the new file and nothing that the next run does not clear, and a
// write that cannot be saved is reported as the write error it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tool_test.h"

namespace korvel::test {
namespace {

// The mark byte of tag `id`'s record on its line of a field file, or -1 when the line has no
// memory.
int MarkOnLine(const std::string& field_text, const std::string& id) {
    for (const std::string& line : Lines(field_text)) {
        const size_t memory = line.find(" memory ");
        if (line.starts_with("tag " + id) && memory != std::string::npos) {
            return std::stoi(line.substr(memory + 13, 2), nullptr, 16);
        }
    }
    return -1;
}

std::string ManyTagsId(int i) { return PREFIX + "00000000" + std::to_string(1000 + i); }

// `tags` tags, none signed, both powers 15 dB so that each write makes one pass.
std::string ManyTagsField(int tags) {
    std::string text = "reader power 15\n";
    for (int i = 0; i < tags; ++i) {
        text += "tag " + ManyTagsId(i) + "\n";
    }
    return text;
}

TEST(ToolFieldSharing, FiftyRoundsOfFiveConcurrentWritesLoseNoMark) {
    constexpr int WRITERS = 5;
    constexpr int ROUNDS = 50;
    const FieldFile field(ManyTagsField(WRITERS * ROUNDS));
    for (int round = 0; round < ROUNDS; ++round) {
        std::vector<std::thread> writers;
        std::vector<ToolRun> runs(WRITERS);
        for (int writer = 0; writer < WRITERS; ++writer) {
            writers.emplace_back([&, writer] {
                runs[writer] =
                    RunKorvel(WithField(field, {"write", ManyTagsId(round * WRITERS + writer),
                                                std::to_string(writer + 1)}));
            });
        }
        for (std::thread& writer : writers) {
            writer.join();
        }
        for (const ToolRun& run : runs) {
            ASSERT_EQ(run.exit_code, 0) << Describe(run);
        }
    }
    const std::string text = field.Read();
    int missing = 0;
    for (int i = 0; i < WRITERS * ROUNDS; ++i) {
        missing += MarkOnLine(text, ManyTagsId(i)) == i % WRITERS + 1 ? 0 : 1;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(field.OtherFiles(), 0u);
}

// Kills writes at a spread of moments, from before the library loads to after the save.
TEST(ToolFieldSharing, KillAtAnyMomentLeavesTheOldOrTheNewFileAndNoTemporary) {
    constexpr int KILLS = 48;
    const FieldFile field(ManyTagsField(KILLS));
    for (int i = 0; i < KILLS; ++i) {
        const std::string id = ManyTagsId(i);
        ToolCall write;
        write.args = WithField(field, {"write", id, "9"});
        write.stdout_file = "/dev/null";
        write.stderr_file = "/dev/null";
        Child child(KorvelChild(write));
        std::this_thread::sleep_for(std::chrono::microseconds(500 * i));
        child.Kill();
        child.Wait();

        // The next run loads the file (it must still load), clears what the kill left behind,
        // and finds the tag either untouched or written.
        const ToolRun check = RunKorvel(WithField(field, {"check", id}));
        EXPECT_TRUE(check.err.find("field file refused") == std::string::npos) << Describe(check);
        EXPECT_EQ(field.OtherFiles(), 0u) << "after the kill " << i;
        // Each block is saved on its own: a kill between the two leaves block 0 new and block
        // 1 old (mark 0), as a tag moved out of the field between them would.
        const int mark = MarkOnLine(field.Read(), id);
        EXPECT_TRUE(mark == -1 || mark == 0 || mark == 9)
            << "after the kill " << i << ": " << field.Read();
    }
}

TEST(ToolFieldSharing, SaveThatCannotBeMadeIsAWriteError) {
    const FieldFile field(FieldText());
    const std::string before = field.Read();
    ASSERT_EQ(::chmod(field.Path().c_str(), 0444), 0);

    const ToolRun sign = RunKorvel(WithField(field, {"sign", UNSIGNED_ID}));
    EXPECT_EQ(sign.exit_code, 1) << Describe(sign);
    EXPECT_EQ(sign.out, "");
    EXPECT_TRUE(sign.err.ends_with("error 113 (an SDK status): " + WRITE_ERROR_SHOWN + "\n"))
        << sign.err;
    // The library tries the write again, and each try fails the same way: said once.
    const std::string not_saved = "stapi sim: tag memory not saved to " + field.Path();
    const size_t said = sign.err.find(not_saved);
    EXPECT_NE(said, std::string::npos) << sign.err;
    EXPECT_EQ(sign.err.find(not_saved, said + 1), std::string::npos) << sign.err;
    EXPECT_EQ(field.Read(), before);
    EXPECT_EQ(field.OtherFiles(), 0u);
}

TEST(ToolFieldSharing, SignInAFolderTheUserCannotWriteFails) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes any folder";
    }
    const FieldFile field(FieldText());
    const std::string folder = field.Path().substr(0, field.Path().rfind('/'));
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const ToolRun sign = RunKorvel(WithField(field, {"sign", UNSIGNED_ID}));
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(sign.exit_code, 1) << Describe(sign);
    EXPECT_TRUE(sign.err.ends_with("error 113 (an SDK status): " + WRITE_ERROR_SHOWN + "\n"))
        << sign.err;
}

}  // namespace
}  // namespace korvel::test
