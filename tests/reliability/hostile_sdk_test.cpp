// Odd data from the SDK and the tags: IDs of every awkward length, missing ID records, blocks
// of the wrong size, random record bytes, parameters of several bytes or none, huge tag counts
// and a count written as 32 bits. The library must hold up, give everything back and report
// only what its failure tables allow.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "error_texts.h"
#include "korvel.h"
#include "stdout_capture.h"
#include "tag_ops_fixture.h"

namespace korvel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class HostileSdkTest : public TagOpsTest {
  protected:
    // An empty world again, with the reader open on it.
    void Reopen() {
        CloseReader();
        stsim_reset();
        OpenSimReader();
    }
    static std::string Check(const std::string& id, int& result) {
        std::string buffer(64, '\0');
        result = CheckTag(id.c_str(), buffer.data());
        return buffer.c_str();
    }
    static std::string Survey(int attempts = 1) {
        std::vector<char> buffer(1 << 20, '\0');
        EXPECT_EQ(ReadTags(buffer.data(), attempts), 1);
        return buffer.data();
    }
};

// An ID of `length` bytes that starts with the accepted prefix where it is long enough.
IdBytes IdOfLength(std::size_t length) {
    IdBytes id = PrefixBytes();
    id.resize(length, 0x5A);
    return id;
}

