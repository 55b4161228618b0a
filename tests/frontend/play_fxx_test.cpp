/*
 * Puts two sound components on one camera object, sends the object a message and compares
 * everything the headless output recorded, clip by clip, with the expected list.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "frontend/GameManager1.h"
#include "frontend/play_fx.h"
#include "frontend/play_fxx.h"
#include "support/test_world.h"

namespace {

// Both camera players answer the same click messages; only play_fxx's gated ones fall silent
// with the effects volume at 0.
TEST(PlayFxx, ClicksAndCallsFollowTheGate) {
  struct Row {
    const char* message;
    float volume;  // GameManager1::sound_volume
    std::vector<std::pair<std::string, float>> heard;
  };
  // At volume 1 a Click is heard from both, the soft one at 0.3; at 0 the soft one drops out.
  // play_click_sound is not gated, so both still sound at 0. The last row is silent at full
  // volume, so there it is not the gate: none of the four clips loaded below answers that message.
  const std::vector<Row> rows = {
      {"Click", 1, {{"sfx_click", 1.0f}, {"sfx_click_soft", 0.3f}}},
      {"Click", 0, {{"sfx_click", 1.0f}}},
      {"play_click_sound", 0, {{"sfx_click", 1.0f}, {"sfx_click_soft", 1.0f}}},
      {"zoom_pressed", 0, {{"sfx_zoom_click", 1.0f}}},
      {"PlayLockSound", 1, {{"sfx_lock", 1.0f}}},
      {"PlayLockSound", 0, {}},
      {"play_player_killed_sound", 1, {}},
  };
  for (const Row& r : rows) {
    sl::test::TestWorld w{SCOPELINE_DEFAULT_CONTENT_DIR};
    sl::SceneObject& cam = w->create_object("Main Camera");
    cam.add_component<sl::AudioSource>()->play_on_awake = false;
    auto* fx = cam.add_component<play_fx>();
    auto* fxx = cam.add_component<play_fxx>();
    std::string err;
    auto load = [&](const char* n) { return w->assets().load<sl::AudioClip>(n, err); };
    fx->click_sound = load("sfx_click");
    fx->_Zoom_sound = load("sfx_zoom_click");
    fxx->click = load("sfx_click_soft");
    fxx->LockSound = load("sfx_lock");
    // Set after the world is built, because building it resets the statics, and before the message
    // that the gate is tested with.
    GameManager1::sound_volume = r.volume;
    w->send_message(cam, r.message);
    w.step();
    std::vector<std::pair<std::string, float>> got;
    for (auto& p : w->service<sl::AudioSystem>()->headless().played()) got.emplace_back(p.clip, p.gain);
    // Order counts too: play_fx was added first and is heard first.
    EXPECT_EQ(got, r.heard) << r.message << " at volume " << r.volume;
  }
}

}  // namespace
