#pragma once
// The mission's music (tag "ingame_music"): clip1 while playing, clip2 before the start, in the
// pause and the store, clip3 on the result screen. Plays its audio source from its first frame.
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "frontend/names.h"

class ingame_music : public sl::Behaviour {
  SL_COMPONENT(ingame_music, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<ingame_music>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Asset<sl::AudioClip> clip1;
  sl::Asset<sl::AudioClip> clip2;
  sl::Asset<sl::AudioClip> clip3;

  void awake() override { object().set_tag(tags::ingame_music); }
  void start() override;
  // Stops the source; 1, 2 or 3 picks that clip (any other number replays the current one); plays.
  void change_music(int i);
};
