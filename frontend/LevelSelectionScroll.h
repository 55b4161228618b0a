#pragma once
// Scrolls the level page so that the newest open level comes into view, over `frames` frames
// (frame counted, so it also runs while time is frozen); a drag stops it.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/selectables.h"

class LevelSelectionScroll : public sl::Behaviour {
  SL_COMPONENT(LevelSelectionScroll, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<LevelSelectionScroll>& t);

  sl::Ref<sl::ScrollRect> scroll;
  int frames = 20;  // > 0
  bool horizontal = true;

  void on_enable() override;
  void update() override;
  // Where the list stands (0..1) with level n of 20 at the middle of the view.
  static float target_for(int level);

 private:
  float t_ = 2;
  float start_ = 0;
  float target_ = 0;
  bool wait_frame_ = false;
};
