#include "analytics_fixture.h"
#include <nlohmann/json.hpp>
#include "frontend/level_complete_analytics.h"

namespace {

// Read after the win opened the next level: a first clear is reported, a replay is not.
TEST(LevelCompleteAnalytics, ReportsFirstClearsOnly) {
  struct Row {
    int level, unlocked_after_win;
    bool sent;
  };
  for (Row r : {Row{1, 2, true}, Row{4, 5, true}, Row{1, 4, false}}) {
    analytics_test::Events e(r.level);
    e.store->set_int("levels_unlocked", r.unlocked_after_win);
    e.place<level_complete_analytics>();
    ASSERT_EQ(e.sent().size(), r.sent ? 1u : 0u) << r.level;
    if (r.sent) {
      EXPECT_EQ(e.sent()[0]["params"]["level_number"], r.level);
    }
  }
}

}  // namespace
