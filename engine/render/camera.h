#pragma once
// Cameras. Screen points are pixels of the World's screen (world.screen_width/height) with the
// origin at the bottom left; viewport points are 0..1 over the camera's own rect. A camera looks
// along its +Z with +X right and +Y up on screen. Scale on the camera's object is ignored.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/names.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh.h"
#include "engine/core/named_enum.h"

namespace sl {

// The tag of the scene's main camera (Camera::main).
inline constexpr Tag k_main_camera_tag{"MainCamera"};

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 get_point(float distance) const { return origin + direction * distance; }
};

// What the camera clears its viewport to before drawing.
enum class ClearFlags { skybox, solid_color, depth_only, nothing };
SL_NAMED_ENUM_CODEC(ClearFlags, "skybox", "solid_color", "depth_only", "nothing")

class Camera : public Component {
  SL_COMPONENT(Camera, Component)

 public:
  static void reflect(TypeBuilder<Camera>& t);
  bool wants_frame_hooks() const override { return false; }
  void joined_world() override;

  float field_of_view = 60;         // vertical, degrees, perspective only
  float near_clip_plane = 0.3f;     // metres in front of the camera
  float far_clip_plane = 1000;
  float depth = 0;                  // draw order: lower first
  Vec4 rect{0, 0, 1, 1};            // normalized viewport x, y, w, h; clipped to the screen
  ClearFlags clear_flags = ClearFlags::skybox;
  Color background_color{0.19f, 0.3f, 0.47f, 1};
  int culling_mask = -1;            // bit n draws layer n
  bool orthographic = false;
  float orthographic_size = 5;      // half the view height in metres
  // A UI object (with a RectTransform) this camera is seen through, like a scope's lens: the
  // camera clears and draws only inside `lens_rect` of that object's screen box (x, y, w, h in
  // 0..1 of the box). Null, or the object inactive, draws the whole viewport.
  Ref<SceneObject> lens;
  Vec4 lens_rect{0, 0, 1, 1};
  // Set when the UI hides everything outside the lens (the scope's black): cameras drawn
  // before this one are then not drawn at all. A camera without a lens that clears its whole
  // screen hides them too, with or without this flag.
  bool covers_below = false;

  // The first enabled camera on an active object tagged "MainCamera", or null.
  static Camera* main(World& world);
  // Every enabled camera on an active object, by depth (ties in creation order).
  static std::vector<Camera*> all(World& world);
  // The same into `out` (cleared first), for callers that keep the buffer from frame to frame.
  static void all(World& world, std::vector<Camera*>& out);
  // Whether any enabled camera whose mask takes `layer` sees the world box.
  static bool any_sees(World& world, int layer, const Bounds& world_bounds);

  // The viewport in pixels: its left/bottom corner and size (at least 1 each way).
  float pixel_x() const;
  float pixel_y() const;
  float pixel_width() const;
  float pixel_height() const;
  float aspect() const;  // pixel_width / pixel_height

  // World -> camera space (left-handed, +Z ahead), no scale.
  Mat4 view_matrix() const;
  // Camera space -> OpenGL clip space (NDC -1..1 on all three axes, near at -1).
  Mat4 projection_matrix() const;

  // x, y in pixels; z is the distance ahead along the view axis (negative behind the camera).
  Vec3 world_to_screen_point(const Vec3& p) const;
  // x, y in 0..1 over the viewport; z as above.
  Vec3 world_to_viewport_point(const Vec3& p) const;
  // The world point at pixel (x, y) and z metres ahead along the view axis.
  Vec3 screen_to_world_point(const Vec3& screen) const;
  Vec3 viewport_to_world_point(const Vec3& viewport) const;
  // A ray from the near plane through the pixel / viewport point.
  Ray screen_point_to_ray(const Vec2& screen) const;
  Ray viewport_point_to_ray(const Vec2& viewport) const;

  // Whether a world box touches the view volume (between the clip planes). The planes are
  // computed once and kept until the camera, its fields or the screen change.
  bool can_see(const Bounds& world_bounds) const;
  // Whether objects on `layer` (0..31) pass the culling mask.
  bool sees_layer(int layer) const { return layer >= 0 && layer < 32 && ((unsigned(culling_mask) >> layer) & 1u); }

 private:
  Vec3 viewport_to_camera(const Vec3& viewport) const;
  const Vec4* clip_planes() const;

  // What the clip planes were computed from; any difference computes them again.
  struct PlaneKey {
    uint32_t pose = 0;  // transform world version; 0 = never computed
    float fov = 0, near_clip = 0, far_clip = 0, ortho_size = 0;
    Vec4 rect{0};
    int screen_w = 0, screen_h = 0;
    bool ortho = false;
    bool operator==(const PlaneKey&) const = default;
  };
  mutable PlaneKey plane_key_;
  mutable Vec4 planes_[6];
};

}  // namespace sl
