#pragma once
// Animation: plays named clips on its object and children, with cross-fades and clip events.
// The AnimationSystem service advances it after update and the routines.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/anim/detail/evaluator.h"
#include "engine/core/behaviour.h"

namespace sl {

// One clip's playback on an Animation.
class AnimationState {
 public:
  const std::string& name() const { return name_; }
  const Asset<AnimationClip>& clip() const { return clip_; }
  float length() const { return clip_ ? clip_->length : 0; }  // seconds
  // Playback time over the length; past 1 (or below 0) once a looping clip has gone round.
  float normalized_time() const { return length() > 0 ? time / length() : 0; }
  void set_normalized_time(float t) { time = t * length(); }

  float time = 0;       // seconds since the clip started, not wrapped (loops keep counting)
  float speed = 1;      // playback rate; negative plays backwards
  float weight = 0;     // blend weight, 0..1
  bool enabled = false; // playing
  WrapMode wrap_mode = WrapMode::unset;  // unset: the clip's own, else the Animation's

 private:
  friend class Animation;
  std::string name_;
  Asset<AnimationClip> clip_;
  float fade_target_ = 1;
  float fade_rate_ = 0;      // weight per second toward fade_target_; 0 when not fading
  double last_time_ = 0;     // where events were last checked
  float seen_time_ = 0;      // `time` after the last advance; a change means the game moved it
  bool fresh_ = false;       // just started: an event at the start time counts
};

class Animation : public Behaviour {
  SL_COMPONENT(Animation, Behaviour)

 public:
  static void reflect(TypeBuilder<Animation>& t);

  Asset<AnimationClip> clip;                // the default clip, played on enable when play_automatically
  std::vector<Asset<AnimationClip>> clips;  // further clips, named by their asset names
  bool play_automatically = true;
  WrapMode wrap_mode = WrapMode::unset;     // for clips with none; unset plays them once
  bool animate_when_not_visible = true;     // kept for the renderer; without one everything counts as visible
  bool use_unscaled_time = false;           // advance by real time, so menus move while time is frozen

  // Plays the named clip from its start (keeps it going if it already plays) and stops the others.
  // False, with a warning, when there is no such clip.
  bool play(const std::string& name);
  bool play();  // the default clip
  void stop();
  void stop(const std::string& name);
  // Blends from whatever plays to the named clip over fade_length seconds; ends on it alone.
  bool cross_fade(const std::string& name, float fade_length = 0.3f);
  bool is_playing() const;
  bool is_playing(const std::string& name) const;
  // The named clip's state; null when there is none. Valid until the clip is removed or the component goes.
  AnimationState* state(const std::string& name);
  // Adds (or replaces) a clip under `name` (empty: the asset's name).
  void add_clip(const Asset<AnimationClip>& asset, std::string name = {});
  size_t clip_count() const { return states_.size(); }

  // Advances by dt seconds (the service's call) and writes the blended pose.
  void advance(float dt);
  // State for the dump.
  Json dump_state() const;

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  bool wants_frame_hooks() const override { return false; }

 private:
  void sync_clips();
  AnimationState* playable(const std::string& name);
  static void halt(AnimationState& s);
  void message_play(std::string name);
  anim_detail::ClipBinding& binding_for(const AnimationClip& clip);
  WrapMode wrap_of(const AnimationState& s) const;

  struct Pass {  // a stretch of playback whose events are due this frame
    std::shared_ptr<const AnimationClip> clip;
    WrapMode mode;
    double from, to;
    bool fresh;
  };
  std::vector<std::unique_ptr<AnimationState>> states_;
  std::vector<Pass> passes_;
  // Tracks resolve once per clip; objects added under the rig later are not picked up.
  std::unordered_map<const AnimationClip*, anim_detail::ClipBinding> bindings_;
  anim_detail::PoseMixer mixer_;
};

}  // namespace sl
