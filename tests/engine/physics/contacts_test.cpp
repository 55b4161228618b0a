/*
 * Runs scene files in a TestWorld to check landings, sleeping, trigger callbacks, ignored layers
 * and the reporting of bad physics data. Apart from the bad-data check, each test loads a scene,
 * steps the world and then reads the result from the bodies or from the ContactLog components on
 * scene objects. Callbacks arrive while the world steps, so a log is read only after stepping. The
 * trigger tests share sweep to carry the probe into the zone, and Landing runs its one test with
 * static merging off and on.
 */
#include <gtest/gtest.h>

#include "engine/core/reflect_codecs.h"
#include "engine/physics/physics.h"
#include "support/test_types.h"
#include "support/test_world.h"

namespace sl {

// Notes every contact callback as "kind:other".
class ContactLog : public Behaviour {
  SL_COMPONENT(ContactLog, Behaviour)

 public:
  static void reflect(TypeBuilder<ContactLog>&) {}
  std::vector<std::string> heard;
  // Holds copies of the collisions alone, so its indices do not match those of heard once trigger
  // entries are mixed in.
  std::vector<Collision> collisions;
  bool meddle = false;  // tries to change the world from inside the callback

  void on_trigger_enter(Collider& other) override {
    heard.push_back("trigger_enter:" + other.name());
    if (meddle) world().service<Physics>()->set_gravity({0, 0, 0});
  }
  void on_trigger_exit(Collider& other) override { heard.push_back("trigger_exit:" + other.name()); }
  void on_collision_enter(const Collision& c) override {
    heard.push_back("collision:" + c.collider->name());
    collisions.push_back(c);
  }
};
SL_REGISTER(ContactLog)
// Fixture scenes name it.
[[maybe_unused]] const bool contactlog_listed = test::list_test_type<ContactLog>();

namespace {

using Names = std::vector<std::string>;

// Neither pointer is checked, so the name must belong to an object in the loaded scene that
// carries a ContactLog.
ContactLog& log_of(test::TestWorld& w, const char* name) { return *w->find(name)->get_component<ContactLog>(); }

class Landing : public ::testing::TestWithParam<bool> {};

TEST_P(Landing, DynamicBoxesFallAndLandOnTheGround) {
  test::TestWorld w;
  w.load("physics_contacts");
  w->service<Physics>()->set_merge_static(GetParam());
  SceneObject* a = w->find("CrateA");
  w.step(30, 0.5f / 30);  // 0.5 s of free fall
  // Half a second of free fall covers 0.5 * 9.81 * 0.25 = 1.23 m, which leaves the crate near y =
  // 1.77. The margin absorbs the error of integrating in 1/60 s steps.
  EXPECT_NEAR(a->transform().position().y, 3 - 0.5f * 9.81f * 0.25f, 0.08f);
  EXPECT_LT(a->get_component<Rigidbody>()->velocity.y, -4.0f);
  w.step(150);
  EXPECT_NEAR(a->transform().position().y, 1.0f, 0.02f);
  EXPECT_NEAR(a->transform().position().x, -2.0f, 0.02f);
  EXPECT_NEAR(glm::length(a->get_component<Rigidbody>()->velocity), 0, 0.05f);

  // Both crates touch down in the same step: the ground hears them in creation order, once each.
  EXPECT_EQ(log_of(w, "Ground").heard, (Names{"collision:CrateA", "collision:CrateB"}));
  ContactLog& crate = log_of(w, "CrateA");
  ASSERT_EQ(crate.heard, (Names{"collision:Ground"}));
  // Values are seen from the crate's side: the ground's velocity minus the crate's own is 0 -
  // (-6.3), hence positive, and the normals point up out of the ground.
  const Collision& c = crate.collisions[0];
  EXPECT_EQ(c.object, w->find("Ground"));
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_GT(c.relative_velocity.y, 5.0f);  // fell 2 m: about 6.3 m/s
  EXPECT_LT(c.relative_velocity.y, 7.0f);
  ASSERT_FALSE(c.contacts.empty());
  for (const ContactPoint& p : c.contacts) EXPECT_GT(p.normal.y, 0.9f);
}

INSTANTIATE_TEST_SUITE_P(Ground, Landing, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "merged" : "separate"; });

TEST(Sleep, RestingBodySleepsAndAPushWakesIt) {
  test::TestWorld w;
  w.load("physics_contacts");
  Rigidbody& rb = *w->find("CrateA")->get_component<Rigidbody>();
  w.step(300);
  ASSERT_TRUE(rb.is_sleeping());
  float y = rb.transform().position().y;
  rb.add_force({0, 5, 0}, ForceMode::impulse);
  // Three default steps of 1/60 s last 0.05 s, so rising more than 0.1 m needs an average above 2
  // m/s.
  w.step(3);
  EXPECT_FALSE(rb.is_sleeping());
  EXPECT_GT(rb.transform().position().y, y + 0.1f);
}

// Sweeps the kinematic mover's child probe through the trigger zone.
void sweep(test::TestWorld& w, float from_x, float to_x) {
  SceneObject* mover = w->find("Mover");
  // Counting to 20 inclusive gives 21 positions with both ends among them, each followed by a step
  // so that physics sees it. From -5 to 5 the mover advances 0.5 m at a time.
  for (int i = 0; i <= 20; ++i) {
    mover->transform().set_position({from_x + (to_x - from_x) * float(i) / 20, 5, 10});
    w.step(1, 0.02f);
  }
}

TEST(Triggers, EnterAndExitOnceEachToTriggerProbeAndItsBody) {
  test::TestWorld w;
  w.load("physics_contacts");
  // The probe's collider is attached to the body on its parent, which is why Mover can hear
  // contacts that its child makes.
  EXPECT_EQ(w->find_path("Mover/Probe")->get_component<Collider>()->attached_rigidbody(), w->find("Mover")->get_component<Rigidbody>());
  sweep(w, -5, 5);
  EXPECT_EQ(log_of(w, "Zone").heard, (Names{"trigger_enter:Probe", "trigger_exit:Probe"}));
  // The probe has no log of its own; its body's object hears for it.
  EXPECT_EQ(log_of(w, "Mover").heard, (Names{"trigger_enter:Zone", "trigger_exit:Zone"}));
}

TEST(Triggers, LeavingTheWorldInsideTheZoneIsAnExit) {
  struct Case {
    const char* how;
    std::function<void(test::TestWorld&)> leave;
  } cases[] = {
      {"collider disabled", [](test::TestWorld& w) { w->find_path("Mover/Probe")->get_component<Collider>()->set_enabled(false); }},
      {"object deactivated", [](test::TestWorld& w) { w->find("Mover")->set_active(false); }},
      {"object destroyed", [](test::TestWorld& w) { w->destroy(*w->find("Mover")); }},
  };
  // Each case needs a fresh world because leaving may destroy the mover. The sweep ends at x = 0
  // with the probe still inside the zone, so the exit has to come from the leave action.
  for (auto& c : cases) {
    SCOPED_TRACE(c.how);
    test::TestWorld w;
    w.load("physics_contacts");
    sweep(w, -5, 0);
    c.leave(w);
    w.step(5, 0.02f);
    EXPECT_EQ(log_of(w, "Zone").heard, (Names{"trigger_enter:Probe", "trigger_exit:Probe"}));
  }
}

TEST(Triggers, ChangingTheWorldFromACallbackIsRefused) {
  test::TestWorld w;
  w.load("physics_contacts");
  log_of(w, "Zone").meddle = true;
  int errors = log::error_count();
  sweep(w, -5, 0);
  // Only the enter callback meddles, and the sweep stops inside the zone, so it runs once and adds
  // exactly one error to the count taken beforehand.
  EXPECT_EQ(log::error_count(), errors + 1);
  EXPECT_EQ(w->service<Physics>()->gravity(), Vec3(0, -9.81f, 0));
  EXPECT_FALSE(w->service<Physics>()->in_callbacks());
}

TEST(Layers, IgnoredPairsPassThroughAndTheSectionResetsOnTheNextScene) {
  test::TestWorld w;
  w.load("physics_layers");
  Physics& p = *w->service<Physics>();
  EXPECT_TRUE(p.get_ignore_layer_collision(9, 8));
  EXPECT_FALSE(p.get_ignore_layer_collision(0, 9));
  w.step(60);
  EXPECT_LT(w->find("Ghost")->transform().position().y, 0.0f);
  EXPECT_NEAR(w->find("Ball")->transform().position().y, 1.0f, 0.02f);
  // The matrix is about bodies touching; rays still see the ground.
  auto hit = p.raycast({0, 5, 3}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name(), "Ground");

  // This scene has merging switched on. The next load must undo that along with the ignored pair,
  // and p stays in use across it because the service outlives the scene.
  EXPECT_EQ(p.merged_collider_count(), 1);
  w.load("physics_rays");
  EXPECT_FALSE(p.get_ignore_layer_collision(8, 9));
  EXPECT_FALSE(p.merge_static());
  EXPECT_EQ(p.merged_collider_count(), 0);
}

TEST(SceneFiles, BadPhysicsDataIsReportedWithFileAndPlace) {
  test::TestWorld w;
  std::vector<std::string> errors = w->check_scene("physics_bad");
  std::string all;
  for (auto& e : errors) all += e + "\n";
  // Every expected fragment must occur in at least one message, and each message containing it
  // must also name the scene file. Additional messages do not fail the test.
  for (const char* want : {"gravity", "ignore_layer_collisions[0]", "wind", "indices[2]: 3 is not a vertex", "unknown mesh primitive 'cone'"}) {
    SCOPED_TRACE(want);
    bool found = false;
    for (auto& e : errors)
      if (e.find(want) != std::string::npos) {
        found = true;
        EXPECT_NE(e.find("physics_bad"), std::string::npos) << e;
      }
    EXPECT_TRUE(found) << all;
  }
}

}  // namespace
}  // namespace sl
