#pragma once
// The game is played in landscape: while the screen is taller than wide, `panel` asks the player
// to turn the phone (it covers the screen and takes the taps).
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class turn_phone_notice : public sl::Behaviour {
  SL_COMPONENT(turn_phone_notice, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<turn_phone_notice>& t);

  sl::Ref<sl::SceneObject> panel;

  void start() override;
  void update() override;
  static bool is_portrait(int width, int height) { return height > width; }
};
