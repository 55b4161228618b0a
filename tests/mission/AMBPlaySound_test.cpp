// The one-shot sound player: where it plays, at what pitch, and from its button.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/ui/selectables.h"
#include "mission/AMBPlaySound.h"
#include "support/test_world.h"

TEST(AMBPlaySound, PlaysOnTheTaggedSourceAtAPitchScaledByTimeAndFromItsButton) {
  sl::test::TestWorld w{std::string(SCOPELINE_TEST_FIXTURES) + "/framework"};
  w.load("menu");
  w.step();
  sl::Asset<sl::AudioClip> beep = w->assets().add("beep", std::make_shared<const sl::AudioClip>());
  sl::SceneObject& button = w->create_object("Button");
  auto* own = button.add_component<sl::AudioSource>();
  auto* click = button.add_component<sl::Button>();
  auto* player = button.add_component<Ambush::AMBPlaySound>();
  player->sound = beep;
  // With playing on start off, only the click and the direct call below can change a pitch.
  player->playOnStart = false;
  player->playOnClick = true;
  // Equal ends leave nothing to chance: the pitch is 0.8, and half-speed time makes it 0.8 * 0.5 =
  // 0.4.
  player->pitchRange = {0.8f, 0.8f};
  w->clock().request(sl::ClockRequest::slow_motion, 0.5f);
  w.step();
  auto* shared = w->find_with_tag("Sound")->get_component<sl::AudioSource>();
  click->on_click.invoke();
  EXPECT_FLOAT_EQ(shared->pitch, 0.4f) << "the tagged sound object plays it";
  EXPECT_FLOAT_EQ(own->pitch, 1);

  // The player's own source still had pitch 1 after the click, so the 0.4 read below can only come
  // from this call.
  player->soundSourceTag = "";
  player->PlayCurrentSound();
  EXPECT_FLOAT_EQ(own->pitch, 0.4f) << "without a tag, its own source";
}
