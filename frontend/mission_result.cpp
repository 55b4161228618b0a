/*
 * Turns the end of a mission into coins, unlocked levels and a result panel, then serves the
 * buttons on that panel. game_is_ended lets the first result through, has calculate_scores do the
 * paying and showing at once, and switches the HUD mode a second later. The button handlers rely
 * on what that run left behind: total_coins, game_status and the saved settings. Kill, shot and
 * head shot counts come from GameManager's statics, while the HUD is looked up on this same object
 * and may be absent.
 */
#include "frontend/mission_result.h"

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

SL_REGISTER(mission_result)

void mission_result::reflect(sl::TypeBuilder<mission_result>& t) {
  using R = mission_result;
  t.field("is_game_ended", &R::is_game_ended);
  t.field("game_status", &R::game_status);
  t.field("soldier_killed", &R::soldier_killed);
  t.field("total_coins", &R::total_coins);
  t.field("level_success_panel", &R::level_success_panel);
  t.field("level_fail_panel", &R::level_fail_panel);
  t.field("rate_us_check_panel", &R::rate_us_check_panel);
  t.field("rate_us_panel", &R::rate_us_panel);
  t.field("share_us_panel", &R::share_us_panel);
  t.field("share_added_coins", &R::share_added_coins);
  t.field("doubled_panel", &R::doubled_panel);
  t.field("game_end_total_coins", &R::game_end_total_coins);
  t.field("game_end_accuracy_count", &R::game_end_accuracy_count);
  t.field("game_end_enimies_killed_count", &R::game_end_enimies_killed_count);
  t.field("headshot_count", &R::headshot_count);
  t.field("double_coins_text", &R::double_coins_text);
  // The delayed call in game_is_ended refers to its handler by string, so a renamed message must
  // be changed there as well.
  t.message("game_is_ended", &R::game_is_ended);
  t.message("calculate_scores", &R::calculate_scores);
  t.message("make_game_end_mode", &R::make_game_end_mode);
  t.message("oprn_rate_check", &R::oprn_rate_check);
  t.message("check_is_heyzap_avail", &R::check_is_heyzap_avail);
  t.message("yes_or_no", &R::yes_or_no);
  t.message("next_button_pressed", &R::next_button_pressed);
  t.message("buy_button_pressed", &R::buy_button_pressed);
  t.message("share_game", &R::share_game);
  t.message("simple_share", &R::simple_share);
  t.message("share_close_btn", &R::share_close_btn);
  t.message("ok_pressed_share_added_coins", &R::ok_pressed_share_added_coins);
  t.message("ok_pressed_doubled", &R::ok_pressed_doubled);
  t.message("reward_video_add_coins", &R::reward_video_add_coins);
}

namespace {
// Unset references are skipped here and in set_text, so a scene may leave out panels and texts
// without the callers testing for them.
void set_active(const sl::Ref<sl::SceneObject>& o, bool on) {
  if (o) o->set_active(on);
}
void set_text(const sl::Ref<sl::Text>& t, const std::string& s) {
  if (t) t->text = s;
}
}  // namespace

int mission_result::accuracy_percent(int accurate, int fired) {
  // No shot fired: nothing to divide by, and nothing was missed either; shown as 0 %.
  if (fired <= 0) return 0;
  // A shot that hits twice (a blast) must not push the figure past 100 %.
  accurate = std::clamp(accurate, 0, fired);
  // 5 hits of 8 shots give 62.5 and become 62, while 7 of 8 give 87.5 and become 88.
  const float a = float(accurate) / float(fired) * 100.0f;
  return int(std::nearbyint(a));  // the default rounding mode sends halves to the even neighbour
}

// Looked up on each call and null when the object has no InGameGUI, so every caller tests the
// result.
InGameGUI* mission_result::hud() const { return get_component<InGameGUI>(); }

void mission_result::click_sound() const {
  if (sl::Camera* cam = sl::Camera::main(world())) world().send_message(cam->object(), "play_click_sound");
}

void mission_result::hide_hud_panels() {
  if (InGameGUI* h = hud()) {
    set_active(h->ingame_penel, false);
    set_active(h->pause_panel, false);
    set_active(h->scrath_panel, false);
  }
}

void mission_result::game_is_ended(bool status) {
  // The first result stands: a later call, even with the opposite status, neither pays again nor
  // swaps the panel.
  if (is_game_ended) return;
  is_game_ended = true;
  game_status = status;
  calculate_scores();
  invoke("make_game_end_mode", 1.0f);
}

