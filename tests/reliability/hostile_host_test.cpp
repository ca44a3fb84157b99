// What a careless or hostile host may pass: null pointers in every pointer argument, wanted IDs
// that are empty, huge, lower case or full of bytes 0x80-0xFF, attempt counts of 0, -1 and
// INT_MIN, and powers at the ends of the int range.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "korvel.h"
#include "stdout_capture.h"
#include "tag_ops_fixture.h"

namespace korvel::test {
namespace {

class HostileHostTest : public TagOpsTest {
  protected:
    void SetUp() override {
        TagOpsTest::SetUp();
        tag_ = AddTag(ID);
        PutRecord(tag_, ValidRecord(ID, EXAMPLE_DAY, 1));
    }
    const IdBytes ID = AcceptedId(1);
    int tag_ = -1;
};

struct NullCase {
    const char* name;
    std::function<int()> call;
    int result;
};

// With the reader open and closed: each returns its failure value without an SDK call, writes
// nothing, and leaves the status its readiness check left (1 open, 2 closed).
TEST_F(HostileHostTest, NullPointersInEveryPointerArgument) {
    char buffer[64] = "kept";
    const std::vector<NullCase> cases = {
        {"ReaderVersion(NULL)", [] { return ReaderVersion(nullptr); }, 0},
        {"WriteTag(NULL, 1)", [] { return WriteTag(nullptr, 1); }, 0},
        {"SignTag(NULL)", [] { return SignTag(nullptr); }, 0},
        {"ClearSign(NULL)", [] { return ClearSign(nullptr); }, 0},
        {"CheckTag(NULL, buffer)", [&] { return CheckTag(nullptr, buffer); }, 0},
        {"CheckTag(id, NULL)", [&] { return CheckTag(HexOf(ID).c_str(), nullptr); }, 0},
        {"ReadTags(NULL, 1)", [] { return ReadTags(nullptr, 1); }, 0},
    };
    for (const bool open : {true, false}) {
        if (!open) {
            CloseReader();
        }
        for (const NullCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (open ? ", reader open" : ", reader closed"));
            stsim_clear_calls();
            EXPECT_EQ(c.call(), c.result);
            EXPECT_EQ(stsim_count_calls("SkyeTek_GetTags"), 0u);
            EXPECT_EQ(stsim_count_calls("SkyeTek_GetSystemParameter"), 0u);
            EXPECT_EQ(LastError().status, open ? 1 : 2);
            EXPECT_STREQ(buffer, "kept");
        }
        // GetError(NULL) reports the status and writes nothing.
        EXPECT_EQ(GetError(nullptr), open ? 1 : 2);
    }
    EXPECT_EQ(RecordOf(tag_), ValidRecord(ID, EXAMPLE_DAY, 1));
}

TEST_F(HostileHostTest, WantedIdsThatMatchNoTag) {
    const std::string lower = [&] {
        std::string text = HexOf(ID);
        for (char& c : text) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    }();
    std::string high_bytes;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        high_bytes += static_cast<char>(byte);
    }
    const std::vector<std::pair<const char*, std::string>> ids = {
        {"empty", ""},
        {"64 KiB", std::string(64 * 1024, 'A')},
        {"lower case", lower},
        {"bytes 0x80-0xFF", high_bytes},
        {"the ID and more", HexOf(ID) + "00"},
    };
    for (const auto& [name, id] : ids) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SignTag(id.c_str()), 0);
        // The not-found text carries the ID byte for byte, however long.
        std::vector<char> room(id.size() + 64, '\0');
        EXPECT_EQ(GetError(room.data()), KORVEL_STATUS_TAG_NOT_FOUND);
        EXPECT_EQ(std::string(room.data()), TAG_NOT_FOUND_TEXT + id);

        char buffer[64] = "";
        EXPECT_EQ(CheckTag(id.c_str(), buffer), 0);
        EXPECT_STREQ(buffer, "");
        // A field with tags but not this one: status 1 and no text.
        EXPECT_EQ(LastError().status, 1);
        EXPECT_EQ(LastError().text, "");
    }
    EXPECT_EQ(RecordOf(tag_), ValidRecord(ID, EXAMPLE_DAY, 1));
}

TEST_F(HostileHostTest, AttemptCountsOfZeroAndBelowRunNothingAndNeverPause) {
    for (const int attempts : {0, -1, INT_MIN}) {
        SCOPED_TRACE(attempts);
        FakePlatform::Pauses().clear();
        stsim_clear_calls();
        char buffer[64] = "";
        EXPECT_EQ(ReadTags(buffer, attempts), 1);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(OpenReader(attempts), 0);
        EXPECT_EQ(stsim_count_calls("SkyeTek_GetTags"), 0u);
        EXPECT_EQ(stsim_count_calls("SkyeTek_DiscoverDevices"), 0u);
        EXPECT_TRUE(FakePlatform::Pauses().empty());
        OpenSimReader();
    }
}

TEST_F(HostileHostTest, PowersAtTheEndsOfTheIntRangeAreRefused) {
    for (const int db : {INT_MIN, INT_MAX, INT_MIN + 1, -10, 31}) {
        SCOPED_TRACE(db);
        stsim_clear_calls();
        EXPECT_EQ(SetPower(db), 0);
        EXPECT_EQ(LastError().status, KORVEL_STATUS_BAD_POWER);
        EXPECT_EQ(stsim_call_count(), 0u);
    }
}

}  // namespace
}  // namespace korvel::test
