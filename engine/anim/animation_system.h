#pragma once
// AnimationSystem: the service that advances every enabled Animation and Animator after update
// and the routines (scaled time, or real time for those that ask), writing their poses.
#include <vector>

#include "engine/core/service.h"
#include "engine/core/ref.h"

namespace sl {

class Animation;
class Animator;

class AnimationSystem final : public Service {
 public:
  explicit AnimationSystem(World& world) : world_(world) {}

  // Components join while enabled on an active object (their on_enable / on_disable call these).
  void add(Animation& a);
  void remove(Animation& a);
  void add(Animator& a);
  void remove(Animator& a);

  void after_update() override;
  Json dump() const override;
  const char* name() const override { return "animation"; }

 private:
  World& world_;
  std::vector<Ref<Animation>> animations_;
  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<Animation>> animation_walk_;  // reused each frame
  std::vector<Ref<Animator>> animator_walk_;
};

}  // namespace sl