void mission_result::make_game_end_mode() {
  if (InGameGUI* h = hud()) h->Mode = 2;
}

// Has no guard against a second run: each run on a win adds coins to the store and may unlock a
// level. Go through game_is_ended, which also sets the game_status read below.
void mission_result::calculate_scores() {
  if (sl::Ads* ads = sl::find_ads(world())) {
    ads->show_banner();
    ads->show_interstitial();
  }
  if (InGameGUI* h = hud()) h->StartMusicClick(3);
  soldier_killed = GameManager::soldier_killed;
  accuracy_ = accuracy_percent(GameManager::total_accurate_bullets, GameManager::total_bullets_fired);
  const int k = random().range(3, 6);
  // The higher bonus needs more than 90 %, so exactly 90 still draws from the lower range.
  const int bonus = accuracy_ > 90 ? random().range(10, 15) : random().range(2, 5);
  // With 8 kills, 2 head shots, k = 4 and a bonus of 12 this gives 12 + 32 + 20 = 64 coins.
  total_coins = bonus + k * soldier_killed + 10 * GameManager::headshot_count;
  sl::SceneObject* cues = find_with_tag("interactive_sound");

  // A defeat leaves before anything is stored: total_coins holds the computed figure, but the
  // player's balance and unlocked levels stay as they were.
  if (!game_status) {
    if (cues) world().send_message(*cues, "play_fail");
    hide_hud_panels();
    set_active(level_fail_panel, true);
    return;
  }

  int unlocked = 0;
  if (sl::SettingsStore* store = settings()) {
    store->set_int("total_coins", store->get_int("total_coins") + total_coins);
    // Absent means the first level only (the main menu's lazy default), never level 0.
    const int f = store->has_key("levels_unlocked") ? store->get_int("levels_unlocked") : 1;
    InGameGUI* h = hud();
    // A level number of 0 is played as level 1.
    const int level = std::max(h ? h->level_no : GameManager::level_no, 1);
    unlocked = f;
    // Only a win on the highest unlocked level or beyond moves progress on. With f = 4, winning
    // level 4 stores 5, while replaying level 2 leaves 4. Progress grows by one step from f,
    // whatever the level number is.
    if (level >= f) {
      // Tests the value before the unlock, so the three air strikes come with the step from 9 to
      // 10 and are not repeated on replays.
      if (f == 9) store->set_int("air_strike_count", store->get_int("air_strike_count") + 3);
      unlocked = f + 1;
      store->set_int("levels_unlocked", unlocked);
      // Reads the balance again because this mission's coins were added to it above; a balance
      // read before that would drop them.
      store->set_int("total_coins", store->get_int("total_coins") + 10);  // first clear, not shown
    }
  }
  if (cues) world().send_message(*cues, "play_success");
  hide_hud_panels();
  set_active(level_success_panel, true);
  set_text(game_end_total_coins, std::to_string(total_coins));
  set_text(game_end_accuracy_count, std::to_string(accuracy_) + " %");
  set_text(game_end_enimies_killed_count, std::to_string(soldier_killed));
  set_text(headshot_count, std::to_string(GameManager::headshot_count));
  // Below 50 % the figure turns red; 50 itself keeps the colour set in the scene.
  if (game_end_accuracy_count && accuracy_ < 50) game_end_accuracy_count->color = {1, 0, 0, 1};
  // Without a settings store unlocked is still 0, so the rating question is not reached. Replays
  // of old levels count too, since unlocked then holds the stored progress.
  if (unlocked >= 3) oprn_rate_check();
}

// ---- rating question

void mission_result::oprn_rate_check() {
  sl::SettingsStore* store = settings();
  if (!store) return;
  // An absent key reads as 0, the same as a refusal, so the question appears only if -1 was
  // written beforehand.
  switch (store->get_int("yes_no_rate_us")) {
    case -1: set_active(rate_us_check_panel, true); break;
    case 1: check_is_heyzap_avail(); break;
    default: break;
  }
}

// The saved answer steers later wins: after 1 oprn_rate_check skips the question and goes straight
// to check_is_heyzap_avail, after 0 it does nothing. Other values of temp are ignored and leave
// the panel open.
void mission_result::yes_or_no(int temp) {
  sl::SettingsStore* store = settings();
  if (temp == 1) {
    set_active(rate_us_check_panel, false);
    if (store) store->set_int("yes_no_rate_us", 1);
    check_is_heyzap_avail();
  } else if (temp == 0) {
    set_active(rate_us_check_panel, false);
    if (store) store->set_int("yes_no_rate_us", 0);
    // Later: a rate_us_check in the scene switches its button to "MORE GAMES".
  }
}

