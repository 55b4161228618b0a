#pragma once
// The wander points of a scene (on the object tagged "dest_wand"), handed out one soldier a point.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class enemy_movement1;

class position_distributor : public sl::Behaviour {
  SL_COMPONENT(position_distributor, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<position_distributor>& t);
  bool wants_frame_hooks() const override { return false; }

  std::vector<sl::Ref<sl::SceneObject>> wandering_pos;
  std::vector<int> pos_free_lock_wand;  // one per point: 1 taken, 0 free
  int counter_wand = 0;                 // the last index drawn

  void awake() override;

  // A new wander point for the soldier, which gives back `held` (-1: none). The soldier gets it
  // only while it is not in firing mode; in firing mode the point stays taken.
  void get_random_position(enemy_movement1& soldier, int held);
  void release_wand_pos(int index);

 private:
  void fit_locks();
};
