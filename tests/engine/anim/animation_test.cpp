#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "engine/core/reflect_codecs.h"
#include "support/test_types.h"
#include "support/test_world.h"
#include "tests/engine/anim/anim_probe.h"

namespace sl::test {

SL_REGISTER(AnimProbe)
// Fixture scenes name it.
[[maybe_unused]] const bool animprobe_listed = test::list_test_type<AnimProbe>();

namespace {

// An object with an Animation over the named clip (not started) and a probe to drive.
Animation& rig(TestWorld& w, const std::string& name, const std::string& clip) {
  SceneObject& o = w->create_object(name);
  o.add_component<AnimProbe>();
  o.add_component<Recorder>();
  auto* a = o.add_component<Animation>();
  std::string err;
  a->add_clip(w->assets().load<AnimationClip>(clip, err));
  EXPECT_EQ(err, "");
  return *a;
}

int count_lines_with(const std::string& a, const std::string& b) {
  int n = 0;
  for (auto& line : log::captured())
    if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) ++n;
  return n;
}

}  // namespace

TEST(Animation, ClipDrivesChildPathsAndReflectedFields) {
  TestWorld w;
  w.load("anim_rig");
  SceneObject* rig = w->find("Rig");
  auto* anim = rig->get_component<Animation>();
  auto* probe = rig->get_component<AnimProbe>();
  Transform* hand = rig->transform().find("Arm/Hand");
  SceneObject& light = rig->transform().find("Arm/Hand/Light")->object();
  ASSERT_TRUE(anim->is_playing("anim_slide"));  // play_automatically

  w.step(1, 0.25f);
  EXPECT_NEAR(hand->local_position().x, 2.5f, 1e-4);
  EXPECT_NEAR(probe->value, 25, 1e-3);
  EXPECT_EQ(probe->count, 3);  // int fields round
  EXPECT_NEAR(probe->tint.r, 0.75f, 1e-4);
  EXPECT_NEAR(probe->tint.b, 0.25f, 1e-4);
  EXPECT_NEAR(probe->tint.a, 0.75f, 1e-4);  // the first key gave r, g, b: opaque
  EXPECT_TRUE(light.active_self());
  // Rotation keys blend by slerp: a quarter of the way to 90 degrees about Y.
  EXPECT_NEAR(quat_angle(rig->transform().find("Arm")->local_rotation(), quat_from_euler({0, 22.5f, 0})), 0, 0.01);

  w.step(1, 0.25f);
  EXPECT_FALSE(light.active_self());  // stepped, not blended
  w.step(3, 0.25f);  // past the end: a once clip stops on its last frame
  EXPECT_NEAR(hand->local_position().x, 10, 1e-4);
  EXPECT_NEAR(probe->tint.a, 0, 1e-4);
  EXPECT_FALSE(anim->is_playing());

  // The two tracks that do not resolve were logged once each, naming the object and the clip.
  EXPECT_EQ(count_lines_with("Rig: clip 'anim_slide'", "Missing/Bone"), 1);
  EXPECT_EQ(count_lines_with("Rig: clip 'anim_slide'", "no_such_field"), 1);
  anim->play("anim_slide");
  w.step(2, 0.25f);
  EXPECT_EQ(count_lines_with("Rig: clip 'anim_slide'", "Missing/Bone"), 1);
}

