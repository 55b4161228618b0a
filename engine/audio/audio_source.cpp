/*
 * Passes every playback request on a source to the world's AudioSystem, which holds the voices;
 * the source itself keeps only settings. Queries find the source's main voice there and read from
 * it. In a world without that service, requests do nothing and queries answer false or 0.
 * Disabling or destroying a source ends its voices, one-shots included.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"

namespace sl {

SL_REGISTER(AudioSource)
SL_REGISTER(AudioListener)

float AudioListener::volume = 1;
bool AudioListener::pause = false;

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume);
  t.field("pitch", &AudioSource::pitch);
  t.field("loop", &AudioSource::loop);
  t.field("mute", &AudioSource::mute);
  t.field("play_on_awake", &AudioSource::play_on_awake);
  t.field("ignore_listener_pause", &AudioSource::ignore_listener_pause);
  t.field("ignore_listener_volume", &AudioSource::ignore_listener_volume);
}

void AudioListener::reflect(TypeBuilder<AudioListener>& t) {
  t.static_field("volume", &AudioListener::volume);
  t.static_field("pause", &AudioListener::pause);
}

AudioSystem* AudioSource::system() const { return world().service<AudioSystem>(); }

void AudioSource::play() { play_delayed(0); }

void AudioSource::play_delayed(float seconds) {
  // Tested before the service lookup, so the warning is logged even in a world without audio.
  if (!is_active_and_enabled()) {
    log::warnf("AudioSource on '{}': cannot play while disabled or inactive", world().path_of(object()));
    return;
  }
  if (AudioSystem* s = system()) s->play(*this, seconds);
}

void AudioSource::stop() {
  if (AudioSystem* s = system()) s->stop(*this);
}

void AudioSource::pause() {
  if (AudioSystem* s = system()) s->set_paused(*this, true);
}

void AudioSource::unpause() {
  if (AudioSystem* s = system()) s->set_paused(*this, false);
}

void AudioSource::play_one_shot(const Asset<AudioClip>& one_shot, float volume_scale) {
  if (!is_active_and_enabled()) {
    log::warnf("AudioSource on '{}': cannot play a one-shot while disabled or inactive", world().path_of(object()));
    return;
  }
  if (AudioSystem* s = system()) s->play_one_shot(*this, one_shot, volume_scale);
}

bool AudioSource::is_playing() const {
  const AudioSystem* s = system();
  const Voice* v = s ? s->main_voice(*this) : nullptr;
  // Tests source_paused rather than paused, so a voice held only by the listener pause still
  // counts as playing.
  return v && !v->source_paused;
}

float AudioSource::time() const {
  const AudioSystem* s = system();
  const Voice* v = s ? s->main_voice(*this) : nullptr;
  return v ? float(v->time) : 0.0f;
}

// A delay still running is left as it is: the voice waits it out, then starts from the new
// position.
void AudioSource::set_time(float seconds) {
  if (AudioSystem* s = system()) s->seek(*this, seconds);
}

void AudioSource::on_enable() {
  // Straight to the system: during activation the enabled checks of play() may not read true yet.
  if (play_on_awake && clip)
    if (AudioSystem* s = system()) s->play(*this, 0);
}

void AudioSource::on_disable() { stop(); }

// Repeating stop() after on_disable changes nothing, as it only sets ended flags again.
void AudioSource::on_destroy() { stop(); }

}  // namespace sl
