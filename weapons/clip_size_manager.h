#pragma once
// The rifle's magazine display: one picture per round, entry i shown while at least i rounds
// are ready (entry 0 is a frame that never changes), and a spent-round flourish when one goes.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class clip_size_manager : public sl::Behaviour {
  SL_COMPONENT(clip_size_manager, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<clip_size_manager>& t);
  bool wants_frame_hooks() const override { return false; }

  std::vector<sl::Ref<sl::SceneObject>> bullets;
  sl::Ref<sl::SceneObject> fired_bullet_anim;
  int last_time_bullets = 0;  // the magazine size, taken on the first frame

  void start() override;
  void set_bullet_active(int numbers);
};
