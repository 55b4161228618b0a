#pragma once
// AudioSource plays clips from its object; AudioListener marks the ears and holds the
// process-wide volume and pause. Voices live in the AudioSystem service.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace sl {

class AudioSystem;

class AudioSource : public Component {
  SL_COMPONENT(AudioSource, Component)

 public:
  static void reflect(TypeBuilder<AudioSource>& t);

  Asset<AudioClip> clip;               // the main clip; none plays nothing
  float volume = 1;                    // 0..1 (values outside are clamped when mixed)
  float pitch = 1;                     // playback speed, 0..3 (clamped); 2 is an octave up and twice as fast
  bool loop = false;                   // the main voice restarts at the clip's end (one-shots never loop)
  bool mute = false;                   // voices keep running, silent
  bool play_on_awake = true;           // play() at every on_enable when a clip is set
  bool ignore_listener_pause = false;  // keeps playing while AudioListener::pause is set (menus)
  bool ignore_listener_volume = false; // not scaled by AudioListener::volume (music with its own switch)

  // Starts the main clip from its beginning (restarting it if it plays). Ignored, with a
  // warning, while the component is disabled or its object inactive.
  void play();
  // The same after `seconds` of real time; is_playing() is true during the wait.
  void play_delayed(float seconds);
  // Ends every voice of this source (main and one-shots).
  void stop();
  // Holds every voice of this source where it is; unpause() goes on from there.
  void pause();
  void unpause();
  // Plays `clip` once over whatever else this source plays, at volume × volume_scale; ignores loop.
  void play_one_shot(const Asset<AudioClip>& one_shot, float volume_scale = 1);
  // True while the main voice plays or waits to start (false when paused or stopped).
  bool is_playing() const;
  // Seconds into the main clip; 0 when nothing plays.
  float time() const;
  // Moves the main voice to `seconds` into its clip (clamped); nothing when nothing plays.
  void set_time(float seconds);

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  bool wants_frame_hooks() const override { return false; }

 private:
  AudioSystem* system() const;
};

class AudioListener : public Component {
  SL_COMPONENT(AudioListener, Component)

 public:
  static void reflect(TypeBuilder<AudioListener>& t);

  // Process-wide, like the game's own statics: 0..1 master gain, and a pause that holds every
  // voice whose source does not ignore it.
  static float volume;
  static bool pause;

  bool wants_frame_hooks() const override { return false; }
};

}  // namespace sl
