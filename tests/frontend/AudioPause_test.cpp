/*
 * Checks that a music source and an effects source each take their volume from their own saved
 * value, and take it again after the value changes.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/settings/settings_store.h"
#include "frontend/AudioPause.h"
#include "frontend/GameManager1.h"
#include "support/test_world.h"

namespace {

// Music and effects follow their own saved values within a frame of a change.
TEST(AudioPause, SourcesFollowTheSavedVolumesEveryFrame) {
  sl::test::TestWorld w;
  auto store = sl::SettingsStore::open_in_memory();
  store->set_float("music_value", 0.25f);
  store->set_float("sound_value", 0.75f);
  // The store has to be in place before the components are added, because the sound volume is
  // expected right after creation, before any frame.
  w->set_settings(store.get());
  sl::SceneObject& music = w->create_object("Music");
  auto* music_source = music.add_component<sl::AudioSource>();
  // isMusic selects music_value; the effects object below leaves it unset and follows sound_value.
  music.add_component<AudioPause>()->isMusic = true;
  sl::SceneObject& fx = w->create_object("Fx");
  auto* fx_source = fx.add_component<sl::AudioSource>();
  fx.add_component<AudioPause>();
  EXPECT_FLOAT_EQ(GameManager1::sound_volume, 0.75f) << "at creation";
  w.step();
  EXPECT_FLOAT_EQ(music_source->volume, 0.25f);
  EXPECT_FLOAT_EQ(GameManager1::music_volume, 0.25f);
  EXPECT_FLOAT_EQ(GameManager1::sound_volume, 0.75f);
  store->set_float("sound_value", 0.0f);
  store->set_float("music_value", 3.0f);  // stored out of range: used as stored, the source clamps
  w.step();
  EXPECT_FLOAT_EQ(fx_source->volume, 0.0f);
  EXPECT_FLOAT_EQ(GameManager1::sound_volume, 0.0f);
  EXPECT_FLOAT_EQ(GameManager1::music_volume, 3.0f);
  EXPECT_FLOAT_EQ(music_source->volume, 1.0f);
}

}  // namespace
