/*
 * Turns the keyed tracks of clips into values on live scene objects, and steps of playback into
 * messages. A binding resolves each track's path and field once; after that the mixer samples the
 * bound tracks at a clip time, gathers them in one slot per target property, and writes the blend
 * in apply. Slots point at bound tracks and bound tracks point into the clip, so neither may be
 * changed or freed between add and apply. Event firing works on unwrapped time instead, which lets
 * a step that spans several loops meet the same event several times.
 */
#include "engine/anim/detail/evaluator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace sl::anim_detail {

// With length 2, loop maps 5 to 1 and -0.5 to 1.5, because fmod keeps the sign of the time and a
// negative remainder is shifted up by one length. A time of exactly 2 maps to 0 in a loop but
// stays 2 in the clamping modes.
float wrap_time(double time, float length, WrapMode mode) {
  switch (mode) {
    case WrapMode::loop: {
      double t = std::fmod(time, double(length));
      return float(t < 0 ? t + length : t);
    }
    case WrapMode::ping_pong: {
      // One period is the way there and back: with length 2, time 3 leaves a remainder of 3, past
      // the turn, and gives 4 - 3 = 1.
      double period = 2.0 * length;
      double t = std::fmod(time, period);
      if (t < 0) t += period;
      return float(t <= length ? t : period - t);
    }
    default: return float(std::clamp(time, 0.0, double(length)));
  }
}

namespace {

// Linear blend between the two keys around t; the first or last key outside them.
Vec4 sample(const AnimationTrack& tr, float t, size_t* key_out = nullptr) {
  size_t n = tr.times.size();
  // Finds the first key strictly later than t, so lo below is the last key at or before it. With
  // times 0, 1, 1, 2 and t = 1, hi is 3 and lo is 2: of two keys at one time the later wins, which
  // makes a clean jump. The track must have at least one key.
  auto it = std::upper_bound(tr.times.begin(), tr.times.end(), t);
  size_t hi = size_t(it - tr.times.begin());
  auto at = [&](size_t k) {
    Vec4 v{0};
    for (int i = 0; i < tr.width; ++i) v[i] = tr.values[k * size_t(tr.width) + size_t(i)];
    return v;
  };
  if (hi == 0) {
    if (key_out) *key_out = 0;
    return at(0);
  }
  if (hi == n) {
    if (key_out) *key_out = n - 1;
    return at(n - 1);
  }
  size_t lo = hi - 1;
  if (key_out) *key_out = lo;
  if (tr.step) return at(lo);
  float span = tr.times[hi] - tr.times[lo];
  float f = span > 0 ? (t - tr.times[lo]) / span : 1.0f;
  return at(lo) + (at(hi) - at(lo)) * f;
}

// Uses the same key search as sample, but blends along the arc between the prepared quaternions,
// so the result stays a unit rotation.
Quat sample_rotation(const AnimationTrack& tr, float t) {
  auto it = std::upper_bound(tr.times.begin(), tr.times.end(), t);
  size_t hi = size_t(it - tr.times.begin());
  if (hi == 0) return tr.rotations.front();
  if (hi == tr.times.size()) return tr.rotations.back();
  size_t lo = hi - 1;
  if (tr.step) return tr.rotations[lo];
  float span = tr.times[hi] - tr.times[lo];
  return quat_slerp(tr.rotations[lo], tr.rotations[hi], span > 0 ? (t - tr.times[lo]) / span : 1.0f);
}

float sample_step(const AnimationTrack& tr, float t) {
  auto it = std::upper_bound(tr.times.begin(), tr.times.end(), t);
  // A time before the first key takes the first key's value. The key index serves directly as the
  // value index, which holds only for tracks one value wide.
  size_t k = it == tr.times.begin() ? 0 : size_t(it - tr.times.begin()) - 1;
  return tr.values[k];
}

// Ignores which clip or track the value came from, so tracks of different clips that drive one
// property share a slot and blend.
bool same_target(const BoundTrack& a, const BoundTrack& b) {
  return a.track->kind == b.track->kind && a.object == b.object && a.component == b.component && a.field == b.field;
}

}  // namespace

// Starts by dropping the old tracks, so a binding can be bound again. A track that fails to
// resolve doesn't stop the ones after it.
void ClipBinding::bind(SceneObject& root, const AnimationClip& clip) {
  tracks.clear();
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const AnimationTrack& tr = clip.tracks[i];
    auto skip = [&](const std::string& why) {
      log::warnf("{}: clip '{}': tracks[{}] ({} {}): {}; track skipped", root.world().path_of(root), clip.name, i,
                 tr.path.empty() ? "\"\"" : tr.path, tr.property, why);
    };
    Transform* t = root.transform().find(tr.path);
    if (!t) {
      skip(fmt::format("no child '{}'", tr.path));
      continue;
    }
    BoundTrack b;
    // A plain pointer into the clip: the clip must outlive this binding.
    b.track = &tr;
    b.object = &t->object();
    if (tr.kind == TrackProperty::number || tr.kind == TrackProperty::color) {
      const TypeInfo* type = TypeRegistry::get().find(tr.component);
      Component* c = type ? t->object().get_component(*type) : nullptr;
      if (!c) {
        skip(fmt::format("no {} component there", tr.component));
        continue;
      }
      const FieldInfo* f = c->type().find_field(tr.field);
      if (!f) {
        skip(fmt::format("{} has no field '{}'", tr.component, tr.field));
        continue;
      }
      if (tr.kind == TrackProperty::number && !f->set_number) {
        skip(fmt::format("{}.{} is not a number field", tr.component, tr.field));
        continue;
      }
      if (tr.kind == TrackProperty::color && !f->set_color) {
        skip(fmt::format("{}.{} is not a colour field", tr.component, tr.field));
        continue;
      }
      b.component = c;
      b.field = f;
      b.int_field = f->type_name == "int";
    }
    tracks.push_back(std::move(b));
  }
}

