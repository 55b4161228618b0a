#pragma once
// Widgets the pointer presses: buttons, sliders and scroll views. The EventSystem drives them;
// they never read input themselves.
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui_types.h"

namespace sl {

class Image;
class RectTransform;
class EventSystem;

class Selectable : public Component {
  SL_COMPONENT(Selectable, Component)

 public:
  static void reflect(TypeBuilder<Selectable>& t);

  bool interactable = true;  // false: presses stop here but do nothing

  // Interactable, enabled and on an active object.
  bool is_interactable() const;
  void on_disable() override;  // going away drops the selection and any press on it
  bool wants_frame_hooks() const override { return false; }
};

class Button : public Selectable {
  SL_COMPONENT(Button, Selectable)

 public:
  static void reflect(TypeBuilder<Button>& t);

  EventList on_click;
  Ref<Image> target_graphic;                      // tinted by the state colours; null = the Image on this object
  Color normal_color{1, 1, 1, 1};
  Color pressed_color{0.78f, 0.78f, 0.78f, 1};
  Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};

  // Held down by the pointer, which is still over it.
  bool is_pressed() const { return pressed_; }
  // The tint for the renderer: disabled, pressed or normal colour.
  Color current_color() const;
  // The graphic to tint: target_graphic, else this object's Image (may be null).
  Image* graphic() const;
  // Runs the click list when interactable, as a tap would.
  void press();

 private:
  friend class EventSystem;
  bool pressed_ = false;
};

class Slider : public Selectable {
  SL_COMPONENT(Slider, Selectable)

 public:
  static void reflect(TypeBuilder<Slider>& t);

  float min_value = 0;
  float max_value = 1;
  bool whole_numbers = false;
  SliderDirection direction = SliderDirection::left_to_right;
  Ref<RectTransform> fill_rect;     // its anchors follow the value
  Ref<RectTransform> handle_rect;   // its anchors follow the value; its parent is the drag area
  EventList on_value_changed;       // calls with no argument get the new value as a float

  // Clamped to the range (and rounded with whole_numbers).
  float value() const { return clamp_value(value_); }
  // Clamps, moves fill and handle, and calls on_value_changed when the value changes.
  void set_value(float v);
  void set_value_without_notify(float v);
  float normalized_value() const;  // 0..1 along the range
  void set_normalized_value(float t);
  // Sets the value from a pixel point on the drag area (pointer drags).
  void set_value_from_screen(const Vec2& point);
  // Puts fill_rect and handle_rect where the value says.
  void update_visuals();

  void awake() override;

 private:
  friend class EventSystem;
  float clamp_value(float v) const;
  RectTransform* drag_area() const;
  bool vertical() const { return direction == SliderDirection::bottom_to_top || direction == SliderDirection::top_to_bottom; }
  bool reversed() const { return direction == SliderDirection::right_to_left || direction == SliderDirection::top_to_bottom; }
  float value_ = 0;
  Vec2 drag_offset_{0};  // a press on the handle keeps its distance from the handle's centre
};

class ScrollRect : public Selectable {
  SL_COMPONENT(ScrollRect, Selectable)

 public:
  static void reflect(TypeBuilder<ScrollRect>& t);

  Ref<RectTransform> content;                       // what moves
  Ref<RectTransform> viewport;                      // the visible window; null = this object's rect
  bool horizontal = true;
  bool vertical = true;
  ScrollMovement movement_type = ScrollMovement::clamped;  // clamped keeps the content covering the viewport
  EventList on_begin_drag;
  EventList on_end_drag;

  // 0..1 per axis: x 0 = content's left edge at the viewport's, y 0 = bottom edge at the bottom.
  // An axis whose content fits in the viewport reads 0.
  Vec2 normalized_position() const;
  void set_normalized_position(const Vec2& position);
  bool is_dragging() const { return dragging_; }

 private:
  friend class EventSystem;
  RectTransform* viewport_rect() const;
  void begin_drag(const Vec2& point);
  void drag(const Vec2& point);
  void end_drag();
  Vec2 clamp_content_min(Vec2 min, const Rect& content_rect, const Rect& view) const;
  bool dragging_ = false;
  Vec2 drag_start_point_{0};
  Vec2 content_start_pivot_{0};  // pixels
  Vec2 content_start_min_{0};    // pixels
};

// Runs a list, handing `value` to calls that have no argument of their own.
void invoke_with_value(const EventList& list, const Variant& value);

}  // namespace sl
