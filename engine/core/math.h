#pragma once
// Space: left-handed, +X right, +Y up, +Z forward, angles in degrees.
// Euler (x, y, z) rotate about z, then x, then y. A positive turn about +Y moves +Z toward +X;
// a positive turn about +X moves +Z toward -Y. Plain GLM quaternions give exactly this when the
// numbers are used as they stand.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace sl {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  static Color lerp(const Color& a, const Color& b, float t);
};

inline constexpr float k_deg2rad = 0.017453292519943295f;
inline constexpr float k_rad2deg = 57.29577951308232f;
inline constexpr float k_epsilon = 1e-6f;

namespace vec3 {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 forward{0, 0, 1};
}  // namespace vec3

inline Quat quat_identity() { return Quat(1, 0, 0, 0); }
// Euler degrees -> rotation, applied z, then x, then y.
Quat quat_from_euler(const Vec3& degrees);
// Rotation -> Euler degrees, each component in [0, 360).
Vec3 euler_from_quat(const Quat& q);
Quat angle_axis(float degrees, const Vec3& axis);
// Rotation whose +Z points along forward and +Y as close to up as possible; identity for a zero forward.
Quat look_rotation(const Vec3& forward, const Vec3& up = vec3::up);
// Angle between two rotations in degrees.
float quat_angle(const Quat& a, const Quat& b);
Quat quat_slerp(const Quat& a, const Quat& b, float t);   // t clamped to [0, 1]
Quat rotate_towards(const Quat& from, const Quat& to, float max_degrees);
Quat quat_from_to(const Vec3& from, const Vec3& to);

float clamp01(float v);
float lerp(float a, float b, float t);                     // t clamped to [0, 1]
float inverse_lerp(float a, float b, float v);
float move_towards(float current, float target, float max_delta);
float move_towards_angle(float current, float target, float max_delta);
float delta_angle(float current, float target);            // shortest signed difference, degrees
float repeat(float t, float length);
float ping_pong(float t, float length);
float smooth_step(float from, float to, float t);
Vec3 move_towards(const Vec3& current, const Vec3& target, float max_distance);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);         // t clamped to [0, 1]
// Spherical blend of directions: angle and length interpolated separately.
Vec3 slerp(const Vec3& a, const Vec3& b, float t);
Vec3 rotate_towards(const Vec3& current, const Vec3& target, float max_radians, float max_magnitude);
float angle(const Vec3& a, const Vec3& b);                 // degrees, 0..180
float signed_angle(const Vec3& from, const Vec3& to, const Vec3& axis);
float distance(const Vec3& a, const Vec3& b);
Vec3 normalized(const Vec3& v);                           // zero for a near-zero vector
Vec3 project_on_plane(const Vec3& v, const Vec3& normal);
Vec3 clamp_magnitude(const Vec3& v, float max_length);

}  // namespace sl
