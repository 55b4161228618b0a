// Bones are scene objects: listed ones are used as they are, missing ones made at rest, and
// what moves them (a clip, a collider's body, a ragdoll) moves the skin.
#include <gtest/gtest.h>

#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

TEST(SkinnedMeshRenderer, BonesAreFoundOrMadeAndARagdollTakesThemOver) {
  if (!Mesh::has_model_reader()) GTEST_SKIP() << "built without the glTF reader";
  TestWorld w;
  w.load("skin_ragdoll");
  SceneObject* body = w->find("Body");
  auto* skin = body->get_component<SkinnedMeshRenderer>();
  ASSERT_TRUE(skin);
  // The file lists both bones: they are used, not doubled.
  EXPECT_EQ(body->transform().child_count(), 1u);
  SceneObject* tip = skin->bone("tip");
  ASSERT_TRUE(tip);
  EXPECT_TRUE(tip->get_component<Rigidbody>());
  std::vector<Mat4> joints;
  ASSERT_TRUE(skin->joint_matrices(joints));
  ASSERT_EQ(joints.size(), 2u);
  // At rest each joint matrix is the body's own placement.
  EXPECT_NEAR(joints[1][3].y, 5, 1e-4);

  // A clone gets its own bones (made from the copied children), not the original's.
  SceneObject& copy = *w->instantiate(*body);
  w.step(1);
  auto* copy_skin = copy.get_component<SkinnedMeshRenderer>();
  ASSERT_TRUE(copy_skin && copy_skin->bone("tip"));
  EXPECT_NE(copy_skin->bone("tip"), tip);

  // The ragdoll on the same bones: the tip's body turns dynamic and falls, and the skin with it.
  body->get_component<Ragdoll>()->set_active(true);
  w.step(30, 1.0f / 60);
  EXPECT_LT(tip->transform().position().y, 5.5f);
  ASSERT_TRUE(skin->joint_matrices(joints));
  EXPECT_NEAR(joints[1][3].y, tip->transform().local_to_world()[3].y - 1, 0.2f);
}

TEST(SkinnedMeshRenderer, MissingBonesAreMadeAtRest) {
  if (!Mesh::has_model_reader()) GTEST_SKIP() << "built without the glTF reader";
  TestWorld w;
  w.load("gl_skin");
  SceneObject* body = w->find("Body");
  auto* skin = body->get_component<SkinnedMeshRenderer>();
  ASSERT_TRUE(skin && skin->bone("root") && skin->bone("tip"));
  EXPECT_EQ(&skin->bone("tip")->transform(), body->transform().find("root/tip"));
  EXPECT_NEAR(skin->bone("tip")->transform().local_position().y, 1, 1e-5);
  EXPECT_EQ(skin->bone("nose"), nullptr);
}

}  // namespace
}  // namespace sl::test
