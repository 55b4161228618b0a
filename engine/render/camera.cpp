/*
 * Keeps the world's cameras in a list and converts points between world, viewport and screen.
 * Cameras join the list held by RenderSettings in creation order, and main(), all() and any_sees()
 * walk it, skipping those that are not live. Projection goes from world to camera space, then to a
 * 0 to 1 viewport, then to pixels inside the clipped rect; the inverse methods undo those steps.
 * can_see() tests boxes against planes cached from the same matrices.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/render_settings.h"

namespace sl {

SL_REGISTER(Camera)

void Camera::reflect(TypeBuilder<Camera>& t) {
  t.field("field_of_view", &Camera::field_of_view);
  t.field("near_clip_plane", &Camera::near_clip_plane);
  t.field("far_clip_plane", &Camera::far_clip_plane);
  t.field("depth", &Camera::depth);
  t.field("rect", &Camera::rect);
  t.field("clear_flags", &Camera::clear_flags);
  t.field("background_color", &Camera::background_color);
  t.field("culling_mask", &Camera::culling_mask);
  t.field("orthographic", &Camera::orthographic);
  t.field("orthographic_size", &Camera::orthographic_size);
  t.field("lens", &Camera::lens);
  t.field("lens_rect", &Camera::lens_rect);
  t.field("covers_below", &Camera::covers_below);
}

namespace {

std::vector<Handle>* camera_list(World& world) {
  RenderSettings* rs = world.service<RenderSettings>();
  return rs ? &rs->cameras() : nullptr;
}

// A listed camera that a walk over the scene would find: alive, on an active object, not being
// destroyed itself; and enabled.
Camera* live_camera(Handle h) {
  auto* c = static_cast<Camera*>(static_cast<Component*>(object_table::get(h)));
  if (!c || !c->enabled() || !c->object().active_in_hierarchy()) return nullptr;
  // Skips a camera component being removed from an object that stays. One whose whole object is
  // being destroyed still counts.
  if (c->is_destroying() && !c->object().is_destroying()) return nullptr;
  return c;
}

}  // namespace

void Camera::joined_world() {
  std::vector<Handle>* list = camera_list(world());
  if (!list) return;
  // Must come before the search below, which uses each handle's object without a null check. With
  // serials 3 and 7 listed, a camera of serial 5 then goes in before 7.
  std::erase_if(*list, [](Handle h) { return !object_table::get(h); });
  // In the objects' creation order, as a walk over the scene meets them.
  uint64_t serial = object().serial();
  auto at = std::find_if(list->begin(), list->end(), [&](Handle h) {
    return static_cast<Component*>(object_table::get(h))->object().serial() > serial;
  });
  list->insert(at, handle());
}

Camera* Camera::main(World& world) {
  if (std::vector<Handle>* list = camera_list(world))
    for (Handle h : *list)
      if (Camera* c = live_camera(h); c && c->object().compare_tag(k_main_camera_tag)) return c;
  return nullptr;
}

void Camera::all(World& world, std::vector<Camera*>& out) {
  out.clear();
  if (std::vector<Handle>* list = camera_list(world))
    for (Handle h : *list)
      if (Camera* c = live_camera(h)) out.push_back(c);
  // Stable, so cameras of equal depth keep their creation order.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

std::vector<Camera*> Camera::all(World& world) {
  std::vector<Camera*> out;
  all(world, out);
  return out;
}

bool Camera::any_sees(World& world, int layer, const Bounds& b) {
  if (std::vector<Handle>* list = camera_list(world))
    for (Handle h : *list)
      if (Camera* c = live_camera(h); c && c->sees_layer(layer) && c->can_see(b)) return true;
  return false;
}

namespace {
// The normalized rect clipped to the screen, as [x0, x1] and [y0, y1].
void clipped_rect(const Vec4& r, float& x0, float& x1, float& y0, float& y1) {
  // The rect is x, y, width, height. With x -0.25 and width 0.5 the edges are 0 and 0.25: the part
  // off-screen is cut away, not shifted in.
  x0 = std::clamp(r.x, 0.0f, 1.0f);
  x1 = std::clamp(r.x + r.z, 0.0f, 1.0f);
  y0 = std::clamp(r.y, 0.0f, 1.0f);
  y1 = std::clamp(r.y + r.w, 0.0f, 1.0f);
}
}  // namespace

float Camera::pixel_x() const {
  float x0, x1, y0, y1;
  clipped_rect(rect, x0, x1, y0, y1);
  return x0 * float(world().screen_width());
}

float Camera::pixel_y() const {
  float x0, x1, y0, y1;
  clipped_rect(rect, x0, x1, y0, y1);
  return y0 * float(world().screen_height());
}

float Camera::pixel_width() const {
  float x0, x1, y0, y1;
  clipped_rect(rect, x0, x1, y0, y1);
  // At least one pixel, so aspect() and the screen conversions never divide by zero, even for a
  // rect wholly off-screen.
  return std::max(1.0f, (x1 - x0) * float(world().screen_width()));
}

float Camera::pixel_height() const {
  float x0, x1, y0, y1;
  clipped_rect(rect, x0, x1, y0, y1);
  return std::max(1.0f, (y1 - y0) * float(world().screen_height()));
}

float Camera::aspect() const { return pixel_width() / pixel_height(); }

Mat4 Camera::view_matrix() const {
  const Quat r = transform().rotation();
  // The inverse of the camera's placement: the conjugate undoes a unit rotation. The object's
  // scale is left out.
  return glm::mat4_cast(glm::conjugate(r)) * glm::translate(Mat4(1.0f), -transform().position());
}

Mat4 Camera::projection_matrix() const {
  // A far plane at or before the near one is moved just past it, as equal planes would divide by
  // zero.
  const float n = near_clip_plane, f = std::max(far_clip_plane, near_clip_plane + 1e-4f);
  if (orthographic) {
    const float h = orthographic_size, w = h * aspect();
    return glm::orthoLH_NO(-w, w, -h, h, n, f);
  }
  return glm::perspectiveLH_NO(field_of_view * k_deg2rad, aspect(), n, f);
}

// The view centre maps to 0.5, 0.5, and z is the distance along the camera's forward axis,
// negative behind it. With a 90 degree field of view, a point 10 ahead and 5 up has hy = 10 and
// gives y = 0.5 + 0.5 * 5 / 10 = 0.75.
Vec3 Camera::world_to_viewport_point(const Vec3& p) const {
  const Vec3 c = Vec3(view_matrix() * Vec4(p, 1.0f));
  float hx, hy;  // half the view size at the point's depth
  if (orthographic) {
    hy = orthographic_size;
  } else {
    // A point on the camera plane has no projection; keep it finite and far off-screen.
    const float z = std::abs(c.z) < 1e-6f ? std::copysign(1e-6f, c.z) : c.z;
    hy = z * std::tan(field_of_view * 0.5f * k_deg2rad);
  }
  hx = hy * aspect();
  return {0.5f + 0.5f * c.x / hx, 0.5f + 0.5f * c.y / hy, c.z};
}

Vec3 Camera::world_to_screen_point(const Vec3& p) const {
  const Vec3 v = world_to_viewport_point(p);
  return {pixel_x() + v.x * pixel_width(), pixel_y() + v.y * pixel_height(), v.z};
}

// Undoes the viewport step, with v.z as the depth: y 0.75 at depth 10 and 90 degrees gives (1.5 -
// 1) * 10 = 5. In perspective, depth 0 puts every point at the camera itself.
Vec3 Camera::viewport_to_camera(const Vec3& v) const {
  const float hy = orthographic ? orthographic_size : v.z * std::tan(field_of_view * 0.5f * k_deg2rad);
  const float hx = hy * aspect();
  return {(v.x * 2 - 1) * hx, (v.y * 2 - 1) * hy, v.z};
}

Vec3 Camera::viewport_to_world_point(const Vec3& v) const {
  return transform().position() + transform().rotation() * viewport_to_camera(v);
}

Vec3 Camera::screen_to_world_point(const Vec3& s) const {
  return viewport_to_world_point({(s.x - pixel_x()) / pixel_width(), (s.y - pixel_y()) / pixel_height(), s.z});
}

// The ray starts on the near plane, not at the camera. A perspective ray needs a nonzero near
// plane, since its direction is taken from the camera to that start.
Ray Camera::viewport_point_to_ray(const Vec2& v) const {
  const Vec3 on_near = viewport_to_world_point({v, near_clip_plane});
  if (orthographic) return {on_near, transform().forward()};
  return {on_near, glm::normalize(on_near - transform().position())};
}

Ray Camera::screen_point_to_ray(const Vec2& s) const {
  return viewport_point_to_ray({(s.x - pixel_x()) / pixel_width(), (s.y - pixel_y()) / pixel_height()});
}

const Vec4* Camera::clip_planes() const {
  // Holds what the two matrices depend on, screen size included because it sets the aspect. A new
  // input to either matrix must join the key, or stale planes would be returned.
  PlaneKey key{transform().world_version(), field_of_view, near_clip_plane, far_clip_plane, orthographic_size, rect,
               world().screen_width(), world().screen_height(), orthographic};
  if (key == plane_key_) return planes_;
  plane_key_ = key;
  // Planes of the clip volume (Gribb and Hartmann).
  const Mat4 m = projection_matrix() * view_matrix();
  // glm stores columns first, so a row is gathered across the four columns.
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  // Left, right, bottom, top, near, far, each with its inside on the positive side. The near plane
  // as row 3 plus row 2 fits the -1 to 1 depth of the NO projections.
  planes_[0] = row(3) + row(0);
  planes_[1] = row(3) - row(0);
  planes_[2] = row(3) + row(1);
  planes_[3] = row(3) - row(1);
  planes_[4] = row(3) + row(2);
  planes_[5] = row(3) - row(2);
  return planes_;
}

bool Camera::can_see(const Bounds& b) const {
  // A box is out when it lies wholly behind one plane.
  const Vec4* planes = clip_planes();
  for (int i = 0; i < 6; ++i) {
    const Vec4& p = planes[i];
    const Vec3 n(p);
    // How far the box extends along the plane's normal. With normal (1, 0, 0), w 0, centre x -3
    // and extent 2 the sum is -1, so the box is out; extent 4 gives 1 and it stays. The normals
    // need no unit length, as only the sign counts. A box near a corner of the view can pass while
    // outside it.
    const float reach = glm::dot(glm::abs(n), b.extents);
    if (glm::dot(n, b.center) + p.w + reach < 0) return false;
  }
  return true;
}

}  // namespace sl