TEST_F(HostileSdkTest, IdsOfAnyLengthSignCheckAndSurveyOrAreSkipped) {
    struct Case {
        std::size_t length;
        bool accepted;  // carries the whole accepted prefix
    };
    const Case cases[] = {{0, false}, {1, false}, {11, true}, {12, true}, {13, true}, {1000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("ID of " + std::to_string(c.length) + " bytes");
        Reopen();
        const IdBytes id = IdOfLength(c.length);
        const int tag = AddTag(id);
        const std::string text = HexOf(id);

        EXPECT_EQ(SignTag(text.c_str()), c.accepted ? 1 : 0);
        int checked = 0;
        const std::string appended = Check(text, checked);
        EXPECT_EQ(checked, c.accepted ? 1 : 0);
        EXPECT_EQ(appended, c.accepted ? "/1/" + std::string(EXAMPLE_DATE) : "");
        EXPECT_EQ(Survey(), c.accepted ? text + ":" + EXAMPLE_DATE + ";" : "");
        if (!c.accepted) {
            EXPECT_EQ(RecordOf(tag), (RecordBytes{0, 0, 0, 0}));
        }
    }
}

TEST_F(HostileSdkTest, TagsWithoutIdRecordAreSkippedWherever) {
    stsim_add_tag_without_id(0, TAG_BLOCKS);
    const IdBytes wanted = AcceptedId(7);
    AddTag(wanted);
    stsim_add_tag_without_id(0, TAG_BLOCKS);
    EXPECT_EQ(SignTag(HexOf(wanted).c_str()), 1);
    EXPECT_EQ(Survey(), HexOf(wanted) + ":" + EXAMPLE_DATE + ";");
    EXPECT_EQ(SignTag(""), 0);
    EXPECT_EQ(LastError().status, KORVEL_STATUS_TAG_NOT_FOUND);
}

// Blocks of 0, 1, 3 or 255 bytes make records of 0, 2, 6 or 510 bytes: none of them is a sign
// record of this tag, and none is read past its end.
TEST_F(HostileSdkTest, BlocksOfTheWrongSizeNeverVerify) {
    for (const std::uint32_t length : {0u, 1u, 3u, 255u}) {
        SCOPED_TRACE(std::to_string(length) + " bytes a block");
        Reopen();
        const IdBytes id = AcceptedId(1);
        const int tag = AddTag(id);
        PutRecord(tag, ValidRecord(id, EXAMPLE_DAY, 1));
        stsim_short_block_read(tag, 0, length);
        stsim_short_block_read(tag, 1, length);

        int checked = 0;
        EXPECT_EQ(Check(HexOf(id), checked), "");
        EXPECT_EQ(checked, 0);
        const ErrorReport report = LastError();
        EXPECT_EQ(report.status, 1);
        EXPECT_EQ(report.text, BAD_RECORD_TEXT);
        EXPECT_EQ(Survey(), HexOf(id) + ":;");
    }
}

// Random records: CheckTag accepts exactly those that are not all zero and whose check byte
// fits, and reports their mark.
TEST_F(HostileSdkTest, RandomRecordsAreJudgedByTheirCheckByte) {
    std::mt19937 random(20260101);  // fixed: the same records every run
    const IdBytes id = AcceptedId(3);
    const int tag = AddTag(id);
    int accepted = 0;
    for (int i = 0; i < 300; ++i) {
        RecordBytes record{};
        for (std::uint8_t& byte : record) {
            byte = static_cast<std::uint8_t>(random());
        }
        if (i % 3 == 0) {  // a third of them with the right check byte
            record[3] = ExpectedCheck(id, record[0], record[1], record[2]);
        }
        PutRecord(tag, record);
        const bool valid = record != RecordBytes{0, 0, 0, 0} &&
                           record[3] == ExpectedCheck(id, record[0], record[1], record[2]);
        int checked = 0;
        const std::string appended = Check(HexOf(id), checked);
        ASSERT_EQ(checked, valid ? 1 : 0) << i;
        if (valid) {
            ++accepted;
            EXPECT_TRUE(appended.starts_with("/" + std::to_string(record[2]) + "/")) << appended;
        }
    }
    EXPECT_GE(accepted, 100);
}

TEST_F(HostileSdkTest, PowerParametersOfSeveralBytesOrNone) {
    struct Case {
        Bytes value;
        int db;
    };
    const Case cases[] = {{{}, 5}, {{100, 200, 7}, 15}, {{255, 0}, 30}, {Bytes(300, 150), 20}};
    for (const Case& c : cases) {
        stsim_set_parameter(STAPI_PARAMETER_POWER, c.value.data(),
                            static_cast<std::uint32_t>(c.value.size()));
        stsim_set_parameter(STAPI_PARAMETER_OPTIMAL_POWER, c.value.data(),
                            static_cast<std::uint32_t>(c.value.size()));
        EXPECT_EQ(GetPower(), c.db);
        EXPECT_EQ(GetOptimalPower(), c.db);
    }
}

TEST_F(HostileSdkTest, VersionsOfNoneOrManyBytes) {
    for (const std::size_t length : {std::size_t{0}, std::size_t{255}}) {
        const Bytes version(length, 0xAB);
        stsim_set_parameter(STAPI_PARAMETER_VERSION, version.data(),
                            static_cast<std::uint32_t>(length));
        // The room korvel.h gives: two characters a byte and the terminator, and no more.
        std::vector<char> buffer(2 * length + 1 + 16, '#');
        EXPECT_EQ(ReaderVersion(buffer.data()), 1);
        std::string hex;
        for (std::size_t i = 0; i < length; ++i) {
            hex += "AB";
        }
        EXPECT_EQ(std::string(buffer.data()), hex);
        EXPECT_EQ(std::string(buffer.begin() + 2 * length + 1, buffer.end()), std::string(16, '#'));
    }
}

// Parameter reads that fail but still hand back a data object: one object per call was lost
// before; SimTest's teardown counts every object handed out.
TEST_F(HostileSdkTest, FailedParameterReadsGiveTheirDataObjectBack) {
    stsim_data_on_failed_reads(1);
    for (const std::uint32_t parameter :
         {STAPI_PARAMETER_VERSION, STAPI_PARAMETER_POWER, STAPI_PARAMETER_OPTIMAL_POWER}) {
        stsim_fail_parameter_read(parameter, 9);
    }
    char version[16] = "x";
    EXPECT_EQ(ReaderVersion(version), 1);
    EXPECT_STREQ(version, "");
    EXPECT_EQ(GetPower(), 5);
    EXPECT_EQ(GetOptimalPower(), 5);
    EXPECT_EQ(SetPower(20), 1);
    EXPECT_EQ(stsim_outstanding(), 2u) << "only the reader's device and reader lists";
}

// An SDK that fills the count's place with 32 bits: the place has room for them, and the count
// is their low half.
TEST_F(HostileSdkTest, CountWrittenAs32Bits) {
    stsim_write_count_as_32_bits(1, 0xABCD);
    const IdBytes first = AcceptedId(1);
    const IdBytes second = AcceptedId(2);
    AddTag(first);
    AddTag(second);
    int signed_result = 0;
    std::string log;
    {
        StdoutCapture capture;
        signed_result = SignTag(HexOf(second).c_str());
        log = capture.Text();
    }
    EXPECT_EQ(signed_result, 1) << Explain();
    EXPECT_NE(log.find("** Found 2 tag(s).\n"), std::string::npos) << log;
    EXPECT_EQ(Survey(), HexOf(first) + ":;" + HexOf(second) + ":" + EXAMPLE_DATE + ";");
    int checked = 0;
    EXPECT_EQ(Check(HexOf(second), checked), "/1/" + std::string(EXAMPLE_DATE));
}

TEST_F(HostileSdkTest, TheLargestTagCountIsWalkedInFull) {
    const IdBytes foreign = {0xE2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 65534; ++i) {
        stsim_add_tag(foreign.data(), 12, 0, 2);
    }
    const IdBytes wanted = AcceptedId(9);
    AddTag(wanted);
    ASSERT_EQ(stsim_tag_count(), 65535u);
    int signed_result = 0;
    int checked = 0;
    std::string appended;
    std::string listed;
    {
        StdoutCapture capture;  // two lines a tag
        signed_result = SignTag(HexOf(wanted).c_str());
        appended = Check(HexOf(wanted), checked);
        listed = Survey();
    }
    EXPECT_EQ(signed_result, 1) << Explain();
    EXPECT_EQ(appended, "/1/" + std::string(EXAMPLE_DATE));
    EXPECT_EQ(listed, HexOf(wanted) + ":" + EXAMPLE_DATE + ";");
}

}  // namespace
}  // namespace korvel::test
