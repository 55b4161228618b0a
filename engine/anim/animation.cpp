/*
 * Plays clips by name, one AnimationState per name, and blends the enabled ones into a single
 * pose. play, stop and cross_fade only change the states' times, weights and fade targets;
 * advance, called by the AnimationSystem, moves them on, mixes and writes the pose, then fires the
 * clip events that were passed. Events come last and from a separate list because their handlers
 * may call back into the same component.
 */
#include "engine/anim/animation.h"

#include <algorithm>

#include "engine/anim/animation_system.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"

namespace sl {

SL_REGISTER(Animation)

void Animation::reflect(TypeBuilder<Animation>& t) {
  t.field("clip", &Animation::clip);
  t.field("clips", &Animation::clips);
  t.field("play_automatically", &Animation::play_automatically);
  t.field("wrap_mode", &Animation::wrap_mode);
  t.field("animate_when_not_visible", &Animation::animate_when_not_visible);
  t.field("use_unscaled_time", &Animation::use_unscaled_time);
  t.message("play", &Animation::message_play);
}

void Animation::awake() { sync_clips(); }

void Animation::on_enable() {
  sync_clips();
  if (auto* sys = world().service<AnimationSystem>()) sys->add(*this);
  // Disabling does not halt the states, so a clip that was under way carries on when the component
  // is enabled again; the default clip starts only if nothing is playing.
  if (play_automatically && clip && !is_playing()) play(clip.name);
}

void Animation::on_disable() {
  if (auto* sys = world().service<AnimationSystem>()) sys->remove(*this);
}

void Animation::sync_clips() {
  // Clips set through the fields join under their asset names; ones added in code stay.
  auto have = [&](const Asset<AnimationClip>& a) {
    return std::any_of(states_.begin(), states_.end(), [&](auto& s) { return s->name_ == a.name; });
  };
  // The check by name matters: add_clip replaces the asset under an existing name, so calling it
  // blindly would overwrite a clip that code had put there.
  if (clip && !have(clip)) add_clip(clip);
  for (auto& c : clips)
    if (c && !have(c)) add_clip(c);
}

void Animation::add_clip(const Asset<AnimationClip>& asset, std::string name) {
  if (!asset) {
    log::warnf("{}: Animation.add_clip: no clip given", world().path_of(object()));
    return;
  }
  if (name.empty()) name = asset.name;
  for (auto& s : states_)
    if (s->name_ == name) {
      // Replacing only the asset keeps the state object, so pointers handed out by state() stay
      // valid and its time and weight carry over.
      s->clip_ = asset;
      return;
    }
  auto s = std::make_unique<AnimationState>();
  s->name_ = std::move(name);
  s->clip_ = asset;
  states_.push_back(std::move(s));
}

AnimationState* Animation::state(const std::string& name) {
  for (auto& s : states_)
    if (s->name_ == name) return s.get();
  return nullptr;
}

// The named clip's state, picking up clips added since; null, with a warning, when there is none.
AnimationState* Animation::playable(const std::string& name) {
  AnimationState* target = state(name);
  if (!target) {
    sync_clips();
    target = state(name);
  }
  if (!target) log::warnf("{}: Animation has no clip '{}'", world().path_of(object()), name);
  return target;
}

void Animation::halt(AnimationState& s) {
  s.enabled = false;
  s.weight = 0;
  s.time = 0;
  s.fade_rate_ = 0;
}

bool Animation::play() { return clip ? play(clip.name) : false; }

bool Animation::play(const std::string& name) {
  AnimationState* target = playable(name);
  if (!target) return false;
  for (auto& s : states_)
    if (s.get() != target) halt(*s);
  // A stopped clip restarts with all three times at zero; if seen_time_ kept its old value,
  // advance would take the reset for a jump made by the game.
  if (!target->enabled) {
    target->time = target->seen_time_ = 0;
    target->last_time_ = 0;
    target->fresh_ = true;
    target->enabled = true;
  }
  target->weight = 1;
  target->fade_rate_ = 0;
  target->fade_target_ = 1;
  return true;
}

void Animation::message_play(std::string name) { play(name); }

void Animation::stop() {
  for (auto& s : states_) halt(*s);
}

void Animation::stop(const std::string& name) {
  if (AnimationState* s = state(name)) halt(*s);
}

bool Animation::cross_fade(const std::string& name, float fade_length) {
  // Written as a negated test so that NaN, as well as zero or less, falls back to a plain cut and
  // never reaches the division.
  if (!(fade_length > 0)) return play(name);
  AnimationState* target = playable(name);
  if (!target) return false;
  float rate = 1.0f / fade_length;
  for (auto& s : states_) {
    if (!s->enabled) continue;
    // All enabled states share one rate, so a fade of 0.5 s moves weights by 2 per second, and a
    // state already down at 0.5 is gone after 0.25 s.
    s->fade_target_ = s.get() == target ? 1.0f : 0.0f;
    s->fade_rate_ = rate;
  }
  if (!target->enabled) {
    target->enabled = true;
    target->time = target->seen_time_ = 0;
    target->last_time_ = 0;
    target->fresh_ = true;
    target->weight = 0;
  }
  target->fade_target_ = 1;
  target->fade_rate_ = rate;
  // Nothing else playing: the new clip needs no fade in.
  if (std::none_of(states_.begin(), states_.end(), [&](auto& s) { return s.get() != target && s->enabled; })) {
    target->weight = 1;
    target->fade_rate_ = 0;
  }
  return true;
}

bool Animation::is_playing() const {
  return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s->enabled; });
}

