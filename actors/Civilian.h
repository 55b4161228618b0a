#pragma once
// A civilian of a rail level: spawned hidden one waypoint ahead, it walks across the line of fire
// when the enemy focus sends it, reaches safety and walks back out of sight, or stands a moment
// and goes. Shot, it falls, leaves the waypoint's list and the HUD marks the missed civilian.
//
// What a civilian template gives it (root object): an Animator on the root or a child (bools
// "move" and "still", trigger "die"), an AudioSource, a HideMesh listing its visual parts, and
// colliders on those parts so that a round finds it only while it is shown. Ragdoll limbs, if
// any, are held kinematic.
//
// Each way out (safe, stood still, shot) takes it off the waypoint's civilian list once, however
// many of them happen: a civilian shot on its way back is marked but not removed again.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "mission/HitEvent.h"

namespace Ambush {
class AMBGameController;
}

class Civilian : public sl::Behaviour, public Ambush::HitAnswer {
  SL_COMPONENT(Civilian, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<Civilian>& t);

  std::vector<sl::Asset<sl::AudioClip>> sound;  // one plays when it sets off
  sl::Asset<sl::AudioClip> death_sound;
  sl::Ref<sl::SceneObject> objToFocusOn;  // where the view focus looks
  sl::Ref<sl::SceneObject> objToTarget;   // where the HUD's miss marker sits
  float speed = 5;                        // units per second; also the turn factor
  sl::Vec3 my_swpan_point{0};
  sl::Vec3 target{0};
  bool can_move = false;
  bool can_stay_still = false;
  bool is_backing = false;

  void start() override;
  void update() override;

  // The mission controller hands it a marker of its slot to walk to.
  void SetTarget(sl::SceneObject* marker);
  void SetTarget(const sl::Transform* marker) { SetTarget(marker ? &marker->object() : nullptr); }
  // Shows it and sends it on its way; a civilian already under way (or dead) ignores it.
  void start_moving();
  void die();
  bool is_dead() const { return dead_; }

  bool answer_hit(Ambush::HitEvent& hit) override;

 private:
  sl::Routine go_back_to_crawling();
  void walk();
  // Takes it off the current waypoint's civilian list, once.
  void leave_waypoint();
  Ambush::AMBGameController* controller();

  sl::Ref<sl::Animator> animator_;
  sl::Ref<sl::AudioSource> audio_;
  sl::Ref<Ambush::AMBGameController> controller_;
  bool started_ = false;  // start_moving ran
  bool removed_ = false;  // left the waypoint's list
  bool dead_ = false;
};
