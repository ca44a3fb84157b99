// The survey list: one pair per distinct ID text, in order of first listing, last date wins.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace korvel::test
