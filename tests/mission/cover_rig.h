#pragma once
// A rail mission on the cover fixture (tests/fixtures/cover): a controller with two waypoints,
// the first with a cover object beside it, a player rig with its main and scope cameras, and a
// canvas with "ButtonHide" and the targeter.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/enemy_damage.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectables.h"
#include "frontend/InGameGUI.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"
#include "mission/AMBWaypoint.h"
#include "support/test_world.h"

namespace cover_test {

using Ambush::AMBGameController;
using Ambush::AMBPlayer;
using Ambush::AMBWaypoint;

struct CoverRig {
  sl::test::TestWorld w;
  std::unique_ptr<sl::SettingsStore> store = sl::SettingsStore::open_in_memory();

  explicit CoverRig(uint64_t seed = 1, const std::string& scene = "cover_rail") : w(SCOPELINE_TEST_FIXTURES "/cover", seed) {
    w->set_settings(store.get());
    w.load(scene);
  }

  AMBGameController* ctrl() { return w->find_with_tag("env")->get_component<AMBGameController>(); }
  AMBPlayer* player() { return w->find_with_tag("Player")->get_component<AMBPlayer>(); }
  sl::Transform& player_at() { return player()->transform(); }
  AMBWaypoint* waypoint(const std::string& name) { return w->find_path("Env/" + name)->get_component<AMBWaypoint>(); }
  sl::SceneObject* cover() { return w->find_path("Env/W1/Cover"); }
  sl::SceneObject* hide_button() { return w->find_path("Canvas/ButtonHide"); }
  sl::SceneObject* targeter() { return w->find_path("Canvas/Targeter"); }
  // The methods the hide button's click actions call, in order.
  std::vector<std::string> hide_clicks() {
    std::vector<std::string> out;
    for (auto& c : hide_button()->get_component<sl::Button>()->on_click.calls) out.push_back(c.method);
    return out;
  }
  void click_hide() { hide_button()->get_component<sl::Button>()->press(); }

  void step(int frames = 1) { w.step(frames, 1.0f / 50.0f); }
  // The first frame (arrival at W1) and the one-second start delay.
  void start_mission() {
    step(60);
    if (auto* gui = w->find_with_tag("ingamegui")->get_component<InGameGUI>()) gui->can_fire = true;
  }
  // Steps until the player has arrived at the waypoint; false when it never did.
  bool step_until_at(const std::string& wp, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      if (ctrl()->currentWaypoint.get() == waypoint(wp) && !ctrl()->playerMoving) return true;
      step();
    }
    return false;
  }
  // The hide button ("Fire3", the middle mouse button) pressed or released, over no UI.
  void hide_key(bool down) {
    sl::InputEvent e;
    e.kind = down ? sl::InputEvent::Kind::mouse_down : sl::InputEvent::Kind::mouse_up;
    e.id = 2;
    e.position = {640, 360};
    e.t = w->time().unscaled_time;
    w->input().queue(e);
    step();
  }
  enemy_damage* soldier(const std::string& wp, size_t i) {
    auto& list = waypoint(wp)->enemies;
    return i < list.size() && list[i] ? list[i]->get_component<enemy_damage>() : nullptr;
  }
  int messages(const std::string& name) {
    int n = 0;
    for (auto& m : w->messages()) n += m.name == name ? 1 : 0;
    return n;
  }
};

inline float distance(const sl::Transform& a, const sl::Transform& b) { return sl::distance(a.position(), b.position()); }
inline float angle(const sl::Transform& a, const sl::Transform& b) { return sl::quat_angle(a.rotation(), b.rotation()); }

}  // namespace cover_test
