// The bullet hole rolls and sizes itself at random, keeps its size for the designer's delay, then
// shrinks away and is switched off; the HUD's hit marker shows briefly.
#include <gtest/gtest.h>

#include "engine/ui/graphics.h"
#include "mission/AMBBulletHole.h"
#include "mission/hit_marker.h"
#include "support/test_world.h"

namespace {

TEST(BulletHole, RollsSizesWaitsThenShrinksAwayAndIsSwitchedOff) {
  sl::test::TestWorld w;
  sl::SceneObject& hole = w->create_object("Hole");
  // A small starting size shows that the random factor multiplies the existing scale: 0.9 to 1.1
  // times 0.08 gives 0.072 to 0.088.
  hole.transform().set_local_scale(sl::Vec3(0.08f));
  auto* b = hole.add_component<Ambush::AMBBulletHole>();
  b->scaleOutDelay = 1;
  // The roll and the random size are applied within the first step, so the size read next is the
  // one the hole has to keep during the delay.
  w.step(1);
  const float first = hole.transform().local_scale().x;
  EXPECT_GE(first, 0.08f * 0.9f - 1e-5f);
  EXPECT_LE(first, 0.08f * 1.1f + 1e-5f);
  EXPECT_NEAR(hole.transform().local_scale().z, first, 1e-6f) << "the size changes evenly";
  const sl::Vec3 face = hole.transform().forward();
  // Turning about the forward axis leaves that axis where it was, so its z stays 1 whatever the
  // random angle. A tilt would lower it.
  EXPECT_NEAR(face.z, 1, 1e-4f) << "the roll is about the forward axis only";

  w.step(50);  // under the delay
  EXPECT_FLOAT_EQ(hole.transform().local_scale().x, first);
  w.step(30);
  EXPECT_LT(hole.transform().local_scale().x, first * 0.5f) << "shrinking after the delay";
  // Shrinking and switching off are separate stages: at under half its size the hole must still be
  // active.
  EXPECT_TRUE(hole.active_self());
  w.step(120);
  EXPECT_FALSE(hole.active_self()) << "a shrunk hole is switched off, so it costs nothing to draw";
}

TEST(BulletHole, TwoHolesTakeDifferentRolls) {
  sl::test::TestWorld w;
  sl::SceneObject& a = w->create_object("A");
  sl::SceneObject& b = w->create_object("B");
  a.add_component<Ambush::AMBBulletHole>();
  b.add_component<Ambush::AMBBulletHole>();
  w.step(1);
  // Compares the angle between the two rotations, since both holes start out alike and only their
  // random rolls can set them apart.
  EXPECT_GT(sl::quat_angle(a.transform().rotation(), b.transform().rotation()), 0.01f);
}

TEST(HitMarker, ShowsOnAHitAndHidesAfterItsTime) {
  sl::test::TestWorld w;
  sl::SceneObject& o = w->create_object("HitMarker");
  auto* image = o.add_component<sl::Image>();
  auto* m = o.add_component<Ambush::hit_marker>();
  // The first step comes before show() because the marker hides its image by itself, without being
  // told to.
  w.step(1);
  EXPECT_FALSE(image->enabled()) << "hidden until a round strikes";
  m->show();
  w.step(1);
  EXPECT_TRUE(image->enabled());
  EXPECT_GT(image->color.a, 0.9f);
  w.step(12);  // 0.22 s: fading
  EXPECT_TRUE(image->enabled());
  EXPECT_LT(image->color.a, 0.9f);
  // These six steps carry the marker past 0.3 s. The image is then disabled, not merely left
  // transparent.
  w.step(6);
  EXPECT_FALSE(image->enabled()) << "gone after 0.3 s";
}

}  // namespace
