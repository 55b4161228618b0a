// The shot's framework hooks: a struck hittable hears the hit and the shooter, and a projectile
// weapon launches its projectile at what the scope's centre struck.
#include "controller_rig.h"

#include "actors/AMBHittable.h"
#include "actors/AMBProjectile.h"

using namespace mission_test;

namespace {

// Returns the first match in the world's order. Objects already being destroyed are skipped, so a
// spent projectile counts as gone even while the world still lists it.
sl::SceneObject* find_named(sl::World& w, const std::string& name) {
  for (sl::SceneObject* o : w.all_objects())
    if (o->name() == name && !o->is_destroying()) return o;
  return nullptr;
}

}  // namespace

TEST(RifleShotFramework, AStruckHittableShowsTheHitAndRemembersTheShooter) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  sl::SceneObject* wall = r.w->find("Wall");
  auto* hittable = wall->add_component<Ambush::AMBHittable>();
  hittable->hitEffect = r.w->load_template("mission_sparks");
  // The aim point's z of 80 lies behind the struck face: the sparks are expected at z 79.5, where
  // the ray meets the wall.
  r.aim_scope_at({30, 1.75f, 80});
  c->DoShoot();
  EXPECT_EQ(hittable->hitByPlayer.get(), r.player());
  sl::SceneObject* sparks = r.w->find_path("Wall/Sparks(Clone)");
  ASSERT_NE(sparks, nullptr) << "the hit effect, attached to the wall";
  EXPECT_NEAR(sparks->transform().position().z, 79.5f, 0.01f);
  EXPECT_NE(find_named(*r.w, "Hole(Clone)"), nullptr) << "the hit still resolves as scenery";
}

TEST(RifleShotFramework, AProjectileWeaponLaunchesAtTheStruckCollider) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  sl::SceneObject* wall = r.w->find("Wall");
  auto* hittable = wall->add_component<Ambush::AMBHittable>();
  hittable->hitEffect = r.w->load_template("mission_sparks");
  // A projectile to launch: kept inactive so only its clones fly.
  sl::SceneObject& original = r.w->create_object("Rocket");
  auto* kind = original.add_component<Ambush::AMBProjectile>();
  original.set_active(false);
  Ambush::AMBWeapon* weapon = r.weapon();
  // With a projectile set, DoShoot launches a clone of it in place of the direct ray hit, which is
  // why hitByPlayer is still null after the shot.
  weapon->projectile = kind;
  // The fraction is deliberate: 2.6 must arrive as 3, so cutting it down to 2 would fail.
  weapon->damage = 2.6f;
  weapon->hitRange = 3;
  // Read before the shot, so the check does not depend on how much ammunition the rig gives the
  // weapon.
  const int ammo = weapon->ammoCount;

  r.aim_scope_at({30, 1.75f, 80});
  c->DoShoot();
  sl::SceneObject* shot = find_named(*r.w, "Rocket(Clone)");
  ASSERT_NE(shot, nullptr);
  auto* p = shot->get_component<Ambush::AMBProjectile>();
  EXPECT_EQ(p->damage, 3) << "the weapon's damage, rounded";
  EXPECT_FLOAT_EQ(p->hitArea, 3);
  EXPECT_EQ(p->currentTarget.get(), wall);
  EXPECT_EQ(p->shotByPlayer.get(), r.player());
  // The direction runs from the clone's own position to the struck point, not from the camera. A
  // dot product of two unit vectors is 1 only when they point the same way, so this checks the
  // launch heading.
  const sl::Vec3 to_hit = sl::normalized(sl::Vec3{30, 1.75f, 79.5f} - shot->transform().position());
  EXPECT_NEAR(glm::dot(shot->transform().forward(), to_hit), 1, 1e-3);
  EXPECT_EQ(weapon->ammoCount, ammo - 1);
  EXPECT_EQ(hittable->hitByPlayer.get(), nullptr) << "the projectile, not the ray, tells the wall";

  // The clone was copied from an inactive original and is inactive too, so it has to be switched
  // on before it can fly. Until then the checks above see it exactly as launched.
  shot->set_active(true);
  ASSERT_TRUE(r.step_until([&] { return find_named(*r.w, "Rocket(Clone)") == nullptr; }, 200));
  EXPECT_NE(r.w->find_path("Wall/Sparks(Clone)"), nullptr) << "the wall shows the projectile's hit";
}
