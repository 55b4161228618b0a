#pragma once
// The clip evaluator shared by Animation and Animator: binds a clip's tracks to an object tree,
// samples and blends weighted clips, and fires the events that playback passed.
#include <string>
#include <vector>

#include "engine/anim/clip.h"

namespace sl::anim_detail {

// The clip time to sample for an unwrapped playback time.
float wrap_time(double time, float length, WrapMode mode);

struct BoundTrack {
  const AnimationTrack* track = nullptr;
  Ref<SceneObject> object;
  Ref<Component> component;          // number/colour tracks
  const FieldInfo* field = nullptr;  // number/colour tracks
  bool int_field = false;
};

// A clip's tracks resolved on one animated object. Tracks that do not resolve are logged once
// here (naming the object and the clip) and left out.
struct ClipBinding {
  std::vector<BoundTrack> tracks;
  void bind(SceneObject& root, const AnimationClip& clip);
};

// Blends the samples of several weighted clips, then writes each property once.
class PoseMixer {
 public:
  void add(const ClipBinding& binding, float clip_time, float weight);
  // Writes the blended values and forgets them.
  void apply();

 private:
  struct Slot {
    const BoundTrack* target;
    float weight = 0;
    float top_weight = -1;  // stepped (active) tracks take the heaviest clip's value
    Vec4 value{0};
    Quat rotation{1, 0, 0, 0};
  };
  Slot& slot_for(const BoundTrack& t);
  std::vector<Slot> slots_;
};

// Sends each event met while playback went from `from` to `to` (unwrapped seconds, either
// direction) to `target`, in the order they were met. `include_start` counts an event sitting
// exactly at `from` (a fresh start). Stops early when `alive` turns null.
void fire_events(SceneObject& target, const AnimationClip& clip, WrapMode mode, double from, double to, bool include_start,
                 const Ref<Component>& alive);

}  // namespace sl::anim_detail
