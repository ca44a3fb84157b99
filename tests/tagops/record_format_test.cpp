// The sign record and ID text rules, without a reader: tables of cases against fixed clocks
// and zones.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "hex_of.h"
#include "id_text_rules.h"
#include "platform/platform.h"
#include "tagdata/sign_date_texts.h"
#include "tagdata/sign_record.h"
#include "tagdata/tag_id.h"

namespace korvel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Replaces whatever the array held, so one array can be filled again; an empty `bytes` leaves it
// empty.
void Fill(ByteArray& array, const Bytes& bytes) {
    array.Clear();
    for (std::uint8_t byte : bytes) {
        array.Append(byte);
    }
}

// A copy as a vector, which gtest can compare and print.
Bytes Contents(const ByteArray& array) { return Bytes(array.begin(), array.end()); }

// The worked example: a zone of UTC+3, 2009-03-15 10:00 local is 07:00 UTC.
constexpr char UTC_PLUS_3[] = "UTC-3";
// Local midnight of 2006-01-01 in this zone is 1136062800. From there to this time is 101037600
// seconds, or 1169 days and 10 hours, and 1169 is 0x0491: the first two bytes of the worked
// record.
constexpr std::int64_t EXAMPLE_NOW = 1237100400;
// The twelve bytes XOR to 0x1C, the ID's share in the check bytes expected below.
constexpr char EXAMPLE_ID[] = "1122334455667788990A0B0C";

// ---- ID text ------------------------------------------------------------------------------

TEST(TagIdTextTest, TwoUpperCaseDigitsPerByte) {
    struct Case {
        Bytes id;
        std::string text;
    };
    const Case cases[] = {
        {{0x0A, 0xFF, 0x00}, "0AFF00"},
        {{0xAB, 0x0C}, "AB0C"},
        {{}, ""},
        {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x0A, 0x0B, 0x0C}, EXAMPLE_ID},
    };
    for (const Case& c : cases) {
        // A scan formats every entry into one text: what a longer ID left there goes.
        std::string text = "left from a longer ID";
        AssignTagIdText(text, c.id.data(), static_cast<std::uint32_t>(c.id.size()));
        EXPECT_EQ(text, c.text);
    }
}

TEST(AcceptedPrefixTest, OnlyTextsStartingWithIt) {
    const std::string prefix(AcceptedPrefix);
    std::string lower = prefix;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    struct Case {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {prefix, true}, {prefix + "1020304050AA", true}, {prefix.substr(0, 11), false},
        {"", false},    {"00" + prefix, false},          {"00" + prefix + "1020304050", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextHasAcceptedPrefix(c.text), c.accepted) << c.text;
    }
    if (lower != prefix) {
        EXPECT_FALSE(TextHasAcceptedPrefix(lower + "1020304050AA"));
    }
}

// The scans test the prefix on the ID bytes: it must agree with the test on their text.
TEST(AcceptedPrefixTest, OnTheBytesAsOnTheirText) {
    const Bytes prefix = {KORVEL_ACCEPTED_PREFIX_BYTES};
    Bytes other_first = prefix;
    other_first[0] ^= 0x01;
    Bytes other_last = prefix;
    other_last[5] ^= 0x80;
    Bytes longer = prefix;
    longer.insert(longer.end(), {0x10, 0x20, 0x30, 0x40, 0x50, 0xAA});
    Bytes shifted = {0x00};
    shifted.insert(shifted.end(), prefix.begin(), prefix.end());
    const Bytes cases[] = {prefix,    longer,  Bytes(prefix.begin(), prefix.end() - 1),
                           shifted,   Bytes{}, other_first,
                           other_last};
    for (const Bytes& id : cases) {
        const auto count = static_cast<std::uint32_t>(id.size());
        EXPECT_EQ(HasAcceptedPrefix(id.data(), count), TextHasAcceptedPrefix(HexOf(id)))
            << HexOf(id);
    }
    EXPECT_FALSE(HasAcceptedPrefix(nullptr, 12));
}

// Equality of the whole text: a trailing space, a shorter ID or another case of the letters all
// fail. A null wanted ID matches nothing and must not be read.
TEST(MatchesWantedIdTest, WholeTextCaseSensitive) {
    const std::string id = EXAMPLE_ID;
    struct Case {
        const char* wanted;
        bool matches;
    };
    const Case cases[] = {
        {EXAMPLE_ID, true},
        {"1122334455667788990a0b0c", false},
        {"1122334455667788990A0B0C ", false},
        {"1122334455667788990A0B", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesWantedId(id, c.wanted), c.matches) << (c.wanted ? c.wanted : "null");
    }
}

