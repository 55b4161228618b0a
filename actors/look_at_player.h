#pragma once
// Turns its object toward the player (tag "Player") every frame, a tenth of the way each frame.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class look_at_player : public sl::Behaviour {
  SL_COMPONENT(look_at_player, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<look_at_player>& t);

  sl::Ref<sl::SceneObject> player;

  void start() override;
  void update() override;
};