// While rate_us_pressed is 0, the rating panel opens on level 1 and on multiples of 4: level 8
// shows it, level 6 hides it. Once the key is nonzero, both the rating and share panels are hidden
// at any level.
void mission_result::check_is_heyzap_avail() {
  const int p = settings() ? settings()->get_int("rate_us_pressed") : 0;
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

void mission_result::next_button_pressed() {
  world().time().time_scale = 1;
  InGameGUI* h = hud();
  // The HUD's number and the static one advance together, because calculate_scores prefers the
  // HUD's and check_is_heyzap_avail reads the static.
  if (h) h->level_no += 1;
  GameManager::level_no += 1;
  GameManager1::make_weapon_selection = true;
  bool taken = false;
  if (h && h->loading_obj) {
    h->loading_obj->set_active(true);
    // The return value tells whether anything handled the message; an object without a handler
    // leads to the direct load below.
    taken = world().send_message(*h->loading_obj, "start_loading", std::string("main_menu"));
  }
  if (!taken) {
    // No loading screen, or no menu scene yet: go straight on to the next mission.
    const std::string scene = world().scene_exists("main_menu") ? "main_menu" : world().active_scene();
    sl::log::warnf("no loading screen answers \"start_loading\"; loading '{}' directly", scene);
    world().load_scene(scene);
  }
  click_sound();
}

void mission_result::buy_button_pressed() {
  InGameGUI* h = hud();
  // Without a store there is nothing to open, and hiding the failure panel would strand the player.
  if (!h || !h->store_panel) return;
  h->store_panel->set_active(true);
  // Hands over the failure panel as the one to go back to, before it is hidden here.
  if (level_fail_panel) world().send_message(*h->store_panel, "set_prev_panel", level_fail_panel.get());
  set_active(level_fail_panel, false);
  click_sound();
}

// True only when the scene's Share component reports success; a scene without one counts as a
// failed share, so share_game pays nothing.
bool mission_result::share_through_scene() {
  Share* share = world().find_component<Share>();
  if (!share) {
    sl::log::warning("share: no sharing component in the scene");
    return false;
  }
  return share->share();
}

void mission_result::share_game() {
  if (settings()) settings()->set_int("share_us_propmt", 1);
  // The reward is for a share that went out; a failed one pays nothing.
  if (share_through_scene()) {
    // The balance and the figure on the panel both grow by the same 100, keeping the two in step.
    if (settings()) settings()->set_int("total_coins", settings()->get_int("total_coins") + 100);
    total_coins += 100;
    set_text(game_end_total_coins, std::to_string(total_coins));
    set_active(share_us_panel, false);
    set_active(share_added_coins, true);
  }
  click_sound();
}

// Ignores the outcome, as no coins depend on it.
void mission_result::simple_share() {
  share_through_scene();
  click_sound();
}

void mission_result::share_close_btn() {
  set_active(share_us_panel, false);
  click_sound();
}

void mission_result::ok_pressed_share_added_coins() {
  set_active(share_us_panel, false);
  set_active(share_added_coins, false);
  click_sound();
}

void mission_result::ok_pressed_doubled() {
  set_active(doubled_panel, false);
  click_sound();
}

void mission_result::reward_video_add_coins() {
  // Doubling is a victory's reward and pays once: a defeat saved no coins to double, and a
  // second completion (or a second button) must not pay again.
  if (!is_game_ended || !game_status || doubled_) {
    sl::log::warnf("coins not doubled: {}", !is_game_ended ? "the mission has not ended"
                                            : !game_status ? "the mission was lost"
                                                           : "already doubled");
    return;
  }
  doubled_ = true;
  // The mission's coins were saved once at the win, so adding them once more makes the double.
  // This must come before total_coins is doubled: 64 coins add another 64 and show 128, whereas
  // the reverse order would add 128.
  if (settings()) settings()->set_int("total_coins", settings()->get_int("total_coins") + total_coins);
  set_active(doubled_panel, true);
  total_coins *= 2;
  set_text(double_coins_text, std::to_string(total_coins));
  set_text(game_end_total_coins, std::to_string(total_coins));
}
