/*
 * Checks that placing the component sends the stored failure count for levels up to 5 and then
 * stores one more, while level 6 sends nothing and keeps its count.
 */
#include "analytics_fixture.h"
#include <nlohmann/json.hpp>
#include "frontend/Level_Fail_Analytics.h"

namespace {

TEST(LevelFailAnalytics, CountsFailuresOfTheFirstFiveLevels) {
  struct Row {
    int level;
    const char* event;  // null: nothing sent
  };
  for (Row r : {Row{2, "scopeline_Level_no_2"}, Row{5, "scopeline_Level_no_5"}, Row{6, nullptr}, Row{0, "scopeline_Level_no_1"}}) {
    analytics_test::Events e(r.level);
    // Level 0 is counted as level 1, so its key is level_no_1_fail_count.
    const std::string key = "level_no_" + std::to_string(std::max(r.level, 1)) + "_fail_count";
    e.store->set_int(key, 3);
    e.place<Level_Fail_Analytics>();
    if (!r.event) {
      EXPECT_TRUE(e.sent().empty());
      EXPECT_EQ(e.store->get_int(key), 3);
      continue;
    }
    ASSERT_EQ(e.sent().size(), 1u);
    EXPECT_EQ(e.sent()[0]["event"], r.event);
    EXPECT_EQ(e.sent()[0]["params"]["_Fail_count_is"], 3);
    EXPECT_EQ(e.store->get_int(key), 4);
  }
}

}  // namespace
