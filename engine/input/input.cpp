/*
 * Turns a time-ordered queue of input events into state that game code polls: touches, mouse
 * buttons, keys, named buttons and axes. begin_frame clears the previous frame's edges and deltas,
 * then feeds due events to apply until one has to wait, so a quick press and release show up in
 * successive frames. The left mouse button and finger 0 share one path, which keeps mouse and
 * touch queries in agreement. Motion is also accumulated per finger for fixed steps:
 * begin_fixed_step builds a separate touch list for each step, and end_fixed_steps must follow the
 * last one so that axis reads return to frame values.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"

namespace sl {

const char* touch_phase_name(TouchPhase p) {
  switch (p) {
    case TouchPhase::began: return "began";
    case TouchPhase::moved: return "moved";
    case TouchPhase::stationary: return "stationary";
    case TouchPhase::ended: return "ended";
    case TouchPhase::canceled: return "canceled";
  }
  return "?";
}

namespace {
// Sizes are compared first because std::equal reads as many characters from b as a holds. The
// uint8_t cast matters too: tolower is undefined for negative char values.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}
constexpr float k_mouse_axis_scale = 0.1f;  // axis units per pixel of pointer motion
constexpr float k_wheel_scale = 0.1f;       // axis units per wheel notch
}  // namespace

void Input::queue(InputEvent e) { pending_.push_back(std::move(e)); }
// Goes ahead of everything waiting, whatever its time; begin_frame looks only at the front, so a
// late timestamp here holds back the whole queue.
void Input::queue_front(InputEvent e) { pending_.push_front(std::move(e)); }

// -1 means nothing is queued. Otherwise this is the front event's time, which is the earliest only
// if events were queued in time order.
double Input::next_pending_time() const { return pending_.empty() ? -1 : pending_.front().t; }

// Drops queued events and held fingers, keys and buttons at once; no release edges are reported
// for them.
void Input::reset() { *this = Input(); }

Input::Finger* Input::finger(int id) {
  for (auto& f : fingers_)
    if (f.touch.finger_id == id) return &f;
  return nullptr;
}

// Creates the entry on first use, keeping the spelling of the first event. Queries go through
// find_key instead, so asking about a key never adds one.
Input::KeyState* Input::key(std::string_view name) {
  for (auto& k : keys_)
    if (iequals(k.name, name)) return &k;
  keys_.push_back({std::string(name)});
  return &keys_.back();
}

const Input::KeyState* Input::find_key(std::string_view name) const {
  for (auto& k : keys_)
    if (iequals(k.name, name)) return &k;
  return nullptr;
}

std::vector<InputEvent> Input::begin_frame(double unscaled_time, float unscaled_delta) {
  now_ = unscaled_time;
  frame_delta_ = unscaled_delta;
  applied_.clear();
  pointer_delta_ = {0, 0};
  wheel_ = 0;
  // Lifted fingers leave; the others rest unless an event moves them this frame. A finger lifted
  // in a frame that had no fixed step keeps its motion for this frame's steps only.
  lifted_.clear();
  // An ended or canceled touch stays readable for the frame in which it lifted and is removed
  // here, at the start of the next.
  std::erase_if(fingers_, [&](const Finger& f) {
    bool gone = f.touch.phase == TouchPhase::ended || f.touch.phase == TouchPhase::canceled;
    if (gone && f.fixed_pending != Vec2(0)) lifted_.push_back(f);
    return gone;
  });
  for (auto& f : lifted_) f.fixed_consumed = false;
  for (auto& f : fingers_) {
    if (f.touch.phase == TouchPhase::began || f.touch.phase == TouchPhase::moved) f.touch.phase = TouchPhase::stationary;
    f.touch.delta_position = {0, 0};
    f.touch.delta_time += unscaled_delta;
    f.changed_this_frame = false;
    f.fixed_consumed = false;
  }
  // Only the edge flags are cleared; the held state lasts until a release event arrives.
  for (auto& k : keys_) k.pressed = k.released = k.changed = false;
  for (int b = 0; b < k_mouse_buttons; ++b) mouse_pressed_[b] = mouse_released_[b] = mouse_changed_[b] = false;

  std::vector<InputEvent> clicks;
  // The tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up to
  // 0.9999999999999999, which must still release an event stamped 1.0. Events apply strictly in
  // queue order, so one that has to wait also holds back later events for other fingers and keys.
  while (!pending_.empty() && pending_.front().t <= unscaled_time + 1e-9) {
    InputEvent& e = pending_.front();
    if (e.kind == InputEvent::Kind::click) {
      // A click becomes a press now and a release next frame; nothing else applies after it this frame.
      clicks.push_back(std::move(e));
      pending_.pop_front();
      break;
    }
    if (!apply(e)) break;  // this finger or key already changed this frame: the rest waits
    applied_.push_back(std::move(e));
    pending_.pop_front();
  }
  rebuild_touches();
  return clicks;
}

// Returns true when the event is used up, including when it is ignored, and false when it must be
// offered again in a later frame. Each finger, key or button takes one change a frame, except that
// successive moves of a finger merge.
bool Input::apply(const InputEvent& e) {
  using K = InputEvent::Kind;
  // Works on a copy because the kind may be rewritten below; the applied_ list keeps the event as
  // it was queued.
  InputEvent ev = e;
  // The left mouse button is finger 0.
  if (ev.kind == K::mouse_down && ev.id == 0) ev.kind = K::touch_down;
  if (ev.kind == K::mouse_up && ev.id == 0) ev.kind = K::touch_up;
  switch (ev.kind) {
    case K::touch_down: {
      // With multi-touch off, another finger is refused while any finger is tracked, but finger 0
      // is still let through.
      if (!multi_touch_enabled && ev.id != 0 && !fingers_.empty()) return true;  // ignored
      Finger* f = finger(ev.id);
      if (f && f->changed_this_frame) return false;
      if (f) {
        // A second press without a release: the old touch is cancelled first.
        if (f->touch.phase != TouchPhase::ended && f->touch.phase != TouchPhase::canceled) {
          // Returning false leaves the press in the queue. The next begin_frame removes the
          // canceled finger, and the retried press then finds the id free, so readers see the
          // cancel and the new touch in separate frames.
          f->touch.phase = TouchPhase::canceled;
          f->changed_this_frame = true;
          return false;
        }
      }
      Finger nf;
      nf.touch.finger_id = ev.id;
      nf.touch.phase = TouchPhase::began;
      nf.touch.position = ev.position;
      nf.changed_this_frame = true;
      nf.last_event_phase = TouchPhase::began;
      fingers_.push_back(nf);
      if (ev.id == 0) {
        mouse_position_ = ev.position;
        mouse_down_[0] = true;
        mouse_pressed_[0] = true;
        mouse_changed_[0] = true;
      }
      return true;
    }
    case K::touch_move: {
      Finger* f = finger(ev.id);
      if (!f) {
        if (ev.id == 0) mouse_position_ = ev.position;  // hover
        return true;
      }
      // Moves may pile up in one frame, but a move right after a press waits, or it would
      // overwrite the began phase before anyone saw it.
      if (f->changed_this_frame && f->last_event_phase != TouchPhase::moved) return false;
      Vec2 d = ev.position - f->touch.position;
      f->touch.position = ev.position;
      f->touch.delta_position += d;
      // Unlike delta_position, this is not cleared each frame; it grows until a fixed step takes
      // it.
      f->fixed_pending += d;
      f->touch.phase = TouchPhase::moved;
      f->touch.delta_time = frame_delta_;
      f->changed_this_frame = true;
      f->last_event_phase = TouchPhase::moved;
      if (ev.id == 0) {
        pointer_delta_ += d;
        mouse_position_ = ev.position;
      }
      return true;
    }
    case K::touch_up:
    case K::touch_cancel: {
      Finger* f = finger(ev.id);
      if (!f) return true;
      if (f->changed_this_frame) return false;
      // The lift position can differ from the last move, so the final stretch counts as motion
      // instead of being lost.
      Vec2 d = ev.position - f->touch.position;
      f->touch.delta_position += d;
      f->fixed_pending += d;
      f->touch.position = ev.position;
      if (ev.id == 0) pointer_delta_ += d;
      f->touch.phase = ev.kind == K::touch_up ? TouchPhase::ended : TouchPhase::canceled;
      f->changed_this_frame = true;
      f->last_event_phase = f->touch.phase;
      if (ev.id == 0) {
        mouse_position_ = f->touch.position;
        mouse_down_[0] = false;
        mouse_released_[0] = true;
        mouse_changed_[0] = true;
      }
      return true;
    }
    case K::mouse_down:
    case K::mouse_up: {
      if (ev.id < 0 || ev.id >= k_mouse_buttons) return true;
      if (mouse_changed_[ev.id]) return false;
      bool down = ev.kind == K::mouse_down;
      // A repeated press or a stray release is used up without raising an edge.
      if (mouse_down_[ev.id] == down) return true;
      mouse_down_[ev.id] = down;
      (down ? mouse_pressed_ : mouse_released_)[ev.id] = true;
      mouse_changed_[ev.id] = true;
      return true;
    }
    case K::mouse_move:
      // While finger 0 is down, mouse motion is a drag and takes the touch path. Otherwise it only
      // updates the position, so hovering adds nothing to the pointer delta.
      if (Finger* f = finger(0)) {
        InputEvent m = ev;
        m.kind = K::touch_move;
        m.id = 0;
        (void)f;
        return apply(m);
      }
      mouse_position_ = ev.position;
      return true;
    case K::wheel:
      wheel_ += ev.wheel * k_wheel_scale;
      return true;
    case K::key_down:
    case K::key_up: {
      KeyState* k = key(ev.key);
      if (k->changed) return false;
      bool down = ev.kind == K::key_down;
      if (k->down == down) return true;  // repeats and stray releases change nothing
      k->down = down;
      (down ? k->pressed : k->released) = true;
      k->changed = true;
      return true;
    }
    // begin_frame takes clicks out of the queue before calling apply, so a click has no effect
    // here.
    case K::click: return true;
  }
  return true;
}

// Applies an event in the middle of a frame under the same one-change rule. The touch list is a
// copy of the fingers, so it has to be rebuilt for readers to see the change. On false the event
// is not recorded and remains the caller's to retry.
bool Input::apply_now(const InputEvent& e) {
  if (!apply(e)) return false;
  applied_.push_back(e);
  rebuild_touches();
  return true;
}

void Input::rebuild_touches() {
  touches_.clear();
  for (auto& f : fingers_) touches_.push_back(f.touch);
  std::stable_sort(touches_.begin(), touches_.end(), [](const Touch& a, const Touch& b) { return a.finger_id < b.finger_id; });
}

// Call before each fixed step. If a finger moves 3 and then 5 pixels over two frames without a
// step, the next frame's first step reports 8 and its second reports 0.
void Input::begin_fixed_step() {
  fixed_touches_.clear();
  auto hand_over = [&](Finger& f) {
    Touch t = f.touch;
    if (!f.fixed_consumed && f.fixed_pending != Vec2(0)) {
      // All motion since the previous step, reported once.
      t.delta_position = f.fixed_pending;
      if (t.phase != TouchPhase::began) t.phase = TouchPhase::moved;
      f.fixed_pending = {0, 0};
      f.fixed_consumed = true;
    } else {
      t.delta_position = {0, 0};
      if (t.phase == TouchPhase::moved) t.phase = TouchPhase::stationary;
    }
    fixed_touches_.push_back(t);
  };
  // Lifted fingers go first, and the stable sort keeps them ahead of a new touch that reuses the
  // same id.
  for (auto& f : lifted_) hand_over(f);
  for (auto& f : fingers_) hand_over(f);
  std::stable_sort(fixed_touches_.begin(), fixed_touches_.end(), [](const Touch& a, const Touch& b) { return a.finger_id < b.finger_id; });
  in_fixed_ = true;
}

void Input::end_fixed_steps() { in_fixed_ = false; }

// The index is a position in the list, not a finger id; out of range gives a default Touch.
Touch Input::get_touch(int index) const {
  const auto& v = view();
  if (index < 0 || index >= int(v.size())) return Touch{};
  return v[size_t(index)];
}

bool Input::get_mouse_button(int b) const { return b >= 0 && b < k_mouse_buttons && mouse_down_[b]; }
bool Input::get_mouse_button_down(int b) const { return b >= 0 && b < k_mouse_buttons && mouse_pressed_[b]; }
bool Input::get_mouse_button_up(int b) const { return b >= 0 && b < k_mouse_buttons && mouse_released_[b]; }

bool Input::get_key(std::string_view name) const {
  const KeyState* k = find_key(name);
  return k && k->down;
}
bool Input::get_key_down(std::string_view name) const {
  const KeyState* k = find_key(name);
  return k && k->pressed;
}
bool Input::get_key_up(std::string_view name) const {
  const KeyState* k = find_key(name);
  return k && k->released;
}
// Mouse buttons count as keys here, and since finger 0 sets button 0, so does touching the screen
// with it.
bool Input::any_key() const {
  return std::any_of(keys_.begin(), keys_.end(), [](const KeyState& k) { return k.down; }) ||
         std::any_of(std::begin(mouse_down_), std::end(mouse_down_), [](bool b) { return b; });
}
bool Input::any_key_down() const {
  return std::any_of(keys_.begin(), keys_.end(), [](const KeyState& k) { return k.pressed; }) ||
         std::any_of(std::begin(mouse_pressed_), std::end(mouse_pressed_), [](bool b) { return b; });
}

namespace {
// Button and axis names are matched exactly, whereas key names ignore case.
int button_index(std::string_view name) {
  if (name == "Fire1") return 0;
  if (name == "Fire2") return 1;
  if (name == "Fire3") return 2;
  return -1;
}
const char* button_key(std::string_view name) {
  if (name == "UseItem") return "E";
  if (name == "NextItem") return "Q";
  return nullptr;
}
}  // namespace

bool Input::get_button(std::string_view name) const {
  if (int b = button_index(name); b >= 0) return get_mouse_button(b);
  if (const char* k = button_key(name)) return get_key(k);
  return false;
}
bool Input::get_button_down(std::string_view name) const {
  if (int b = button_index(name); b >= 0) return get_mouse_button_down(b);
  if (const char* k = button_key(name)) return get_key_down(k);
  return false;
}
bool Input::get_button_up(std::string_view name) const {
  if (int b = button_index(name); b >= 0) return get_mouse_button_up(b);
  if (const char* k = button_key(name)) return get_key_up(k);
  return false;
}

// Opposite directions cancel to 0, and holding both keys of one side still gives 1 in size, not 2.
float Input::key_axis(std::string_view n1, std::string_view n2, std::string_view p1, std::string_view p2) const {
  float v = 0;
  if (get_key(n1) || get_key(n2)) v -= 1;
  if (get_key(p1) || get_key(p2)) v += 1;
  return v;
}

float Input::get_axis_raw(std::string_view name) const {
  if (name == "Mouse X" || name == "Mouse Y") {
    Vec2 d = pointer_delta_;
    if (in_fixed_) {
      // Inside fixed steps the pointer's motion is handed over once, as finger 0's touch is.
      d = {0, 0};
      // Stops at the first entry for finger 0, which is the lifted one if the finger was pressed
      // again. A 25-pixel drag reads as 2.5.
      for (const Touch& t : fixed_touches_)
        if (t.finger_id == 0) {
          d = t.delta_position;
          break;
        }
    }
    return (name == "Mouse X" ? d.x : d.y) * k_mouse_axis_scale;
  }
  if (name == "Mouse ScrollWheel") return wheel_;
  if (name == "Horizontal") return key_axis("A", "Left", "D", "Right");
  if (name == "Vertical") return key_axis("S", "Down", "W", "Up");
  // Each unknown name is logged once, since axes are typically polled every frame and would flood
  // the log.
  if (std::find(unknown_axes_logged_.begin(), unknown_axes_logged_.end(), name) == unknown_axes_logged_.end()) {
    unknown_axes_logged_.emplace_back(name);
    log::errorf("Input axis {} is not set up", name);
  }
  return 0;
}

// Same value as the raw axis: no smoothing is applied.
float Input::get_axis(std::string_view name) const { return get_axis_raw(name); }

}  // namespace sl
