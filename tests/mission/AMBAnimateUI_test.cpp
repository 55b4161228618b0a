// The intro clip of a menu plays by real time while the game's time is frozen.
#include <gtest/gtest.h>

#include "mission/AMBAnimateUI.h"
#include "support/test_world.h"

TEST(AMBAnimateUI, PlaysByRealTimeWhileTimeIsFrozenAndStopsAtTheEnd) {
  sl::test::TestWorld w{std::string(SCOPELINE_TEST_FIXTURES) + "/framework"};
  w.load("menu");
  w->clock().request(sl::ClockRequest::pause, 0);
  sl::SceneObject* panel = w->find_path("Panel");
  auto* ui = panel->get_component<Ambush::AMBAnimateUI>();
  w.step(30, 1.0f / 60);  // half a real second
  EXPECT_TRUE(ui->isAnimating);
  EXPECT_NEAR(panel->transform().position().x, 5, 0.4f);
  w.step(40, 1.0f / 60);
  EXPECT_FALSE(ui->isAnimating);
  EXPECT_FLOAT_EQ(panel->transform().position().x, 10) << "held at the clip's end";
  ui->PlayAnimation();
  w.step(1, 1.0f / 60);
  EXPECT_NEAR(panel->transform().position().x, 0, 0.4f) << "played again from its start";
}