TEST(Animation, WrapModesAtTheEnd) {
  struct Case {
    WrapMode mode;
    bool playing;
    float value;       // sampled at 1.25 s of a 1 s ramp 0 -> 100
    float normalized;  // of the state afterwards
  };
  const Case cases[] = {
      {WrapMode::once, false, 100, 0},  // ends on its last frame, then stops and rewinds
      {WrapMode::loop, true, 25, 1.25f},
      {WrapMode::ping_pong, true, 75, 1.25f},
      {WrapMode::clamp_forever, true, 100, 1.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wrap_mode_name(c.mode));
    TestWorld w;
    Animation& a = rig(w, "R", "anim_ramp");
    a.wrap_mode = c.mode;
    ASSERT_TRUE(a.play("anim_ramp"));
    w.step(4, 0.25f);
    EXPECT_TRUE(a.is_playing());
    EXPECT_NEAR(a.state("anim_ramp")->normalized_time(), 1.0f, 1e-5);
    w.step(1, 0.25f);
    EXPECT_EQ(a.is_playing("anim_ramp"), c.playing);
    EXPECT_NEAR(a.object().get_component<AnimProbe>()->value, c.value, 1e-3);
    EXPECT_NEAR(a.state("anim_ramp")->normalized_time(), c.normalized, 1e-5);
  }
}

TEST(Animation, StateWrapModeBeatsClipAndComponent) {
  TestWorld w;
  Animation& a = rig(w, "R", "anim_at_zero");  // the clip says loop
  a.wrap_mode = WrapMode::clamp_forever;
  a.play("anim_at_zero");
  w.step(5, 0.25f);
  EXPECT_TRUE(a.is_playing());
  a.state("anim_at_zero")->wrap_mode = WrapMode::once;
  w.step(1, 0.25f);
  EXPECT_FALSE(a.is_playing());
}

TEST(Animation, CrossFadeBlendsAndEndsOnTheNewClip) {
  TestWorld w;
  w.load("anim_rig");
  SceneObject* rig = w->find("Rig");
  auto* anim = rig->get_component<Animation>();
  ASSERT_TRUE(anim->play("anim_at_zero"));
  w.step(1, 0.1f);
  EXPECT_FALSE(anim->is_playing("anim_slide"));
  ASSERT_TRUE(anim->cross_fade("anim_at_ten", 0.4f));
  EXPECT_TRUE(anim->is_playing("anim_at_zero"));
  w.step(2, 0.1f);
  EXPECT_NEAR(rig->transform().local_position().x, 5, 1e-3);
  EXPECT_NEAR(anim->state("anim_at_ten")->weight, 0.5f, 1e-4);
  w.step(2, 0.1f);
  EXPECT_NEAR(rig->transform().local_position().x, 10, 1e-4);
  EXPECT_FALSE(anim->is_playing("anim_at_zero"));
  EXPECT_TRUE(anim->is_playing("anim_at_ten"));
  EXPECT_FLOAT_EQ(anim->state("anim_at_ten")->weight, 1);
  w.step(3, 0.1f);
  EXPECT_NEAR(rig->transform().local_position().x, 10, 1e-4);

  // With nothing playing a cross-fade starts at full weight.
  anim->stop();
  ASSERT_TRUE(anim->cross_fade("anim_at_zero"));
  w.step(1, 0.1f);
  EXPECT_NEAR(rig->transform().local_position().x, 0, 1e-4);
}

TEST(Animation, ClipEventsFireOncePerPassAlsoOnLoops) {
  TestWorld w;
  Animation& a = rig(w, "R", "anim_steps");
  auto* rec = a.object().get_component<Recorder>();
  a.play("anim_steps");
  w.step(160, 1.0f / 60);  // 2.67 s of a 1 s loop with events at 0 and 0.5
  EXPECT_EQ(rec->heard, (std::vector<std::string>{"int:0", "int:1", "int:0", "int:1", "int:0", "int:1"}));

  // One long frame that jumps over several loops still sends each pass, in order.
  rec->heard.clear();
  a.play("anim_steps");  // still playing: keeps its time
  a.state("anim_steps")->speed = 6;
  w.step(1, 0.25f);  // 2.67 -> 4.17
  EXPECT_EQ(rec->heard, (std::vector<std::string>{"int:0", "int:1", "int:0"}));

  // Backwards playback meets them too.
  rec->heard.clear();
  a.state("anim_steps")->speed = -2;
  w.step(1, 0.25f);  // 4.17 -> 3.67
  EXPECT_EQ(rec->heard, (std::vector<std::string>{"int:0"}));

  // Moving the time by hand skips the events in between.
  rec->heard.clear();
  a.state("anim_steps")->speed = 1;
  a.state("anim_steps")->time = 10.2f;
  w.step(1, 0.25f);
  EXPECT_TRUE(rec->heard.empty());
  w.step(1, 0.25f);
  EXPECT_EQ(rec->heard, (std::vector<std::string>{"int:1"}));
}

