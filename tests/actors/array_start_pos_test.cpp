/*
 * Checks two rules of the environment record: it keeps its own copies of the template lists it is
 * handed, and a scene holding a bad value is reported by field and refused. Each test loads its
 * own world and reads the component or the problem list directly.
 */
#include <gtest/gtest.h>

#include "actors/array_start_pos.h"
#include "engine/core/log.h"
#include "support/test_world.h"

namespace {

TEST(EnvironmentRecord, TakesCopiesOfTheStartersTemplateLists) {
  sl::test::TestWorld w;
  w.load("actors_rail");
  auto* env = w->find_with_tag("env")->get_component<array_start_pos>();
  ASSERT_NE(env, nullptr);
  sl::SceneObject* soldier = w->load_template("actors_soldier");
  std::vector<sl::Ref<sl::SceneObject>> enemies{soldier}, civilians;
  env->take_templates(enemies, civilians, soldier);
  enemies.clear();  // the starter's own list changing later leaves the record alone
  ASSERT_EQ(env->enemy_prefab.size(), 1u);
  EXPECT_EQ(env->enemy_prefab[0].get(), soldier);
  EXPECT_TRUE(env->civilians.empty());
  EXPECT_EQ(env->cut_scene_player.get(), soldier);
}

TEST(EnvironmentRecord, ABadValueIsReportedByFieldAndTheSceneDoesNotStart) {
  sl::test::TestWorld w;
  auto problems = w->check_scene("actors_bad_env");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("array_start_pos.rot_x_limits"), std::string::npos) << problems[0];
  // A non-empty result is the refusal itself; the missing env object then shows that the scene was
  // not put in place in spite of it.
  EXPECT_FALSE(w->load_scene_now("actors_bad_env").empty());
  EXPECT_EQ(w->find_with_tag("env"), nullptr);
}

}  // namespace
