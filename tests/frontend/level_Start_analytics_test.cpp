/*
 * Starts the component at a given level with a given stored count, then checks the event sent and
 * the count left in the store.
 */
#include "analytics_fixture.h"
#include <nlohmann/json.hpp>
#include "frontend/level_Start_analytics.h"

namespace {

// Each level's first start is reported while levels are started in order, and only once.
TEST(LevelStartAnalytics, ReportsFirstStartsInOrder) {
  struct Row {
    int level, count_before;
    bool sent;
    int count_after;
  };
  // A start is sent when the level equals the count, which then rises by one: level 1 at count 1
  // leaves 2. Level 3 at count 2 skips ahead and is not sent.
  for (Row r : {Row{1, 1, true, 2}, Row{1, 2, false, 2}, Row{3, 2, false, 2}, Row{0, 1, true, 2}}) {
    analytics_test::Events e(r.level);
    e.store->set_int("level_start_count", r.count_before);
    e.place<level_Start_analytics>();
    ASSERT_EQ(e.sent().size(), r.sent ? 1u : 0u) << r.level;
    if (r.sent) {
      EXPECT_EQ(e.sent()[0]["event"], "scopeline_Level_Start");
      EXPECT_EQ(e.sent()[0]["params"]["level_number"], r.count_before);
    }
    EXPECT_EQ(e.store->get_int("level_start_count"), r.count_after);
    EXPECT_GE(GameManager::level_no, 1) << "level 0 is written back as 1";
  }
}

}  // namespace
