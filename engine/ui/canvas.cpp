/*
 * Scales UI layout to the screen and places rectangles by anchors, pivot and offset. The root
 * canvas divides the screen size by its scale factor to get its own size; a RectTransform below it
 * derives its rectangle from its parent's, recursively up to that canvas. These rectangles are
 * computed anew on each query, so a changed ancestor shows at once. Transforms carry the local
 * results to screen pixels for corners and hit tests.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"

namespace sl {

SL_REGISTER(Canvas)
SL_REGISTER(RectTransform)

// ---------------------------------------------------------------- Canvas

void Canvas::reflect(TypeBuilder<Canvas>& t) {
  t.field("reference_resolution", &Canvas::reference_resolution);
  t.field("match_width_or_height", &Canvas::match_width_or_height);
  t.field("sorting_order", &Canvas::sorting_order);
}

// Blends the width and height ratios: match 0 follows width, 1 follows height. With reference
// 1280x720, screen 2560x720 and match 0.5, the logs are 1 and 0, giving 2^0.5, about 1.41. Zero,
// negative or NaN sizes give 1.
float Canvas::scale_factor_for(Vec2 screen, Vec2 reference, float match) {
  if (!(reference.x > 0) || !(reference.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1;
  // Averaging in log space keeps a screen twice as wide and half as tall at scale 1 for match 0.5.
  float log_w = std::log2(screen.x / reference.x);
  float log_h = std::log2(screen.y / reference.y);
  float m = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.0f;
  return std::exp2(log_w + (log_h - log_w) * m);
}

float Canvas::scale_factor() const {
  return scale_factor_for(Vec2(world().screen_width(), world().screen_height()), reference_resolution, match_width_or_height);
}

Vec2 Canvas::size() const { return Vec2(world().screen_width(), world().screen_height()) / scale_factor(); }

// Only ancestors are searched, so a canvas nested at any depth under another is not a root.
bool Canvas::is_root() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (t->object().get_component<Canvas>()) return false;
  return true;
}

void Canvas::awake() {
  // The negated test also catches NaN, for which a plain "<= 0" would be false.
  if (!(reference_resolution.x > 0) || !(reference_resolution.y > 0)) {
    log::errorf("Canvas on '{}': reference_resolution [{}, {}] must be positive; using [1280, 720]", world().path_of(object()),
                reference_resolution.x, reference_resolution.y);
    reference_resolution = {1280, 720};
  }
  if (!std::isfinite(match_width_or_height) || match_width_or_height < 0 || match_width_or_height > 1) {
    log::errorf("Canvas on '{}': match_width_or_height {} is outside 0..1; clamped", world().path_of(object()), match_width_or_height);
    match_width_or_height = std::isfinite(match_width_or_height) ? std::clamp(match_width_or_height, 0.0f, 1.0f) : 0.0f;
  }
}

void Canvas::on_enable() {
  if (auto* es = world().service<EventSystem>()) es->add_canvas(*this);
}

void Canvas::on_disable() {
  if (auto* es = world().service<EventSystem>()) es->remove_canvas(*this);
}

// ---------------------------------------------------------------- RectTransform

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
  t.field("anchor_min", &RectTransform::anchor_min);
  t.field("anchor_max", &RectTransform::anchor_max);
  t.field("pivot", &RectTransform::pivot);
  t.field("size_delta", &RectTransform::size_delta);
  t.field("anchored_position", &RectTransform::anchored_position);
}

void RectTransform::awake() {
  // The file's transform position is not the UI position (anchored_position is); only a later
  // change by code counts as a move.
  laid_out_local_ = transform().local_position();
  laid_out_ = true;
}

// A nested canvas does not count as the root, so its object's RectTransform is asked instead. The
// root's rectangle is centred: 1280x720 starts at (-640, -360).
Rect RectTransform::parent_rect() const {
  Transform* p = transform().parent();
  if (!p) return {};
  if (auto* c = p->object().get_component<Canvas>(); c && c->is_root()) {
    Vec2 s = c->size();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
  }
  if (auto* rt = p->object().get_component<RectTransform>()) return rt->rect();
  return {};
}

Rect RectTransform::rect() const {
  // A rect on the canvas object itself is the canvas.
  if (auto* c = object().get_component<Canvas>(); c && c->is_root()) {
    Vec2 s = c->size();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
  }
  Rect parent = parent_rect();
  // Anchors take a share of the parent and size_delta adds to it: parent width 1280, anchors 0 to
  // 1 and delta -40 give 1240. The local origin is the pivot, so pivot 0.5 puts the left edge at
  // -620.
  Vec2 size = parent.size() * (anchor_max - anchor_min) + size_delta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// The point in the parent's space from which anchored_position is measured. When both anchors
// coincide, the pivot does not affect it.
Vec2 RectTransform::reference_point() const {
  Rect parent = parent_rect();
  Vec2 lo = parent.min() + parent.size() * anchor_min;
  Vec2 hi = parent.min() + parent.size() * anchor_max;
  return lo + (hi - lo) * pivot;
}

std::array<Vec2, 4> RectTransform::screen_corners() const {
  Rect r = rect();
  const Transform& t = transform();
  auto at = [&](float x, float y) { return Vec2(t.transform_point(Vec3(x, y, 0))); };
  return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height), at(r.x + r.width, r.y)};
}

Rect RectTransform::screen_rect() const {
  auto c = screen_corners();
  Vec2 lo = c[0], hi = c[0];
  // Taking the extremes of the four corners gives a rotated rectangle its axis-aligned bounding
  // box.
  for (const Vec2& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::contains_screen_point(const Vec2& point) const {
  const Transform& t = transform();
  // Testing in local space follows the rotated shape itself, not the larger box of screen_rect.
  Vec3 local = t.inverse_transform_point(Vec3(point, t.position().z));
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;  // scaled to nothing
  // Local units are small next to pixels; a little slack keeps edge points inside after the round trip.
  Rect r = rect();
  const float e = 1e-3f;
  return local.x >= r.x - e && local.y >= r.y - e && local.x <= r.x + r.width + e && local.y <= r.y + r.height + e;
}

void RectTransform::set_position_from_screen(const Vec2& point) {
  Transform& t = transform();
  t.set_position(Vec3(point, t.position().z));
  // The next layout re-derives anchored_position from this screen point (it sees the move), so
  // the point holds even if the canvas was carried off-screen by its parents meanwhile.
  anchored_position = Vec2(t.local_position()) - reference_point();
}

void RectTransform::set_anchored_position(const Vec2& position) {
  anchored_position = position;
  if (auto* c = object().get_component<Canvas>(); c && c->is_root()) return;  // the canvas places itself
  Transform& t = transform();
  Vec3 local(reference_point() + position, t.local_position().z);
  t.set_local_position(local);
  // Recording the position just set keeps the next layout from taking it for a move by code;
  // set_position_from_screen leaves the record alone so that its move is seen.
  laid_out_local_ = local;
  laid_out_ = true;
}

Canvas* RectTransform::canvas() const {
  Canvas* found = nullptr;
  // The walk does not stop at the first match, so the outermost canvas wins; null means neither
  // the object nor an ancestor has one.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* c = t->object().get_component<Canvas>()) found = c;
  return found;
}

}  // namespace sl
