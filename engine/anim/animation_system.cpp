/*
 * Keeps the lists of enabled animation players and advances them once per frame, after update.
 * Players join and leave through add and remove, while the walk runs over a copy of the list so
 * that event handlers can do the same midway. Animations go before Animators, so where both drive
 * one object the Animator writes last.
 */
#include "engine/anim/animation_system.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"

namespace sl {

namespace {

template <class T>
void add_unique(std::vector<Ref<T>>& list, T& c) {
  // Adding twice must leave one entry, or the player would advance twice a frame and run at double
  // speed.
  Ref<T> r = &c;
  if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
}

template <class T>
void remove_one(std::vector<Ref<T>>& list, T& c) {
  Ref<T> r = &c;
  list.erase(std::remove(list.begin(), list.end(), r), list.end());
}

// Runs `fn` on each live, running entry; entries whose target is gone are dropped.
template <class T, class F>
void each(std::vector<Ref<T>>& list, std::vector<Ref<T>>& walk, F fn) {
  std::erase_if(list, [](const Ref<T>& r) { return !r; });
  walk = list;  // event handlers may enable or disable players; the copy's storage is kept
  for (auto& r : walk) {
    T* c = r.get();
    // Tested per entry at its turn, because a handler run earlier in this walk may have disabled
    // or destroyed a player still waiting in the copy.
    if (c && c->is_active_and_enabled() && !c->is_destroying()) fn(*c);
  }
}

}  // namespace

void AnimationSystem::add(Animation& a) { add_unique(animations_, a); }
void AnimationSystem::remove(Animation& a) { remove_one(animations_, a); }
void AnimationSystem::add(Animator& a) { add_unique(animators_, a); }
void AnimationSystem::remove(Animator& a) { remove_one(animators_, a); }

void AnimationSystem::after_update() {
  const Time& t = world_.time();
  each(animations_, animation_walk_, [&](Animation& a) { a.advance(a.use_unscaled_time ? t.unscaled_delta_time : t.delta_time); });
  each(animators_, animator_walk_, [&](Animator& a) { a.advance(a.use_unscaled_time ? t.unscaled_delta_time : t.delta_time); });
}

Json AnimationSystem::dump() const {
  // Null when there are no players at all; otherwise both keys are present, even if one list is
  // empty.
  if (animations_.empty() && animators_.empty()) return nullptr;
  Json out = Json::object();
  Json anims = Json::array(), ctrls = Json::array();
  for (auto& r : animations_)
    if (Animation* a = r.get()) anims.push_back(a->dump_state());
  for (auto& r : animators_)
    if (Animator* a = r.get()) ctrls.push_back(a->dump_state());
  out["animations"] = anims;
  out["animators"] = ctrls;
  return out;
}

}  // namespace sl
