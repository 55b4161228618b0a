// Pictures of small fixture scenes drawn offscreen, checked pixel by pixel.
#include <gtest/gtest.h>

#include "engine/backends/sdl/gl_renderer.h"
#include "engine/backends/sdl/sdl_window.h"
#include "engine/anim/animation.h"
#include "engine/render/camera.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/thermal_vision.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

constexpr int k_w = 320, k_h = 180;

class GlRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WindowConfig cfg;
    cfg.width = k_w;
    cfg.height = k_h;
    cfg.offscreen = true;
    std::string err;
    window_ = SdlWindow::open(cfg, err).release();
    if (window_) renderer_ = GlRenderer::create(window_->is_gles(), SCOPELINE_TEST_FIXTURES, err).release();
    error_ = err;
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(window_ && renderer_) << error_;
    renderer_->set_quality(RenderQuality::medium);
  }
  void redraw(TestWorld& w) {
    renderer_->render(*w, window_->drawable_width(), window_->drawable_height());
    pixels_ = window_->read_pixels();
  }
  // The pixel where a world point is drawn by the main camera.
  std::array<int, 3> at_world(TestWorld& w, const Vec3& p) const {
    Vec3 s = Camera::main(*w)->world_to_screen_point(p);
    return at(int(std::lround(s.x)), int(std::lround(s.y)));
  }

  // Loads a fixture scene, runs a frame and draws it.
  void draw(TestWorld& w, const std::string& scene) {
    w->set_screen_size(window_->drawable_width(), window_->drawable_height());
    w.load(scene);
    w.step(1);
    renderer_->render(*w, window_->drawable_width(), window_->drawable_height());
    pixels_ = window_->read_pixels();
  }
  // Pixel at x, y with the origin at the bottom left, as the game counts.
  std::array<int, 3> at(int x, int y) const {
    size_t i = (size_t(y) * size_t(window_->drawable_width()) + size_t(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  // Centre of the pixels of one pure colour channel (r, g or b), or {-1, -1}.
  Vec2 centroid(int channel) const {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < window_->drawable_height(); ++y)
      for (int x = 0; x < window_->drawable_width(); ++x) {
        auto p = at(x, y);
        if (p[size_t(channel)] > 200 && p[size_t((channel + 1) % 3)] < 60 && p[size_t((channel + 2) % 3)] < 60) {
          sx += x;
          sy += y;
          ++n;
        }
      }
    return n ? Vec2(float(sx / n), float(sy / n)) : Vec2(-1, -1);
  }

  static SdlWindow* window_;
  static GlRenderer* renderer_;
  static std::string error_;
  std::vector<unsigned char> pixels_;
};
SdlWindow* GlRendererTest::window_ = nullptr;
GlRenderer* GlRendererTest::renderer_ = nullptr;
std::string GlRendererTest::error_;

TEST_F(GlRendererTest, AxesLandWhereTheCameraMathSays) {
  TestWorld w;
  Camera* cam = nullptr;
  draw(w, "gl_axes");
  cam = Camera::main(*w);
  ASSERT_TRUE(cam);
  Vec2 red = centroid(0), green = centroid(1);
  // +X draws right of centre, +Y above it.
  EXPECT_GT(red.x, k_w * 0.6f);
  EXPECT_NEAR(red.y, k_h / 2.0f, 3);
  EXPECT_GT(green.y, k_h * 0.6f);
  EXPECT_NEAR(green.x, k_w / 2.0f, 3);
  // Where world_to_screen_point says each object is, that is where it was drawn.
  Vec3 r = cam->world_to_screen_point(w->find("Right")->transform().position());
  Vec3 g = cam->world_to_screen_point(w->find("Up")->transform().position());
  EXPECT_NEAR(red.x, r.x, 2);
  EXPECT_NEAR(red.y, r.y, 2);
  EXPECT_NEAR(green.x, g.x, 2);
  EXPECT_NEAR(green.y, g.y, 2);
  // Layer 9 is drawn while the mask takes it, and hidden once it does not.
  EXPECT_GE(centroid(2).x, 0);
  cam->culling_mask = ~(1 << 9);
  renderer_->render(*w, k_w, k_h);
  pixels_ = window_->read_pixels();
  EXPECT_LT(centroid(2).x, 0);
  EXPECT_GE(centroid(0).x, 0);
}

TEST_F(GlRendererTest, SecondCameraDrawsInItsViewport) {
  TestWorld w;
  draw(w, "gl_viewport");
  // The inset covers the top-right quarter and nothing else.
  EXPECT_EQ(at(k_w - 5, k_h - 5)[0], 255);
  EXPECT_EQ(at(k_w * 3 / 4 + 3, k_h * 3 / 4 + 3)[0], 255);
  EXPECT_EQ(at(k_w * 3 / 4 - 3, k_h * 3 / 4 + 3)[0], 0);
  EXPECT_EQ(at(k_w * 3 / 4 + 3, k_h * 3 / 4 - 3)[0], 0);
  EXPECT_EQ(at(5, 5)[0], 0);
}

TEST_F(GlRendererTest, HalfFilledImageCoversHalfItsRectangle) {
  TestWorld w;
  draw(w, "gl_fill");
  // The bar is 200x40 canvas units on a 320x180 reference at 320x180: centred, from x 60 to 260.
  int lit = 0;
  int row = k_h / 2;
  for (int x = 0; x < k_w; ++x) lit += at(x, row)[0] > 128;
  EXPECT_NEAR(lit, 100, 2);
  EXPECT_GT(at(61, row)[0], 128);
  EXPECT_GT(at(158, row)[0], 128);
  EXPECT_LT(at(162, row)[0], 128);
}

TEST_F(GlRendererTest, PosedJointMovesItsVerticesAndClipsFromTheModelPoseIt) {
  TestWorld w;
  draw(w, "gl_skin");
  auto* skin = w->find("Body")->get_component<SkinnedMeshRenderer>();
  ASSERT_TRUE(skin);
  SceneObject* tip = skin->bone("tip");
  ASSERT_TRUE(tip);
  // The bones are children made at rest: "root" below the body, "tip" one metre above it.
  EXPECT_EQ(w->find("Body")->transform().find("root/tip"), &tip->transform());
  EXPECT_NEAR(tip->transform().position().y, 0, 1e-4);
  // At rest the bar stands straight: its top (red from the vertex colours) is above the tip.
  const Vec3 top_rest = tip->transform().position() + Vec3(0, 0.8f, 0);
  EXPECT_GT(at_world(w, top_rest)[0], 200);
  // A quarter turn of the tip bone about Z lays the top segment flat; the bottom stays.
  tip->transform().set_local_rotation(quat_from_euler({0, 0, 90}));
  redraw(w);
  const Vec3 top_bent = tip->transform().position() + tip->transform().up() * 0.8f;
  EXPECT_GT(std::abs(top_bent.x), 0.7f);
  EXPECT_GT(at_world(w, top_bent)[0], 200);
  EXPECT_LT(at_world(w, top_rest)[0], 60);
  EXPECT_GT(at_world(w, Vec3(0, -0.5f, 0))[0], 200);

  // The model's own clips, linear and stepped, drive the same bone.
  auto* anim = w->find("Body")->get_component<Animation>();
  ASSERT_TRUE(anim);
  tip->transform().set_local_rotation(Quat(1, 0, 0, 0));
  struct Row {
    const char* clip;
    float seconds;
    float degrees;  // about Z, expected
  } rows[] = {{"skin_bar@bend", 0.5f, 45}, {"skin_bar@snap", 0.5f, 0}, {"skin_bar@bend", 0.99f, 89.1f}};
  for (const Row& r : rows) {
    ASSERT_TRUE(anim->play(r.clip)) << r.clip;
    w.step(int(std::lround(r.seconds * 100)), 0.01f);
    float deg = glm::degrees(glm::angle(tip->transform().local_rotation()));
    EXPECT_NEAR(deg, r.degrees, 2.0f) << r.clip << " at " << r.seconds;
    anim->stop();
  }
}

TEST_F(GlRendererTest, CasterDarkensTheGroundBehindIt) {
  TestWorld w;
  draw(w, "gl_shadow");
  // The sun travels toward +X and down: the box's shadow falls on +X, the -X side stays lit.
  const Vec3 shade{1.8f, 0, 0}, sunny{-2.5f, 0, 0};
  int dark = at_world(w, shade)[0], lit = at_world(w, sunny)[0];
  EXPECT_LT(dark + 40, lit) << "shadow " << dark << " lit " << lit;
  // Low quality draws no shadow map: both read the same.
  renderer_->set_quality(RenderQuality::low);
  redraw(w);
  EXPECT_NEAR(at_world(w, shade)[0], at_world(w, sunny)[0], 3);
  EXPECT_EQ(renderer_->last_frame().shadow_draws, 0);
}

// Without point lights and shadows the light is worked out at the corners: a lit face reads as
// it does lit in every pixel (a point light far out of range forces that path).
TEST_F(GlRendererTest, CornerLightingMatchesPixelLighting) {
  TestWorld w;
  renderer_->set_quality(RenderQuality::low);
  draw(w, "gl_shadow");
  const Vec3 points[] = {{-2.5f, 0, 0}, {0, 3.0f, 0}, {-1.0f, 1.5f, -1.0f}, {2.5f, 0, 2.5f}};
  std::vector<std::array<int, 3>> corner;
  for (const Vec3& p : points) corner.push_back(at_world(w, p));
  SceneObject& lamp = w->create_object("Lamp");
  lamp.transform().set_position({0, -500, 0});
  auto* l = lamp.add_component<Light>();
  l->light_type = LightType::point;
  l->range = 0.01f;
  redraw(w);
  for (size_t i = 0; i < std::size(points); ++i) {
    auto px = at_world(w, points[i]);
    EXPECT_GT(px[0], 20) << "point " << i << " is lit";
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(px[c], corner[i][c], 2) << "point " << i << " channel " << c;
  }
}

// The static scenery's shadow depth is kept between frames; what moves is drawn over it each
// frame, and a turned sun or a changed caster draws the scenery again.
TEST_F(GlRendererTest, KeptSceneryShadowFollowsTheSunAndWhatMoves) {
  TestWorld w;
  draw(w, "gl_shadow_cache");
  // A box 1.5 m up shades the ground 1.8 m downwind of it; 2.3 m upwind is lit.
  float downwind = 1.8f;
  auto shaded = [&](const Vec3& box) {
    const Vec3 foot = box - Vec3(0, 1.5f, 0), wind(downwind, 0, 0);
    return at_world(w, foot + wind)[0] + 40 < at_world(w, foot - wind * (2.3f / 1.8f))[0];
  };
  const Vec3 wall = w->find("Wall")->transform().position();
  Transform& crate = w->find("Crate")->transform();
  EXPECT_FALSE(renderer_->last_frame().shadow_cached);
  EXPECT_TRUE(shaded(wall));
  EXPECT_TRUE(shaded(crate.position()));

  redraw(w);
  EXPECT_TRUE(renderer_->last_frame().shadow_cached);
  EXPECT_TRUE(shaded(wall));
  EXPECT_TRUE(shaded(crate.position()));

  // The crate moves while the scenery's depth is kept: its shadow goes with it.
  const Vec3 old_shadow = crate.position() + Vec3(1.8f, -1.5f, 0);
  crate.set_position(crate.position() + Vec3(0, 0, -1.5f));
  redraw(w);
  EXPECT_TRUE(renderer_->last_frame().shadow_cached);
  EXPECT_TRUE(shaded(wall));
  EXPECT_TRUE(shaded(crate.position()));
  EXPECT_GT(at_world(w, old_shadow)[0], at_world(w, wall + Vec3(1.8f, -1.5f, 0))[0] + 40);

  // The sun turns to travel toward -X: both shadows cross over.
  w->find("Sun")->transform().set_euler_angles({45, -90, 0});
  downwind = -1.8f;
  redraw(w);
  EXPECT_FALSE(renderer_->last_frame().shadow_cached);
  EXPECT_TRUE(shaded(wall));
  EXPECT_TRUE(shaded(crate.position()));

  // A wall that stops casting takes its shadow with it.
  w->find("Wall")->get_component<MeshRenderer>()->cast_shadows = false;
  redraw(w);
  EXPECT_FALSE(renderer_->last_frame().shadow_cached);
  EXPECT_FALSE(shaded(wall));
  EXPECT_TRUE(shaded(crate.position()));
}

TEST_F(GlRendererTest, AntiAliasedEdgesHaveIntermediateValues) {
  TestWorld w;
  auto partial = [&] {
    int n = 0;
    for (int x = 0; x < k_w; ++x)
      for (int y = k_h / 2 - 20; y < k_h / 2 + 20; ++y) {
        int v = at(x, y)[0];
        n += v > 30 && v < 225;
      }
    return n;
  };
  draw(w, "gl_edge");
  // High multisamples, or smooths after drawing without multisampling; low and medium draw
  // stair steps.
  struct Row {
    RenderQuality quality;
    bool multisampling;
    bool smooth;
  } rows[] = {{RenderQuality::high, true, true}, {RenderQuality::high, false, true}, {RenderQuality::medium, true, false}, {RenderQuality::low, true, false}};
  for (const Row& r : rows) {
    renderer_->set_quality(r.quality);
    renderer_->set_multisampling(r.multisampling);
    redraw(w);
    SCOPED_TRACE(std::string(render_quality_name(r.quality)) + (r.multisampling ? "" : " without multisampling"));
    if (r.smooth) EXPECT_GT(partial(), 40);
    else EXPECT_EQ(partial(), 0);
  }
  renderer_->set_multisampling(true);
}

// A bar exactly one pixel row high (a railing, a wire far off) has no luma change along either
// axis at its pixels: the smoothing must leave it as bright as it is, not blend it with nothing.
TEST_F(GlRendererTest, AOnePixelLineKeepsItsColourThroughTheSmoothing) {
  TestWorld w;
  draw(w, "gl_edge");
  const float px = 2 * 10 * std::tan(glm::radians(30.0f)) / float(k_h);  // a pixel at the box's depth
  Transform& bar = w->find("Tilted")->transform();
  bar.set_local_rotation(Quat(1, 0, 0, 0));
  bar.set_local_scale({6, px, 0.01f});
  bar.set_position({0, 0.5f * px, 0.005f});  // over pixel row k_h / 2 alone
  // High without multisampling smooths with the pass.
  renderer_->set_quality(RenderQuality::high);
  renderer_->set_multisampling(false);
  redraw(w);
  renderer_->set_multisampling(true);
  EXPECT_GT(at(k_w / 2, k_h / 2)[0], 225);
  EXPECT_LT(at(k_w / 2, k_h / 2 + 1)[0], 30);
}

TEST_F(GlRendererTest, EmissiveAndCutoutMaterials) {
  TestWorld w;
  draw(w, "gl_materials");
  struct Row {
    const char* object;
    std::array<int, 3> expected;
  } rows[] = {
      {"Glow", {0, 255, 0}},   // no light at all: only its emission shows
      {"Dark", {0, 0, 0}},     // lit, unlit by anything
      {"CutAway", {0, 0, 0}},  // alpha 0.2 under the cutoff: a hole
      {"CutKept", {0, 0, 0}},  // alpha 0.8 kept, but no light: black, not a hole (checked below)
  };
  for (const Row& r : rows) {
    auto px = at_world(w, w->find(r.object)->transform().position());
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[size_t(c)], r.expected[size_t(c)], 3) << r.object << " channel " << c;
  }
  // With an ambient light the kept cutout shows blue and the hole still shows the background.
  w->service<RenderSettings>()->ambient_light = {1, 1, 1, 1};
  redraw(w);
  EXPECT_GT(at_world(w, w->find("CutKept")->transform().position())[2], 200);
  EXPECT_LT(at_world(w, w->find("CutAway")->transform().position())[0], 10);
}

