/*
 * Loads the music and sound volumes when a menu wakes, applies them and labels the switch, then
 * flips them between 0 and 1 on request. The two volumes are static, so the components that carry
 * these switches share one pair of values. Each toggle takes the same path: change the value,
 * rewrite the label, apply it to the audio, store it.
 */
#include "mission/AMBAudioControl.h"

#include <cmath>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/graphics.h"
#include "frontend/names.h"

SL_REGISTER_AS(Ambush::AMBAudioControl, AMBAudioControl)

namespace Ambush {

float AMBAudioControl::currentSoundVolume = 1;
float AMBAudioControl::currentMusicVolume = 1;

namespace {
constexpr const char* k_music_tag = "Music";
}

void AMBAudioControl::reflect(sl::TypeBuilder<AMBAudioControl>& t) {
  t.static_field("currentSoundVolume", &AMBAudioControl::currentSoundVolume);
  t.static_field("currentMusicVolume", &AMBAudioControl::currentMusicVolume);
  t.message("ToggleMusic", &AMBAudioControl::ToggleMusic);
  t.message("ToggleSound", &AMBAudioControl::ToggleSound);
}

void AMBAudioControl::awake() {
  // The music has its own switch: the sound switch (the listener's volume) leaves it alone.
  if (sl::SceneObject* music = find_with_tag(k_music_tag))
    if (auto* source = music->get_component<sl::AudioSource>()) source->ignore_listener_volume = true;
  // Without a store the static values stand, so a volume chosen earlier in the run is kept. With
  // one, a stored 1.7 becomes 1 and a NaN leaves the current value.
  if (sl::SettingsStore* store = settings()) {
    // A stored value out of range is taken to the nearest end; one that is no number is ignored.
    auto read = [&](std::string_view key, float current) {
      const float v = store->get_float(key, current);
      if (std::isfinite(v)) return sl::clamp01(v);
      sl::log::warnf("settings: {}: not a volume; keeping {}", key, current);
      return current;
    };
    currentMusicVolume = read(keys::MusicVolume, currentMusicVolume);
    currentSoundVolume = read(keys::SoundVolume, currentSoundVolume);
  }
  apply_music();
  apply_sound();
  sl::Transform* label = transform().find("Text");
  auto* text = label ? label->object().get_component<sl::Text>() : nullptr;
  if (!text) return;
  // One component serves either switch, and the word already in the label tells which, so the
  // label must contain MUSIC or SOUND before this runs.
  if (text->text.find("MUSIC") != std::string::npos) show("MUSIC", currentMusicVolume);
  else if (text->text.find("SOUND") != std::string::npos) show("SOUND", currentSoundVolume);
}

void AMBAudioControl::apply_music() const {
  if (sl::SceneObject* music = find_with_tag(k_music_tag))
    if (auto* source = music->get_component<sl::AudioSource>()) source->volume = currentMusicVolume;
}

void AMBAudioControl::apply_sound() const { sl::AudioListener::volume = currentSoundVolume; }

void AMBAudioControl::show(const char* what, float volume) const {
  sl::Transform* label = transform().find("Text");
  auto* text = label ? label->object().get_component<sl::Text>() : nullptr;
  if (text) text->text = std::string(what) + (volume > 0 ? ":ON" : ":OFF");
}

void AMBAudioControl::ToggleMusic() {
  // Just an exact 1 turns to 0. A stored 0.4 goes up to 1 on the first press and down to 0 on the
  // second.
  currentMusicVolume = currentMusicVolume == 1 ? 0.0f : 1.0f;
  show("MUSIC", currentMusicVolume);
  apply_music();
  if (sl::SettingsStore* store = settings()) store->set_float(keys::MusicVolume, currentMusicVolume);
}

void AMBAudioControl::ToggleSound() {
  currentSoundVolume = currentSoundVolume == 1 ? 0.0f : 1.0f;
  show("SOUND", currentSoundVolume);
  apply_sound();
  if (sl::SettingsStore* store = settings()) store->set_float(keys::SoundVolume, currentSoundVolume);
}

}  // namespace Ambush
