// The controller's hurt flash and hit sound shake the main camera.
#include "cover_rig.h"

#include "engine/anim/camera_shake.h"
#include "engine/render/camera.h"

using namespace cover_test;

TEST(HurtEffect, TheHurtFlashAndTheHitShakeTheMainCamera) {
  struct Case {
    const char* call;
    bool shake_placed;  // the rig carries its own (disabled) shake; else one is added
  };
  for (Case k : {Case{"HurtEffect", true}, Case{"HurtEffect", false}, Case{"HitPlayer", true}, Case{"HitPlayer", false}}) {
    SCOPED_TRACE(testing::Message() << k.call << " placed " << k.shake_placed);
    CoverRig r;
    AMBGameController* c = r.ctrl();
    r.start_mission();
    sl::SceneObject& eye = sl::Camera::main(*r.w)->object();
    if (k.shake_placed) {
      auto* placed = eye.add_component<sl::camera_shake>();
      placed->set_enabled(false);
    }
    const sl::Vec3 rest = eye.transform().local_position();
    if (std::string(k.call) == "HurtEffect") c->HurtEffect(r.player()->hurtEffect);
    else c->HitPlayer();
    auto shakes = eye.get_components<sl::camera_shake>();
    ASSERT_EQ(shakes.size(), 1u);
    EXPECT_TRUE(shakes[0]->enabled());
    r.step();
    EXPECT_TRUE(shakes[0]->shaking());
    EXPECT_NE(eye.transform().local_position(), rest);
    // It ends by itself, puts the camera back, and the next hurt shakes again.
    r.step(30);
    EXPECT_FALSE(shakes[0]->enabled());
    EXPECT_EQ(eye.transform().local_position(), rest);
    c->HitPlayer();
    r.step();
    EXPECT_TRUE(shakes[0]->shaking());
  }
}