// CheckTag compares ID bytes with the wanted ID's: a match exactly when the texts are equal.
TEST(MatchesWantedIdTest, OnTheBytesAsOnTheText) {
    const Bytes ids[] = {
        {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x0A, 0x0B, 0x0C},
        {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x0A, 0x0B},
        {0xAB},
        {},
    };
    const char* wanted_ids[] = {
        EXAMPLE_ID,
        "1122334455667788990a0b0c",  // lower case
        "1122334455667788990A0B0C ",
        "1122334455667788990A0B0",  // odd length
        "1122334455667788990A0B",
        "1122334455667788990A0G0C",  // not a hex digit
        "AB",
        "ab",
        "A",
        "",
    };
    for (const Bytes& id : ids) {
        const auto count = static_cast<std::uint32_t>(id.size());
        const std::string text = HexOf(id);
        for (const char* wanted : wanted_ids) {
            EXPECT_EQ(WantedIdBytes(wanted).Matches(id.data(), count),
                      MatchesWantedId(text, wanted))
                << "ID " << text << ", wanted \"" << wanted << "\"";
        }
    }
}

// ---- Check byte and verification ------------------------------------------------------------

TEST(CheckByteTest, XorOfRecordAndFirstTwelveIdBytes) {
    // For the worked example, 04 ^ 91 ^ 01 is 94, and with the ID's 1C that gives 88. In lower
    // case the last three ID bytes read as 00, which leaves 11 for the ID and 85 for the check.
    struct Case {
        const char* name;
        Bytes record;
        std::string id_text;
        std::uint8_t check;
    };
    const Case cases[] = {
        {"worked example", {0x04, 0x91, 0x01}, EXAMPLE_ID, 0x88},
        {"other last ID byte", {0x04, 0x91, 0x01}, "1122334455667788990A0B0D", 0x89},
        {"lower case reads a-f as 0", {0x04, 0x91, 0x01}, "1122334455667788990a0b0c", 0x85},
        {"characters after the 24th ignored",
         {0x04, 0x91, 0x01},
         "1122334455667788990A0B0CFFEE",
         0x88},
        {"zero record", {0x00, 0x00, 0x00, 0x00}, EXAMPLE_ID, 0x1C},
        // Positions past a short text count as 0: 04 ^ 91 ^ 01 ^ 11 ^ 22 ^ 30.
        {"short text, odd length",
         {0x04, 0x91, 0x01},
         "11223",
         0x04 ^ 0x91 ^ 0x01 ^ 0x11 ^ 0x22 ^ 0x30},
        {"empty text", {0x12, 0x34, 0x56}, "", 0x12 ^ 0x34 ^ 0x56},
        {"missing record bytes count as 0", {0x04}, "", 0x04},
    };
    for (const Case& c : cases) {
        ByteArray record;
        Fill(record, c.record);
        EXPECT_EQ(CheckByte(record, c.id_text), c.check) << c.name;
    }
}

// The check byte is worked out again from the first three bytes and the ID, then compared with
// byte 3. At least four bytes are needed, and further ones are ignored. With mark 02 the check
// would be 8B, so the stored 88 is refused.
TEST(VerifySignRecordTest, AcceptsOnlyFourBytesWithTheirCheckByte) {
    struct Case {
        const char* name;
        Bytes record;
        std::string id_text;
        bool verifies;
    };
    const Case cases[] = {
        {"worked example", {0x04, 0x91, 0x01, 0x88}, EXAMPLE_ID, true},
        {"other ID", {0x04, 0x91, 0x01, 0x88}, "1122334455667788990A0B0D", false},
        {"mark changed", {0x04, 0x91, 0x02, 0x88}, EXAMPLE_ID, false},
        {"day changed", {0x04, 0x92, 0x01, 0x88}, EXAMPLE_ID, false},
        {"extra bytes ignored", {0x04, 0x91, 0x01, 0x88, 0x77}, EXAMPLE_ID, true},
        {"cleared record", {0x00, 0x00, 0x00, 0x00}, EXAMPLE_ID, false},
        {"three bytes", {0x04, 0x91, 0x01}, EXAMPLE_ID, false},
        // 00 00 00 would check as 00 with the empty text: only the missing byte 3 refuses it.
        {"three zero bytes, empty text", {0x00, 0x00, 0x00}, "", false},
        {"no bytes", {}, "", false},
    };
    for (const Case& c : cases) {
        ByteArray record;
        Fill(record, c.record);
        EXPECT_EQ(VerifySignRecord(record, c.id_text), c.verifies) << c.name;
    }
}

