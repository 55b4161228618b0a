/*
 * Checks how Camera maps points between world, viewport and screen, which camera counts as the
 * main one, and what a camera or a MeshRenderer reports as visible. The projection tests place a
 * camera with make_camera and compare it with hand-worked pixels on the 1280 x 720 test screen,
 * then hold matrices, rays and points against each other. The lookup and visibility tests load the
 * render_cameras scene or create objects in a chosen order. Many tests change one field, parent or
 * layer after another, so their later expectations depend on the earlier lines.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

// One absolute tolerance serves the three components, so for screen points it is in pixels for x
// and y and in world units for the depth z.
void expect_near(const Vec3& got, const Vec3& want, float tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Each call creates another object in `w`, so a test may hold several cameras at once. The
// reference is to a component of that World and must not be used after it is gone.
Camera& make_camera(World& w, const Vec3& pos = vec3::zero, const Vec3& euler = vec3::zero) {
  SceneObject& o = w.create_object("Cam");
  o.transform().set_position(pos);
  o.transform().set_euler_angles(euler);
  return *o.add_component<Camera>();
}

}  // namespace

TEST(CameraProjection, PointsMapRightUpAndBehind) {
  TestWorld w;  // 1280 x 720
  Camera& cam = make_camera(*w);
  // Half the height and width of the view 10 units ahead, for a 60 degree vertical field of view:
  // 10 * tan(30) is about 5.77, and times 16/9 about 10.26. Points at these offsets must land
  // exactly on the screen's edges, with y growing upward from the bottom.
  const float half_h = 10 * std::tan(30 * k_deg2rad), half_w = half_h * 1280.0f / 720.0f;
  struct Case {
    const char* what;
    Vec3 world;
    Vec3 screen;
  } cases[] = {
      {"ahead", {0, 0, 10}, {640, 360, 10}},
      {"right", {half_w, 0, 10}, {1280, 360, 10}},
      {"up", {0, half_h, 10}, {640, 720, 10}},
      {"left-down corner", {-half_w, -half_h, 10}, {0, 0, 10}},
  };
  for (const Case& c : cases) expect_near(cam.world_to_screen_point(c.world), c.screen, 0.05f, c.what);
  EXPECT_LT(cam.world_to_screen_point({0, 0, -5}).z, 0) << "behind the camera";
  // The z of a screen point is the signed depth along the view axis, not the distance: (3, 4, -5)
  // is about 7.07 away but gives -5.
  EXPECT_NEAR(cam.world_to_screen_point({3, 4, -5}).z, -5, 1e-4f);
}

TEST(CameraProjection, TurnedCameraKeepsLeftHandedScreenAxes) {
  TestWorld w;
  // +90 about Y looks along +X; its right is then -Z.
  Camera& cam = make_camera(*w, {0, 0, 0}, {0, 90, 0});
  expect_near(cam.world_to_screen_point({10, 0, 0}), {640, 360, 10}, 0.05f, "ahead");
  // One unit toward -Z is to the right of this camera, so it must land beyond the middle column at
  // 640. A mirrored axis would put it on the left.
  EXPECT_GT(cam.world_to_screen_point({10, 0, -1}).x, 640);
  EXPECT_GT(cam.world_to_screen_point({10, 1, 0}).y, 360);
  // Pitched down 30 degrees: a point ahead on the horizon shows above the centre.
  Camera& down = make_camera(*w, {0, 0, 0}, {30, 0, 0});
  EXPECT_GT(down.world_to_screen_point({0, 0, 10}).y, 360);
}

TEST(CameraProjection, MatricesAgreeWithScreenMapping) {
  TestWorld w;
  Camera& cam = make_camera(*w, {2, 1, -3}, {10, 25, 0});
  // A rect that is neither full nor centred gives a 640 x 576 pixel area, so the matrices must
  // take their aspect from the rect and not from the whole screen.
  cam.rect = {0.25f, 0.1f, 0.5f, 0.8f};
  for (Vec3 p : {Vec3(0, 0, 5), Vec3(4, 3, 12), Vec3(-2, 0, 30)}) {
    // Viewport coordinates run from 0 to 1 across the rect and clip space from -1 to 1 after the
    // divide by w, so x * 2 - 1 links them: 0.5 becomes 0, the centre.
    const Vec4 clip = cam.projection_matrix() * cam.view_matrix() * Vec4(p, 1);
    const Vec3 ndc = Vec3(clip) / clip.w;
    const Vec3 v = cam.world_to_viewport_point(p);
    EXPECT_NEAR(ndc.x, v.x * 2 - 1, 1e-4f);
    EXPECT_NEAR(ndc.y, v.y * 2 - 1, 1e-4f);
    EXPECT_NEAR(clip.w, v.z, 1e-4f) << "clip w is the view depth";
  }
  // Near maps to -1 and far to +1 in OpenGL depth.
  auto depth_at = [&](float d) {
    // The point goes straight into the projection, without the view matrix, and its z is positive:
    // view space looks along +Z here.
    const Vec4 c = cam.projection_matrix() * Vec4(0, 0, d, 1);
    return c.z / c.w;
  };
  EXPECT_NEAR(depth_at(cam.near_clip_plane), -1, 1e-4f);
  EXPECT_NEAR(depth_at(cam.far_clip_plane), 1, 1e-3f);
}

// Goes from pixel to ray or point and back to the pixel, for several fields of view, rects,
// rotations and an orthographic camera. Some pixels lie outside the smaller rects, such as (100,
// 30) for the one that starts at (640, 360), so the mapping must carry on past the rect's edges
// instead of clamping.
TEST(CameraProjection, ScreenRayAndPointRoundTrip) {
  struct Setup {
    const char* what;
    float fov;
    Vec4 rect;
    Vec3 pos, euler;
    bool ortho;
  } setups[] = {
      {"identity", 60, {0, 0, 1, 1}, {0, 0, 0}, {0, 0, 0}, false},
      {"scope zoom", 8, {0, 0, 1, 1}, {5, 2, -7}, {-5, 140, 0}, false},
      {"wide in a corner", 90, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 10, 0}, {60, -45, 0}, false},
      {"rolled", 50, {0.1f, 0, 0.4f, 1}, {1, 1, 1}, {0, 0, 30}, false},
      {"orthographic", 60, {0, 0, 1, 1}, {0, 3, 0}, {90, 0, 0}, true},
  };
  const Vec2 screens[] = {{640, 360}, {700, 500}, {1000, 650}, {900, 400}, {100, 30}};
  for (const Setup& s : setups) {
    TestWorld w;
    Camera& cam = make_camera(*w, s.pos, s.euler);
    cam.field_of_view = s.fov;
    cam.rect = s.rect;
    cam.orthographic = s.ortho;
    for (Vec2 px : screens) {
      const std::string what = fmt::format("{} at ({}, {})", s.what, px.x, px.y);
      const Ray ray = cam.screen_point_to_ray(px);
      EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f) << what;
      // 25 is a distance along the ray, not a view depth, so only x and y are compared on the way
      // back.
      const Vec3 back = cam.world_to_screen_point(ray.get_point(25));
      EXPECT_NEAR(back.x, px.x, 0.02f) << what;
      EXPECT_NEAR(back.y, px.y, 0.02f) << what;
      // Here the third component, 40, is the view depth, and it must come back unchanged along
      // with the pixel.
      const Vec3 p = cam.screen_to_world_point({px, 40});
      expect_near(cam.world_to_screen_point(p), {px, 40}, 0.02f, what);
      // The ray passes through that point.
      const Vec3 to_p = p - ray.origin;
      // With a unit direction, the length of the cross product is the distance from the point to
      // the ray's line. The tolerance grows with the distance from the origin, as the float error
      // does.
      EXPECT_NEAR(glm::length(glm::cross(to_p, ray.direction)), 0, 2e-3f * glm::length(to_p)) << what;
    }
  }
}

TEST(CameraViewport, RectMapsIntoItsSubRectangle) {
  TestWorld w;
  Camera& cam = make_camera(*w);
  cam.rect = {0.5f, 0, 0.5f, 0.5f};  // bottom-right quarter
  EXPECT_FLOAT_EQ(cam.pixel_x(), 640);
  EXPECT_FLOAT_EQ(cam.pixel_y(), 0);
  EXPECT_FLOAT_EQ(cam.pixel_width(), 640);
  EXPECT_FLOAT_EQ(cam.pixel_height(), 360);
  EXPECT_FLOAT_EQ(cam.aspect(), 640.0f / 360.0f);
  expect_near(cam.world_to_screen_point({0, 0, 10}), {960, 180, 10}, 0.05f, "centre of the quarter");
  expect_near(cam.world_to_viewport_point({0, 0, 10}), {0.5f, 0.5f, 10}, 1e-4f, "viewport centre");
  // The ray through the quarter's centre is the view axis.
  const Ray r = cam.screen_point_to_ray({960, 180});
  expect_near(r.direction, {0, 0, 1}, 1e-5f, "axis");
  // Rays start on the near plane and not at the camera's position. The camera sits at the origin
  // looking along +Z, so the origin's z is the near distance itself.
  EXPECT_NEAR(r.origin.z, cam.near_clip_plane, 1e-5f);

  // The rect would span 0.75 to 1.25 of the width; the part up to 1 remains, 0.25 * 1280 = 320
  // pixels. On the 1920 wide screen set below, the left edge moves to 0.75 * 1920 = 1440.
  cam.rect = {0.75f, 0, 0.5f, 1};  // hangs off the right edge: clipped
  EXPECT_FLOAT_EQ(cam.pixel_width(), 320);
  w->set_screen_size(1920, 1080);
  EXPECT_FLOAT_EQ(cam.pixel_x(), 1440);
  EXPECT_FLOAT_EQ(cam.pixel_height(), 1080);
}

TEST(CameraLookup, MainPicksByTagAndSkipsDisabled) {
  TestWorld w;
  w.load("render_cameras");
  auto* scope = w->find_path("Player/Scope")->get_component<Camera>();
  auto* spare = w->find("Spare")->get_component<Camera>();
  auto* overlay = w->find("Overlay")->get_component<Camera>();
  EXPECT_EQ(Camera::main(*w), scope) << "Spare is tagged first but disabled";
  EXPECT_EQ(scope->clear_flags, ClearFlags::solid_color);
  EXPECT_EQ(overlay->clear_flags, ClearFlags::depth_only);
  EXPECT_EQ(Camera::all(*w), (std::vector<Camera*>{scope, overlay})) << "sorted by depth, disabled left out";

  // Camera lookup asks for the active state through the parents, so switching off Player takes its
  // child Scope out without touching the camera itself.
  w->find("Player")->set_active(false);
  EXPECT_EQ(Camera::main(*w), nullptr) << "an inactive parent hides the scope";
  spare->set_enabled(true);
  EXPECT_EQ(Camera::main(*w), spare);
  EXPECT_EQ(Camera::all(*w), (std::vector<Camera*>{spare, overlay}));
}

// Cameras are listed as they join the World, so a behaviour's awake that looks for the main
// camera finds one further down the same file, as a search of the scene did.
TEST(CameraLookup, FoundBeforeItsOwnAwakeAndInCreationOrder) {
  TestWorld w;
  SceneObject& rig = w->create_object("Rig");
  rig.set_active(false);
  SceneObject& late = w->create_object("Late", &rig);
  late.set_tag("MainCamera");
  late.add_component<Camera>()->depth = 1;
  SceneObject& early = w->create_object("Early");
  early.set_tag("MainCamera");
  EXPECT_EQ(Camera::main(*w), nullptr) << "the only camera sits under an inactive object";
  // Rig has no tag, so its camera can enter the list but not become the main one. It must come
  // ahead of Late's, whose depth is 1.
  auto* added = rig.add_component<Camera>();  // an older object gets its camera last
  EXPECT_EQ(Camera::all(*w), std::vector<Camera*>{}) << "still inactive";
  rig.set_active(true);
  EXPECT_EQ(Camera::all(*w), (std::vector<Camera*>{added, late.get_component<Camera>()}));
  auto* e = early.add_component<Camera>();
  EXPECT_EQ(Camera::main(*w), late.get_component<Camera>()) << "Late was made before Early";
  w->destroy(late);
  // The lookups are checked after a step has run, with the destroyed camera gone from both the
  // main choice and the list.
  w.step();
  EXPECT_EQ(Camera::main(*w), e);
  EXPECT_EQ(Camera::all(*w), (std::vector<Camera*>{added, e}));
}

TEST(CameraLookup, BadClearFlagsNameIsReported) {
  TestWorld w;
  SceneObject& o = w->create_object("c");
  auto* cam = o.add_component<Camera>();
  // Goes through the reflected field, the path by which names in a file become enum values, and
  // not through the member.
  const FieldInfo* f = Camera::static_type().find_field("clear_flags");
  ASSERT_NE(f, nullptr);
  NullLoadContext ctx;
  std::string err;
  EXPECT_FALSE(f->load(cam, Json("sky"), ctx, err));
  // The message has to name the accepted values, so a wrong name in a file can be put right from
  // the error alone.
  EXPECT_NE(err.find("solid_color"), std::string::npos) << err;
  EXPECT_TRUE(f->load(cam, Json("nothing"), ctx, err));
  EXPECT_EQ(cam->clear_flags, ClearFlags::nothing);
  EXPECT_EQ(f->save(cam, NullSaveContext{}), Json("nothing"));
}

TEST(CameraCulling, FrustumTestsBoxes) {
  TestWorld w;
  Camera& cam = make_camera(*w);
  cam.far_clip_plane = 100;
  // The view is about 10.26 wide to each side at depth 10. A box centred at x 10.8 with extent 1
  // begins at 9.8 and is partly inside; one at 30 is far out. The box around the camera has its
  // eight corners outside the view, so a test that looked for a corner inside would wrongly reject
  // it.
  struct Case {
    const char* what;
    Bounds box;
    bool seen;
  } cases[] = {
      {"ahead", {{0, 0, 10}, {0.5f, 0.5f, 0.5f}}, true},
      {"behind", {{0, 0, -10}, {0.5f, 0.5f, 0.5f}}, false},
      {"off to the right", {{30, 0, 10}, {0.5f, 0.5f, 0.5f}}, false},
      {"straddles the right edge", {{10.8f, 0, 10}, {1, 1, 1}}, true},
      {"past the far plane", {{0, 0, 120}, {1, 1, 1}}, false},
      {"inside the near plane", {{0, 0, 0.1f}, {0.05f, 0.05f, 0.05f}}, false},
      {"around the camera", {{0, 0, 0}, {50, 50, 50}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(cam.can_see(c.box), c.seen) << c.what;
}

// The clip planes are kept between calls; whatever they depend on must renew them.
TEST(CameraCulling, KeptPlanesFollowEveryChange) {
  TestWorld w;
  SceneObject& rig = w->create_object("Rig");
  Camera& cam = make_camera(*w);
  cam.transform().set_parent(&rig.transform());
  // The box's left side is at x 11.5, while the view reaches about 10.78 at the box's far side, z
  // 10.5. At 90 degrees the half width at depth 10 grows to about 17.8, which takes the box in.
  const Bounds right{{12, 0, 10}, {0.5f, 0.5f, 0.5f}};  // just outside a 60 degree view at 16:9
  EXPECT_FALSE(cam.can_see(right));
  cam.field_of_view = 90;
  EXPECT_TRUE(cam.can_see(right));
  cam.field_of_view = 60;
  EXPECT_FALSE(cam.can_see(right));
  // Only the parent's transform changes, so planes renewed just on changes to the camera's own
  // fields or local transform would stay stale. The box lies about 50 degrees to the right; after
  // the turn it is about 20 degrees off the axis, within the 45.7 degree half width.
  rig.transform().set_euler_angles({0, 30, 0});  // the parent turns the camera toward it
  EXPECT_TRUE(cam.can_see(right));
  rig.transform().set_euler_angles({0, 0, 0});
  w->set_screen_size(2400, 720);  // a wider screen widens the view
  EXPECT_TRUE(cam.can_see(right));
  // Half of the 2400 pixels leaves 1200 x 720, a half width of about 9.6 at depth 10, so the box
  // falls outside again.
  cam.rect = {0, 0, 0.5f, 1};
  EXPECT_FALSE(cam.can_see(right));
  cam.far_clip_plane = 5;
  EXPECT_FALSE(cam.can_see({{0, 0, 10}, {0.5f, 0.5f, 0.5f}}));
}

TEST(CameraCulling, VisibilityFollowsLayersMasksAndCameras) {
  TestWorld w;
  w.load("render_cameras");
  auto* crate = w->find("Crate")->get_component<MeshRenderer>();    // layer 0
  auto* marker = w->find("Marker")->get_component<MeshRenderer>();  // layer 8
  auto* scope = w->find_path("Player/Scope")->get_component<Camera>();
  auto* overlay = w->find("Overlay")->get_component<Camera>();
  EXPECT_TRUE(scope->sees_layer(0));
  EXPECT_FALSE(scope->sees_layer(8));
  EXPECT_TRUE(overlay->sees_layer(8));
  EXPECT_FALSE(overlay->sees_layer(0));
  EXPECT_TRUE(crate->is_visible());
  EXPECT_TRUE(marker->is_visible()) << "the overlay's mask takes layer 8";

  overlay->set_enabled(false);
  EXPECT_FALSE(marker->is_visible()) << "the scope masks layer 8 out";
  // Moves the marker to the layer that the scope draws, so it is seen again although the overlay
  // is still off.
  marker->object().set_layer(0);
  EXPECT_TRUE(marker->is_visible());

  crate->transform().set_position({0, 0, -10});
  EXPECT_FALSE(crate->is_visible()) << "behind every camera";
  // The crate stays at z -10 and the camera turns round to it: visibility is worked out from the
  // cameras as they stand now.
  scope->transform().set_euler_angles({0, 180, 0});
  EXPECT_TRUE(crate->is_visible());
  crate->set_enabled(false);
  EXPECT_FALSE(crate->is_visible()) << "a disabled renderer draws nothing";
}

}  // namespace sl::test
