#pragma once
// The firing positions of a scene (on the object tagged "dest_pos"), handed out one soldier a
// position. Each marker may carry a target_properties saying what cover it offers.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class enemy_movement1;

class dest_positions : public sl::Behaviour {
  SL_COMPONENT(dest_positions, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<dest_positions>& t);
  bool wants_frame_hooks() const override { return false; }

  std::vector<sl::Ref<sl::SceneObject>> dest_pos;
  std::vector<int> pos_free_lock_fired;  // one per position: 1 taken, 0 free
  int counter_fired = 0;                 // the last index drawn

  void awake() override;

  // A free firing position for the soldier, which gives back `held` (-1: none).
  void get_random_position_for_firing(enemy_movement1& soldier, int held);
  // Frees a firing position (a fallen soldier's); an index outside the list is ignored.
  void release_fire_pos(int index);

 private:
  void fit_locks();
};
