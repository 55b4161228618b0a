// The real soldier templates: skinned bodies whose bones carry the colliders and the ragdoll, so
// a killing round knocks the body over on the frame it lands and a lesser one makes him flinch.
#include <gtest/gtest.h>

#include "actors/enemy_attacking_1.h"
#include "actors/enemy_damage.h"
#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "mission/HitEvent.h"
#include "support/test_world.h"

namespace {

struct Field {
  sl::test::TestWorld w{SCOPELINE_DEFAULT_CONTENT_DIR};
  sl::SceneObject* soldier = nullptr;
  sl::SceneObject* head = nullptr;
  explicit Field(const char* model) {
    sl::SceneObject& ground = w->create_object("Ground");
    ground.transform().set_position({0, -0.5f, 0});
    ground.add_component<sl::BoxCollider>()->size = {40, 1, 40};
    sl::SceneObject* original = w->load_template(model);
    if (!original) return;
    soldier = w->instantiate(*original, sl::Vec3(0), sl::quat_identity());
    w.step(2);
    head = soldier->get_component<enemy_attacking_1>()->head_obj.get();
  }
  sl::SceneObject* bone(const char* name) { return soldier->get_component<sl::SkinnedMeshRenderer>()->bone(name); }
  // A round from the south (-z) striking the head sphere's front.
  Ambush::HitEvent round_at_head(float damage) {
    Ambush::HitEvent hit;
    hit.collider = bone("Head");
    hit.root = soldier;
    hit.point = head->transform().position() + sl::Vec3(0, 0, -0.14f);
    hit.normal = {0, 0, -1};
    hit.damage = damage;
    hit.head = true;
    return hit;
  }
};

class SoldierLook : public ::testing::TestWithParam<const char*> {};

// Every look: the head shape is separate, tagged, on the Head bone and where the aim point is;
// every body part's collider sits on a bone with a kinematic body while he lives.
TEST_P(SoldierLook, HeadShapeAndBodiesSitOnTheBones) {
  if (!sl::Mesh::has_model_reader()) GTEST_SKIP() << "built without the glTF reader";
  Field f(GetParam());
  ASSERT_TRUE(f.soldier && f.head);
  sl::SceneObject* head_bone = f.bone("Head");
  ASSERT_TRUE(head_bone);
  EXPECT_EQ(head_bone->tag(), "head");
  auto* sphere = head_bone->get_component<sl::SphereCollider>();
  ASSERT_TRUE(sphere);
  EXPECT_NEAR(f.head->transform().position().y, 1.73f, 0.06f) << "the aim point is the head's centre";
  EXPECT_NEAR(glm::length(head_bone->transform().position() + sphere->center - f.head->transform().position()), 0, 0.02f);
  int bodies = 0;
  for (auto* b : f.soldier->get_components_in_children<sl::Rigidbody>(true)) {
    ++bodies;
    EXPECT_TRUE(b->is_kinematic) << b->object().name();
    EXPECT_TRUE(f.soldier->get_component<sl::SkinnedMeshRenderer>()->bone(b->object().name())) << b->object().name() << " is no bone";
  }
  EXPECT_EQ(bodies, 11);  // hips, chest, head, two arms and two legs of two parts
}

INSTANTIATE_TEST_SUITE_P(Looks, SoldierLook, ::testing::Values("soldier_rifleman", "soldier_officer", "soldier_heavy"));

TEST(SoldierRagdoll, TheKillingRoundKnocksHimOverOnItsFrame) {
  if (!sl::Mesh::has_model_reader()) GTEST_SKIP() << "built without the glTF reader";
  Field f("soldier_rifleman");
  ASSERT_TRUE(f.soldier);
  sl::SceneObject* head = f.bone("Head");
  auto* head_body = head->get_component<sl::Rigidbody>();
  const float head_y = head->transform().position().y;
  Ambush::HitEvent hit = f.round_at_head(500);
  ASSERT_EQ(Ambush::deliver_hit(hit), f.soldier);
  EXPECT_TRUE(f.soldier->get_component<enemy_damage>()->is_dead);
  for (auto* b : f.soldier->get_components_in_children<sl::Rigidbody>(true)) EXPECT_FALSE(b->is_kinematic);
  f.w.step(1);
  EXPECT_GT(head_body->velocity.z, 1.0f) << "the round pushes the head away from the shooter at once";
  f.w.step(15);  // a quarter of a second
  EXPECT_GT(head->transform().position().z, 0.15f);
  EXPECT_LT(head->transform().position().y, head_y - 0.1f) << "already falling, not standing";
  f.w.step(60);
  EXPECT_LT(head->transform().position().y, 0.8f) << "down within a second and a quarter";
}

TEST(SoldierRagdoll, ALesserRoundMakesHimFlinchAndStand) {
  if (!sl::Mesh::has_model_reader()) GTEST_SKIP() << "built without the glTF reader";
  Field f("soldier_officer");
  ASSERT_TRUE(f.soldier);
  Ambush::HitEvent hit = f.round_at_head(40);
  Ambush::deliver_hit(hit);
  f.w.step(1);
  auto* anim = f.soldier->get_component<sl::Animator>();
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->current_state(), "hit");
  for (auto* b : f.soldier->get_components_in_children<sl::Rigidbody>(true)) EXPECT_TRUE(b->is_kinematic);
  f.w.step(60);
  EXPECT_EQ(anim->current_state(), "idle") << "back to his post after the flinch";
}

}  // namespace
