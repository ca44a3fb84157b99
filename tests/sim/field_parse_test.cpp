// Field files: what a valid file sets up, and how a malformed one is refused whole.
#include <gmock/gmock.h>

#include "sdk_fixture.h"
#include "temp_dir.h"

namespace sim_test {

using korvel::test::ReadFile;
using korvel::test::TempDir;
namespace {

using ::testing::ElementsAre;

// Load writes the text to disk and goes through the simulator's own loading call, so these tests
// cover reading the file as well as parsing it. path_ is set before the load is tried and stays
// valid after a refusal, which lets a test build the expected message from it or read the file
// back.
class FieldParseTest : public SdkTest {
  protected:
    // Loads `content` from a file; returns the error text, or "" when it loaded.
    std::string Load(const std::string& content) {
        path_ = dir_.Write("field.txt", content);
        char error[512] = "";
        // The text is copied into the returned string before the local buffer goes out of scope.
        return stsim_load_field(path_.c_str(), error, sizeof error) ? "" : error;
    }
    TempDir dir_;
    std::string path_;
};

// One refused file and the exact message it must give. The content is a C string, so a row cannot
// contain a zero byte: the text would end there.
struct Malformed {
    const char* content;
    // Starts with the number of the line at fault, so the full message reads path, colon, line
    // number, colon, text.
    const char* error;  // after "FILE:"
};

// The messages are compared whole, so rewording one in the parser means changing its row here.
// Some rows pin rules that are easy to miss: IDs differing only in case are duplicates, and the
// message shows the later spelling; "reader power" and "reader parameter 18" set the same thing,
// so one after the other is refused; a fault can only name a tag from a line above it.
const Malformed MALFORMED[] = {
    {"reader version 01 2A FF\nlamp on\n",
     "2: unknown keyword 'lamp' (expected reader, tag or fault)"},
    {"tag 3074257BF71900000000000G\n", "1: bad hex digit 'G' in '3074257BF71900000000000G'"},
    {"tag 3074257BF7190000000000001\n",
     "1: odd number of hex digits in '3074257BF7190000000000001'"},
    {"tag 30742501\n# comment\ntag 30742501 min-power 3\n",
     "3: duplicate tag ID 30742501 (first on line 1)"},
    {"tag abcd\ntag ABCD\n", "2: duplicate tag ID ABCD (first on line 1)"},
    {"tag\n", "1: missing tag ID"},
    {"reader version\n", "1: missing version bytes"},
    {"reader version 01 2\n", "1: odd number of hex digits in '2'"},
    {"reader power\n", "1: missing power in dB"},
    {"reader power 40\n", "1: power 40 dB is outside 5 to 30"},
    {"reader optimal-power 4\n", "1: power 4 dB is outside 5 to 30"},
    {"reader power 15 20\n", "1: unexpected '20' at the end of the line"},
    {"reader power 15\nreader power 20\n", "2: reader power is set twice (parameter 18)"},
    {"reader power 15\nreader parameter 18 64\n",
     "2: reader parameter is set twice (parameter 18)"},
    {"reader found-from-call 1\nreader found-from-call 2\n",
     "2: reader found-from-call is set twice"},
    {"reader colour blue\n",
     "1: unknown reader setting 'colour' (expected version, power, optimal-power, parameter or "
     "found-from-call)"},
    {"tag 3074 memory 0491 018\n", "1: memory block '018' must be 4 hex digits"},
    {"tag 3074 memory 04G1\n", "1: bad hex digit 'G' in '04G1'"},
    {"tag 3074 memory\n", "1: missing memory blocks"},
    {"tag 3074 memory 0000 min-power\n", "1: missing min-power value"},
    {"tag 3074 min-power ten\n",
     "1: min-power value must be a whole number from 0 to 30, got 'ten'"},
    {"tag 3074 min-power 1 min-power 2\n", "1: min-power is given twice"},
    {"tag 3074 memory 0000 memory 0000\n", "1: memory is given twice"},
    {"tag 3074 colour red\n", "1: unknown tag setting 'colour' (expected min-power or memory)"},
    {"fault read 3074 block 0 attempt 1 status 5\ntag 3074\n",
     "1: no tag with ID 3074 above this line"},
    {"tag 3074 memory 0000 0000\nfault write 3074 block 2 attempt 1 status 5\n",
     "2: block 2 is outside the tag's 2 blocks"},
    {"tag 3074\nfault read 3074 block 0 attempt 1 status 1\n",
     "2: status 1 means success; a fault needs another status"},
    {"tag 3074\nfault read 3074 block 0 attempt first status 5\n",
     "2: attempt number must be a whole number from 1 to 4294967295, got 'first'"},
    {"tag none\nfault read none block 0 attempt 1 status 5\n",
     "2: a tag without an ID is named by 'index N' (N counts tag lines from 0)"},
    {"fault read index 0 block 0 attempt 1 status 5\n", "1: no tag with index 0 above this line"},
    {"fault inventory 3 status 9\n", "1: expected 'call', got '3'"},
    {"fault inventory call 3 status\n", "1: missing status"},
    {"fault inventory call 3 status 9 now\n", "1: unexpected 'now' at the end of the line"},
    {"tag 3074\nfault short-read 3074 block 0 length 4\n",
     "2: short-read length must be a whole number from 0 to 3, got '4'"},
    {"fault lightning\n",
     "1: unknown fault 'lightning' (expected inventory, read, write, short-read, allocate, "
     "parameter-read, parameter-no-data, parameter-refuse-write or free-data)"},
    {"tag 3074 min-power -3\n", "1: min-power value must be a whole number from 0 to 30, got '-3'"},
    {"tag 3074 min-power 99\n", "1: min-power value must be a whole number from 0 to 30, got '99'"},
    // 0 would read as a count and mean every call (or none ever): it is spelt out instead.
    {"fault inventory call 0 status 9\n", "1: call number counts from 1; 'every' means every one"},
    {"tag 3074\nfault read 3074 block 0 attempt 0 status 5\n",
     "2: attempt number counts from 1; 'every' means every one"},
    {"fault allocate call 0\n", "1: call number counts from 1; 'every' means every one"},
    {"reader found-from-call 0\n", "1: call number counts from 1; 'never' means none ever"},
    // Bytes that are not printable ASCII are shown, never echoed raw to a terminal.
    {"\x1b[2J\xff\n", "1: unknown keyword '\\x1B[2J\\xFF' (expected reader, tag or fault)"},
    // A file without LF ends its lines with CR alone.
    {"reader power 15\r\rtag 30 74\r",
     "3: unknown tag setting '74' (expected min-power or memory)"},
    // Line numbers count every line, blank and comment lines and CRLF endings included.
    {"reader power 15\r\n\r\n# tags\r\ntag 30 74\r\n",
     "4: unknown tag setting '74' (expected min-power or memory)"},
};

// A refused file changes nothing: neither the world already loaded nor the file itself.
TEST_F(FieldParseTest, MalformedFilesAreRefusedWholeWithFileAndLine) {
    for (const Malformed& c : MALFORMED) {
        SCOPED_TRACE(c.content);
        // Loaded afresh for each row, so what is checked after the refusal does not depend on the
        // rows before it.
        stsim_load_demo_field();
        const std::string error = Load(c.content);
        // path_ already names the file of this row, since Load has set it. EXPECT rather than
        // ASSERT lets the remaining rows run after a mismatch.
        EXPECT_EQ(error, path_ + ":" + c.error);
        EXPECT_EQ(ReadFile(path_), c.content);
        // No row declares more than two tags, so a count of six can only come from the demo field
        // loaded before it.
        EXPECT_EQ(stsim_tag_count(), 6u);
        EXPECT_NE(Discover(), nullptr);
        CloseReader();
    }
}

TEST_F(FieldParseTest, LongErrorsAreCutToTheBufferAndTerminated) {
    // Only puts the malformed file in place and sets path_; the returned text is dropped, as the
    // same file is loaded again below with a tiny buffer.
    Load("lamp\n");
    char error[8];
    // Without this fill a missing terminator could go unnoticed, because a zero might happen to be
    // there already.
    std::fill(std::begin(error), std::end(error), 'x');
    EXPECT_EQ(stsim_load_field(path_.c_str(), error, sizeof error), 0);
    // Eight bytes hold seven characters and the terminator. The message begins with the path,
    // which is longer than that, so only the path's start fits.
    EXPECT_EQ(std::string(error), path_.substr(0, 7));
}

TEST_F(FieldParseTest, MissingFileIsAnError) {
    char error[512] = "";
    const std::string path = (dir_.Path() / "absent.txt").string();
    EXPECT_EQ(stsim_load_field(path.c_str(), error, sizeof error), 0);
    // No line number follows the path here, unlike in the parse errors, as there was no line to
    // read. The text after this start is left open.
    EXPECT_THAT(error, testing::StartsWith(path + ": cannot read the file"));
}

// Every key of the format, each checked by what it does to the SDK calls.
TEST_F(FieldParseTest, EveryKeySetsUpWhatItSays) {
    // The tags are numbered 0 to 3 in file order, and the checks below use those numbers. The last
    // ID is in lower case while the short-read fault names it in upper case, so finding a tag by
    // ID must ignore case.
    ASSERT_EQ(Load("# A field with everything in it.\n"
                   "reader version 0A0B 0C   # bytes may be grouped\n"
                   "reader power 20\n"
                   "reader optimal-power 25\n"
                   "reader parameter 42 DE AD\n"
                   "reader found-from-call 2\n"
                   "\n"
                   "tag 3074257BF719000000000001 min-power 18 memory 0491 0188 0000\n"
                   "tag none memory 0000\n"
                   "tag empty\n"
                   "tag 3074257bf719000000000002\n"
                   "fault inventory call 3 status 9 deliver-count\n"
                   "fault read 3074257BF719000000000001 block 1 attempt 2 status 5\n"
                   "fault write index 1 block 0 attempt every status 6\n"
                   "fault short-read 3074257BF719000000000002 block 0 length 1\n"
                   "fault allocate call 2\n"
                   "fault parameter-read 71 status 4\n"
                   "fault parameter-no-data 42\n"
                   "fault parameter-refuse-write 1\n"),
              "");
    uint8_t bytes[4] = {};
    // "0A0B 0C" is three bytes however it is grouped; the fourth byte of the buffer shows that
    // nothing more is delivered.
    EXPECT_EQ(stsim_get_parameter(STAPI_PARAMETER_VERSION, bytes, 4), 3u);
    EXPECT_THAT(bytes, ElementsAre(0x0A, 0x0B, 0x0C, 0));
    stsim_get_parameter(STAPI_PARAMETER_POWER, bytes, 1);
    // The file gives dB and the parameter holds tenths of a dB above 5: 20 dB gives (20 - 5) * 10
    // = 150, and 25 dB below gives 200.
    EXPECT_EQ(bytes[0], 150);
    stsim_get_parameter(STAPI_PARAMETER_OPTIMAL_POWER, bytes, 1);
    EXPECT_EQ(bytes[0], 200);

    ASSERT_EQ(stsim_tag_count(), 4u);
    EXPECT_EQ(stsim_tag_min_power(0), 18);
    EXPECT_EQ(stsim_tag_blocks(0), 3u);
    // "tag none" has no ID and reports -1, while "tag empty" has an ID of length 0; the two must
    // stay distinct.
    EXPECT_EQ(stsim_tag_id(1, nullptr, 0), -1);
    EXPECT_EQ(stsim_tag_id(2, nullptr, 0), 0);
    // This line gives no memory, so the tag gets the default of 8 blocks.
    EXPECT_EQ(stsim_tag_blocks(3), 8u);
    EXPECT_THAT(Memory(0, 2), ElementsAre(0x04, 0x91, 0x01, 0x88));

    EXPECT_EQ(Discover(), nullptr);  // found from the second call on
    CloseReader();
    StReader reader = Discover();
    ASSERT_NE(reader, nullptr);

    Inventory first = Scan(reader);
    ASSERT_EQ(first.count, 4);
    // Attempts are counted per block: the first read of block 1 succeeds with status 1, and the
    // second meets the fault set for attempt 2.
    EXPECT_EQ(ReadBlocks(reader, first.tags[0], 1).status, 1);
    EXPECT_EQ(ReadBlocks(reader, first.tags[0], 1).status, 5);
    // A block is two bytes; the short-read fault cuts this one to length 1.
    EXPECT_THAT(ReadBlocks(reader, first.tags[3], 0).bytes, ElementsAre(0x00));
    EXPECT_EQ(Write(reader, first.tags[1], 0, {1, 1}), 6);  // allocate call 1 is fine
    EXPECT_EQ(SkyeTek_AllocateData(2), nullptr);            // call 2 is not
    Release(reader, first);
    // Uses up inventory call 2, so that the next scan is call 3, the one with the fault.
    Release(reader, Scan(reader));
    Inventory third = Scan(reader);
    EXPECT_EQ(third.status, 9);
    // With deliver-count the failing call still reports its four tags.
    EXPECT_EQ(third.count, 4);

    StData* data = nullptr;
    // The fault applies to the SDK call only: stsim_get_parameter read 200 from this same
    // parameter above.
    EXPECT_EQ(SkyeTek_GetSystemParameter(reader, STAPI_PARAMETER_OPTIMAL_POWER, &data), 4);
    // The file gives parameter 42 two bytes, so success with a null object is the fault's doing
    // and not a missing value.
    EXPECT_EQ(SkyeTek_GetSystemParameter(reader, 42, &data), 1);
    EXPECT_EQ(data, nullptr);
    StData* version = DataWith({9});
    EXPECT_EQ(SkyeTek_SetSystemParameter(reader, STAPI_PARAMETER_VERSION, version),
              STSIM_STATUS_REFUSED);
    // The refused write leaves the object with the caller, who still has to free it.
    SkyeTek_FreeData(version);
}

// free-data: that SkyeTek_FreeData leaves its object handed out, as a leaking SDK would; the
// other releases take theirs back.
TEST_F(FieldParseTest, FreeDataFaultLeavesThatObjectHandedOut) {
    ASSERT_EQ(Load("fault free-data call 2\n"), "");
    for (int i = 0; i < 3; ++i) {
        SkyeTek_FreeData(SkyeTek_AllocateData(2));
    }
    // Three objects were handed out and the second release was ignored, which leaves one. The
    // ignored release does not count as a release error either.
    EXPECT_EQ(stsim_outstanding(), 1u);
    EXPECT_EQ(stsim_release_errors(), 0u);
}

// A byte order mark and either kind of line end read as any other file, and saving a tag's
// memory writes them back as they were.
TEST_F(FieldParseTest, ByteOrderMarkAndCrLineEndsAreKeptThroughASave) {
    const std::string id = "3074257BF719000000000001";
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(end == "\r" ? "CR" : end == "\n" ? "LF" : "CRLF");
        // The hex escape ends at the "t" of "tag" because that is no hex digit; a word starting
        // with a to f would be absorbed into it. With CR alone, two tags are found only if CR ends
        // a line, since the comment would otherwise swallow the second tag.
        const std::string content = "\xEF\xBB\xBFtag " + id + " memory 0000 0000" + end +
                                    "# a comment" + end + "tag 3074257BF719000000000002" + end;
        ASSERT_EQ(Load(content), "");
        ASSERT_EQ(stsim_tag_count(), 2u);
        StReader reader = Discover();
        Inventory inventory = Scan(reader);
        ASSERT_EQ(inventory.count, 2);
        // Two bytes fill block 0 alone, so 0000 0000 becomes 0491 0000 in the file and the rest
        // must match byte for byte.
        EXPECT_EQ(Write(reader, inventory.tags[0], 0, {0x04, 0x91}), 1);
        Release(reader, inventory);
        CloseReader();
        EXPECT_EQ(ReadFile(path_), "\xEF\xBB\xBFtag " + id + " memory 0491 0000" + end +
                                       "# a comment" + end + "tag 3074257BF719000000000002" + end);
    }
}

TEST_F(FieldParseTest, APathThatIsNotARegularFileIsRefused) {
    char error[512] = "";
    const std::string folder = dir_.Path().string();
    EXPECT_EQ(stsim_load_field(folder.c_str(), error, sizeof error), 0);
    EXPECT_EQ(std::string(error),
              folder + ": cannot read the file: it is a directory, not a field file");
}

TEST_F(FieldParseTest, EmptyFileGivesAReaderWithDefaultsAndNoTags) {
    ASSERT_EQ(Load(""), "");
    EXPECT_EQ(stsim_tag_count(), 0u);
    uint8_t power = 0;
    stsim_get_parameter(STAPI_PARAMETER_POWER, &power, 1);
    // By the same scale as above, 100 stands for 15 dB: (15 - 5) * 10.
    EXPECT_EQ(power, 100);
    // Without a found-from-call line the reader is found at the first call.
    EXPECT_NE(Discover(), nullptr);
    EXPECT_EQ(device_count_, 1u);
    EXPECT_EQ(reader_count_, 1u);
}

}  // namespace
}  // namespace sim_test
