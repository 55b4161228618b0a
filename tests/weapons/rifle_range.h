#pragma once
// The rifle range of the rifle tests: a player rig (weapon holder, input, camera motor, view
// camera, one Gun with its clips), a small canvas with the scope panels, slider, magazine and
// buttons, the zoom-step screen buttons, and targets around the eye by yaw: soldiers (body and
// head at eye height), a blocker, the ground with a soldier near where it is struck, a plain
// crate, a wooden crate, a barrel, a statue with a head shape and a truck (an enemy vehicle of
// one untagged part). Turning the rig aims.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/GameManager.h"
#include "actors/enemy_damage.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "frontend/game_data.h"
#include "support/test_world.h"
#include "weapons/Gun.h"
#include "weapons/GunHanddle.h"

namespace rifle {

// Yaws of the range's targets, degrees.
inline constexpr float k_body = 0, k_head = 20, k_blocker = -30, k_ground = -60, k_crate = -90, k_wood = 60,
                       k_barrel = 90, k_statue = 120, k_truck = 150, k_sky = 180;

struct Range {
  sl::test::TestWorld w;

  // `clip_size` and `zoom` stand for the selected rifle's upgrades (game_data).
  explicit Range(int level = 4, int clip_size = 30, int zoom = 1, const std::string& scene = "rifle_range") {
    GameManager::level_no = level;
    w.load(scene);
    game_data* data = game_data::Instance(*w);
    data->ist_clip_size = clip_size;
    data->zoom = zoom;
    w.step(20, 0.02f);  // past the first frame and the fire rate
  }

  template <class T>
  T* get(const std::string& path) {
    sl::SceneObject* o = w->find_path(path);
    return o ? o->get_component<T>() : nullptr;
  }
  Gun* gun() { return get<Gun>("Player/Pivot/Rifle"); }
  GunHanddle* holder() { return get<GunHanddle>("Player"); }
  sl::Camera* camera() { return get<sl::Camera>("Player/Pivot/Camera"); }
  enemy_damage* soldier(const std::string& name) { return get<enemy_damage>(name); }
  void remove(const std::string& path) { w->find_path(path)->set_active(false); }

  void aim(float yaw) { w->find_path("Player")->transform().set_rotation(sl::quat_from_euler({0, yaw, 0})); }
  bool ready() {
    Gun* g = gun();
    return g->gunState == Gun::ready && g->AmmoIn > 0 && float(w->time().time) > g->timefire + g->FireRate;
  }
  // Waits (at most 5 s) until the rifle takes a shot, then fires along `yaw`.
  void shot(float yaw) {
    for (int i = 0; i < 250 && !ready(); ++i) w.step(1, 0.02f);
    ASSERT_TRUE(ready()) << "the rifle never came ready";
    aim(yaw);
    gun()->Shoot();
    w.step(1, 0.02f);
  }
  void wait(float seconds) { w.step(int(seconds * 50 + 0.5f), 0.02f); }

  // Arguments (as JSON text) of the messages `name` sent to `to`.
  std::vector<std::string> sent(const std::string& name, const std::string& to) {
    std::vector<std::string> out;
    for (auto& m : w->messages())
      if (m.name == name && m.to == to) out.push_back(m.arg().dump());
    return out;
  }
  // Receivers of the messages `name`.
  std::vector<std::string> receivers(const std::string& name) {
    std::vector<std::string> out;
    for (auto& m : w->messages())
      if (m.name == name) out.push_back(m.to);
    return out;
  }
  size_t count(const std::string& name) { return receivers(name).size(); }
};

inline bool logged(const std::string& line) {
  const auto& lines = sl::log::captured();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(line) != std::string::npos; });
}

}  // namespace rifle
