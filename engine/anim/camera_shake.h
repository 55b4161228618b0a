#pragma once
// A short shake of its object once enabled: the local position and rotation jitter around where
// they are, fading out over `duration`, then the behaviour puts the pose back and disables
// itself. Place it disabled on a camera; enabling it again after it ended shakes again.
// The offsets are added on top of whatever else moves the object: a pose someone else wrote
// during the frame is kept and shaken, never overwritten with an old one.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace sl {

class camera_shake : public Behaviour {
  SL_COMPONENT(camera_shake, Behaviour)

 public:
  static void reflect(TypeBuilder<camera_shake>& t);

  float duration = 0.35f;        // seconds of scaled time, > 0
  float position_amount = 0.04f; // metres of jitter at the start, each axis
  float rotation_amount = 1.2f;  // degrees of jitter at the start, each axis

  bool shaking() const { return shaking_; }

  void on_enable() override;
  void on_disable() override;
  void late_update() override;

 private:
  // Takes this frame's offset off again when the pose is still the one the shake wrote.
  void remove_offset();

  bool shaking_ = false;
  float elapsed_ = 0;
  Vec3 offset_position_{0};
  Quat offset_rotation_{1, 0, 0, 0};
  Vec3 written_position_{0};
  Quat written_rotation_{1, 0, 0, 0};
};

}  // namespace sl
