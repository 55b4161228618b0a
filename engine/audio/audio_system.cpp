/*
 * Carries a list of voices through each frame. Play calls append to it, on_input advances the
 * voices' clocks, and after_late_update recomputes them from their sources, shows them to the
 * outputs and then erases the ended ones. Ending a voice only sets its flag, so the outputs see it
 * once more before it goes, and lookups must skip it until then. mix_voices renders the same list
 * without changing it; only on_input and seek move a voice's time.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace sl {

namespace {

// The dump rounds floats like reflected fields so runs compare equal.
double round5(double v) { return std::round(v * 1e5) / 1e5; }

std::string source_path(const World& world, const Voice& v) {
  const AudioSource* s = v.source.get();
  return s ? world.path_of(s->object()) : std::string();
}

}  // namespace

// ---------------------------------------------------------------- headless output

void HeadlessAudioOutput::update(const AudioSystem& system) {
  // Voices are appended with rising ids, so one remembered id separates new starts from recorded
  // ones. A voice started and stopped within the same frame is still recorded, since erasure comes
  // after this call.
  for (const Voice& v : system.voices()) {
    if (v.id <= last_seen_) continue;
    // Advanced before the capacity test, so a dropped start is counted once and not again every
    // frame it plays.
    last_seen_ = v.id;
    if (played_.size() >= k_max_entries) {
      ++dropped_;
      continue;
    }
    played_.push_back({v.start_frame, v.start_time, v.clip_name, source_path(world_, v), v.gain, v.pitch, v.loop, v.one_shot});
  }
}

// last_seen_ stays, so voices still playing are not recorded a second time.
void HeadlessAudioOutput::clear() {
  played_.clear();
  dropped_ = 0;
}

Json HeadlessAudioOutput::dump() const {
  Json a = Json::array();
  for (const PlayedSound& p : played_)
    a.push_back({{"frame", p.frame},
                 {"time", round5(p.time)},
                 {"clip", p.clip},
                 {"source", p.source},
                 {"gain", round5(p.gain)},
                 {"pitch", round5(p.pitch)},
                 {"loop", p.loop},
                 {"one_shot", p.one_shot}});
  return a;
}

// ---------------------------------------------------------------- mixer

void mix_voices(std::span<const Voice> voices, float* out, int frames, int channels, int rate) {
  if (!out || frames <= 0 || channels <= 0 || rate <= 0) return;
  const size_t total = size_t(frames) * size_t(channels);
  std::fill(out, out + total, 0.0f);
  for (const Voice& v : voices) {
    // The negated comparisons also skip a voice whose gain or pitch is NaN.
    if (v.ended || v.paused || !v.clip || !(v.gain > 0) || !(v.pitch > 0)) continue;
    const AudioClip& clip = *v.clip;
    const size_t n = clip.frames();
    if (n == 0) continue;
    const int cc = clip.channels;
    // A 22050 Hz clip at pitch 2 mixed at 44100 Hz gives 22050 * 2 / 44100 = 1.
    const double step = double(clip.frequency) * v.pitch / rate;  // clip frames per output frame
    // A delay of 0.5 s at 48000 Hz gives 24000: the voice enters at that frame, or adds nothing
    // when the buffer is shorter.
    int first = v.delay > 0 ? int(std::lround(double(v.delay) * rate)) : 0;
    if (first >= frames) continue;
    double pos = v.time * clip.frequency;
    const float* s = clip.samples.data();
    for (int f = first; f < frames; ++f) {
      if (pos >= double(n)) {
        if (!v.loop) break;
        pos = std::fmod(pos, double(n));
      }
      size_t i0 = size_t(pos);
      // Past the last frame a loop blends into frame 0, which joins the seam; otherwise the last
      // frame is its own neighbour, which keeps the read in bounds.
      size_t i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : n - 1);
      float t = float(pos - double(i0));
      float* o = out + size_t(f) * size_t(channels);
      if (cc == 1) {
        float x = (s[i0] + (s[i1] - s[i0]) * t) * v.gain;
        for (int c = 0; c < channels; ++c) o[c] += x;
      } else {
        float l = (s[i0 * 2] + (s[i1 * 2] - s[i0 * 2]) * t) * v.gain;
        float r = (s[i0 * 2 + 1] + (s[i1 * 2 + 1] - s[i0 * 2 + 1]) * t) * v.gain;
        if (channels == 1) {
          o[0] += 0.5f * (l + r);
        } else {
          o[0] += l;
          o[1] += r;
        }
      }
      pos += step;
    }
  }
  // Clamped only after all voices are summed, so their order does not matter: 0.8 + 0.8 - 0.7
  // leaves 0.9, where clamping along the way would give 0.3.
  for (size_t i = 0; i < total; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// ---------------------------------------------------------------- system

AudioSystem::AudioSystem(World& world) : world_(world), headless_(std::make_unique<HeadlessAudioOutput>(world)) {}

AudioSystem::~AudioSystem() = default;

const Voice* AudioSystem::main_voice(const AudioSource& source) const {
  for (const Voice& v : voices_)
    if (!v.ended && !v.one_shot && v.source.get() == &source) return &v;
  return nullptr;
}

AudioListener* AudioSystem::listener() const {
  for (AudioListener* l : world_.find_components<AudioListener>())
    if (l->is_active_and_enabled()) return l;
  return nullptr;
}

void AudioSystem::add_output(AudioOutput& output) {
  if (std::find(outputs_.begin(), outputs_.end(), &output) == outputs_.end()) outputs_.push_back(&output);
}

void AudioSystem::remove_output(AudioOutput& output) { std::erase(outputs_, &output); }

// Rereads the source's settings, so changes made while a voice plays reach it here. A voice whose
// source is gone ends, and a volume or pitch that is not finite becomes 0.
void AudioSystem::refresh(Voice& v) const {
  const AudioSource* s = v.source.get();
  if (!s) {
    v.ended = true;
    return;
  }
  float volume = std::isfinite(s->volume) ? std::clamp(s->volume, 0.0f, 1.0f) : 0.0f;
  float master = std::isfinite(AudioListener::volume) ? std::clamp(AudioListener::volume, 0.0f, 1.0f) : 0.0f;
  if (s->ignore_listener_volume) master = 1;
  // volume_scale has no upper bound, so gain can pass 1: volume 1, scale 2 and master 1 give 2.
  v.gain = s->mute ? 0.0f : volume * v.volume_scale * master;
  v.pitch = std::isfinite(s->pitch) ? std::clamp(s->pitch, 0.0f, 3.0f) : 0.0f;
  v.loop = !v.one_shot && s->loop;
  v.position = s->transform().position();
  // The two holds stay separate, so lifting the listener pause does not release a voice its own
  // source paused.
  v.paused = v.source_paused || (AudioListener::pause && !s->ignore_listener_pause);
}

// The clip must not be null; both callers check. The returned reference lasts only until voices_
// next grows or is erased from.
Voice& AudioSystem::start_voice(AudioSource& source, const Asset<AudioClip>& clip, bool one_shot, float volume_scale, float delay) {
  Voice v;
  v.id = next_id_++;
  v.clip = clip.ptr;
  v.clip_name = clip.name.empty() ? clip->name : clip.name;
  v.source = &source;
  v.start_frame = world_.time().frame_count;
  v.start_time = world_.time().unscaled_time;
  v.delay = std::isfinite(delay) ? std::max(0.0f, delay) : 0.0f;
  v.volume_scale = std::isfinite(volume_scale) ? std::max(0.0f, volume_scale) : 0.0f;
  v.one_shot = one_shot;
  // Sets gain, pitch and position now, so a query or mix before the next update does not read the
  // defaults.
  refresh(v);
  voices_.push_back(std::move(v));
  return voices_.back();
}

void AudioSystem::play(AudioSource& source, float delay) {
  // Returns before the old voice is ended: with no clip set, whatever is playing goes on.
  if (!source.clip) return;
  for (Voice& v : voices_)
    if (!v.one_shot && v.source.get() == &source) v.ended = true;  // a restart is a new voice to the backends
  start_voice(source, source.clip, false, 1, delay);
}

void AudioSystem::play_one_shot(AudioSource& source, const Asset<AudioClip>& clip, float volume_scale) {
  if (!clip) return;
  start_voice(source, clip, true, volume_scale, 0);
}

void AudioSystem::stop(AudioSource& source) {
  for (Voice& v : voices_)
    if (v.source.get() == &source) v.ended = true;
}

void AudioSystem::set_paused(AudioSource& source, bool paused) {
  for (Voice& v : voices_)
    if (v.source.get() == &source && !v.ended) {
      v.source_paused = paused;
      // Updates paused at once, since the mixer reads that field and not source_paused.
      refresh(v);
    }
}

void AudioSystem::seek(AudioSource& source, float seconds) {
  for (Voice& v : voices_)
    if (!v.ended && !v.one_shot && v.source.get() == &source) {
      float len = v.clip->length();
      // Seeking to the very end leaves time at len; the next on_input that advances the voice ends
      // it, or wraps a loop to 0.
      v.time = std::isfinite(seconds) ? std::clamp(double(seconds), 0.0, double(len)) : 0.0;
    }
}

void AudioSystem::on_input() {
  // Voices run on real time: a paused game (time scale 0) still plays its menu sounds.
  const double dt = world_.time().unscaled_delta_time;
  for (Voice& v : voices_) {
    if (v.ended) continue;
    refresh(v);
    if (v.ended || v.paused) continue;
    // The wait uses up part of the frame and the clip gets the rest: with dt 0.05, delay 0.02 and
    // pitch 2, left falls to 0.03 and time rises by 0.06.
    double left = dt;
    if (v.delay > 0) {
      double wait = std::min(double(v.delay), left);
      v.delay = float(double(v.delay) - wait);
      left -= wait;
      if (v.delay > 0) continue;
    }
    v.time += left * v.pitch;
    const double len = v.clip->length();
    if (v.time >= len) {
      if (v.loop && len > 0) {
        // Keeps the overshoot so loops stay in step: 2.03 s in a 2 s clip becomes 0.03.
        v.time = std::fmod(v.time, len);
      } else {
        v.time = len;
        v.ended = true;
      }
    }
  }
}

// The second refresh picks up what changed since on_input, such as a moved source, before the
// outputs look.
void AudioSystem::after_late_update() {
  for (Voice& v : voices_)
    if (!v.ended) refresh(v);
  headless_->update(*this);
  for (AudioOutput* o : outputs_) o->update(*this);
  // Must follow the outputs' update, or they would never see a voice end. Pointers from main_voice
  // do not survive it.
  std::erase_if(voices_, [](const Voice& v) { return v.ended; });
}

Json AudioSystem::dump() const {
  Json voices = Json::array();
  for (const Voice& v : voices_) {
    if (v.ended) continue;
    voices.push_back({{"clip", v.clip_name},
                      {"source", source_path(world_, v)},
                      {"time", round5(v.time)},
                      {"delay", round5(v.delay)},
                      {"gain", round5(v.gain)},
                      {"pitch", round5(v.pitch)},
                      {"loop", v.loop},
                      {"one_shot", v.one_shot},
                      {"paused", v.paused}});
  }
  Json out = {{"voices", voices}, {"played", headless_->dump()}};
  if (headless_->dropped() > 0) out["played_dropped"] = headless_->dropped();
  return out;
}

}  // namespace sl