// The length plays no part, and an empty array counts as all zero. A set bit in the first or in
// the last byte is enough to refuse.
TEST(IsAllZeroTest, EmptyOrZerosOnly) {
    struct Case {
        Bytes bytes;
        bool all_zero;
    };
    const Case cases[] = {{{}, true},
                          {{0, 0, 0, 0}, true},
                          {Bytes(10, 0), true},
                          {{0, 0, 0, 1}, false},
                          {{0x80, 0, 0, 0}, false}};
    for (const Case& c : cases) {
        ByteArray array;
        Fill(array, c.bytes);
        EXPECT_EQ(IsAllZero(array), c.all_zero) << ::testing::PrintToString(c.bytes);
    }
}

// ---- Clock, day count and dates -------------------------------------------------------------

class FixedClockTest : public ::testing::Test {
  protected:
    // Supplies the clock for the length of one test; the tests set the time through
    // FakePlatform::Now().
    FakePlatform platform_;
};

// A TZ rule and the UTC second at which 2006-01-01 00:00 standard time falls there.
struct ZoneEpoch {
    const char* zone;
    std::int64_t epoch;
};

// 1136073600 is that midnight in UTC. Zones east of it get there earlier, so their offset is
// subtracted, and zones to the west add theirs. The sign in a TZ text runs the other way: "UTC-3"
// is three hours ahead of UTC.
TEST_F(FixedClockTest, SignEpochIsLocalStandardMidnight) {
    const ZoneEpoch cases[] = {
        {"UTC0", 1136073600},
        {UTC_PLUS_3, 1136073600 - 3 * 3600},
        {"EST5EDT,M3.2.0,M11.1.0", 1136073600 + 5 * 3600},
#if !defined(_WIN32)
        // January is summer on the southern half: standard time all the same. (The Windows C
        // library's TZ knows no rules of its own, only the northern ones.)
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 1136073600 - 10 * 3600},
#endif
    };
    for (const ZoneEpoch& c : cases) {
        // SignEpoch depends on the zone in force, so the zone has to be set before the call; it
        // lasts for one round of the loop.
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(SignEpoch(), c.epoch) << c.zone;
    }
}

// The division drops the fraction toward zero: two and a half days early is -2, not -3, and the
// whole day before the epoch still counts as 0.
TEST_F(FixedClockTest, DaysSinceEpochTruncatesTowardZero) {
    ScopedTimeZone zone(UTC_PLUS_3);
    const std::int64_t epoch = SignEpoch();
    struct Case {
        std::int64_t offset;
        std::int32_t days;
    };
    // The count itself is not limited to 16 bits, as 65536 shows; only the record cuts it.
    const Case cases[] = {
        {0, 0},
        {-3600, 0},
        {-86399, 0},
        {-86400 * 5 / 2, -2},
        {86399, 0},
        {86400, 1},
        {EXAMPLE_NOW - epoch, 1169},
        // Past 2038-01-19 the count goes on: 2100-01-01 00:00 local.
        {34333LL * 86400, 34333},
        {65536LL * 86400 + 10, 65536},
    };
    for (const Case& c : cases) {
        FakePlatform::Now() = epoch + c.offset;
        EXPECT_EQ(DaysSinceEpoch(), c.days) << "offset " << c.offset;
    }
}

