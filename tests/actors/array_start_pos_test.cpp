#include <gtest/gtest.h>

#include "actors/array_start_pos.h"
#include "engine/core/log.h"
#include "support/test_world.h"

namespace {

TEST(EnvironmentRecord, DesignerValuesLoadAndTheRestKeepTheirDefaults) {
  sl::test::TestWorld w;
  w.load("actors_rail");
  auto* env = w->find_with_tag("env")->get_component<array_start_pos>();
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->rot_x_limits, sl::Vec3(-60, 60, 10));
  ASSERT_EQ(env->enemy_prefab.size(), 1u);
  EXPECT_EQ(w->template_name(*env->enemy_prefab[0]), "actors_soldier");
  EXPECT_EQ(env->speed_of_bird, sl::Vec2(3.5f, 5));
  EXPECT_FLOAT_EQ(env->speed_of_chasing, 4);
  EXPECT_FALSE(env->should_not_fog);
  EXPECT_TRUE(env->civilians.empty());
}

TEST(EnvironmentRecord, ABadValueIsReportedByFieldAndTheSceneDoesNotStart) {
  sl::test::TestWorld w;
  auto problems = w->check_scene("actors_bad_env");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("array_start_pos.rot_x_limits"), std::string::npos) << problems[0];
  EXPECT_FALSE(w->load_scene_now("actors_bad_env").empty());
  EXPECT_EQ(w->find_with_tag("env"), nullptr);
}

}  // namespace
