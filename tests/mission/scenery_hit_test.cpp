// Scenery answering a round (fixture scene mission_surfaces): the hole lies flat on the struck
// face, and the dust takes the colour of what was struck.
#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "mission/AMBGameController.h"
#include "mission/HitEvent.h"
#include "mission/scenery_hit.h"
#include "support/test_world.h"

namespace {

// The fixture templates' colours: #11223344 (dust) and #ffd27aff (sparks).
const sl::Color k_dust{0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x44 / 255.0f};
const sl::Color k_sparks{1, 0xd2 / 255.0f, 0x7a / 255.0f, 1};

// The constructor runs one frame after the load, so the scene's objects have started before a
// round lands.
struct Scene {
  sl::test::TestWorld w;
  Scene() {
    w.load("mission_surfaces");
    w.step(1);
  }
  // A round landing on `target` at `point` with the surface normal `normal`, walked up from the collider.
  sl::SceneObject* hit(const std::string& target, const sl::Vec3& point, const sl::Vec3& normal) {
    // Only the fields set below are filled in; the event's other fields keep their defaults.
    Ambush::HitEvent e;
    e.point = point;
    e.normal = normal;
    e.collider = sl::Ref<sl::SceneObject>(w->find(target));
    e.controller = sl::Ref<Ambush::AMBGameController>(w->find("Env")->get_component<Ambush::AMBGameController>());
    return Ambush::deliver_hit(e);
  }
  // Expects exactly one object with the tag but still returns when that fails: null for none, the
  // first for several. Callers therefore check for null before using it.
  sl::SceneObject* only(const std::string& tag) {
    auto all = w->find_all_with_tag(tag);
    EXPECT_EQ(all.size(), 1u) << tag;
    return all.empty() ? nullptr : all.front();
  }
};

TEST(SceneryHit, TheHoleLiesFlatOnTheStruckFace) {
  struct Row {
    const char* what;
    const char* target;
    sl::Vec3 point, normal;
  } rows[] = {
      {"floor", "Ground", {3, 0, 2}, {0, 1, 0}},
      {"wall facing -z", "Gate", {0, 2, 7.5f}, {0, 0, -1}},
      {"wall facing +x", "Crate", {5.5f, 0.5f, 5}, {1, 0, 0}},
      {"slanted face", "Crate", {5.3f, 0.9f, 5}, sl::normalized(sl::Vec3(0.6f, 0.8f, 0))},
      {"overhang facing down", "Gate", {0, 1.5f, 8}, {0, -1, 0}},
  };
  for (const Row& r : rows) {
    // Every row gets a fresh world; a hole left by an earlier row would break the count of one in
    // only().
    Scene s;
    ASSERT_NE(s.hit(r.target, r.point, r.normal), nullptr) << r.what;
    s.w.step(2);  // the hole takes its random roll and size
    sl::SceneObject* hole = s.only("hit_hole");
    ASSERT_NE(hole, nullptr) << r.what;
    // The decal quad is seen from its -z: that side must face out of the surface.
    const sl::Vec3 seen_side = -hole->transform().forward();
    // A dot product above 0.999 allows a tilt of about 2.6 degrees. The random roll does not
    // disturb this, as it turns the hole about the same axis.
    EXPECT_GT(glm::dot(seen_side, r.normal), 0.999f) << r.what;
    const sl::Vec3 off = hole->transform().position() - r.point;
    EXPECT_NEAR(glm::length(off), 0.01f, 1e-4f) << r.what << ": just off the surface";
    // The distance alone would also pass for a hole 0.01 behind the face, where the surface would
    // cover it.
    EXPECT_GT(glm::dot(sl::normalized(off), r.normal), 0.999f) << r.what << ": on the outer side";
  }
}

TEST(SceneryHit, DustTakesTheColourOfTheStruckSurface) {
  // The expected colours come from the same lookup the scenery uses, so changing a colour there
  // does not break this test.
  sl::Color sand, dirt, wood;
  ASSERT_TRUE(scenery_hit::dust_color("sand", sand));
  ASSERT_TRUE(scenery_hit::dust_color("dirt", dirt));
  ASSERT_TRUE(scenery_hit::dust_color("wood", wood));
  const sl::Color template_color = k_dust;
  struct Row {
    const char* what;
    const char* target;
    // Both Ground rows strike the same object and differ only in x, 12 against 1, so the colour
    // must depend on the point struck and not just on the object.
    sl::Vec3 point;
    sl::Color rgb;
  } rows[] = {
      {"the field's tile (material ground sand)", "Ground", {12, 0, 3}, sand},
      {"the road laid over the field (dirt road)", "Ground", {1, 0, 3}, dirt},
      {"a crate whose scenery says wood", "Crate", {5, 1, 5}, wood},
      {"a surface nothing names: the template's own colour", "Gate", {0, 1.5f, 7.5f}, template_color},
  };
  for (const Row& r : rows) {
    Scene s;
    ASSERT_NE(s.hit(r.target, r.point, {0, 1, 0}), nullptr) << r.what;
    sl::SceneObject* dust = s.only("hit_burst");
    ASSERT_NE(dust, nullptr) << r.what;
    // Read without running another frame: the tint has to be in place as soon as the hit is
    // delivered.
    const sl::Color c = dust->get_component<sl::ParticleSystem>()->start_color;
    EXPECT_NEAR(c.r, r.rgb.r, 1e-3f) << r.what;
    EXPECT_NEAR(c.g, r.rgb.g, 1e-3f) << r.what;
    EXPECT_NEAR(c.b, r.rgb.b, 1e-3f) << r.what;
    EXPECT_NEAR(c.a, template_color.a, 1e-3f) << r.what << ": the template's alpha stays";
  }
}

TEST(SceneryHit, MetalThrowsItsOwnSparksUntinted) {
  Scene s;
  ASSERT_NE(s.hit("Barrel", {-5, 1, 5}, {0, 1, 0}), nullptr);
  sl::SceneObject* burst = s.only("hit_burst");
  ASSERT_NE(burst, nullptr) << "sparks instead of dust, not both";
  // rfind with position 0 matches only at the start of the name, so whatever follows the prefix,
  // such as a clone suffix, does not matter.
  EXPECT_EQ(burst->name().rfind("Sparks", 0), 0u) << burst->name();
  const sl::Color c = burst->get_component<sl::ParticleSystem>()->start_color;
  // Green is about 0.82 and blue about 0.48 in the sparks template; a dust tint would shift them.
  EXPECT_NEAR(c.g, k_sparks.g, 1e-3f);
  EXPECT_NEAR(c.b, k_sparks.b, 1e-3f);
}

}  // namespace