bool Animation::is_playing(const std::string& name) const {
  return std::any_of(states_.begin(), states_.end(), [&](auto& s) { return s->enabled && s->name_ == name; });
}

WrapMode Animation::wrap_of(const AnimationState& s) const {
  WrapMode m = s.wrap_mode;
  if (m == WrapMode::unset && s.clip_) m = s.clip_->wrap_mode;
  if (m == WrapMode::unset) m = wrap_mode;
  return m == WrapMode::unset ? WrapMode::once : m;
}

anim_detail::ClipBinding& Animation::binding_for(const AnimationClip& c) {
  // Binding happens only on the clip's first use; later frames find the entry by the clip's
  // address.
  auto [it, made] = bindings_.try_emplace(&c);
  if (made) it->second.bind(object(), c);
  return it->second;
}

void Animation::advance(float dt) {
  passes_.clear();
  for (auto& sp : states_) {
    AnimationState& s = *sp;
    if (!s.enabled || !s.clip_) continue;
    const AnimationClip& c = *s.clip_.get();
    WrapMode mode = wrap_of(s);
    if (s.time != s.seen_time_) s.last_time_ = s.time;  // a jump set by the game skips the events between
    s.time += dt * s.speed;
    if (s.fade_rate_ > 0) {
      // The step uses the size of dt, not the clip's speed, so a clip playing backwards or at
      // double rate fades over the same time.
      s.weight = move_towards(s.weight, s.fade_target_, s.fade_rate_ * std::abs(dt));
      if (s.weight == s.fade_target_) s.fade_rate_ = 0;
    }
    bool finished = mode == WrapMode::once && (s.time > c.length || s.time < 0);
    // A once clip of length 2 that steps from 1.95 to 2.05 is finished and clamped to 2.0, so this
    // frame poses its end and the event range stops there.
    double end = mode == WrapMode::once ? std::clamp(double(s.time), 0.0, double(c.length)) : double(s.time);
    mixer_.add(binding_for(c), anim_detail::wrap_time(end, c.length, mode), s.weight);
    // The pass holds its own shared pointer to the clip, so a handler that replaces the state's
    // asset cannot free the clip while its events are being fired.
    if (!c.events.empty()) passes_.push_back({s.clip_.ptr, mode, s.last_time_, end, s.fresh_});
    s.last_time_ = end;
    s.seen_time_ = s.time;
    s.fresh_ = false;
    // A once clip stops at its end (posed on its last frame); a faded-out clip stops too.
    if (finished || (s.weight <= 0 && s.fade_target_ <= 0)) {
      s.enabled = false;
      s.time = s.seen_time_ = 0;
      s.weight = 0;
      s.fade_rate_ = 0;
    }
  }
  // The whole pose is written before any event fires, so handlers see this frame's pose.
  mixer_.apply();
  Ref<Component> self = this;
  // Handlers may play or stop clips here, so work from a copy.
  std::vector<Pass> due;
  due.swap(passes_);
  for (const Pass& p : due) {
    // An earlier handler may have destroyed this component; the reference then tests false and the
    // remaining passes are dropped.
    if (!self) break;
    anim_detail::fire_events(object(), *p.clip, p.mode, p.from, p.to, p.fresh, self);
  }
  if (passes_.empty()) passes_.swap(due);  // keep the capacity
}

Json Animation::dump_state() const {
  Json playing = Json::array();
  for (auto& s : states_)
    if (s->enabled)
      playing.push_back({{"name", s->name_}, {"time", s->time}, {"weight", s->weight}, {"speed", s->speed}});
  return {{"object", world().path_of(object())}, {"playing", playing}};
}

}  // namespace sl
