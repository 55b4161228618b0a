/*
 * Turns presses and drags into button clicks, slider values and scrolled content. A slider drag
 * becomes a fraction of the drag area, then a clamped value, then anchors for the fill and handle,
 * and listeners hear of it last. Scrolling works in screen pixels and moves the content by its
 * pivot: begin_drag records the start that drag measures from until end_drag.
 */
#include "engine/ui/selectables.h"

#include <cmath>

#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"

namespace sl {

SL_REGISTER(Selectable)
SL_REGISTER(Button)
SL_REGISTER(Slider)
SL_REGISTER(ScrollRect)

void invoke_with_value(const EventList& list, const Variant& value) {
  // The values go into a copy. Written into the list itself, the first value would look like the
  // call's own argument and be sent again next time.
  EventList now = list;
  for (auto& call : now.calls)
    if (call.argument.is_none()) call.argument = value;
  now.invoke();
}

// ---------------------------------------------------------------- Selectable

void Selectable::reflect(TypeBuilder<Selectable>& t) { t.field("interactable", &Selectable::interactable); }

bool Selectable::is_interactable() const { return interactable && is_active_and_enabled(); }

void Selectable::on_disable() {
  if (auto* es = world().service<EventSystem>()) es->forget(*this);
}

// ---------------------------------------------------------------- Button

void Button::reflect(TypeBuilder<Button>& t) {
  t.field("on_click", &Button::on_click);
  t.field("target_graphic", &Button::target_graphic);
  t.field("normal_color", &Button::normal_color);
  t.field("pressed_color", &Button::pressed_color);
  t.field("disabled_color", &Button::disabled_color);
  t.message("press", &Button::press);
}

Color Button::current_color() const {
  // Disabled wins over pressed. The flag alone is tested, so a button on an inactive object keeps
  // its normal or pressed colour.
  if (!interactable) return disabled_color;
  return pressed_ ? pressed_color : normal_color;
}

Image* Button::graphic() const {
  if (Image* g = target_graphic.get()) return g;
  return object().get_component<Image>();
}

void Button::press() {
  if (is_interactable()) on_click.invoke();
}

// ---------------------------------------------------------------- Slider

void Slider::reflect(TypeBuilder<Slider>& t) {
  t.field("min_value", &Slider::min_value);
  t.field("max_value", &Slider::max_value);
  t.field("value", &Slider::value_);
  t.field("whole_numbers", &Slider::whole_numbers);
  t.field("direction", &Slider::direction);
  t.field("fill_rect", &Slider::fill_rect);
  t.field("handle_rect", &Slider::handle_rect);
  t.field("on_value_changed", &Slider::on_value_changed);
  t.message("set_value", &Slider::set_value);
}

float Slider::clamp_value(float v) const {
  // NaN and both infinities become min_value, so even +infinity does not land on the maximum.
  if (!std::isfinite(v)) v = min_value;
  float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
  v = std::clamp(v, lo, hi);
  // Rounding can leave a fractional range, hence the second clamp: in 0.5..3.5, 3.5 rounds to 4
  // and comes back to 3.
  if (whole_numbers) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
  return v;
}

void Slider::awake() {
  // Loading writes value_ directly, past the clamp, so it is brought into range here without
  // telling listeners.
  value_ = clamp_value(value_);
  update_visuals();
}

void Slider::set_value_without_notify(float v) {
  value_ = clamp_value(v);
  update_visuals();
}

void Slider::set_value(float v) {
  // Read through value() so that a narrowed range is no change by itself: with 10 stored and the
  // maximum now 5, setting 5 stays silent.
  float before = value();
  set_value_without_notify(v);
  if (value_ != before) invoke_with_value(on_value_changed, value_);
}

float Slider::normalized_value() const {
  if (max_value == min_value) return 0;
  // A range that runs downwards works too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  return clamp01((value() - min_value) / (max_value - min_value));
}

void Slider::set_normalized_value(float t) { set_value(min_value + (max_value - min_value) * clamp01(t)); }

void Slider::update_visuals() {
  float t = normalized_value();
  int axis = vertical() ? 1 : 0;
  if (RectTransform* fill = fill_rect.get()) {
    Vec2 lo{0, 0}, hi{1, 1};
    // A reversed fill grows from the far end: t 0.25 covers 0.75..1 instead of 0..0.25.
    if (reversed()) lo[axis] = 1 - t;
    else hi[axis] = t;
    fill->anchor_min = lo;
    fill->anchor_max = hi;
  }
  if (RectTransform* handle = handle_rect.get()) {
    Vec2 lo{0, 0}, hi{1, 1};
    // Equal anchors pin the handle to one point along the axis, while it still spans the parent
    // across it.
    lo[axis] = hi[axis] = reversed() ? 1 - t : t;
    handle->anchor_min = lo;
    handle->anchor_max = hi;
  }
}

RectTransform* Slider::drag_area() const {
  // The handle slides inside its parent; without one the fill's parent, then the slider itself.
  for (RectTransform* r : {handle_rect.get(), fill_rect.get()})
    if (r)
      if (Transform* p = r->transform().parent())
        if (auto* area = p->object().get_component<RectTransform>()) return area;
  return object().get_component<RectTransform>();
}

void Slider::set_value_from_screen(const Vec2& point) {
  RectTransform* area = drag_area();
  if (!area) return;
  Rect r = area->screen_rect();
  int axis = vertical() ? 1 : 0;
  float length = axis ? r.height : r.width;
  if (length <= 0) return;
  // An area from 100 to 300 with the adjusted point at 150 gives 0.25, or 0.75 when reversed.
  float t = clamp01(((point + drag_offset_)[axis] - r.min()[axis]) / length);
  set_normalized_value(reversed() ? 1 - t : t);
}

// ---------------------------------------------------------------- ScrollRect

void ScrollRect::reflect(TypeBuilder<ScrollRect>& t) {
  t.field("content", &ScrollRect::content);
  t.field("viewport", &ScrollRect::viewport);
  t.field("horizontal", &ScrollRect::horizontal);
  t.field("vertical", &ScrollRect::vertical);
  t.field("movement_type", &ScrollRect::movement_type);
  t.field("on_begin_drag", &ScrollRect::on_begin_drag);
  t.field("on_end_drag", &ScrollRect::on_end_drag);
}

RectTransform* ScrollRect::viewport_rect() const {
  if (RectTransform* v = viewport.get()) return v;
  return object().get_component<RectTransform>();
}

Vec2 ScrollRect::normalized_position() const {
  RectTransform* c = content.get();
  RectTransform* v = viewport_rect();
  if (!c || !v) return {0, 0};
  // Ratios are the same in pixels and canvas units, so screen rects do.
  Rect cr = c->screen_rect(), vr = v->screen_rect();
  Vec2 out{0, 0};
  for (int a = 0; a < 2; ++a) {
    float spare = cr.size()[a] - vr.size()[a];
    // Content 300 wide in a 100 wide view has 200 to spare; with its left edge 50 before the
    // view's, x reads 0.25. Unrestricted content can read outside 0..1.
    if (spare > k_epsilon) out[a] = (vr.min()[a] - cr.min()[a]) / spare;
  }
  return out;
}

void ScrollRect::set_normalized_position(const Vec2& position) {
  RectTransform* c = content.get();
  RectTransform* v = viewport_rect();
  if (!c || !v) return;
  Rect cr = c->screen_rect(), vr = v->screen_rect();
  Vec2 shift{0, 0};
  for (int a = 0; a < 2; ++a) {
    float spare = cr.size()[a] - vr.size()[a];
    // The inverse of normalized_position, as a distance to move. An axis with nothing to spare
    // keeps its shift of 0 and stays where it is.
    if (spare > k_epsilon) shift[a] = (vr.min()[a] - spare * clamp01(position[a])) - cr.min()[a];
  }
  c->set_position_from_screen(Vec2(c->transform().position()) + shift);
}

Vec2 ScrollRect::clamp_content_min(Vec2 min, const Rect& cr, const Rect& view) const {
  if (movement_type != ScrollMovement::clamped) return min;
  for (int a = 0; a < 2; ++a) {
    if (!(a == 0 ? horizontal : vertical)) continue;
    float spare = cr.size()[a] - view.size()[a];
    // With the view starting at 0 and 200 to spare, the content's corner may lie in -200..0, which
    // leaves no gap at either end.
    if (spare > 0) min[a] = std::clamp(min[a], view.min()[a] - spare, view.min()[a]);
    else min[a] = std::clamp(min[a], view.min()[a], view.min()[a] - spare);  // small content stays inside
  }
  return min;
}

void ScrollRect::begin_drag(const Vec2& point) {
  RectTransform* c = content.get();
  dragging_ = true;
  drag_start_point_ = point;
  if (c) {
    content_start_pivot_ = Vec2(c->transform().position());
    content_start_min_ = c->screen_rect().min();
  }
  on_begin_drag.invoke();
}

void ScrollRect::drag(const Vec2& point) {
  RectTransform* c = content.get();
  RectTransform* v = viewport_rect();
  if (!dragging_ || !c || !v) return;
  // Measured from the press, not the last move, so overshoot is not stored up: from a limit at 0,
  // dragging to +30 and then to -10 ends at -10, where summed steps would give -40.
  Vec2 delta = point - drag_start_point_;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  Rect cr = c->screen_rect();
  Vec2 min = clamp_content_min(content_start_min_ + delta, cr, v->screen_rect());
  c->set_position_from_screen(content_start_pivot_ + (min - content_start_min_));
}

void ScrollRect::end_drag() {
  if (!dragging_) return;
  // Cleared before the list runs, so a listener sees is_dragging() false and a nested end_drag
  // does nothing.
  dragging_ = false;
  on_end_drag.invoke();
}

}  // namespace sl