TEST_F(GlRendererTest, ScopeLensDrawsOnlyItsLensAndHidesTheCameraBelow) {
  TestWorld w;
  draw(w, "gl_lens");
  // The lens is the middle half of a 100 x 100 box at the centre: 50 x 50 pixels.
  EXPECT_EQ(at(k_w / 2, k_h / 2), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(at(k_w / 2 + 40, k_h / 2), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(renderer_->last_frame().skipped_cameras, 1);
  EXPECT_EQ(renderer_->last_frame().camera_pixels, 50 * 50);
  // Without covers_below the wide view still draws under it; without an active lens the scope
  // fills its viewport and hides the wide view by itself.
  auto* scope = w->find("Scope")->get_component<Camera>();
  scope->covers_below = false;
  redraw(w);
  EXPECT_EQ(at(k_w / 2 + 40, k_h / 2), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(renderer_->last_frame().skipped_cameras, 0);
  w->find("Lens")->set_active(false);
  redraw(w);
  EXPECT_EQ(at(k_w / 2 + 40, k_h / 2), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(renderer_->last_frame().skipped_cameras, 1);
}

TEST_F(GlRendererTest, StaticSceneryMergesByMaterialAndFollowsItsSet) {
  TestWorld w;
  renderer_->set_quality(RenderQuality::low);  // no anti-aliasing pass among the draws
  draw(w, "gl_static");
  // Four meshes, two materials: two draws, each object where it stands.
  EXPECT_EQ(renderer_->last_frame().draw_calls, 2);
  for (const char* name : {"A", "B"}) EXPECT_GT(at_world(w, w->find(name)->transform().position())[0], 200) << name;
  for (const char* name : {"C", "D"}) EXPECT_GT(at_world(w, w->find(name)->transform().position())[1], 200) << name;
  // Switching one off rebuilds its merge without it.
  w->find("B")->get_component<MeshRenderer>()->set_enabled(false);
  redraw(w);
  EXPECT_LT(at_world(w, w->find("B")->transform().position())[0], 60);
  EXPECT_GT(at_world(w, w->find("A")->transform().position())[0], 200);
  EXPECT_EQ(renderer_->last_frame().draw_calls, 2);
}

TEST_F(GlRendererTest, FarFormsTakeOverBeyondTheirDistanceUnlessTheCameraZooms) {
  TestWorld w;
  renderer_->set_quality(RenderQuality::low);  // the main pass's triangles only
  draw(w, "gl_lod");
  std::string err;
  auto tris = [&](const char* mesh) { return int(w->assets().load<Mesh>(mesh, err)->triangle_count()); };
  const int full = tris("sphere") + tris("cylinder"), far = 2 * tris("box");
  ASSERT_NE(full, far);
  // A moving renderer and a static one, each with the box as its far form from 50 m.
  struct Row {
    const char* what;
    float camera_z, fov;
    int triangles;
  } rows[] = {
      {"near", -10, 60, full},
      {"past the far distance", -100, 60, far},
      {"as far, through a 10-degree scope", -100, 10, full},
      {"further, through the scope", -400, 10, far},
  };
  auto* cam = Camera::main(*w);
  for (const Row& r : rows) {
    cam->transform().set_position({0, 0, r.camera_z});
    cam->field_of_view = r.fov;
    redraw(w);
    EXPECT_EQ(renderer_->last_frame().triangles, r.triangles) << r.what;
    EXPECT_GT(at_world(w, w->find("Still")->transform().position())[0], 100) << r.what << ": still drawn";
  }
}

TEST_F(GlRendererTest, ATexturedParticleIsRoundAPlainOneSquare) {
  TestWorld w;
  renderer_->set_quality(RenderQuality::low);  // no anti-aliasing pass to soften the corners
  draw(w, "gl_particles");
  // Both are 2 m across and face the camera; near a corner of its square the puff's picture is clear.
  struct Row {
    const char* object;
    bool round;
  } rows[] = {{"Puff", true}, {"Square", false}};
  for (const Row& r : rows) {
    const Vec3 c = w->find(r.object)->transform().position();
    EXPECT_GT(at_world(w, c)[0], 200) << r.object << ": lit in the middle";
    EXPECT_GT(at_world(w, c + Vec3(0.75f, 0, 0))[0], r.round ? 20 : 200) << r.object << ": lit three quarters out along an axis";
    const int corner = at_world(w, c + Vec3(0.8f, 0.8f, 0))[0];
    if (r.round) EXPECT_LT(corner, 10) << r.object << ": a corner of its square is background";
    else EXPECT_GT(corner, 200) << r.object;
  }
}


// The scope camera sees its lens as heat; the wide view around the lens keeps its colours.
TEST_F(GlRendererTest, HeatViewShowsTheSceneColdAndHeatHotInsideTheLensOnly) {
  TestWorld w;
  draw(w, "gl_thermal");
  auto* tv = w->find("Scope")->get_component<ThermalVision>();
  ASSERT_TRUE(tv);
  auto px = [&](const char* name) { return at_world(w, w->find(name)->transform().position()); };
  auto c255 = [](const Color& c, int ch) { return int(std::lround((ch == 0 ? c.r : ch == 1 ? c.g : c.b) * 255)); };
  // Blue-grey: bluer than red, and within the cold..cool range channel by channel.
  auto cool = [&](std::array<int, 3> p) {
    bool in = p[2] > p[0] + 10;
    for (int ch = 0; ch < 3; ++ch) in = in && p[size_t(ch)] >= c255(tv->cold_color, ch) - 3 && p[size_t(ch)] <= c255(tv->cool_color, ch) + 3;
    return in;
  };
  auto hot = [&](std::array<int, 3> p) {
    bool in = true;
    for (int ch = 0; ch < 3; ++ch) in = in && std::abs(p[size_t(ch)] - c255(tv->hot_color, ch)) <= 6;
    return in;
  };
  const std::array<int, 3> red{255, 0, 0};
  for (RenderQuality q : {RenderQuality::low, RenderQuality::medium, RenderQuality::high}) {
    renderer_->set_quality(q);
    redraw(w);
    const char* name = render_quality_name(q);
    EXPECT_TRUE(cool(px("Dim"))) << name << ": the dim box";
    EXPECT_TRUE(cool(at(70, 130))) << name << ": the sky in the lens";
    EXPECT_TRUE(hot(px("Glow"))) << name << ": the emissive box";
    EXPECT_TRUE(hot(px("Heat"))) << name << ": the heat material";
    // Outside the lens the wide camera draws the same emissive material white, on its red.
    for (int v : px("Outside")) EXPECT_GT(v, 240) << name;
    EXPECT_EQ(at(5, 5), red) << name;
  }
  // A low threshold counts the dim box hot, orange rather than blue.
  renderer_->set_quality(RenderQuality::medium);
  tv->hot_threshold = 0.1f;
  redraw(w);
  auto dim = px("Dim");
  EXPECT_GT(dim[0], 200);
  EXPECT_GT(dim[0], dim[2] + 100);
  // Switched off, the lens shows the normal colours: a grey box, a white glow, the pale sky.
  tv->set_enabled(false);
  redraw(w);
  dim = px("Dim");
  EXPECT_NEAR(dim[0], dim[2], 3);
  EXPECT_GT(dim[0], 30);
  for (int v : px("Glow")) EXPECT_GT(v, 240);
  auto sky = at(70, 130);
  EXPECT_NEAR(sky[0], 0x80, 3);
  EXPECT_NEAR(sky[2], 0xa0, 3);
}


// Closed meshes lose their hidden faces, whichever way they are wound or placed: seen from the
// sun's side, each shows its lit near face, never its unlit far one from inside.
TEST_F(GlRendererTest, ClosedMeshesShowTheirNearFacesWoundAndPlacedAnyWay) {
  TestWorld w;
  // Spheres: enough triangles that their closed faces are drawn culled.
  auto inside_out = std::make_shared<Mesh>(*Mesh::primitive("sphere"));
  for (size_t t = 0; t + 2 < inside_out->indices.size(); t += 3) std::swap(inside_out->indices[t + 1], inside_out->indices[t + 2]);
  ASSERT_EQ(inside_out->closed_facing().front(), -1);
  w->assets().add<Mesh>("sphere_inside_out", inside_out);
  for (RenderQuality q : {RenderQuality::low, RenderQuality::medium}) {
    renderer_->set_quality(q);
    draw(w, "gl_cull");
    for (const char* name : {"Plain", "InsideOut", "Mirrored", "PairUp", "PairDown", "StaticInsideOut", "StaticMirrored"}) {
      // The middle of the face toward the camera (and the sun behind it).
      const Vec3 near_face = w->find(name)->transform().position() - Vec3(0, 0, 0.45f);
      EXPECT_GT(at_world(w, near_face)[0], 150) << name << " at " << render_quality_name(q);
    }
  }
}

}  // namespace
}  // namespace sl::test
