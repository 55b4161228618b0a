#pragma once
// Touches, mouse, keys, virtual buttons and axes. Fed by a backend or an input script as timed
// events; sampled once at the start of every frame. Finger 0 is the pointer: the left mouse
// button, the first real touch, or a script's touch with id 0; it holds "Fire1" while down.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace sl {

enum class TouchPhase { began, moved, stationary, ended, canceled };
const char* touch_phase_name(TouchPhase p);

struct Touch {
  int finger_id = 0;
  TouchPhase phase = TouchPhase::began;
  Vec2 position{0};        // pixels, origin bottom left
  Vec2 delta_position{0};  // pixels moved since the last reading
  float delta_time = 0;    // seconds since the last change
  int tap_count = 1;
};

struct InputEvent {
  enum class Kind { touch_down, touch_move, touch_up, touch_cancel, key_down, key_up, mouse_down, mouse_up, mouse_move, wheel, click };
  Kind kind = Kind::touch_down;
  double t = 0;        // unscaled seconds since start; applied on the first frame at or after it
  int id = 0;          // finger id, or mouse button (0 left, 1 right, 2 middle)
  Vec2 position{0};    // pixels, origin bottom left
  std::string key;     // SDL key name ("F", "Escape", "Left") for key events; object path for clicks
  float wheel = 0;     // notches, positive away from the user
  int line = 0;        // script line it came from, 0 for live input
  std::string source;  // script file it came from, empty for live input
};

class Input {
 public:
  static constexpr int k_mouse_buttons = 3;

  // Queues an event; events apply in order, each finger and key changing at most once a frame.
  void queue(InputEvent e);
  void queue_front(InputEvent e);
  bool has_pending() const { return !pending_.empty(); }
  double next_pending_time() const;

  // Called by the runtime at the start of a frame. Returns the click events that came due; the
  // runtime resolves them to a press at the button's centre (see World).
  std::vector<InputEvent> begin_frame(double unscaled_time, float unscaled_delta);
  // Inside fixed steps a touch's motion is handed over once: see docs/content.md.
  // Applies one event within the current frame (a resolved click); false if its finger already changed.
  bool apply_now(const InputEvent& e);
  void begin_fixed_step();
  void end_fixed_steps();
  // Events that took effect this frame (for --record).
  const std::vector<InputEvent>& applied() const { return applied_; }

  int touch_count() const { return int(view().size()); }
  Touch get_touch(int index) const;  // a zeroed touch for an index out of range
  const std::vector<Touch>& touches() const { return view(); }
  bool multi_touch_enabled = true;

  Vec2 mouse_position() const { return mouse_position_; }
  bool get_mouse_button(int button) const;
  bool get_mouse_button_down(int button) const;
  bool get_mouse_button_up(int button) const;
  Vec2 mouse_scroll_delta() const { return {0, wheel_}; }

  // Key names as SDL spells them; compared without regard to case.
  bool get_key(std::string_view name) const;
  bool get_key_down(std::string_view name) const;
  bool get_key_up(std::string_view name) const;
  bool any_key() const;
  bool any_key_down() const;

  // "Fire1" (finger 0), "Fire2" (right button), "Fire3" (middle button), "UseItem" (E), "NextItem" (Q).
  bool get_button(std::string_view name) const;
  bool get_button_down(std::string_view name) const;
  bool get_button_up(std::string_view name) const;
  // "Mouse X", "Mouse Y" (pointer motion), "Horizontal" (A/D, arrows), "Vertical" (W/S, arrows),
  // "Mouse ScrollWheel". Unknown names read 0 and are logged once.
  float get_axis(std::string_view name) const;
  float get_axis_raw(std::string_view name) const;

  void reset();

 private:
  struct Finger {
    Touch touch;
    bool changed_this_frame = false;
    TouchPhase last_event_phase = TouchPhase::began;
    Vec2 fixed_pending{0};
    bool fixed_consumed = false;
  };
  struct KeyState {
    std::string name;
    bool down = false;
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
    bool changed = false;
  };
  const std::vector<Touch>& view() const { return in_fixed_ ? fixed_touches_ : touches_; }
  bool apply(const InputEvent& e);
  KeyState* key(std::string_view name);
  const KeyState* find_key(std::string_view name) const;
  Finger* finger(int id);
  void rebuild_touches();
  float key_axis(std::string_view neg1, std::string_view neg2, std::string_view pos1, std::string_view pos2) const;

  std::deque<InputEvent> pending_;
  std::vector<InputEvent> applied_;
  std::vector<Finger> fingers_;
  std::vector<Finger> lifted_;  // lifted in a frame without fixed steps, motion still owed to one
  std::vector<Touch> touches_;
  std::vector<Touch> fixed_touches_;
  bool in_fixed_ = false;
  std::vector<KeyState> keys_;
  bool mouse_down_[k_mouse_buttons]{};
  bool mouse_pressed_[k_mouse_buttons]{};
  bool mouse_released_[k_mouse_buttons]{};
  bool mouse_changed_[k_mouse_buttons]{};
  Vec2 mouse_position_{0};
  Vec2 pointer_delta_{0};
  float wheel_ = 0;
  double now_ = 0;
  float frame_delta_ = 0;
  mutable std::vector<std::string> unknown_axes_logged_;
};

}  // namespace sl
