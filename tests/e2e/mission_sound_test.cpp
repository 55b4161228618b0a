// The gameplay scene's own music and voice cues reach a real OpenAL output (its loopback device).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/backends/sdl/openal_output.h"
#include "engine/settings/settings_store.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

// The game's own sound reaches the output: the gameplay scene's music from its first frame, and a
// voice cue of the cue player on its own once the music is stopped.
TEST(MissionSound, TheMissionsMusicAndAVoiceCueReachTheOutput) {
  TestWorld w(SCOPELINE_DEFAULT_CONTENT_DIR);
  auto out = OpenAlOutput::open_loopback(48000);
  if (!out) GTEST_SKIP() << "OpenAL Soft has no loopback device here";
  auto store = SettingsStore::open_in_memory();
  store->set_float("music_value", 0.8f);
  store->set_float("sound_value", 0.8f);
  w->set_settings(store.get());
  AudioSystem* audio = w->service<AudioSystem>();
  audio->add_output(*out);
  w.load("1");
  w.step(3);

  auto peak = [&](float seconds) {
    std::vector<float> buf(size_t(48000 * seconds) * 2);
    out->render(buf.data(), int(buf.size() / 2));
    float p = 0;
    for (float v : buf) p = std::max(p, std::abs(v));
    return p;
  };
  SceneObject* music = w->find_path("IngameMusic");
  ASSERT_NE(music, nullptr);
  ASSERT_TRUE(music->get_component<AudioSource>()->is_playing());
  EXPECT_GT(peak(0.5f), 0.01f) << "the music does not reach the output";

  music->get_component<AudioSource>()->stop();
  w.step(1);
  peak(0.05f);  // what was already mixed
  EXPECT_LT(peak(0.2f), 1e-4f) << "silence once the music stops";

  SceneObject* cues = w->find_path("InteractiveSound");
  ASSERT_NE(cues, nullptr);
  ASSERT_TRUE(w->send_message(*cues, "play_head_shot"));
  w.step(1);
  EXPECT_GT(peak(0.5f), 0.01f) << "the head-shot cue does not reach the output";
  audio->remove_output(*out);
  w->set_settings(nullptr);
}

}  // namespace
}  // namespace sl::test
