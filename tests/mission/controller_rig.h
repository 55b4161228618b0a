#pragma once
// A rail mission on the small fixture scenes: a player rig with its scope camera and canvas, a HUD
// object, and an environment whose controller holds a few waypoints and soldier placeholders.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/GameManager.h"
#include "actors/array_start_pos.h"
#include "actors/enemy_damage.h"
#include "engine/physics/physics.h"
#include "engine/settings/settings_store.h"
#include "frontend/InGameGUI.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"
#include "mission/AMBWaypoint.h"
#include "mission/AMBWeapon.h"
#include "mission/scenery_hit.h"
#include "support/test_world.h"

namespace mission_test {

using Ambush::AMBGameController;
using Ambush::AMBPlayer;
using Ambush::AMBWaypoint;

struct Rig {
  sl::test::TestWorld w;
  std::unique_ptr<sl::SettingsStore> store = sl::SettingsStore::open_in_memory();

  Rig() { w->set_settings(store.get()); }

  // Loads the scene; the first frame has not run yet. Scenery (tag "environment") answers
  // rounds as the content generator sets it up.
  AMBGameController* load(const std::string& scene) {
    w.load(scene);
    for (sl::SceneObject* o : w->find_all_with_tag("environment"))
      if (!o->get_component<scenery_hit>()) o->add_component<scenery_hit>();
    return ctrl();
  }
  // The soldier templates the environment record hands the controller (before the first frame).
  void soldier_templates(const std::vector<std::string>& names) {
    auto& list = w->find_with_tag("env")->get_component<array_start_pos>()->enemy_prefab;
    list.clear();
    for (auto& n : names) list.push_back(w->load_template(n));
  }
  AMBGameController* ctrl() { return w->find_with_tag("env")->get_component<AMBGameController>(); }
  AMBPlayer* player() { return w->find_with_tag("Player")->get_component<AMBPlayer>(); }
  AMBWaypoint* waypoint(const std::string& name) { return w->find_path("Env/" + name)->get_component<AMBWaypoint>(); }
  Ambush::AMBWeapon* weapon() { return player()->current(); }

  void step(int frames = 1) { w.step(frames, 1.0f / 50.0f); }
  // Runs frames until the condition holds; false when it never did within `limit` frames.
  template <class F>
  bool step_until(F done, int limit = 2000) {
    return sl::test::step_until(done, [this] { step(); }, limit);
  }
  // Frames past the first frame and the one-second start delay; the HUD allows firing as the
  // start tap would.
  void start_mission() {
    step(60);
    if (sl::SceneObject* hud = w->find_with_tag("ingamegui"))
      if (auto* gui = hud->get_component<InGameGUI>()) gui->can_fire = true;
  }

  int messages(const std::string& name) {
    int n = 0;
    for (auto& m : w->messages()) n += m.name == name ? 1 : 0;
    return n;
  }
  enemy_damage* soldier(const std::string& waypoint_name, size_t i) {
    auto& list = waypoint(waypoint_name)->enemies;
    if (i >= list.size() || !list[i]) return nullptr;
    return list[i]->get_component<enemy_damage>();
  }
  void kill_all(const std::string& waypoint_name) {
    auto list = waypoint(waypoint_name)->enemies;
    for (auto& e : list)
      if (auto* d = e ? e->get_component<enemy_damage>() : nullptr) d->damage_is(500);
  }

  // ---- input, as a finger on the screen (finger 0 is also the mouse pointer)
  void finger(sl::InputEvent::Kind kind, float x, float y, int id = 0) {
    sl::InputEvent e;
    e.kind = kind;
    e.id = id;
    e.position = {x, y};
    e.t = w->time().unscaled_time;
    w->input().queue(e);
    step();
  }
  void tap(float x = 640, float y = 360) {
    finger(sl::InputEvent::Kind::touch_down, x, y);
    finger(sl::InputEvent::Kind::touch_up, x, y);
  }
  void drag(float dx, float dy, float x = 640, float y = 360) {
    finger(sl::InputEvent::Kind::touch_down, x, y);
    finger(sl::InputEvent::Kind::touch_move, x + dx, y + dy);
    finger(sl::InputEvent::Kind::touch_up, x + dx, y + dy);
  }

  // A real ray from the scope camera to a point, as a shot along the scope's centre would hit it.
  std::optional<sl::RaycastHit> ray_to(const sl::Vec3& point) {
    sl::Vec3 from = ctrl()->scopeCamera->transform().position();
    return w->service<sl::Physics>()->raycast(from, point - from, 1000);
  }
  // Turns the scope camera to look at a point (as drags would).
  void aim_scope_at(const sl::Vec3& point) { ctrl()->scopeCamera->transform().look_at(point); }
};

}  // namespace mission_test
