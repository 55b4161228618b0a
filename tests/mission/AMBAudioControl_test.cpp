// The music and sound switches: the stored volumes at creation, the toggles, their labels, where
// each volume goes, and what is stored.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/graphics.h"
#include "mission/AMBAudioControl.h"
#include "support/test_world.h"

using Ambush::AMBAudioControl;

namespace {

struct Menu {
  sl::test::TestWorld w{std::string(SCOPELINE_TEST_FIXTURES) + "/framework"};
  std::unique_ptr<sl::SettingsStore> store = sl::SettingsStore::open_in_memory();
  // The listener volume is static and outlives a world. It is saved here, before the constructor
  // body loads the menu, and put back by the destructor, so one case cannot affect the next.
  float listener_before = sl::AudioListener::volume;
  // The order matters: the switches read the stored volumes when the menu is created, so the store
  // must be attached and filled before the load.
  Menu(float music, float sound) {
    w->set_settings(store.get());
    store->set_float("MusicVolume", music);
    store->set_float("SoundVolume", sound);
    w.load("menu");
    w.step();
  }
  ~Menu() { sl::AudioListener::volume = listener_before; }
  std::string label(const char* sw) { return w->find_path(std::string(sw) + "/Text")->get_component<sl::Text>()->text; }
  AMBAudioControl* control(const char* sw) { return w->find_path(sw)->get_component<AMBAudioControl>(); }
  float music_source() { return w->find_path("Music")->get_component<sl::AudioSource>()->volume; }
};

}  // namespace

TEST(AMBAudioControl, StoredVolumesAreAppliedAndLabelledAtCreation) {
  // The last case is out of range on both sides: 7 is applied as 1 and -1 as 0, and the labels
  // follow the applied values.
  struct Case {
    float music, sound;
    const char *music_label, *sound_label;
    float music_applied, sound_applied;
  } cases[] = {{0, 1, "MUSIC:OFF", "SOUND:ON", 0, 1}, {0.4f, 0, "MUSIC:ON", "SOUND:OFF", 0.4f, 0}, {7, -1, "MUSIC:ON", "SOUND:OFF", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.music << " " << c.sound);
    // A new world and store for each case, since the volumes are taken up only at creation.
    Menu m(c.music, c.sound);
    EXPECT_EQ(m.label("MusicSwitch"), c.music_label);
    EXPECT_EQ(m.label("SoundSwitch"), c.sound_label);
    EXPECT_FLOAT_EQ(m.music_source(), c.music_applied);
    EXPECT_FLOAT_EQ(sl::AudioListener::volume, c.sound_applied);
    EXPECT_TRUE(m.w->find_path("Music")->get_component<sl::AudioSource>()->ignore_listener_volume)
        << "the sound switch leaves the music alone";
  }
}

// Starts at 0.4, neither on nor off in full: the first toggle goes up to 1, the second from 1 to
// 0. The label, the applied volume and the stored value must agree after each.
TEST(AMBAudioControl, TogglesGoToOneUnlessAtOneAndAreStored) {
  Menu m(0.4f, 0.4f);
  m.control("MusicSwitch")->ToggleMusic();
  EXPECT_FLOAT_EQ(AMBAudioControl::currentMusicVolume, 1);
  EXPECT_EQ(m.label("MusicSwitch"), "MUSIC:ON");
  EXPECT_FLOAT_EQ(m.music_source(), 1);
  EXPECT_FLOAT_EQ(m.store->get_float("MusicVolume"), 1);
  m.control("MusicSwitch")->ToggleMusic();
  EXPECT_EQ(m.label("MusicSwitch"), "MUSIC:OFF");
  EXPECT_FLOAT_EQ(m.music_source(), 0);
  EXPECT_FLOAT_EQ(m.store->get_float("MusicVolume"), 0);

  // The sound switch acts on the global listener, not on a source.
  m.control("SoundSwitch")->ToggleSound();
  EXPECT_EQ(m.label("SoundSwitch"), "SOUND:ON");
  EXPECT_FLOAT_EQ(sl::AudioListener::volume, 1);
  m.control("SoundSwitch")->ToggleSound();
  EXPECT_EQ(m.label("SoundSwitch"), "SOUND:OFF");
  EXPECT_FLOAT_EQ(sl::AudioListener::volume, 0);
  EXPECT_FLOAT_EQ(m.store->get_float("SoundVolume"), 0);
  EXPECT_FLOAT_EQ(m.music_source(), 0) << "the sound switch leaves the music's own volume alone";
}
