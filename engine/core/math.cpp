/*
 * Stateless helpers for colours, scalars, vectors and rotations on top of GLM. Angles are in
 * degrees except for the radian step of the vector rotate_towards(), and are converted right at
 * the trigonometric calls. Larger functions are composed from smaller ones: stepping a rotation
 * goes through quat_angle() and quat_slerp(), stepping a vector through slerp() and
 * move_towards(). Many have a branch for near-zero or parallel input, where dividing or
 * normalising would give NaN.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace sl {

Color Color::lerp(const Color& a, const Color& b, float t) {
  t = clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The axis may have any length but zero, since it is normalised here.
Quat angle_axis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * k_deg2rad, glm::normalize(axis));
}

// In a quaternion product the rightmost factor acts first, which gives the order z, x, y.
Quat quat_from_euler(const Vec3& d) {
  return angle_axis(d.y, vec3::up) * angle_axis(d.x, vec3::right) * angle_axis(d.z, vec3::forward);
}

// fmod keeps the sign, so -90 stays -90 and becomes 270. Values within 1e-4 below 360 snap to 0,
// so a tiny negative angle reads as 0 rather than almost a full turn.
static float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f - 1e-4f) r = 0;
  return r;
}

Vec3 euler_from_quat(const Quat& qin) {
  // R = Ry * Rx * Rz; the third column of R is the rotated +Z, the second row gives x and z.
  Quat q = glm::normalize(qin);
  glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
  float sx = -m[2][1];              // r12 = -sin(x)
  // Rounding can push the value just past 1, where asin returns NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Both atan2 arguments for y carry a factor cos(x), as do those for z, so they fade to noise
  // near x = 90 or 270. The threshold is reached about a quarter of a degree from there.
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);  // r02, r22
    z = std::atan2(m[0][1], m[1][1]);  // r10, r11
  } else {
    // Gimbal lock: fold z into y.
    z = 0;
    // With z = 0 the first column of R is (cos y, 0, -sin y), which still holds y at full
    // precision.
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {wrap360(x * k_rad2deg), wrap360(y * k_rad2deg), wrap360(z * k_rad2deg)};
}

Quat look_rotation(const Vec3& forward, const Vec3& up) {
  float len = glm::length(forward);
  if (len < k_epsilon) return quat_identity();
  Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < k_epsilon) {
    // Looking straight up or down: pick any right axis perpendicular to forward.
    r = glm::cross(std::abs(f.x) < 0.9f ? vec3::right : vec3::forward, f);
    // For forward = +Y the first product is +Z and this one turns it to +X, so the right axis
    // stays +X when looking straight up. The 0.9 test avoids crossing forward with an axis nearly
    // parallel to it.
    r = glm::cross(f, r);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

// The dot product is the cosine of half the angle. Its absolute value is taken because q and -q
// are the same rotation. Nearly equal inputs give exactly 0, which rotate_towards() tests for
// before dividing.
float quat_angle(const Quat& a, const Quat& b) {
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return d > 1.0f - 1e-7f ? 0.0f : 2.0f * std::acos(d) * k_rad2deg;
}

Quat quat_slerp(const Quat& a, const Quat& b, float t) {
  return glm::normalize(glm::slerp(a, b, clamp01(t)));
}

Quat rotate_towards(const Quat& from, const Quat& to, float max_degrees) {
  float ang = quat_angle(from, to);
  if (ang == 0.0f) return to;
  // With 90 degrees to go and a step of 30, t is 1/3; a step larger than the angle stops at the
  // target.
  return quat_slerp(from, to, std::min(1.0f, max_degrees / ang));
}

Quat quat_from_to(const Vec3& from, const Vec3& to) {
  Vec3 a = normalized(from), b = normalized(to);
  if (glm::length(a) < k_epsilon || glm::length(b) < k_epsilon) return quat_identity();
  return glm::rotation(a, b);
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
// Works for a descending range too: a = 10, b = 0, v = 2 gives 0.8.
float inverse_lerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }

// Returns the target itself once it is within reach, so repeated steps end on it exactly. A
// negative max_delta moves away from it.
float move_towards(float current, float target, float max_delta) {
  if (std::abs(target - current) <= max_delta) return target;
  return current + (target > current ? max_delta : -max_delta);
}

float repeat(float t, float length) {
  if (length <= 0) return 0;
  // floor makes negative input wrap upwards: t = -1 with length 5 gives 4. The clamp absorbs
  // rounding error at the ends.
  return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float ping_pong(float t, float length) {
  if (length <= 0) return 0;
  t = repeat(t, length * 2.0f);
  // With length 3, t = 4 gives 3 - |4 - 3| = 2, already on the way back.
  return length - std::abs(t - length);
}

float delta_angle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  // Takes the shorter way round: from 10 to 350 repeat() gives 340, which becomes -20.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float move_towards_angle(float current, float target, float max_delta) {
  float d = delta_angle(current, target);
  if (-max_delta < d && d < max_delta) return target;
  // Aims at current + d instead of target to go the short way. The result is not wrapped: from 358
  // towards 10 with a step of 5 it is 363.
  return move_towards(current, current + d, max_delta);
}

float smooth_step(float from, float to, float t) {
  t = clamp01(t);
  // The cubic 3t^2 - 2t^3 has zero slope at both ends; t = 0.25 becomes 0.15625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

Vec3 move_towards(const Vec3& current, const Vec3& target, float max_distance) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= max_distance || len < k_epsilon) return target;
  return current + d / len * max_distance;
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }

Vec3 slerp(const Vec3& a, const Vec3& b, float t) {
  t = clamp01(t);
  float la = glm::length(a), lb = glm::length(b);
  if (la < k_epsilon || lb < k_epsilon) return lerp(a, b, t);
  Vec3 na = a / la, nb = b / lb;
  float dot = std::clamp(glm::dot(na, nb), -1.0f, 1.0f);
  float theta = std::acos(dot);
  float len = la + (lb - la) * t;
  // For nearly equal directions the cross product is too short to give an axis, so a straight
  // blend is used.
  if (theta < 1e-5f) return normalized(lerp(na, nb, t)) * len;
  Vec3 axis = glm::cross(na, nb);
  if (glm::length(axis) < k_epsilon) {
    // Opposite directions: turn about any perpendicular axis.
    axis = glm::cross(na, std::abs(na.x) < 0.9f ? vec3::right : vec3::up);
  }
  Quat q = glm::angleAxis(theta * t, glm::normalize(axis));
  return (q * na) * len;
}

// Direction and length step independently: max_magnitude is the largest change of length, not a
// cap on the length. If either vector has no direction, the step is a straight one.
Vec3 rotate_towards(const Vec3& current, const Vec3& target, float max_radians, float max_magnitude) {
  float lc = glm::length(current), lt = glm::length(target);
  if (lc < k_epsilon || lt < k_epsilon) return move_towards(current, target, max_magnitude);
  float theta = std::acos(std::clamp(glm::dot(current / lc, target / lt), -1.0f, 1.0f));
  float t = theta < 1e-6f ? 1.0f : std::min(1.0f, max_radians / theta);
  Vec3 dir = normalized(slerp(current / lc, target / lt, t));
  return dir * move_towards(lc, lt, max_magnitude);
}

float angle(const Vec3& a, const Vec3& b) {
  float l = glm::length(a) * glm::length(b);
  if (l < 1e-15f) return 0;
  return std::acos(std::clamp(glm::dot(a, b) / l, -1.0f, 1.0f)) * k_rad2deg;
}

float signed_angle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  float a = angle(from, to);
  // The side of axis on which the cross product falls sets the sign: from +Z to +X about +Y gives
  // +90.
  return glm::dot(axis, glm::cross(from, to)) < 0 ? -a : a;
}

float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

Vec3 normalized(const Vec3& v) {
  float l = glm::length(v);
  return l < 1e-5f ? vec3::zero : v / l;
}

Vec3 project_on_plane(const Vec3& v, const Vec3& n) {
  float l2 = glm::dot(n, n);
  if (l2 < 1e-12f) return v;
  // Dividing by the squared length lets n have any length: v = (3, 4, 0) with n = (0, 2, 0) gives
  // (3, 0, 0).
  return v - n * (glm::dot(v, n) / l2);
}

Vec3 clamp_magnitude(const Vec3& v, float max_length) {
  float l = glm::length(v);
  return l > max_length && l > 0 ? v * (max_length / l) : v;
}

}  // namespace sl
