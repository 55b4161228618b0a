#pragma once
// The HUD's hit marker (tag "hit_marker", on an Image in the player's game canvas): the shot
// shows it when a round strikes a soldier; it fades out over `show_time` seconds of unscaled time,
// so a slowed shot still shows it briefly.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class hit_marker : public sl::Behaviour {
  SL_COMPONENT(hit_marker, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<hit_marker>& t);

  float show_time = 0.3f;  // seconds the marker stays
  float shown_for = -1;    // seconds since the last show; < 0: hidden

  void start() override;
  void update() override;
  void show();

 private:
  void apply();
};

}  // namespace Ambush
