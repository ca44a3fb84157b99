// Tag memory written through the SDK is saved back into the attached field file: only the
// memory of the written tag's line changes, and the file is replaced atomically.
#include <gmock/gmock.h>

#include "field_fixture.h"

namespace sim_test {

using korvel::test::ReadFile;
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const char FIELD[] =
    "# Bench field.   Comments, blank lines and spacing must survive a save.\n"
    "reader power 15\n"
    "\n"
    "tag 3074257BF719000000000001   min-power 0 memory 0000 0000 0000   # first tag\n"
    "tag 3074257BF719000000000002 # no memory given\n"
    "tag 3074257BF719000000000003\n"
    "# the end";

class FieldPersistTest : public FieldFileTest {
  protected:
    void SetUp() override {
        FieldFileTest::SetUp();
        Attach("bench.txt", FIELD);
    }
};

TEST_F(FieldPersistTest, WritesRewriteOnlyTheMemoryOfTheirTagsLine) {
    ASSERT_EQ(WriteTag(0, 1, {0xAB, 0xCD}), 1);
    ASSERT_EQ(WriteTag(1, 0, {0x04, 0x91, 0x01, 0x88}), 1);
    ASSERT_EQ(WriteTag(2, 7, {0xFF, 0xFF}), 1);

    EXPECT_EQ(ReadFile(path_),
              "# Bench field.   Comments, blank lines and spacing must survive a save.\n"
              "reader power 15\n"
              "\n"
              "tag 3074257BF719000000000001   min-power 0 memory 0000 ABCD 0000   # first tag\n"
              "tag 3074257BF719000000000002 memory 0491 0188 0000 0000 0000 0000 0000 0000 "
              "# no memory given\n"
              "tag 3074257BF719000000000003 memory 0000 0000 0000 0000 0000 0000 0000 FFFF\n"
              "# the end");
    // Nothing is left behind next to the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// A second save of a line that got its memory in the first must replace, not append.
TEST_F(FieldPersistTest, RepeatedWritesKeepOneMemoryPerLine) {
    for (uint8_t value : {0x11, 0x22, 0x33}) {
        ASSERT_EQ(WriteTag(1, 0, {value, value}), 1);
    }
    EXPECT_THAT(ReadFile(path_),
                HasSubstr("tag 3074257BF719000000000002 memory 3333 0000 0000 0000 0000 0000 "
                          "0000 0000 # no memory given\n"));
}

TEST_F(FieldPersistTest, ReloadedFieldHasTheWrittenMemory) {
    ASSERT_EQ(WriteTag(0, 0, {0x1D, 0xBA, 0x01, 0x50}), 1);
    stsim_reset();
    Load();
    EXPECT_THAT(Memory(0, 3), ElementsAre(0x1D, 0xBA, 0x01, 0x50, 0, 0));

    // The reloaded file is attached again: a further write lands in it as well.
    ASSERT_EQ(WriteTag(0, 2, {0x77, 0x77}), 1);
    stsim_reset();
    Load();
    EXPECT_THAT(Memory(0, 3), ElementsAre(0x1D, 0xBA, 0x01, 0x50, 0x77, 0x77));
}

TEST_F(FieldPersistTest, FailedWritesAndResetWorldsLeaveTheFileAlone) {
    stsim_fail_block(0, 1, 1, 0, 5);
    EXPECT_EQ(WriteTag(0, 1, {1, 1}), 5);
    EXPECT_EQ(WriteTag(0, 3, {1, 1}), STSIM_STATUS_BAD_BLOCK);
    EXPECT_EQ(ReadFile(path_), FIELD);

    stsim_reset();  // detaches the file
    stsim_set_discovery(1, 1, 1);
    stsim_add_tag(ID_A.data(), 12, 0, 8);
    EXPECT_EQ(WriteTag(0, 0, {1, 1}), 1);
    EXPECT_EQ(ReadFile(path_), FIELD);
}

TEST_F(FieldPersistTest, CrlfLinesKeepTheirEndings) {
    path_ = dir_.Write("crlf.txt", "tag 3074 memory 0000\r\ntag 3075\r\n");
    Load();
    ASSERT_EQ(WriteTag(0, 0, {1, 2}), 1);
    ASSERT_EQ(WriteTag(1, 0, {3, 4}), 1);
    EXPECT_EQ(ReadFile(path_),
              "tag 3074 memory 0102\r\ntag 3075 memory 0304 0000 0000 0000 0000 0000 0000 "
              "0000\r\n");
}

}  // namespace
}  // namespace sim_test