// A record is the day count with its high byte first, the low byte of the mark, then the check
// byte. CLEAR_MARK gives ten zero bytes instead. Other large marks such as 0x1FF and 0xFFFFFFFE
// sign as usual, stored as FF and FE.
TEST_F(FixedClockTest, BuildSignRecordOfDayMarkAndCheck) {
    ScopedTimeZone zone(UTC_PLUS_3);
    const std::int64_t epoch = SignEpoch();
    struct Case {
        const char* name;
        std::int64_t now;
        std::uint32_t mark;
        Bytes record;
    };
    // Day counts outside 16 bits keep their low bits: -2 is stored as FF FE and 65537 as 00 01.
    const Case cases[] = {
        {"worked example", EXAMPLE_NOW, 1, {0x04, 0x91, 0x01, 0x88}},
        {"mark keeps its low byte",
         EXAMPLE_NOW,
         0x1FF,
         {0x04, 0x91, 0xFF, 0x04 ^ 0x91 ^ 0xFF ^ 0x1C}},
        {"mark 0 still signs", EXAMPLE_NOW, 0, {0x04, 0x91, 0x00, 0x04 ^ 0x91 ^ 0x1C}},
        {"mark 0xFFFFFFFE signs",
         EXAMPLE_NOW,
         0xFFFFFFFE,
         {0x04, 0x91, 0xFE, 0x04 ^ 0x91 ^ 0xFE ^ 0x1C}},
        {"on the epoch day", epoch + 3600, 1, {0x00, 0x00, 0x01, 0x01 ^ 0x1C}},
        {"two and a half days early",
         epoch - 86400 * 5 / 2,
         1,
         {0xFF, 0xFE, 0x01, 0xFF ^ 0xFE ^ 0x01 ^ 0x1C}},
        {"day 65537 keeps low 16 bits",
         epoch + 65537LL * 86400,
         1,
         {0x00, 0x01, 0x01, 0x01 ^ 0x01 ^ 0x1C}},
        {"cleared", EXAMPLE_NOW, CLEAR_MARK, Bytes(10, 0)},
    };
    for (const Case& c : cases) {
        FakePlatform::Now() = c.now;
        ByteArray record;
        // Twelve bytes are more than the longest record built here, so there is room for each
        // result, and a 9 left behind would show in the comparison.
        Fill(record, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});  // emptied first, storage kept
        const std::uint32_t capacity = record.Capacity();
        BuildSignRecord(record, EXAMPLE_ID, c.mark);
        EXPECT_EQ(Contents(record), c.record) << c.name;
        // An unchanged capacity shows that the array did not have to grow or give up its storage.
        EXPECT_EQ(record.Capacity(), capacity) << c.name;
    }
}

// A clock that counts its readings, to show that clearing never asks for the time.
int clock_readings = 0;
// SetClock is given the address of a plain function, so the count lives in a variable outside it.
std::int64_t CountingClock() {
    ++clock_readings;
    return EXAMPLE_NOW;
}

TEST(BuildSignRecordClearTest, ClearingDoesNotReadTheClock) {
    // The clock is shared by the whole program, so the previous one is kept and put back before
    // the expectations are checked.
    const platform::Clock previous = platform::SetClock(&CountingClock);
    clock_readings = 0;
    ByteArray record;
    BuildSignRecord(record, EXAMPLE_ID, CLEAR_MARK);
    // Saved before the second build, which does read the clock. That build proves the counting
    // clock is really in use; without it a count of zero would say nothing.
    const int clearing_readings = clock_readings;
    BuildSignRecord(record, EXAMPLE_ID, 1);
    platform::SetClock(previous);
    EXPECT_EQ(clearing_readings, 0);
    EXPECT_GT(clock_readings, 0);
}

// Only the first two bytes are used, and neither mark nor check byte is looked at, so verifying
// the record is a separate step. Day 0 and records under two bytes give an empty text.
TEST_F(FixedClockTest, SignDateTextOfTheDayCount) {
    ScopedTimeZone zone(UTC_PLUS_3);
    struct Case {
        const char* name;
        Bytes record;
        std::string date;
    };
    // The day count is read as unsigned: 86 1D is 34333, and FF FE is day 65534 rather than -2.
    const Case cases[] = {
        {"worked example", {0x04, 0x91, 0x01, 0x88}, "2009-03-15"},
        {"check byte plays no part", {0x04, 0x91, 0x07, 0x00}, "2009-03-15"},
        {"day 1", {0x00, 0x01}, "2006-01-02"},
        {"day 0", {0x00, 0x00, 0x01, 0x1D}, ""},
        {"cleared", Bytes(10, 0), ""},
        {"no bytes", {}, ""},
        {"one byte", {0x04}, ""},
        {"past 2038", {0x86, 0x1D}, "2100-01-01"},
        {"day 65534", {0xFF, 0xFE, 0x01, 0x00}, "2185-06-05"},
        {"last day", {0xFF, 0xFF}, "2185-06-06"},
    };
    for (const Case& c : cases) {
        ByteArray record;
        Fill(record, c.record);
        EXPECT_EQ(SignDateText(record), c.date) << c.name;
    }
}

// A survey attempt makes each day count's text once: whatever the order of its records, and
// with day counts that share a slot of its table, every text is SignDateText's.
TEST_F(FixedClockTest, SignDateTextsGiveSignDateTextOfEveryRecord) {
    ScopedTimeZone zone(UTC_PLUS_3);
    const Bytes records[] = {
        {0x04, 0x91, 0x01, 0x88},
        {0x04, 0xD1, 0x01, 0x00},  // days 1169 and 1169 + 64
        {0x04, 0x91, 0x07, 0x00},
        {0x00, 0x00, 0x01, 0x1D},
        Bytes(10, 0),
        {},
        {0x04},
        {0xFF, 0xFF},
        {0x00, 0x01},
        {0x04, 0xD1},
        {0x04, 0x91},
    };
    SignDateTexts texts;
    for (int round = 0; round < 2; ++round) {
        for (const Bytes& bytes : records) {
            ByteArray record;
            Fill(record, bytes);
            EXPECT_EQ(texts.Of(record), SignDateText(record)) << ::testing::PrintToString(bytes);
        }
    }
}

