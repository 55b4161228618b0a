#pragma once
// The small gameplay scene of the HUD tests: a starter with one environment template, the HUD with
// GameManager, the player record with one rifle, and the canvas with the start, pause and loading
// panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "actors/GameManager.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/InGameGUI.h"
#include "frontend/game_starter.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"
#include "support/test_world.h"

namespace hud {

struct Mission {
  sl::test::TestWorld w;
  std::unique_ptr<sl::SettingsStore> store = sl::SettingsStore::open_in_memory();

  // `magazine` >= 0 replaces the rifle template's designer magazine before the player takes it.
  explicit Mission(int level = 1, const std::string& scene = "hud_mission", int magazine = -1) {
    GameManager::level_no = level;  // after the world reset the statics, before the scene wakes
    w->set_settings(store.get());
    w.load(scene);
    if (magazine >= 0)
      if (sl::SceneObject* rifle = w->load_template("hud_rifle")) rifle->get_component<Ambush::AMBWeapon>()->ammo = magazine;
    w.step();
  }

  template <class T>
  T* get(const std::string& path) {
    sl::SceneObject* o = w->find_path(path);
    return o ? o->get_component<T>() : nullptr;
  }
  InGameGUI* gui() { return get<InGameGUI>("HUD"); }
  game_starter* starter() { return get<game_starter>("Starter"); }
  Ambush::AMBPlayer* player() { return get<Ambush::AMBPlayer>("Player"); }
  Ambush::AMBGameController* controller() {
    sl::SceneObject* env = w->find_with_tag("env");
    return env ? env->get_component<Ambush::AMBGameController>() : nullptr;
  }
  bool shown(const std::string& path) {
    sl::SceneObject* o = w->find_path(path);
    return o && o->active_self();
  }
  float time_scale() { return w->time().time_scale; }

  // A tap on a UI object through the event system, as a player (or a script) does it.
  void click(const std::string& path) {
    w->input().queue(sl::InputEvent{sl::InputEvent::Kind::click, w->time().unscaled_time, 0, {0, 0}, path});
    w.step(3);
    EXPECT_EQ(w->failure().value_or(""), "") << path;
  }
  void key(const std::string& name) {
    w->input().queue(sl::InputEvent{sl::InputEvent::Kind::key_down, w->time().unscaled_time, 0, {0, 0}, name});
    w.step();
    w->input().queue(sl::InputEvent{sl::InputEvent::Kind::key_up, w->time().unscaled_time, 0, {0, 0}, name});
    w.step();
  }
  void start_tap() { click("Canvas/StartPanel/ButtonStart"); }
  // Messages sent to `to` under `name`, with their arguments as JSON text.
  std::vector<std::string> sent(const std::string& name, const std::string& to) {
    std::vector<std::string> out;
    for (auto& m : w->messages())
      if (m.name == name && m.to == to) out.push_back(m.arg().dump());
    return out;
  }
};

inline bool logged(const std::string& line) {
  const auto& lines = sl::log::captured();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(line) != std::string::npos; });
}

}  // namespace hud
