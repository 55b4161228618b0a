#pragma once
// AudioSystem: the audio model. It owns the playing voices, advances them in real time, works
// out each voice's gain and pitch from its source and the listener, and hands the result to
// output backends after every frame's late update. The headless output always runs and
// records what played for tests and the dump; mix() renders the voices in software and is the
// model a device backend must match.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/service.h"

namespace sl {

struct Voice {
  uint64_t id = 0;                         // unique per World, rising
  std::shared_ptr<const AudioClip> clip;   // never null
  std::string clip_name;                   // the asset name
  Ref<AudioSource> source;                 // the source that plays it
  int64_t start_frame = 0;                 // frame it was asked to play in
  double start_time = 0;                   // real seconds of the World then
  double time = 0;                         // seconds into the clip
  float delay = 0;                         // real seconds left before it starts (play_delayed)
  Vec3 position{0, 0, 0};                  // the source's world position, metres
  float volume_scale = 1;                  // play_one_shot's scale; 1 for the main voice
  float gain = 1;                          // source volume × volume_scale × listener volume; 0 muted
  float pitch = 1;                         // the source's pitch
  bool loop = false;                       // main voice: the source's loop; one-shots: false
  bool one_shot = false;
  bool paused = false;                     // held by pause() or by the listener pause
  bool source_paused = false;              // held by the source's pause()
  bool ended = false;                      // stopped or finished this frame; gone after the outputs' update
};

class AudioSystem;

// A sound backend: called after every frame's late update with the voices as they stand
// (including those that ended this frame, so it can stop them).
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void update(const AudioSystem& system) = 0;
};

// One voice start as the headless output saw it at the end of its first frame.
struct PlayedSound {
  int64_t frame = 0;     // frame it started in
  double time = 0;       // real seconds of the World then
  std::string clip;      // the asset name
  std::string source;    // the source object's path ("" once it is gone)
  float gain = 1;
  float pitch = 1;
  bool loop = false;
  bool one_shot = false;
};

// Records every voice start; no sound card needed.
class HeadlessAudioOutput final : public AudioOutput {
 public:
  static constexpr size_t k_max_entries = 10000;  // later starts are counted, not kept

  explicit HeadlessAudioOutput(const World& world) : world_(world) {}
  void update(const AudioSystem& system) override;
  const std::vector<PlayedSound>& played() const { return played_; }
  size_t dropped() const { return dropped_; }
  void clear();
  Json dump() const;

 private:
  const World& world_;
  std::vector<PlayedSound> played_;
  size_t dropped_ = 0;
  uint64_t last_seen_ = 0;  // highest voice id recorded
};

// Renders `voices` into `out` (frames × channels interleaved floats, overwritten) at `rate` Hz,
// from each voice's current time on: linear-interpolated resampling by clip rate × pitch / rate,
// times gain; paused and ended voices are silent, a delay is honoured, loops wrap. Mono clips
// go to every channel; stereo clips go left/right (averaged for mono output). Clamped to -1..1.
void mix_voices(std::span<const Voice> voices, float* out, int frames, int channels, int rate);

class AudioSystem final : public Service {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  // Voices playing now (and those that ended this frame), in start order.
  const std::vector<Voice>& voices() const { return voices_; }
  // The voice playing the source's main clip, or null.
  const Voice* main_voice(const AudioSource& source) const;
  // The first active, enabled listener of the running scene, or null.
  AudioListener* listener() const;

  // Backends; the output must outlive the system or be removed first.
  void add_output(AudioOutput& output);
  void remove_output(AudioOutput& output);
  HeadlessAudioOutput& headless() { return *headless_; }
  const HeadlessAudioOutput& headless() const { return *headless_; }

  void mix(float* out, int frames, int channels, int rate) const { mix_voices(voices_, out, frames, channels, rate); }

  // Called by AudioSource.
  void play(AudioSource& source, float delay);
  void play_one_shot(AudioSource& source, const Asset<AudioClip>& clip, float volume_scale);
  void stop(AudioSource& source);
  void set_paused(AudioSource& source, bool paused);
  void seek(AudioSource& source, float seconds);

  void on_input() override;
  void after_late_update() override;
  Json dump() const override;
  const char* name() const override { return "audio"; }

 private:
  Voice& start_voice(AudioSource& source, const Asset<AudioClip>& clip, bool one_shot, float volume_scale, float delay);
  void refresh(Voice& v) const;

  World& world_;
  std::vector<Voice> voices_;
  std::vector<AudioOutput*> outputs_;
  std::unique_ptr<HeadlessAudioOutput> headless_;
  uint64_t next_id_ = 1;
};

}  // namespace sl
