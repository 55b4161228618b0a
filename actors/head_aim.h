#pragma once
// The point a shooter aims at on a soldier's head: it follows a point on the head bone (the head
// sphere's centre) with the animation's bob smoothed out, so an aim led from its motion sees the
// soldier's run, not the sway of every stride. It is a child of the soldier's root and smooths in
// the root's space, so the root's own travel is never lagged; it stays inside the head shape.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class head_aim : public sl::Behaviour {
  SL_COMPONENT(head_aim, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<head_aim>& t);

  sl::Ref<sl::SceneObject> follow;  // the head bone
  sl::Vec3 offset{0};               // the aimed point in the bone's space
  float smoothing = 0.12f;          // seconds for the gap to close by about two thirds (0: none)

  void start() override;
  void late_update() override;  // after the animation has posed the bones

 private:
  sl::Vec3 target_local() const;
};
