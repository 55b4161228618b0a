/*
 * Each frame the UI is laid out, touches are tested against it, and finger 0 is turned into
 * selection, button, slider and scroll view state. Layout goes first in on_input, because the hit
 * tests read the positions it leaves in the transforms; it runs again after late update to pick up
 * what game code changed. One press travels through press, move and release, which share pressed_,
 * drag_target_, dragging_ and eligible_for_click_ and end in clear_press. Pressed and drag target
 * are separate, so a button inside a scroll view can lose its press to a drag. Scripted clicks use
 * the same layout and raycasts to find a point that really reaches their target.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"

namespace sl {

namespace {

// The first active, enabled T on the object or an ancestor (where a press bubbles to).
template <class T>
T* first_above(SceneObject* o) {
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->object().components())
      if (c->type().is_a(T::static_type()) && c->is_active_and_enabled() && !c->is_destroying()) return static_cast<T*>(c.get());
  return nullptr;
}

// The first slider or scroll view above: the part of a press that can drag.
Selectable* drag_handler_above(SceneObject* o) {
  // Searched separately from the pressed selectable: for a button inside a scroll view the press
  // belongs to the button while this finds the scroll view.
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->object().components())
      if ((c->type().is_a(Slider::static_type()) || c->type().is_a(ScrollRect::static_type())) && c->is_active_and_enabled())
        return static_cast<Selectable*>(c.get());
  return nullptr;
}

// The canvas rectangle about its own centre: a 1280x720 canvas gives x -640, y -360. Layout and
// hit tests both start from it and must agree.
Rect canvas_rect(const Canvas& c) {
  Vec2 s = c.size();
  return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
}

}  // namespace

EventSystem::EventSystem(World& world) : world_(world) {
  // The callback captures this, so the World must not keep it longer than this object lives; the
  // destructor takes it back.
  world_.set_click_resolver([this](SceneObject& target, std::string& error) { return resolve_click(target, error); });
}

EventSystem::~EventSystem() { world_.set_click_resolver(nullptr); }

// ---------------------------------------------------------------- canvases and layout

void EventSystem::add_canvas(Canvas& canvas) {
  for (auto& r : canvases_)
    if (r.get() == &canvas) return;
  canvases_.push_back(&canvas);
}

void EventSystem::remove_canvas(Canvas& canvas) {
  // Also sweeps out entries whose canvas is already gone.
  std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.get() == &canvas; });
}

std::vector<Canvas*> EventSystem::canvases_in_draw_order() const {
  std::vector<Canvas*> out;
  for (auto& r : canvases_)
    if (Canvas* c = r.get(); c && c->is_active_and_enabled() && !c->is_destroying() && c->is_root()) out.push_back(c);
  // Ties keep creation order, which is hierarchy order for roots.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sorting_order != b->sorting_order) return a->sorting_order < b->sorting_order;
    // The list is in enabling order, which changes when a canvas is switched off and on, so ties
    // are settled by serial instead.
    return a->object().serial() < b->object().serial();
  });
  return out;
}

void EventSystem::layout() {
  for (Canvas* c : canvases_in_draw_order()) layout_canvas(*c);
}

// Before the canvas moves: a transform whose local position is not the one the layout wrote was
// moved by code, so remember the screen point it was put at (the canvas still has the pose the
// code saw).
void EventSystem::note_moves(Transform& t) {
  for (size_t i = 0; i < t.child_count(); ++i) {
    Transform& child = *t.child(i);
    SceneObject& o = child.object();
    // Runs before the comparison below and before placing, so what the slider changes on its parts
    // is taken up by this same pass.
    if (auto* s = o.get_component<Slider>()) s->update_visuals();
    if (auto* r = o.get_component<RectTransform>()) {
      // An exact comparison with the stored position. A rectangle that was never laid out does not
      // count as moved, so its initial local position is not mistaken for a move.
      r->moved_ = r->laid_out_ && child.local_position() != r->laid_out_local_;
      if (r->moved_) r->moved_to_ = child.position();
    }
    note_moves(child);
  }
}

void EventSystem::layout_canvas(Canvas& canvas) {
  SceneObject& root = canvas.object();
  Transform& rt = root.transform();

  // note_moves looks at children only, so a slider on the canvas object itself is handled here.
  if (auto* s = root.get_component<Slider>()) s->update_visuals();
  note_moves(rt);

  // Pin the canvas to the screen whatever its parents do.
  float scale = canvas.scale_factor();
  // Dividing by the parent's scale cancels it out: with scale 1.5 under a parent scaled by 2, the
  // local scale is 0.75 and the product is 1.5 again. A parent axis near zero cannot be cancelled
  // and would divide by zero, so the plain scale is used there.
  Vec3 parent_scale = rt.parent() ? rt.parent()->lossy_scale() : vec3::one;
  Vec3 local_scale;
  for (int a = 0; a < 3; ++a) local_scale[a] = std::abs(parent_scale[a]) > k_epsilon ? scale / parent_scale[a] : scale;
  rt.set_rotation(quat_identity());
  rt.set_local_scale(local_scale);
  rt.set_position(Vec3(world_.screen_width() * 0.5f, world_.screen_height() * 0.5f, 0));
  if (auto* own = root.get_component<RectTransform>()) {
    // The canvas's own rectangle is overwritten in every pass, so values set on these fields by
    // files or code do not last. This keeps its rect() equal to canvas_rect.
    own->anchor_min = own->anchor_max = own->pivot = {0.5f, 0.5f};
    own->size_delta = canvas.size();
    own->anchored_position = {0, 0};
    own->laid_out_local_ = rt.local_position();
    own->laid_out_ = true;
  }

  // Top-down, so each parent is in place before its children are derived from screen points.
  std::function<void(Transform&, const Rect&)> place = [&](Transform& parent, const Rect& parent_rect) {
    for (size_t i = 0; i < parent.child_count(); ++i) {
      Transform& t = *parent.child(i);
      auto* r = t.object().get_component<RectTransform>();
      if (!r) {
        // An object without a RectTransform offers an empty rectangle: anchors below it all fall
        // on its origin and sizes come from size_delta alone.
        place(t, Rect{});
        continue;
      }
      // Anchors become points in the parent's pivot-relative space. In a 1280x720 canvas,
      // anchor_min (0, 1) gives (-640, 360), the top left corner.
      Vec2 lo = parent_rect.min() + parent_rect.size() * r->anchor_min;
      Vec2 hi = parent_rect.min() + parent_rect.size() * r->anchor_max;
      Vec2 ref = lo + (hi - lo) * r->pivot;
      float z = t.local_position().z;
      // Keeps a move made by code by folding it into anchored_position. The parent is already in
      // its new place, so the remembered world point converts to the right local one: at local x
      // -600 with a reference of -640, anchored_position.x becomes 40, and the sum below lands on
      // -600 again.
      if (r->moved_) r->anchored_position = Vec2(parent.inverse_transform_point(r->moved_to_)) - ref;
      r->moved_ = false;
      Vec3 local(ref + r->anchored_position, z);
      t.set_local_position(local);
      // note_moves compares against this next time, so it has to be the very value just written.
      r->laid_out_local_ = local;
      r->laid_out_ = true;
      // The anchors' span plus size_delta: stretched across 1280 with a size_delta.x of -20, the
      // width is 1260, and a centred pivot puts the left edge at -630. hit_subtree repeats this
      // formula; change both together.
      Vec2 size = parent_rect.size() * (r->anchor_max - r->anchor_min) + r->size_delta;
      place(t, Rect{-r->pivot.x * size.x, -r->pivot.y * size.y, size.x, size.y});
    }
  };
  place(rt, canvas_rect(canvas));
}

// ---------------------------------------------------------------- raycasts

// A pointer ray along world +Z, carried down the tree in each object's local space so a hit test
// costs a few multiplies per object instead of a world matrix.
struct EventSystem::LocalRay {
  Vec3 origin;
  Vec3 dir;
  // Undoes the child's position, rotation and scale in that order. Direction is left unnormalised,
  // so origin and direction stay in the same units. A zero scale yields infinities or NaN here,
  // which on_plane turns into a miss.
  LocalRay into(const Transform& child) const {
    Quat inv = glm::conjugate(child.local_rotation());
    Vec3 s = child.local_scale();
    return {(inv * (origin - child.local_position())) / s, (inv * dir) / s};
  }
  // Where the ray crosses the local z = 0 plane; false when edge-on or scaled to nothing.
  bool on_plane(Vec2& out) const {
    // The negated comparison also fails for a NaN dir.z, and a single infinity or NaN among the
    // summed terms makes the whole sum non-finite.
    if (!(std::abs(dir.z) > k_epsilon) || !std::isfinite(origin.x + origin.y + origin.z + dir.x + dir.y)) return false;
    float t = -origin.z / dir.z;
    out = Vec2(origin) + Vec2(dir) * t;
    return std::isfinite(out.x) && std::isfinite(out.y);
  }
};

// Visits the tree in reverse draw order, so the first hit found is the top-most. With `all` null
// it returns true at that hit and the callers stop; with `all` set it collects each hit and
// returns false, so the walk runs to the end. An inactive object hides its whole subtree.
bool EventSystem::hit_subtree(SceneObject& o, Canvas& canvas, const LocalRay& ray, const Rect& parent_rect, bool is_canvas,
                              std::vector<UiHit>* all, UiHit& top) const {
  if (!o.active_in_hierarchy()) return false;
  RectTransform* rt = o.get_component<RectTransform>();
  Rect rect = is_canvas ? parent_rect : Rect{};
  if (rt && !is_canvas) {
    Vec2 size = parent_rect.size() * (rt->anchor_max - rt->anchor_min) + rt->size_delta;
    rect = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
  }
  // Later children draw over earlier ones and every child over its parent.
  Transform& t = o.transform();
  // Children are tested even where they stick out of this object's rectangle; nothing is clipped
  // to the parent.
  for (size_t i = t.child_count(); i-- > 0;) {
    Transform& child = *t.child(i);
    if (hit_subtree(child.object(), canvas, ray.into(child), rect, false, all, top) && !all) return true;
  }
  if (!rt) return false;
  const auto& comps = o.components();
  bool inside = false, tested = false;
  // Later components count as being on top, so they are tried first.
  for (size_t i = comps.size(); i-- > 0;) {
    Component* c = comps[i].get();
    if (!c->type().is_a(Graphic::static_type())) continue;
    auto* g = static_cast<Graphic*>(c);
    if (!g->raycast_target || !g->enabled() || g->is_destroying()) continue;
    // The graphics of one object share its rectangle, so the plane is crossed once, and only if
    // some graphic takes raycasts.
    if (!tested) {
      tested = true;
      Vec2 p;
      // The same slack as contains_screen_point, so edge points agree with it.
      const float e = 1e-3f;
      inside = ray.on_plane(p) && p.x >= rect.x - e && p.y >= rect.y - e && p.x <= rect.x + rect.width + e && p.y <= rect.y + rect.height + e;
    }
    if (!inside) return false;
    UiHit hit{&o, g, &canvas};
    if (!top.object) top = hit;
    if (!all) return true;
    all->push_back(hit);
  }
  return false;
}

bool EventSystem::hit_canvas(Canvas& canvas, const Vec2& point, std::vector<UiHit>* all, UiHit& top) const {
  Mat4 to_local = canvas.transform().world_to_local();
  // w = 1 moves the point with the canvas, while w = 0 keeps translation out of the direction.
  LocalRay ray{Vec3(to_local * Vec4(point, 0, 1)), Vec3(to_local * Vec4(0, 0, 1, 0))};
  return hit_subtree(canvas.object(), canvas, ray, canvas_rect(canvas), true, all, top);
}

std::vector<UiHit> EventSystem::raycast_all(const Vec2& point) const {
  std::vector<UiHit> out;
  UiHit top;
  auto order = canvases_in_draw_order();
  for (size_t i = order.size(); i-- > 0;) hit_canvas(*order[i], point, &out, top);
  return out;
}

UiHit EventSystem::raycast(const Vec2& point) const {
  UiHit top;
  auto order = canvases_in_draw_order();
  for (size_t i = order.size(); i-- > 0;)
    if (hit_canvas(*order[i], point, nullptr, top)) break;
  return top;
}

// ---------------------------------------------------------------- pointer

bool EventSystem::is_pointer_over_ui(int finger_id) const {
  if (finger_id <= 0) return over_ui_mouse_;
  auto it = over_ui_.find(finger_id);
  return it != over_ui_.end() && it->second;
}

void EventSystem::set_selected(SceneObject* object) { selected_ = object; }

SceneObject* EventSystem::pressed_object() const {
  Selectable* s = pressed_.get();
  return s ? &s->object() : nullptr;
}

// Ends the press without a click. With pointer_down_ cleared, moves and lifts are ignored until
// the next touch begins.
void EventSystem::clear_press() {
  if (auto* b = dynamic_cast<Button*>(pressed_.get())) b->pressed_ = false;
  if (auto* s = dynamic_cast<ScrollRect*>(drag_target_.get())) s->end_drag();
  pressed_ = nullptr;
  drag_target_ = nullptr;
  eligible_for_click_ = false;
  dragging_ = false;
  pointer_down_ = false;
}

// Lets go of one selectable only. pointer_down_ stays set, so a scroll view can go on being
// dragged after the button pressed inside it has gone.
void EventSystem::forget(Selectable& s) {
  if (selected_.get() == &s.object()) selected_ = nullptr;
  if (pressed_.get() == &s || drag_target_.get() == &s) {
    if (auto* b = dynamic_cast<Button*>(&s)) b->pressed_ = false;
    if (drag_target_.get() == &s) {
      if (auto* sr = dynamic_cast<ScrollRect*>(&s)) sr->dragging_ = false;  // gone: no end-of-drag calls
      drag_target_ = nullptr;
      dragging_ = false;
    }
    if (pressed_.get() == &s) {
      pressed_ = nullptr;
      eligible_for_click_ = false;
    }
  }
}

void EventSystem::press(const Vec2& point) {
  pointer_down_ = true;
  press_point_ = pointer_ = point;
  dragging_ = false;
  UiHit hit = raycast(point);
  // The graphic that was hit is often not the selectable itself, for example a picture below a
  // button, hence the search upwards.
  Selectable* sel = first_above<Selectable>(hit.object);
  // Pressing anything but the selected object drops the selection.
  if (!sel || &sel->object() != selected_.get()) selected_ = nullptr;
  // Recorded even when not interactable; selection, the pressed look and the click each check that
  // for themselves.
  pressed_ = sel;
  eligible_for_click_ = sel != nullptr;
  drag_target_ = drag_handler_above(hit.object);
  if (!sel) return;
  if (sel->is_interactable()) selected_ = &sel->object();
  if (auto* b = dynamic_cast<Button*>(sel)) b->pressed_ = b->is_interactable();
  if (auto* s = dynamic_cast<Slider*>(drag_target_.get()); s && s->is_interactable()) {
    // A press on the handle keeps the handle's offset; one on the track jumps there.
    s->drag_offset_ = {0, 0};
    RectTransform* handle = s->handle_rect.get();
    if (handle && handle->contains_screen_point(point)) {
      // In pixels: a handle centred at x 300 and pressed at 296 stores an offset of 4.
      Vec2 centre = Vec2(handle->transform().transform_point(Vec3(handle->rect().center(), 0)));
      s->drag_offset_ = centre - point;
    } else {
      s->set_value_from_screen(point);
    }
    // Sliders follow at once; the drag threshold applies to scroll views only.
    dragging_ = true;
  }
}

void EventSystem::move(const Vec2& point) {
  pointer_ = point;
  Selectable* d = drag_target_.get();
  // Straight-line distance from the press: going from (100, 100) to (106, 108) is exactly 10
  // pixels and starts the drag.
  if (!dragging_ && d && glm::length(point - press_point_) >= k_drag_threshold) {
    if (auto* s = dynamic_cast<ScrollRect*>(d); s && s->is_interactable()) {
      dragging_ = true;
      // A drag takes the press from a button under it: no click on release.
      if (pressed_.get() != d) {
        if (auto* b = dynamic_cast<Button*>(pressed_.get())) b->pressed_ = false;
        pressed_ = nullptr;
        eligible_for_click_ = false;
      }
      // Begins at the press point, not the current one; the code below then passes the current
      // point to drag in the same call.
      s->begin_drag(press_point_);
    }
  }
  if (!dragging_ || !d) return;
  if (auto* s = dynamic_cast<Slider*>(d)) {
    if (s->is_interactable()) s->set_value_from_screen(point);
  } else if (auto* sr = dynamic_cast<ScrollRect*>(d)) {
    sr->drag(point);
  }
}

void EventSystem::release(const Vec2& point, bool canceled) {
  pointer_ = point;
  Button* b = dynamic_cast<Button*>(pressed_.get());
  bool click = false;
  if (b && !canceled && eligible_for_click_) {
    UiHit hit = raycast(point);
    // The lift must be over the button that was pressed. Sliding off and back still clicks, as
    // long as no scroll drag took the press.
    click = first_above<Button>(hit.object) == b && b->is_interactable();
  }
  clear_press();
  // Invoked last, since a handler may change the scene or the UI; by then the press state is
  // already cleared and nothing here uses the button afterwards.
  if (click) b->on_click.invoke();
}

void EventSystem::on_input() {
  layout();
  if (SceneObject* s = selected_.get(); s && !s->active_in_hierarchy()) selected_ = nullptr;

  const Touch* f0 = nullptr;
  over_ui_.clear();
  for (const Touch& t : world_.input().touches()) {
    if (t.finger_id == 0) f0 = &t;
    else over_ui_[t.finger_id] = raycast(t.position).object != nullptr;
  }
  if (!f0) {
    // There is no current position to use, so the last known one is passed, and canceling rules
    // out a click.
    if (pointer_down_) release(pointer_, true);  // the finger vanished without lifting
    over_ui_mouse_ = false;
    return;
  }
  Touch touch = *f0;  // events below may change the scene, not the input
  over_ui_mouse_ = raycast(touch.position).object != nullptr;
  switch (touch.phase) {
    case TouchPhase::began:
      // A new touch while the old press is still held cancels that press first, so its button and
      // scroll view are let go.
      if (pointer_down_) release(pointer_, true);
      press(touch.position);
      break;
    case TouchPhase::moved:
    case TouchPhase::stationary:
      if (pointer_down_) move(touch.position);
      break;
    case TouchPhase::ended:
    case TouchPhase::canceled:
      if (pointer_down_) release(touch.position, touch.phase == TouchPhase::canceled);
      break;
  }
  // A held button shows pressed only while the pointer is still over it.
  if (auto* b = dynamic_cast<Button*>(pressed_.get())) {
    UiHit hit = raycast(pointer_);
    b->pressed_ = eligible_for_click_ && b->is_interactable() && hit.object && hit.object->transform().is_child_of(b->transform());
  }
}

void EventSystem::after_late_update() {
  if (SceneObject* s = selected_.get(); s && !s->active_in_hierarchy()) selected_ = nullptr;
  layout();
}

void EventSystem::on_scene_activated() {
  // Dropped directly instead of through release, so no click can fire.
  if (pointer_down_) clear_press();
}

// Returns the pixel to click for a target, or nothing with a reason. The reasons are worded to
// follow the object's name.
std::optional<Vec2> EventSystem::resolve_click(SceneObject& target, std::string& error) {
  layout();
  auto* rt = target.get_component<RectTransform>();
  Canvas* canvas = rt ? rt->canvas() : nullptr;
  if (!rt || !canvas || !canvas->is_active_and_enabled()) {
    error = "is not a UI object";
    return std::nullopt;
  }
  // The rectangle's centre, not the pivot: with pivot (0, 0) and size 100x40 it is local (50, 20).
  Vec2 centre = Vec2(rt->transform().transform_point(Vec3(rt->rect().center(), 0)));
  UiHit hit = raycast(centre);
  if (!hit.object) {
    error = fmt::format("has no raycast target at its centre ({}, {})", centre.x, centre.y);
    return std::nullopt;
  }
  if (!hit.object->transform().is_child_of(target.transform())) {
    error = fmt::format("is covered by {}", world_.path_of(*hit.object));
    return std::nullopt;
  }
  return centre;
}

Json EventSystem::dump() const {
  auto path = [&](SceneObject* o) { return o ? Json(world_.path_of(*o)) : Json(nullptr); };
  return Json{{"selected", path(current_selected())},
              {"pressed", path(pressed_object())},
              {"pointer_over_ui", over_ui_mouse_}};
}

}  // namespace sl
