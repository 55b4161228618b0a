// The player's damage: the recovery window, heavy hits, the report to the HUD, death, the hurt
// overlay and the scripted death, on a scene of the player rig, its overlay, the HUD and the
// main camera.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "actors/GameManager.h"
#include "engine/anim/camera_shake.h"
#include "engine/ui/graphics.h"
#include "support/test_world.h"
#include "weapons/killcam_support.h"
#include "weapons/player_damage_controller.h"

namespace killcam_test {
namespace {

struct Rig {
  sl::test::TestWorld w;
  player_damage_controller* damage = nullptr;
  sl::Image* overlay = nullptr;
  // The mission number is set before the scene loads because healed_time depends on it. The one
  // frame stepped after loading gives the components their start, and the leading 0 in the
  // expected reports comes from before the first hit.
  explicit Rig(int level = 1) {
    GameManager::level_no = level;
    w.load("killcam_player");
    w.step();
    damage = w->find("Player")->get_component<player_damage_controller>();
    overlay = w->find_path("Canvas/Hurt")->get_component<sl::Image>();
  }
  // Rounding keeps a product that lands just below a whole number from losing a frame. A wait of 0
  // steps no frame, so such hits follow each other within the same frame.
  void wait(float seconds) { w.step(int(std::lround(seconds * 60))); }
  std::vector<int> reports() {
    std::vector<int> out;
    for (auto& m : sent(*w, "health_changes", "HUD")) out.push_back(m.arg().get<int>());
    return out;
  }
};

constexpr float k_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float k_inf = std::numeric_limits<float>::infinity();

struct Hit {
  float after;  // seconds since the previous hit
  float amount;
};

struct HitCase {
  const char* label;
  std::vector<Hit> hits;
  float total;
  std::vector<int> reports;
  size_t deaths;
};

// In the heavy-hit row the 12 lands 0.5 s into the first window and restarts it. The next 6 comes
// 0.9 s later, which is 1.4 s after the first hit but inside the new window, and is refused; 0.4 s
// more makes 1.3 s, so the last 6 lands and the total is 6 + 12 + 6 = 24. The killing row shows
// that 90 is survived and 102 is not.
TEST(PlayerDamage, HitsInAndOutOfTheRecoveryWindow) {
  // Mission 1: a window of 1.15 s.
  const HitCase cases[] = {
      {"two light hits in the window", {{0, 6}, {0.5f, 6}}, 6, {0, 6}, 0},
      {"a heavy hit in the window lands and opens a new window",
       {{0, 6}, {0.5f, 12}, {0.9f, 6}, {0.4f, 6}}, 24, {0, 6, 18, 24}, 0},
      {"30, 30, 30, 12 kill once; a further 1000 changes nothing",
       {{0, 30}, {1.3f, 30}, {1.3f, 30}, {1.3f, 12}, {1.3f, 1000}}, 102, {0, 30, 60, 90, 102}, 1},
      {"the HUD gets the total truncated", {{0, 6.5f}, {1.3f, 6}}, 12.5f, {0, 6, 12}, 0},
      {"no hit points at all is refused and opens no window",
       {{0, k_nan}, {0, -5}, {0, 0}, {0, k_inf}, {0, -k_inf}, {0, 6}}, 6, {0, 6}, 0},
      {"a total beyond an int reports the largest int", {{0, 1e30f}}, 1e30f, {0, INT_MAX}, 1},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Damage, death and recorded messages build up in a scene, so each case gets its own.
    Rig rig;
    for (const Hit& h : c.hits) {
      rig.wait(h.after);
      rig.damage->make_damage(h.amount);
    }
    rig.wait(0.1f);
    EXPECT_FLOAT_EQ(rig.damage->overall_damage, c.total);
    // The whole sequence is compared, so a refused hit that still reported an unchanged total
    // would fail here.
    EXPECT_EQ(rig.reports(), c.reports);
    EXPECT_EQ(sent(*rig.w, "player_dead", "HUD").size(), c.deaths);
    EXPECT_EQ(sent(*rig.w, "play_player_killed_sound", "Main Camera").size(), c.deaths);
    EXPECT_EQ(rig.damage->is_player_dead, c.deaths > 0);
  }
}

// The expected windows fall by 0.05 s a mission: mission 10 has 1.15 - 9 * 0.05 = 0.7 and mission
// 18 has 0.3. Missions 0 and 40 check that the value is held at both ends.
TEST(PlayerDamage, TheWindowShortensWithTheMission) {
  const struct {
    int level;
    float window;
  } cases[] = {{0, 1.15f}, {1, 1.15f}, {10, 0.7f}, {18, 0.3f}, {40, 0.3f}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    Rig rig(c.level);
    EXPECT_NEAR(rig.damage->healed_time, c.window, 1e-5f);
    rig.damage->make_damage(6);
    // The second hit comes three frames before the window ends and the third three frames after
    // it, both counted from the first hit. The third lands only if the refused one did not restart
    // the window.
    rig.wait(c.window - 0.05f);
    rig.damage->make_damage(6);
    EXPECT_FLOAT_EQ(rig.damage->overall_damage, 6) << "still inside the window";
    rig.wait(0.1f);
    rig.damage->make_damage(6);
    EXPECT_FLOAT_EQ(rig.damage->overall_damage, 12) << "just after it";
  }
}

TEST(PlayerDamage, TheOverlayFlashesFadesAndGoesWithTheWindowAndTheCameraShakes) {
  Rig rig;
  EXPECT_FALSE(rig.overlay->enabled());
  auto* shake = rig.w->find("Main Camera")->get_component<sl::camera_shake>();
  rig.damage->make_damage(6);
  EXPECT_TRUE(rig.overlay->enabled());
  EXPECT_TRUE(shake->enabled());
  EXPECT_FLOAT_EQ(rig.overlay->color.a, 1);
  rig.w.step(10);
  // The alpha starts at 1 and is multiplied by 0.95 a frame, which leaves about 0.6 after ten
  // frames.
  EXPECT_NEAR(rig.overlay->color.a, std::pow(0.95f, 10.0f), 1e-4f);
  EXPECT_FLOAT_EQ(rig.overlay->color.r, 0.8f) << "its own colour is kept";
  // Ten frames and 72 more make about 1.37 s, past the 1.15 s window. By then the overlay must be
  // off with its alpha back at 1, ready for the next hit.
  rig.wait(1.2f);
  EXPECT_FALSE(rig.overlay->enabled());
  EXPECT_EQ(rig.overlay->color, (sl::Color{0.8f, 0.1f, 0, 1}));
}

TEST(PlayerDamage, WithTimeAlmostStoppedTheOverlayStaysInvisible) {
  Rig rig;
  // At a scale of 0.05 the 30 frames below last 0.025 s of game time, far inside the window. The
  // overlay is therefore still enabled at the end, and only its alpha of 0 hides it.
  rig.w->clock().request(sl::ClockRequest::kill_camera, 0.05f);
  rig.damage->make_damage(20);
  for (int i = 0; i < 30; ++i) {
    rig.w.step();
    EXPECT_EQ(rig.overlay->color.a, 0) << "frame " << i;
  }
  EXPECT_TRUE(rig.overlay->enabled());
}

TEST(PlayerDamage, ACreatureKillsThePlayerAfterItsScratches) {
  Rig rig;
  rig.w->send_message(*rig.w->find("Player"), "kill_the_player");
  EXPECT_TRUE(rig.w->find_path("Canvas/Scratches")->active_self());
  EXPECT_FALSE(rig.w->find_path("Canvas/Panel")->active_self());
  // Death has to fall between 1.4 s and 1.5 s after the message, which leaves the scratches time
  // to be seen.
  rig.wait(1.4f);
  EXPECT_FALSE(rig.damage->is_player_dead);
  rig.wait(0.1f);
  EXPECT_TRUE(rig.damage->is_player_dead);
  EXPECT_EQ(sent(*rig.w, "player_dead", "HUD").size(), 1u);
  EXPECT_EQ(rig.reports().back(), 1000);
}

}  // namespace
}  // namespace killcam_test
