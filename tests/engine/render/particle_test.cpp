/*
 * Checks how a ParticleSystem emits, moves, ages and stops as the World steps. Steps are 1/60 s,
 * so the tests count steps to reach a given time: 30 steps are half a second. The first two tests
 * use the Dust object of the render_particles scene; the others build a quiet system with
 * make_system and switch on just the emission they need.
 */
#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

// With the rate at 0, particles come only from bursts or emit(). The lifetime of 10 s is 600
// steps, longer than any test here runs, so none dies of age and the counts stay exact.
ParticleSystem& make_system(World& w, bool play_on_awake = false) {
  SceneObject& o = w.create_object("Fx");
  o.transform().set_position({0, 2, 0});
  o.set_active(false);  // set fields before awake
  auto* ps = o.add_component<ParticleSystem>();
  ps->play_on_awake = play_on_awake;
  ps->emission_rate = 0;
  ps->start_lifetime = 10;
  o.set_active(true);
  return *ps;
}

// Copies the positions out, so they can still be compared after the World that held the particles
// is gone.
std::vector<Vec3> positions(const ParticleSystem& ps) {
  std::vector<Vec3> out;
  for (const Particle& p : ps.particles()) out.push_back(p.position);
  return out;
}

}  // namespace

TEST(Particles, BurstEmissionAndEndOfAOneShot) {
  TestWorld w;
  w.load("render_particles");
  auto* ps = w->find("Dust")->get_component<ParticleSystem>();
  ASSERT_TRUE(ps->is_playing()) << "play_on_awake";
  w.step(1);  // burst 5, and 60/s for 1/60 s
  ASSERT_EQ(ps->particles().size(), 6u);
  for (const Particle& p : ps->particles()) {
    EXPECT_LE(glm::length(p.position - Vec3(0, 2, 0)), 0.1f + 1e-5f) << "born inside the shape";
    EXPECT_NEAR(glm::length(p.velocity), 2, 1e-4f);
    EXPECT_FLOAT_EQ(p.size, 0.2f);
  }
  w.step(60);
  EXPECT_FALSE(ps->is_playing()) << "a one-shot stops after its duration";
  EXPECT_TRUE(ps->is_alive()) << "its last particles still fly";
  EXPECT_LE(ps->particles().size(), 31u) << "half a second of emission at most";
  // 92 steps in all, about 1.53 s: by now the particles born last must have died too.
  w.step(31);
  EXPECT_FALSE(ps->is_alive());
  EXPECT_TRUE(ps->particles().empty());
}

TEST(Particles, SameSeedSameParticlesOtherSeedDiffers) {
  auto run = [](uint64_t seed) {
    TestWorld w(SCOPELINE_TEST_FIXTURES, seed);
    w.load("render_particles");
    w.step(20);
    return positions(*w->find("Dust")->get_component<ParticleSystem>());
  };
  const auto a = run(7), b = run(7), c = run(8);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(Particles, GravityPullsDownOverLifetime) {
  TestWorld w;
  ParticleSystem& ps = make_system(*w);
  // With no start speed and no radius, gravity is the only thing that moves the particle, so its x
  // stays at 0.
  ps.start_speed = 0;
  ps.shape_radius = 0;
  ps.gravity_modifier = 2;
  ps.emit(1);
  w.step(30);
  ASSERT_EQ(ps.particles().size(), 1u);
  const Particle& p = ps.particles()[0];
  EXPECT_NEAR(p.age, 0.5f, 1e-4f);
  // Twice 9.81 for half a second gives -9.81. The fall is about 0.5 * 19.62 * 0.25 = 2.45, more
  // than the 2 units checked next.
  EXPECT_NEAR(p.velocity.y, -2 * 9.81f * 0.5f, 1e-3f);
  EXPECT_LT(p.position.y, 2 - 2.0f);
  EXPECT_NEAR(p.position.x, 0, 1e-6f);
}

TEST(Particles, LoopBurstsEachCycleAndStopControlsEmission) {
  TestWorld w;
  ParticleSystem& ps = make_system(*w);
  ps.duration = 0.5f;
  ps.loop = true;
  ps.burst_count = 3;
  ps.play();
  w.step(1);
  EXPECT_EQ(ps.particles().size(), 3u);
  // Step 31 in all, just past the 30 steps of one cycle, so the second burst makes 3 + 3 = 6.
  w.step(30);  // past one cycle end
  EXPECT_EQ(ps.particles().size(), 6u);
  EXPECT_TRUE(ps.is_playing());

  ps.stop();
  // Two more cycles' time would have added 6 particles if the loop still ran. A plain stop() keeps
  // the living ones; stop(true) below removes them.
  w.step(60);
  EXPECT_EQ(ps.particles().size(), 6u) << "stopped systems emit no more";
  ps.stop(true);
  EXPECT_FALSE(ps.is_alive());

  ps.max_particles = 4;
  // emit() works on a stopped system, but the cap still holds: 10 asked for, 4 made.
  ps.emit(10);
  EXPECT_EQ(ps.particles().size(), 4u) << "capped at max_particles";
}

TEST(Particles, DisabledOrInactiveSystemsDoNotAge) {
  TestWorld w;
  ParticleSystem& ps = make_system(*w);
  ps.emit(2);
  w.step(1);
  // Taken by value, since the particle itself changes as the World steps.
  const float age = ps.particles()[0].age;
  ps.set_enabled(false);
  w.step(10);
  EXPECT_FLOAT_EQ(ps.particles()[0].age, age);
  ps.set_enabled(true);
  // The component is enabled again here, so now only the inactive object holds the age still.
  ps.object().set_active(false);
  w.step(10);
  EXPECT_FLOAT_EQ(ps.particles()[0].age, age);
  ps.object().set_active(true);
  w.step(1);
  EXPECT_GT(ps.particles()[0].age, age);
}

}  // namespace sl::test
