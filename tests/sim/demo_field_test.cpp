// The demo field and the shipped example field: the worlds hosts see without a field file of
// their own.
#include <gmock/gmock.h>

#include <algorithm>

#include "sdk_fixture.h"

namespace sim_test {
namespace {

using ::testing::ElementsAre;

using Prefix = std::vector<uint8_t>;

// The demo field follows the build's accepted prefix. The example field file is a sample for
// the default build, so its tags carry the default prefix whatever the build chose.
const Prefix BUILD_PREFIX = {KORVEL_ACCEPTED_PREFIX_BYTES};
const Prefix EXAMPLE_FILE_PREFIX = {0x30, 0x74, 0x25, 0x7B, 0xF7, 0x19};

bool HasPrefix(const std::vector<uint8_t>& id, const Prefix& prefix) {
    return id.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), id.begin());
}

// A sign record: day count since 2006-01-01 (big-endian), mark, then the XOR of the three bytes
// before it and of the first 12 ID bytes.
bool VerifiesAsSignRecord(const std::vector<uint8_t>& record, const std::vector<uint8_t>& id) {
    uint8_t check = record[0] ^ record[1] ^ record[2];
    for (size_t i = 0; i < 12; ++i) {
        check ^= id[i];
    }
    return check == record[3];
}

struct Surveyed {
    std::vector<uint8_t> id;
    std::vector<uint8_t> record;  // blocks 0 and 1
};

class DemoFieldTest : public SdkTest {
  protected:
    // Every tag the reader sees at `power_db`, with its first two blocks, read through the SDK.
    std::vector<Surveyed> Survey(int power_db) {
        StReader reader = Discover();
        EXPECT_NE(reader, nullptr);
        StData* power = DataWith({static_cast<uint8_t>(power_db * 10 - 50)});
        EXPECT_EQ(SkyeTek_SetSystemParameter(reader, STAPI_PARAMETER_POWER, power), 1);
        SkyeTek_FreeData(power);
        const Inventory inventory = Scan(reader);
        std::vector<Surveyed> tags;
        for (uint16_t i = 0; i < inventory.count; ++i) {
            tags.push_back(
                {IdOf(inventory.tags[i]), ReadBlocks(reader, inventory.tags[i], 0, 2).bytes});
        }
        Release(reader, inventory);
        CloseReader();
        EXPECT_EQ(stsim_outstanding(), 0u);
        return tags;
    }

    // What both shipped fields must offer a host: a reader at 15 dB with an optimal 20 dB, and
    // tags that exercise each path of signing and checking.
    void ExpectDemoLikeField(const Prefix& prefix) {
        uint8_t version[8] = {};
        EXPECT_EQ(stsim_get_parameter(STAPI_PARAMETER_VERSION, version, 8), 3u);
        EXPECT_THAT(std::vector<uint8_t>(version, version + 3), ElementsAre(0x01, 0x2A, 0xFF));
        uint8_t power = 0;
        stsim_get_parameter(STAPI_PARAMETER_POWER, &power, 1);
        EXPECT_EQ(power / 10 + 5, 15);
        stsim_get_parameter(STAPI_PARAMETER_OPTIMAL_POWER, &power, 1);
        EXPECT_EQ(power / 10 + 5, 20);

        const std::vector<Surveyed> at_15 = Survey(15);
        const std::vector<Surveyed> at_20 = Survey(20);
        EXPECT_GE(at_15.size(), 4u);
        EXPECT_EQ(at_20.size(), at_15.size() + 1);  // one tag needs more than 15 dB

        int signed_tags = 0;
        int cleared_tags = 0;
        int foreign_tags = 0;
        for (const Surveyed& tag : at_20) {
            ASSERT_EQ(tag.id.size(), 12u);
            ASSERT_EQ(tag.record.size(), 4u);
            if (!HasPrefix(tag.id, prefix)) {
                ++foreign_tags;
            } else if (tag.record == std::vector<uint8_t>(4, 0)) {
                ++cleared_tags;
            } else if (VerifiesAsSignRecord(tag.record, tag.id)) {
                ++signed_tags;
            }
        }
        EXPECT_EQ(signed_tags, 1);
        EXPECT_GE(cleared_tags, 1);
        EXPECT_EQ(foreign_tags, 1);
    }
};

TEST_F(DemoFieldTest, DemoFieldOffersEveryKindOfTag) {
    stsim_load_demo_field();
    ExpectDemoLikeField(BUILD_PREFIX);
}

TEST_F(DemoFieldTest, SignedDemoTagCarriesTheRecordOf2026_11_02) {
    stsim_load_demo_field();
    const std::vector<uint8_t> signed_id = ID_B;
    const auto tags = Survey(15);
    bool found = false;
    for (const Surveyed& tag : tags) {
        if (tag.id == signed_id) {
            found = true;
            // 2006-01-01 to 2026-01-01: 20 years with 5 leap days; then 304 days to Nov 1st.
            const int day = 20 * 365 + 5 + 304 + 1;
            EXPECT_THAT(tag.record, ElementsAre(day >> 8, day & 0xFF, 1, ::testing::_));
            EXPECT_TRUE(VerifiesAsSignRecord(tag.record, tag.id));
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(DemoFieldTest, ExampleFieldFileLoadsAndIsLikeTheDemo) {
    char error[256] = "";
    ASSERT_EQ(stsim_load_field(KORVEL_EXAMPLE_FIELD, error, sizeof error), 1) << error;
    ExpectDemoLikeField(EXAMPLE_FILE_PREFIX);
}

// The worked example of the record format, as a check on VerifiesAsSignRecord itself.
TEST(SignRecordCheck, WorkedExampleVerifies) {
    const std::vector<uint8_t> id = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
                                     0x77, 0x88, 0x99, 0x0A, 0x0B, 0x0C};
    EXPECT_TRUE(VerifiesAsSignRecord({0x04, 0x91, 0x01, 0x88}, id));
    EXPECT_FALSE(VerifiesAsSignRecord({0x04, 0x91, 0x01, 0x89}, id));
}

}  // namespace
}  // namespace sim_test