TEST(Animation, UnscaledClipAdvancesWhileTimeIsFrozen) {
  TestWorld w;
  Animation& menu = rig(w, "Menu", "anim_ramp");
  Animation& world_clip = rig(w, "Soldier", "anim_ramp");
  menu.use_unscaled_time = true;
  menu.play("anim_ramp");
  world_clip.play("anim_ramp");
  w->time().time_scale = 0;
  w.step(2, 0.25f);
  EXPECT_NEAR(menu.object().get_component<AnimProbe>()->value, 50, 1e-3);
  EXPECT_NEAR(world_clip.object().get_component<AnimProbe>()->value, 0, 1e-3);
  EXPECT_FLOAT_EQ(world_clip.state("anim_ramp")->time, 0);
}

TEST(Animation, PlayByNameMessageAndMisses) {
  TestWorld w;
  w.load("anim_rig");
  SceneObject* rig = w->find("Rig");
  auto* anim = rig->get_component<Animation>();
  EXPECT_EQ(anim->clip_count(), 4u);
  w->send_message(*rig, "play", "anim_at_ten");
  EXPECT_TRUE(anim->is_playing("anim_at_ten"));
  EXPECT_FALSE(anim->is_playing("anim_slide"));

  int warnings = log::warning_count();
  EXPECT_FALSE(anim->play("walk"));
  EXPECT_FALSE(anim->cross_fade("walk"));
  EXPECT_EQ(log::warning_count(), warnings + 2);
  EXPECT_EQ(anim->state("walk"), nullptr);
  EXPECT_TRUE(anim->is_playing("anim_at_ten"));  // a miss leaves playback alone

  // A clip added in code under another name plays by that name.
  std::string err;
  anim->add_clip(w->assets().load<AnimationClip>("anim_ramp", err), "aim");
  EXPECT_TRUE(anim->play("aim"));
  w.step(2, 0.25f);
  EXPECT_NEAR(rig->get_component<AnimProbe>()->value, 50, 1e-3);
  anim->stop("aim");
  EXPECT_FALSE(anim->is_playing());
}

TEST(Animation, InactiveObjectsAndClonesFollowTheirOwnState) {
  TestWorld w;
  Animation& a = rig(w, "R", "anim_ramp");
  a.wrap_mode = WrapMode::loop;
  a.play("anim_ramp");
  w.step(1, 0.25f);
  a.object().set_active(false);
  w.step(2, 0.25f);  // not advanced while inactive
  a.object().set_active(true);
  EXPECT_NEAR(a.state("anim_ramp")->time, 0.25f, 1e-5);

  // A clone starts its own playback of the same clips.
  a.clip = a.state("anim_ramp")->clip();
  SceneObject* copy = w->instantiate(a.object());
  auto* ca = copy->get_component<Animation>();
  ASSERT_TRUE(ca->is_playing("anim_ramp"));
  w.step(1, 0.25f);
  EXPECT_NEAR(ca->state("anim_ramp")->time, 0.25f, 1e-5);
  EXPECT_NEAR(a.state("anim_ramp")->time, 0.5f, 1e-5);
  w->destroy(*copy);
  w.step(1, 0.25f);  // the service drops the destroyed player
  EXPECT_NEAR(a.state("anim_ramp")->time, 0.75f, 1e-5);
}

}  // namespace sl::test
