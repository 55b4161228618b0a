// The end of a mission on the HUD: the coins, the saved progress, the result panels and their buttons.
#include <algorithm>
#include <cmath>

#include "actors/GameManager.h"
#include "engine/core/log.h"
#include "engine/platform/ads.h"
#include "engine/render/camera.h"
#include "engine/settings/settings_store.h"
#include "frontend/GameManager1.h"
#include "frontend/InGameGUI.h"
#include "frontend/Share.h"
#include "frontend/names.h"
#include "mission/AMBGameController.h"

namespace {
void set_active(const sl::Ref<sl::SceneObject>& o, bool on) {
  if (o) o->set_active(on);
}
void set_text(const sl::Ref<sl::Text>& t, const std::string& s) {
  if (t) t->text = s;
}
}  // namespace

int InGameGUI::accuracy_percent(int accurate, int fired) {
  // No shot fired: nothing to divide by, and nothing was missed either; shown as 0 %.
  if (fired <= 0) return 0;
  // A shot that hits twice (a blast) must not push the figure past 100 %.
  accurate = std::clamp(accurate, 0, fired);
  const float a = float(accurate) / float(fired) * 100.0f;
  return int(std::nearbyint(a));  // the default rounding mode sends halves to the even neighbour
}

void InGameGUI::hide_hud_panels() {
  set_active(ingame_penel, false);
  set_active(pause_panel, false);
  set_active(scrath_panel, false);
}

void InGameGUI::game_is_ended(bool status) {
  if (is_game_ended) return;
  is_game_ended = true;
  game_status = status;
  // The result is read over the open view: the scope comes off.
  if (gameControllerScript && gameControllerScript->isZooming) gameControllerScript->UnZoomPressed();
  calculate_scores();
  invoke("make_game_end_mode", 1.0f);
}

void InGameGUI::make_game_end_mode() {
  Mode = 2;
  if (!is_game_ended) return;
  // The panel and its music arrive with result mode, one second after the verdict's message; the
  // figures and the saved progress are already in place.
  if (sl::SceneObject* cues = find_with_tag(tags::interactive_sound)) world().send_message(*cues, game_status ? msg::play_success : msg::play_fail);
  hide_hud_panels();
  set_active(game_status ? level_success_panel : level_fail_panel, true);
}

void InGameGUI::calculate_scores() {
  if (sl::Ads* ads = sl::find_ads(world())) {
    ads->show_banner();
    ads->show_interstitial();
  }
  StartMusicClick(3);
  soldier_killed = GameManager::soldier_killed;
  accuracy_ = accuracy_percent(GameManager::total_accurate_bullets, GameManager::total_bullets_fired);
  const int k = random().range(3, 6);
  const int bonus = accuracy_ > 90 ? random().range(10, 15) : random().range(2, 5);
  total_coins = bonus + k * soldier_killed + 10 * GameManager::headshot_count;
  // A defeat saves nothing and fills no figures.
  if (!game_status) return;

  int unlocked = 0;
  if (sl::SettingsStore* store = settings()) {
    store->set_int(keys::total_coins, store->get_int(keys::total_coins) + total_coins);
    // Absent means the first level only (the main menu's lazy default), never level 0.
    const int f = store->has_key(keys::levels_unlocked) ? store->get_int(keys::levels_unlocked) : 1;
    // A level number of 0 is played as level 1.
    const int level = std::max(level_no, 1);
    unlocked = f;
    if (level >= f) {
      if (f == 9) store->set_int(keys::air_strike_count, store->get_int(keys::air_strike_count) + 3);
      unlocked = f + 1;
      store->set_int(keys::levels_unlocked, unlocked);
      store->set_int(keys::total_coins, store->get_int(keys::total_coins) + 10);  // first clear, not shown
    }
  }
  set_text(game_end_total_coins, std::to_string(total_coins));
  set_text(game_end_accuracy_count, std::to_string(accuracy_) + " %");
  set_text(game_end_enimies_killed_count, std::to_string(soldier_killed));
  set_text(headshot_count, std::to_string(GameManager::headshot_count));
  if (game_end_accuracy_count && accuracy_ < 50) game_end_accuracy_count->color = {1, 0, 0, 1};
  if (unlocked >= 3) oprn_rate_check();
}

