#pragma once
// The end of a mission in a few objects: the HUD (InGameGUI and GameManager, tag "ingamegui") with
// the real result panels under a canvas, the real cue player and a Share. The panels' buttons are
// wired to the HUD by the scene that places them; here `press_hud` checks the button is on screen
// and runs the operation the scene gives it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/GameManager.h"
#include "engine/audio/audio_system.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"
#include "frontend/GameManager1.h"
#include "frontend/InGameGUI.h"
#include "frontend/Share.h"
#include "frontend/reward_video_interface.h"
#include "support/test_world.h"

namespace result {

struct Ending {
  sl::test::TestWorld w;
  std::unique_ptr<sl::SettingsStore> store = sl::SettingsStore::open_in_memory();
  sl::SceneObject* hud = nullptr;
  InGameGUI* r = nullptr;
  sl::SceneObject* success = nullptr;
  sl::SceneObject* fail = nullptr;

  explicit Ending(int level = 1, int levels_unlocked = 1, uint64_t seed = 1)
      : w(SCOPELINE_DEFAULT_CONTENT_DIR, seed) {
    GameManager::level_no = level;
    store->set_int("total_coins", 10);
    if (levels_unlocked > 0) store->set_int("levels_unlocked", levels_unlocked);
    store->set_int("yes_no_rate_us", -1);
    store->set_float("sound_value", 0.5f);
    w->set_settings(store.get());
    sl::SceneObject& canvas = w->create_object("HUDCanvas");
    canvas.add_component<sl::Canvas>();
    success = w->instantiate(*w->load_template("result_success"), &canvas);
    fail = w->instantiate(*w->load_template("result_fail"), &canvas);
    hud = &w->create_object("HUD");
    hud->set_tag("ingamegui");
    r = hud->add_component<InGameGUI>();
    hud->add_component<GameManager>();
    r->level_success_panel = success;
    r->level_fail_panel = fail;
    r->doubled_panel = part(success, "Doubled");
    r->share_us_panel = part(success, "ShareAsk");
    r->share_added_coins = part(success, "ShareAdded");
    r->rate_us_check_panel = part(success, "RateCheck");
    r->rate_us_panel = part(success, "RateUs");
    r->game_end_total_coins = text(success, "Card/Coins/Value");
    r->game_end_accuracy_count = text(success, "Card/Accuracy/Value");
    r->game_end_enimies_killed_count = text(success, "Card/Kills/Value");
    r->headshot_count = text(success, "Card/Headshots/Value");
    r->double_coins_text = text(success, "Doubled/Box/Amount");
    w->instantiate(*w->load_template("cue_player"));
    w->create_object("Sharing").add_component<Share>();
    w.step();
    audio().clear();
  }
  static sl::SceneObject* part(sl::SceneObject* root, const std::string& path) {
    sl::Transform* t = root->transform().find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? &t->object() : nullptr;
  }
  static sl::Text* text(sl::SceneObject* root, const std::string& path) {
    sl::SceneObject* o = part(root, path);
    return o ? o->get_component<sl::Text>() : nullptr;
  }
  // The verdict's message, then the second until result mode shows the panel.
  void end(bool won) {
    r->game_is_ended(won);
    w.step(62);
  }
  void stats(int kills, int heads, int fired, int accurate) {
    GameManager::soldier_killed = kills;
    GameManager::headshot_count = heads;
    GameManager::total_bullets_fired = fired;
    GameManager::total_accurate_bullets = accurate;
  }
  sl::HeadlessAudioOutput& audio() { return w->service<sl::AudioSystem>()->headless(); }
  bool heard(const std::string& prefix) {
    for (auto& p : audio().played())
      if (p.clip.starts_with(prefix)) return true;
    return false;
  }
  void press(sl::SceneObject* root, const std::string& path) {
    sl::SceneObject* o = part(root, path);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->active_in_hierarchy()) << path << " is not on screen";
    o->get_component<sl::Button>()->press();
  }
  // A result button whose click the scene wires to the HUD's `method`.
  void press_hud(sl::SceneObject* root, const std::string& path, const std::string& method, sl::Variant arg = {}) {
    sl::SceneObject* o = part(root, path);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->active_in_hierarchy()) << path << " is not on screen";
    ASSERT_TRUE(w->send_message(*hud, method, arg)) << method;
  }
  // Closes the interstitial the result asks for, as a player would.
  void close_ad() {
    if (sl::SceneObject* close = w->find_path("HouseAd/Ad/Full/Card/Close"); close && close->active_in_hierarchy())
      close->get_component<sl::Button>()->press();
  }
  int coins() { return store->get_int("total_coins"); }
  int unlocked() { return store->get_int("levels_unlocked"); }
};

}  // namespace result
