// The room a host must give GetError, worked out from the status-and-text table, is the room
// korvel.h and docs/using-korvel.md state; and GetError writes exactly that much for every text,
// never a byte past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "error_texts.h"
#include "korvel.h"
#include "status_table.h"
#include "tag_ops_fixture.h"
#include "temp_dir.h"

namespace korvel::test {
namespace {

// Every text the library leaves beside a status, the tag-not-found one without its ID.
std::vector<std::string_view> AllErrorTexts() {
    std::vector<std::string_view> texts = {error_text::WRITE_ERROR, error_text::READ_ERROR,
                                           error_text::BAD_RECORD};
    for (const StatusEntry& entry : STATUS_TABLE) {
        texts.push_back(entry.text);
    }
    return texts;
}

// The longest text that carries no ID.
std::size_t LongestFixedText() {
    std::size_t longest = 0;
    for (std::string_view text : AllErrorTexts()) {
        if (text != StatusText(STATUS_TAG_NOT_FOUND)) {
            longest = std::max(longest, text.size());
        }
    }
    return longest;
}

// The comment right above a declaration of the header, its lines joined by single spaces.
std::string CommentAbove(const std::string& header, std::string_view declaration) {
    const std::size_t at = header.find(declaration);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t start = header.rfind("/*", at);
    if (start == std::string::npos) {
        return {};
    }
    std::string comment = header.substr(start, at - start);
    for (std::size_t wrap; (wrap = comment.find("\n * ")) != std::string::npos;) {
        comment.replace(wrap, 4, " ");
    }
    return comment;
}

// korvel.h states a room above each export that writes a buffer, and it and the rooms table of
// docs/using-korvel.md give GetError the room of its longest text.
TEST(BufferRooms, HeaderStatesEachRoomAndBothGiveGetErrorItsLongestText) {
    const std::string room = "at most " + std::to_string(LongestFixedText()) + " bytes, or " +
                             std::to_string(StatusText(STATUS_TAG_NOT_FOUND).size()) +
                             " + the wanted ID's length";
    const std::string header = ReadFile(KORVEL_HEADER_FILE);
    const std::string comment = CommentAbove(header, "KORVEL_API int GetError(");
    EXPECT_NE(comment.find(room), std::string::npos)
        << "korvel.h: " << comment << "\nroom: " << room;
    // Every export that writes a buffer states the room it needs where the host reads it.
    for (const char* declaration : {"KORVEL_API int ReaderVersion(", "KORVEL_API int GetError(",
                                    "KORVEL_API int CheckTag(", "KORVEL_API int ReadTags("}) {
        EXPECT_NE(CommentAbove(header, declaration).find("Room: "), std::string::npos)
            << "korvel.h states no room above " << declaration;
    }

    const std::string doc = ReadFile(KORVEL_USING_DOC_FILE);
    const std::size_t row = doc.find("| `GetError` |");
    ASSERT_NE(row, std::string::npos);
    const std::string line = doc.substr(row, doc.find('\n', row) - row);
    EXPECT_NE(line.find(room), std::string::npos) << "docs: " << line << "\nroom: " << room;
}

class GetErrorRoomTest : public TagOpsTest {};

// Each failure, then GetError into a buffer of the stated room followed by a guard: the text
// and its terminator fill the room exactly, and the guard stays.
TEST_F(GetErrorRoomTest, EveryTextFitsTheStatedRoomExactly) {
    const IdBytes id = AcceptedId(1);
    const int tag = AddTag(id);
    const std::string wanted = HexOf(id);
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::size_t length;
    };
    const std::vector<Case> cases = {
        {"no reader",
         [] {
             CloseReader();
             GetPower();
         },
         21},
        {"tag not found", [] { SignTag("3074257BF719FFFFFFFFFFFF"); }, 17 + 24},
        {"bad power", [] { SetPower(99); }, 18},
        {"write error",
         [&] {
             stsim_fail_block(tag, 0, 1, 0, 9);
             SignTag(wanted.c_str());
         },
         20},
        {"bad record",
         [&] {
             char out[64] = "";
             CheckTag(wanted.c_str(), out);
         },
         18},
        {"read error",
         [&] {
             stsim_fail_block(tag, 0, 0, 0, 9);
             char out[64] = "";
             CheckTag(wanted.c_str(), out);
         },
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.fail();
        const std::size_t room = c.length + 1;
        std::vector<char> buffer(room + 32, '#');
        buffer[0] = '\0';
        GetError(buffer.data());
        EXPECT_EQ(std::string(buffer.data()).size(), c.length);
        EXPECT_LE(c.length,
                  c.name == std::string("tag not found") ? 17 + wanted.size() : LongestFixedText());
        EXPECT_EQ(std::string(buffer.begin() + room, buffer.end()), std::string(32, '#'));
        OpenSimReader();
    }
}

}  // namespace
}  // namespace korvel::test
