// The survey list: one pair per distinct ID text, in order of first listing, last date wins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/tag_date_list.h"

namespace korvel::test {
namespace {

TEST(TagDateListTest, KeepsFirstPlaceAndLastDate) {
    TagDateList list;
    list.PutTagDate("AA", "2009-03-15");
    list.PutTagDate("BB", "");
    list.PutTagDate("AA", "2010-01-01");  // replaced in place
    list.PutTagDate("CC", "2011-02-02");
    list.PutTagDate("BB", "2012-12-12");
    list.PutTagDate("CC", "");  // an empty date text replaces too
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.TagDateText(), "AA:2010-01-01;BB:2012-12-12;CC:;");
}

TEST(TagDateListTest, EqualMeansSameLengthAndBytes) {
    TagDateList list;
    list.PutTagDate("AB", "1");
    list.PutTagDate("ab", "2");
    list.PutTagDate("AB0", "3");
    list.PutTagDate("A", "4");
    EXPECT_EQ(list.TagDateText(), "AB:1;ab:2;AB0:3;A:4;");
}

TEST(TagDateListTest, EmptyListGivesEmptyText) {
    const TagDateList list;
    EXPECT_EQ(list.TagDateText(), "");
}

// The storage grows by the array rule when the tenth, twentieth, ... pair is put, keeps every
// pair in order, and holds empty pairs beyond the count.
TEST(TagDateListTest, GrowsPastTenPairsInOrder) {
    TagDateList list;
    std::string expected;
    for (int i = 0; i < 25; ++i) {
        const std::string id = "ID" + std::to_string(i);
        list.PutTagDate(id, "D" + std::to_string(i));
        expected += id + ":D" + std::to_string(i) + ";";
        const std::uint32_t count = list.Count();
        EXPECT_EQ(list.Capacity(), count < 10 ? 10u : count < 20 ? 20u : 30u) << count;
    }
    EXPECT_EQ(list.TagDateText(), expected);
    for (std::uint32_t slot = list.Count(); slot < list.Capacity(); ++slot) {
        EXPECT_TRUE(list[slot].id_text.empty() && list[slot].date_text.empty()) << slot;
    }
}

// The index beside the pairs must agree with them through every growth of the pairs' storage
// and of the index itself: a list of thousands of IDs, each put several times in a scrambled
// order, must read exactly like a plain list searched from the front.
TEST(TagDateListTest, LongListAgreesWithAListSearchedFromTheFront) {
    struct Pair {
        std::string id;
        std::string date;
    };
    std::vector<Pair> reference;
    auto put_reference = [&](const std::string& id, const std::string& date) {
        for (Pair& pair : reference) {
            if (pair.id == id) {
                pair.date = date;
                return;
            }
        }
        reference.push_back({id, date});
    };

    TagDateList list;
    constexpr std::uint32_t IDS = 3000;
    // IDs that share long beginnings and ends, some of them prefixes of others.
    auto id_of = [](std::uint32_t n) {
        return "3074257BF719" + std::to_string(n) + (n % 7 == 0 ? "" : "00");
    };
    std::uint32_t scrambled = 1;
    for (std::uint32_t round = 0; round < 3 * IDS; ++round) {
        scrambled = scrambled * 1103515245u + 12345u;  // a fixed sequence, the same every run
        const std::uint32_t n = (scrambled >> 8) % IDS;
        const std::string date = round % 5 == 0 ? "" : "D" + std::to_string(round);
        list.PutTagDate(id_of(n), date);
        put_reference(id_of(n), date);
    }

    std::string expected;
    for (const Pair& pair : reference) {
        expected += pair.id + ":" + pair.date + ";";
    }
    ASSERT_EQ(list.Count(), reference.size());
    EXPECT_EQ(list.TagDateText(), expected);
    for (std::uint32_t slot = list.Count(); slot < list.Capacity(); ++slot) {
        EXPECT_TRUE(list[slot].id_text.empty() && list[slot].date_text.empty()) << slot;
    }
}

}  // namespace
}  // namespace korvel::test
