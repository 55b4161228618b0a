// A round is one hit event carried from the struck collider up through its parents to the first
// behaviour that answers: a new kind of target needs nothing from the shooter.
#include "actors/destroy_after.h"
#include "controller_rig.h"
#include "engine/core/reflect_codecs.h"
#include "engine/physics/collider.h"
#include "mission/HitEvent.h"

#include <cmath>
#include <limits>

using namespace mission_test;

namespace {

// A kind of target the mission has never heard of: it only keeps what reached it. `take` false
// lets the round travel on to the parents.
class practice_target : public sl::Behaviour, public Ambush::HitAnswer {
  SL_COMPONENT(practice_target, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<practice_target>&) {}
  bool take = true;
  int hits = 0;
  Ambush::HitEvent last;
  bool answer_hit(Ambush::HitEvent& hit) override {
    ++hits;
    last = hit;
    return take;
  }
};

}  // namespace

SL_REGISTER(practice_target)

namespace {

// A board on a post, straight ahead of the player, between the player and the far wall.
struct Range {
  Rig r;
  AMBGameController* c = nullptr;
  sl::SceneObject* post = nullptr;
  sl::SceneObject* board = nullptr;
  Range() {
    c = r.load("mission_rail");
    post = &r.w->create_object("Post");
    post->transform().set_position({0, 1.75f, 40});
    board = &r.w->create_object("Board", post);
    board->transform().set_local_position({0, 0, 0});
    board->add_component<sl::BoxCollider>()->size = {2, 2, 0.2f};
    r.start_mission();
  }
  void shoot_at(const sl::Vec3& p) {
    r.aim_scope_at(p);
    c->DoShoot();
  }
};

}  // namespace

TEST(HitEvent, ANewKindOfTargetAnswersWithoutTheShooterKnowingIt) {
  struct Case {
    const char* name;
    bool on_board, on_post, board_takes;
    int board_hits, post_hits;
  } cases[] = {
      {"the struck object answers", true, false, true, 1, 0},
      {"a parent answers for its child", false, true, true, 0, 1},
      {"a child that lets it pass hands it up", true, true, false, 1, 1},
      {"the nearest answer stops the walk", true, true, true, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Range g;
    practice_target* on_board = k.on_board ? g.board->add_component<practice_target>() : nullptr;
    practice_target* on_post = k.on_post ? g.post->add_component<practice_target>() : nullptr;
    if (on_board) on_board->take = k.board_takes;
    const int fired = GameManager::total_bullets_fired, accurate = GameManager::total_accurate_bullets;
    g.shoot_at({0, 1.75f, 40});
    EXPECT_EQ(on_board ? on_board->hits : 0, k.board_hits);
    EXPECT_EQ(on_post ? on_post->hits : 0, k.post_hits);
    EXPECT_EQ(GameManager::total_bullets_fired - fired, 1);
    EXPECT_EQ(GameManager::total_accurate_bullets - accurate, 0) << "only soldiers count as accurate";
    practice_target* answered = k.post_hits ? on_post : on_board;
    ASSERT_NE(answered, nullptr);
    const Ambush::HitEvent& e = answered->last;
    EXPECT_EQ(e.collider.get(), g.board);
    EXPECT_EQ(e.root.get(), g.post);
    EXPECT_EQ(e.shooter.get(), g.r.player());
    EXPECT_EQ(e.controller.get(), g.c);
    EXPECT_FALSE(e.head);
    EXPECT_FLOAT_EQ(e.damage, AMBGameController::k_round_damage);
    EXPECT_NEAR(e.point.z, 39.9f, 1e-3f) << "the board's face toward the player";
    EXPECT_NEAR(e.normal.z, -1, 1e-3f);
  }
}

TEST(HitEvent, NobodyAnsweringLeavesNoMark) {
  Range g;  // the board has no answer and is not scenery
  g.shoot_at({0, 1.75f, 40});
  EXPECT_EQ(GameManager::total_bullets_fired, 1);
  for (sl::SceneObject* o : g.r.w->all_objects()) EXPECT_NE(o->name(), "Hole(Clone)");
}

TEST(HitEvent, BloodAppearsWhereTheRoundStruckAndGoesAgain) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  enemy_damage* soldier = r.soldier("W1", 1);
  ASSERT_NE(soldier, nullptr);
  soldier->blood_prefab = r.w->load_template("actors_blood");
  ASSERT_TRUE(soldier->blood_prefab);
  r.aim_scope_at({4, 1.0f, 20});  // the body, a metre above the feet
  c->DoShoot();
  sl::SceneObject* blood = nullptr;
  for (sl::SceneObject* o : r.w->all_objects())
    if (o->name() == "Blood(Clone)") blood = o;
  ASSERT_NE(blood, nullptr);
  const sl::Vec3 at = blood->transform().position();
  EXPECT_NEAR(at.y, 1.0f, 0.05f) << "not at the feet";
  EXPECT_NEAR(at.x, 4.0f, 0.4f);

  // Without a round (an air strike, a barrel) the blood stays at the feet.
  enemy_damage* other = r.soldier("W1", 0);
  ASSERT_NE(other, nullptr);
  other->blood_prefab = soldier->blood_prefab;
  other->damage_is(10);
  int at_feet = 0;
  for (sl::SceneObject* o : r.w->all_objects())
    if (o->name() == "Blood(Clone)" && std::abs(o->transform().position().y) < 1e-3f) ++at_feet;
  EXPECT_EQ(at_feet, 1);
}

TEST(DestroyAfter, RemovesItsObjectOnceItsTimeIsUp) {
  struct Case {
    float seconds;
    int frames_kept;  // at 50 frames a second
  } cases[] = {{1.0f, 50}, {0.0f, 1}, {-3.0f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.seconds);
    sl::test::TestWorld w;
    sl::SceneObject& burst = w->create_object("Burst");
    burst.add_component<destroy_after>()->destroy_time = k.seconds;
    const sl::Ref<sl::SceneObject> ref = &burst;
    w.step(k.frames_kept - 1, 0.02f);
    EXPECT_TRUE(ref) << "too early";
    w.step(3, 0.02f);
    EXPECT_FALSE(ref);
  }
}

TEST(SoldierWaypoint, IsHandedOverWhenSpawned) {
  Rig r;
  r.load("mission_rail");
  r.step();  // the first frame spawns the first waypoint's soldiers
  for (size_t i = 0; i < 2; ++i) {
    enemy_damage* s = r.soldier("W1", i);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->my_waypoint);
    EXPECT_EQ(s->my_waypoint->name(), "W1");
  }
}