PoseMixer::Slot& PoseMixer::slot_for(const BoundTrack& t) {
  // Adding a slot can move the others, so a returned reference is good only until the next call.
  for (Slot& s : slots_)
    if (same_target(*s.target, t)) return s;
  slots_.push_back(Slot{&t});
  return slots_.back();
}

void PoseMixer::add(const ClipBinding& binding, float clip_time, float weight) {
  // Written as a negation so that a NaN weight is refused too.
  if (!(weight > 0)) return;
  for (const BoundTrack& b : binding.tracks) {
    const AnimationTrack& tr = *b.track;
    Slot& s = slot_for(b);
    switch (tr.kind) {
      case TrackProperty::rotation: {
        Quat q = sample_rotation(tr, clip_time);
        // A running weighted mean: each new rotation pulls by its share of the total so far.
        // Weights 3 then 1 move the result a quarter of the way to the second.
        s.rotation = s.weight > 0 ? quat_slerp(s.rotation, q, weight / (s.weight + weight)) : q;
        break;
      }
      case TrackProperty::active:
        // The strict comparison lets the clip added first win a tie.
        if (weight > s.top_weight) {
          s.top_weight = weight;
          s.value.x = sample_step(tr, clip_time);
        }
        break;
      default: s.value += sample(tr, clip_time) * weight; break;
    }
    // Must come after the switch, since the rotation case needs the total without this clip.
    s.weight += weight;
  }
}

void PoseMixer::apply() {
  for (Slot& s : slots_) {
    const BoundTrack& b = *s.target;
    SceneObject* o = b.object.get();
    if (!o || s.weight <= 0) continue;
    // Dividing by the total means weights needn't sum to 1: 2 at weight 1 and 6 at weight 3 give
    // 20 / 4 = 5. Rotation and active don't use this mean, as theirs is already settled in add.
    Vec4 v = s.value / s.weight;
    switch (b.track->kind) {
      case TrackProperty::position: o->transform().set_local_position(Vec3(v)); break;
      case TrackProperty::scale: o->transform().set_local_scale(Vec3(v)); break;
      case TrackProperty::rotation: o->transform().set_local_rotation(s.rotation); break;
      case TrackProperty::active: {
        bool on = s.value.x >= 0.5f;
        if (o->active_self() != on) o->set_active(on);
        break;
      }
      case TrackProperty::number:
        // Blends land between whole numbers, so int fields are rounded to the nearest: 2.6 is
        // written as 3.
        if (Component* c = b.component.get()) b.field->set_number(c, b.int_field ? std::round(v.x) : v.x);
        break;
      case TrackProperty::color:
        if (Component* c = b.component.get()) b.field->set_color(c, Color{v.x, v.y, v.z, v.w});
        break;
    }
  }
  slots_.clear();
}

void fire_events(SceneObject& target, const AnimationClip& clip, WrapMode mode, double from, double to, bool include_start,
                 const Ref<Component>& alive) {
  if (clip.events.empty() || (from == to && !include_start)) return;
  const double L = clip.length;
  const bool forward = to >= from;
  // Met times are checked in the playback direction: (from, to] forward, [to, from) backward.
  auto in_range = [&](double t) {
    if (forward) return (t > from || (include_start && t >= from)) && t <= to;
    return t >= to && t < from;
  };
  double lo = std::min(from, to), hi = std::max(from, to);
  struct Hit {
    double at;
    size_t event;
  };
  std::vector<Hit> hits;
  constexpr size_t k_max_hits = 256;  // a huge step cannot flood the frame with messages
  auto add_series = [&](size_t i, double offset, double period) {
    // Starts one period before the first possible hit, so rounding can't lose one; in_range drops
    // the extra. For an event at 0.5, period 2 and a step from 3 to 5, k is 1: 2.5 is dropped, 4.5
    // is a hit and 6.5 ends the loop.
    double k = std::ceil((lo - offset) / period) - 1;
    if (!(period > 0)) return;
    // Bounded by steps as well as hits: a period below the precision of t would never advance.
    size_t steps = 0;
    for (double t = offset + k * period; t <= hi && hits.size() < k_max_hits && steps < 2 * k_max_hits + 2; t += period, ++steps) {
      if (in_range(t)) hits.push_back({t, i});
      if (t + period <= t) break;
    }
  };
  for (size_t i = 0; i < clip.events.size(); ++i) {
    double e = clip.events[i].time;
    switch (mode) {
      case WrapMode::loop: add_series(i, e, L); break;
      case WrapMode::ping_pong:
        add_series(i, e, 2 * L);
        // Events at 0 or at the full length sit on a turning point and are met once per period, so
        // a second series would send them twice.
        if (e > 0 && e < L) add_series(i, 2 * L - e, 2 * L);  // met again on the way back
        break;
      default:
        if (in_range(e)) hits.push_back({e, i});
        break;
    }
  }
  // Hits were gathered event by event and need ordering by time. Stable sorting keeps the clip's
  // order for events met at the same moment.
  std::stable_sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) { return forward ? a.at < b.at : a.at > b.at; });
  Ref<SceneObject> to_ref = &target;
  for (const Hit& h : hits) {
    SceneObject* o = to_ref.get();
    // Checked again before each message, because a handler may have destroyed or deactivated the
    // target or ended the player.
    if (!o || !alive || !o->active_in_hierarchy()) return;
    const AnimationEvent& e = clip.events[h.event];
    o->world().send_message(*o, e.function, e.arg, Receiver::optional);
  }
}

}  // namespace sl::anim_detail
