#pragma once
// Removes its scene object `destroy_time` seconds (scaled) after its first frame: effects such as
// blood bursts and dust clones go once they have played.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class destroy_after : public sl::Behaviour {
  SL_COMPONENT(destroy_after, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<destroy_after>& t);

  float destroy_time = 2;

  void start() override;
};
