#include "frontend/AudioPause.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/GameManager1.h"
#include "frontend/names.h"

SL_REGISTER(AudioPause)

void AudioPause::reflect(sl::TypeBuilder<AudioPause>& t) { t.field("isMusic", &AudioPause::isMusic); }

void AudioPause::apply() {
  sl::SettingsStore* store = settings();
  // Without a store the volumes stay as they are: there is nothing saved to follow.
  if (!store) return;
  // The on/off icon silences without losing the slider's level.
  const bool off = store->get_string(isMusic ? keys::Music : keys::Sound) == "no";
  const float value = off ? 0.0f : store->get_float(isMusic ? keys::music_value : keys::sound_value);
  (isMusic ? GameManager1::music_volume : GameManager1::sound_volume) = value;
  if (auto* source = get_component<sl::AudioSource>()) source->volume = std::clamp(value, 0.0f, 1.0f);
}