#if !defined(_WIN32)
// Windows' C runtime knows neither the zone files' names nor "<-11>11" TZ texts.
// The zone changed between two records of one attempt is followed for the later one, also to
// a zone whose offset of 2006 is the same as the one before ("<-11>11" and Pacific/Apia, which
// skipped 2011-12-30) and back: day 5488 is 2021-01-10 in the first, 2021-01-11 in Apia.
TEST_F(FixedClockTest, SignDateTextsFollowAZoneChangedBetweenTwoRecords) {
    ByteArray record;
    Fill(record, {0x15, 0x70});  // day 5488
    SignDateTexts texts;
    const char* zones[] = {"UTC0", "Pacific/Apia", "<-11>11", "Pacific/Apia", "UTC0"};
    const char* dates[] = {"2021-01-10", "2021-01-11", "2021-01-10", "2021-01-11", "2021-01-10"};
    for (std::size_t i = 0; i < std::size(zones); ++i) {
        ScopedTimeZone zone(zones[i]);
        EXPECT_EQ(texts.Of(record), dates[i]) << zones[i];
        EXPECT_EQ(texts.Of(record), SignDateText(record)) << zones[i];
    }
}
#endif

// The count starts at local midnight and is turned back into a date in the same zone, so the
// offset cancels out. The outer zones, 14 hours ahead of UTC and 12 behind, would show a date
// worked out in UTC as a day off.
TEST_F(FixedClockTest, DateFollowsTheZoneOfTheHost) {
    ByteArray record;
    Fill(record, {0x04, 0x91, 0x01, 0x88});
    const char* zones[] = {"UTC0", UTC_PLUS_3, "EST5EDT,M3.2.0,M11.1.0", "<+14>-14", "<-12>12"};
    for (const char* name : zones) {
        ScopedTimeZone zone(name);
        EXPECT_EQ(SignDateText(record), "2009-03-15") << name;
    }
}

// Between 00:00 and 01:00 of daylight-saving time the count is still the day before.
TEST_F(FixedClockTest, FirstHourOfDaylightSavingCountsAsThePreviousDay) {
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        std::int64_t now;
        std::string date;
    };
    // Days are steps of 86400 seconds from midnight in standard time. The first time is 1650 days
    // and 23.5 hours after the epoch, so it still counts as 1650, July 9; an hour later the count
    // is 1651. In winter, 00:30 already belongs to the new day.
    const Case cases[] = {
        {1278714600, "2010-07-09"},  // 2010-07-10 00:30 CEST
        {1278718200, "2010-07-10"},  // 2010-07-10 01:30 CEST
        {1263079800, "2010-01-10"},  // 2010-01-10 00:30 CET
    };
    for (const Case& c : cases) {
        FakePlatform::Now() = c.now;
        ByteArray record;
        BuildSignRecord(record, EXAMPLE_ID, 1);
        EXPECT_EQ(SignDateText(record), c.date) << c.now;
    }
}

// A time that cannot be converted gives a text with its low 32 bits as eight hex digits, so an
// empty result never signals the failure.
TEST(LocalDateTextTest, DateOrFailureTextNeverEmpty) {
    ScopedTimeZone zone("UTC0");
    EXPECT_EQ(LocalDateText(0), "1970-01-01");
#if defined(_WIN32)
    // The Windows C library converts no time before 1970.
    EXPECT_EQ(LocalDateText(-1), "INCORRECT TIME VALUE [FFFFFFFF].");
#else
    // Here -1 is an ordinary time, one second before 1970, and must not be taken for an error
    // value.
    EXPECT_EQ(LocalDateText(-1), "1969-12-31");
#endif
    // One second more than a signed 32-bit time can hold; a cut to 32 bits would land in 1901.
    EXPECT_EQ(LocalDateText(2147483648LL), "2038-01-19");
    // No broken-down time holds this year; the low 32 bits are all ones.
    EXPECT_EQ(LocalDateText(INT64_MAX), "INCORRECT TIME VALUE [FFFFFFFF].");
}

}  // namespace
}  // namespace korvel::test