// ---- rating question

void InGameGUI::oprn_rate_check() {
  sl::SettingsStore* store = settings();
  if (!store) return;
  switch (store->get_int(keys::yes_no_rate_us)) {
    case -1: set_active(rate_us_check_panel, true); break;
    case 1: check_is_heyzap_avail(); break;
    default: break;
  }
}

void InGameGUI::yes_or_no(int temp) {
  sl::SettingsStore* store = settings();
  if (temp == 1) {
    set_active(rate_us_check_panel, false);
    if (store) store->set_int(keys::yes_no_rate_us, 1);
    check_is_heyzap_avail();
  } else if (temp == 0) {
    set_active(rate_us_check_panel, false);
    if (store) store->set_int(keys::yes_no_rate_us, 0);
    // Later: a rate_us_check in the scene switches its button to "MORE GAMES".
  }
}

void InGameGUI::check_is_heyzap_avail() {
  const int p = settings() ? settings()->get_int(keys::rate_us_pressed) : 0;
  const int level = GameManager::level_no;
  if (p == 0 && level == 1) {
    set_active(rate_us_panel, true);
  } else if (p != 0 || level % 4 != 0) {
    set_active(rate_us_panel, false);
    set_active(share_us_panel, false);
  } else {
    set_active(rate_us_panel, true);
  }
}

// ---- buttons

void InGameGUI::next_button_pressed() {
  level_no += 1;
  GameManager::level_no += 1;
  GameManager1::make_weapon_selection = true;
  // Through the loading screen to the menu's level selection. Without a menu scene the loading
  // screen could only fail and leave the player on the result: the mission scene loads again,
  // now on the next level.
  if (world().scene_exists(scenes::main_menu)) return go_through_loading(msg::start_loading, scenes::main_menu);
  sl::log::warnf("no scene 'main_menu'; the next level starts at once");
  go_through_loading(msg::start_loading_loaded, "");
}

void InGameGUI::buy_button_pressed() {
  // Without a store there is nothing to open, and hiding the failure panel would strand the player.
  if (!store_panel) return;
  store_panel->set_active(true);
  if (level_fail_panel) world().send_message(*store_panel, msg::set_prev_panel, level_fail_panel.get());
  set_active(level_fail_panel, false);
  click_sound();
}

bool InGameGUI::share_through_scene() {
  Share* share = world().find_component<Share>();
  if (!share) {
    sl::log::warning("share: no sharing component in the scene");
    return false;
  }
  return share->share();
}

void InGameGUI::share_game() {
  if (settings()) settings()->set_int(keys::share_us_propmt, 1);
  // The reward is for a share that went out; a failed one pays nothing.
  if (share_through_scene()) {
    if (settings()) settings()->set_int(keys::total_coins, settings()->get_int(keys::total_coins) + 100);
    total_coins += 100;
    set_text(game_end_total_coins, std::to_string(total_coins));
    set_active(share_us_panel, false);
    set_active(share_added_coins, true);
  }
  click_sound();
}

void InGameGUI::simple_share() {
  share_through_scene();
  click_sound();
}

void InGameGUI::share_close_btn() {
  set_active(share_us_panel, false);
  click_sound();
}

void InGameGUI::ok_pressed_share_added_coins() {
  set_active(share_us_panel, false);
  set_active(share_added_coins, false);
  click_sound();
}

void InGameGUI::ok_pressed_doubled() {
  set_active(doubled_panel, false);
  click_sound();
}

void InGameGUI::reward_video_add_coins() {
  // Doubling is a victory's reward and pays once: a defeat saved no coins to double, and a
  // second completion (or a second button) must not pay again.
  if (!is_game_ended || !game_status || doubled_) {
    sl::log::warnf("coins not doubled: {}", !is_game_ended ? "the mission has not ended"
                                            : !game_status ? "the mission was lost"
                                                           : "already doubled");
    return;
  }
  doubled_ = true;
  if (settings()) settings()->set_int(keys::total_coins, settings()->get_int(keys::total_coins) + total_coins);
  set_active(doubled_panel, true);
  total_coins *= 2;
  set_text(double_coins_text, std::to_string(total_coins));
  set_text(game_end_total_coins, std::to_string(total_coins));
}
