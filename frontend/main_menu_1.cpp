/*
 * Runs the front-end menu as a set of panels that button messages and the Escape key switch on and
 * off. At start it loads the volumes and the unlocked count from the settings store and picks the
 * first panel. After that the handlers swap panels, and the statics mission_no and
 * GameManager::level_no carry the player's choice to the level page and into the level. The
 * per-frame update polls the back key and keeps the ad banner in step with the main panel.
 */
#include "frontend/main_menu_1.h"

#include "actors/GameManager.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"
#include "engine/platform/ads.h"
#include "engine/platform/share.h"
#include "engine/render/camera.h"
#include "engine/settings/settings_store.h"
#include "frontend/GameManager1.h"
#include "frontend/Language_Changer_Manager.h"
#include "frontend/menu_common.h"
#include "frontend/names.h"
#include "frontend/preloadingscene.h"
#include "promo/links.h"

SL_REGISTER(main_menu_1)

int main_menu_1::mission_no = 0;
// Static, so that the level page can cap its open levels without a reference to the menu; awake()
// replaces it when last_level is 1 or more.
int main_menu_1::levels_made = 5;

void main_menu_1::reflect(sl::TypeBuilder<main_menu_1>& t) {
  t.field("main_menu_panel", &main_menu_1::main_menu_panel);
  t.field("languages_panel", &main_menu_1::languages_panel);
  t.field("setting_menu_panel", &main_menu_1::setting_menu_panel);
  t.field("level_selection_panel", &main_menu_1::level_selection_panel);
  t.field("Weapon_Selection", &main_menu_1::Weapon_Selection);
  t.field("Weapon_upgarde", &main_menu_1::Weapon_upgarde);
  t.field("mstore", &main_menu_1::mstore);
  t.field("nec_panel", &main_menu_1::nec_panel);
  t.field("reward_panel", &main_menu_1::reward_panel);
  t.field("share_panel", &main_menu_1::share_panel);
  t.field("want_to_rate", &main_menu_1::want_to_rate);
  t.field("rate_us_panel", &main_menu_1::rate_us_panel);
  t.field("consent_panel", &main_menu_1::consent_panel);
  t.field("last_level", &main_menu_1::last_level);
  t.field("level_no", &main_menu_1::level_no);
  t.field("levels_unlocked", &main_menu_1::levels_unlocked);
  t.field("once", &main_menu_1::once);
  t.static_field("mission_no", &main_menu_1::mission_no);
  t.static_field("levels_made", &main_menu_1::levels_made);
  t.message("play_btn_presssed", &main_menu_1::play_btn_presssed);
  t.message("mission_btn_pressed", &main_menu_1::mission_btn_pressed);
  t.message("level_btn_pressed", &main_menu_1::level_btn_pressed);
  t.message("play_button_level_pressed", &main_menu_1::play_button_level_pressed);
  t.message("LockedButtonPressed", &main_menu_1::LockedButtonPressed);
  t.message("weapon_btn_presssed", &main_menu_1::weapon_btn_presssed);
  t.message("setting_btn_pressed", &main_menu_1::setting_btn_pressed);
  t.message("back_of_level_selection_pressed", &main_menu_1::back_of_level_selection_pressed);
  t.message("back_of_setting_pressed", &main_menu_1::back_of_setting_pressed);
  t.message("language_change", &main_menu_1::language_change);
  t.message("language_selection_panel", &main_menu_1::language_selection_panel);
  t.message("language_has_been_changed", &main_menu_1::language_has_been_changed);
  t.message("exit_rate", &main_menu_1::exit_rate);
  t.message("yes_or_no", &main_menu_1::yes_or_no);
  t.message("exit", &main_menu_1::exit);
  t.message("rate_us_btn_pressed", &main_menu_1::rate_us_btn_pressed);
  t.message("more_game_pressed", &main_menu_1::more_game_pressed);
  t.message("open_more_games1", &main_menu_1::open_more_games1);
  t.message("privacy_btn", &main_menu_1::privacy_btn);
  t.message("share_game", &main_menu_1::share_game);
  t.message("close_main_menu_pressed", &main_menu_1::close_main_menu_pressed);
  t.message("open_nec_panel", &main_menu_1::open_nec_panel);
  t.message("open_store_panel", &main_menu_1::open_store_panel);
  t.message("close_reward_panel", &main_menu_1::close_reward_panel);
  t.message("change_consent", &main_menu_1::change_consent);
  t.message("open_consent_panel", &main_menu_1::open_consent_panel);
  t.message("close_consent_panel", &main_menu_1::close_consent_panel);
  t.message("set_player_prefs", &main_menu_1::set_player_prefs);
  t.message("back_pressed", &main_menu_1::back_pressed);
}

namespace {
// An unset panel reference is ignored, so a scene may leave panels out.
void set_active(const sl::Ref<sl::SceneObject>& o, bool on) {
  if (o) o->set_active(on);
}
// An unset panel counts as hidden.
bool shown(const sl::Ref<sl::SceneObject>& o) { return o && o->active_self(); }
}  // namespace

void main_menu_1::awake() {
  // Target frame rate 60 and no 2D gravity are the engine's defaults here.
  once = false;
  if (last_level >= 1) levels_made = last_level;
}

void main_menu_1::start() {
  sl::SettingsStore* s = settings();
  if (s) {
    GameManager1::sound_volume = s->get_float(keys::sound_value, 0.5f);
    GameManager1::music_volume = s->get_float(keys::music_value, 0.5f);
    // The first level is written rather than only assumed, so readers elsewhere that pass no
    // fallback, such as level_complete_check, find a stored value.
    if (!s->has_key(keys::levels_unlocked)) s->set_int(keys::levels_unlocked, 1);
    levels_unlocked = s->get_int(keys::levels_unlocked, 1);
  }
  // A one-time request to open on the level page. It is cleared at once because the flag is static
  // and would otherwise steer the next menu start too.
  if (GameManager1::make_weapon_selection) {
    GameManager1::make_weapon_selection = false;
    // Past the last level made there is nothing to go on to: the level page shows where play stands.
    if (GameManager::level_no > levels_made) GameManager::level_no = levels_made;
    show_only(level_selection_panel);
  } else {
    // The language page comes first only when no language is stored and the stored country does
    // not settle the matter; ignore_country switches the country test off.
    const bool home_country = s && s->get_string(keys::which_country) == "Pakistan" && !preloadingscene::ignore_country;
    if (home_country || (s && s->has_key(keys::language_selected))) {
      show_only(main_menu_panel);
    } else {
      // Stored before the page opens, so the question does not come back at the next start if the
      // player leaves without choosing. A choice overwrites it in language_selection_panel().
      if (s) s->set_int(keys::language_selected, 1);
      show_only(languages_panel);
    }
  }
  // The screen never sleeps and stays landscape on a phone; the desktop window already does.
  update_banner();
}

void main_menu_1::update() {
  if (input().get_key_down("Escape")) back_pressed();
  // Checked per frame because many handlers switch panels; none of them has to look after the
  // banner itself.
  update_banner();
}

void main_menu_1::update_banner() {
  // The banner sits at the bottom edge, where the other panels keep their buttons: it shows on
  // the main panel only.
  sl::Ads* ads = sl::find_ads(world());
  if (!ads) return;
  const bool wanted = shown(main_menu_panel);
  // The ad service is called only when the wanted and the reported state differ, not on every
  // frame.
  if (wanted != ads->is_banner_showing()) wanted ? ads->show_banner() : ads->hide_banner();
}

// Panels are compared by the address of the member, so pass the member itself: a copy of the
// reference would have its panel switched off and on again. reward_panel is not in the list and
// keeps its state.
void main_menu_1::show_only(const sl::Ref<sl::SceneObject>& panel) {
  for (auto* p : {&main_menu_panel, &languages_panel, &setting_menu_panel, &level_selection_panel, &Weapon_Selection, &Weapon_upgarde,
                  &mstore, &nec_panel, &want_to_rate, &rate_us_panel, &share_panel, &consent_panel})
    if (p != &panel) set_active(*p, false);
  set_active(panel, true);
}

// The first shown panel in this order decides, and one press takes one step. The question, consent
// and share panels open over a panel that stays active, so they must be tested before the pages.
// On either rating panel the key quits, because those panels appear on the way out.
void main_menu_1::back_pressed() {
  // The phone's back key: an open question closes, a sub-panel returns to where it came from.
  if (shown(want_to_rate) || shown(rate_us_panel)) return quit();
  if (shown(consent_panel)) return close_consent_panel();
  if (shown(share_panel)) return set_active(share_panel, false);
  if (shown(nec_panel)) {
    // Closing is left to the panel, which open_nec_panel() has told where the player came from;
    // the store below works the same way.
    world().send_message(*nec_panel, msg::ok_pressed);
    return;
  }
  if (shown(mstore)) {
    world().send_message(*mstore, msg::back_pressed);
    return;
  }
  if (shown(Weapon_upgarde)) return show_only(Weapon_Selection);
  if (shown(Weapon_Selection)) return show_only(level_selection_panel);
  if (shown(level_selection_panel) || shown(setting_menu_panel) || shown(languages_panel)) {
    menu_click(world());
    return show_only(main_menu_panel);
  }
  if (shown(main_menu_panel)) exit_rate();
}

void main_menu_1::play_btn_presssed() {
  // Level 0 means none has been chosen yet, so play goes to the furthest open level; an earlier
  // choice is kept.
  if (GameManager::level_no == 0) {
    GameManager::level_no = levels_unlocked;
    level_no = levels_unlocked;
  }
  set_active(main_menu_panel, false);
  set_active(level_selection_panel, true);
  menu_click(world());
}

void main_menu_1::mission_btn_pressed(int mission_no1) {
  // Set before the level page is shown, because that page reads mission_no when it is enabled.
  // Negative numbers become mission 0.
  mission_no = mission_no1 < 0 ? 0 : mission_no1;
  set_active(main_menu_panel, false);
  set_active(level_selection_panel, true);
  menu_click(world());
}

void main_menu_1::level_btn_pressed(int level_no_pressed) {
  // Buttons count from 1 within their mission: button 3 of mission 1 is level 3 + 20 = 23.
  const int n = level_no_pressed + 20 * mission_no;
  // A locked or not yet made level cannot be started, whatever sent the press.
  const int open = settings() ? settings()->get_int(keys::levels_unlocked, 1) : 1;
  // The lower bound matters because button 0 of mission 1 would give 20, a level of the mission
  // before. With 25 levels open but 5 made, level 23 is refused by the last test.
  if (level_no_pressed < 1 || n > open || n > levels_made) {
    sl::log::warnf("main menu: level {} is locked", n);
    return LockedButtonPressed();
  }
  // The static outlives the menu scene, and level_Start_analytics reads it when the level starts.
  level_no = GameManager::level_no = n;
  set_active(level_selection_panel, false);
  set_active(Weapon_Selection, true);
  menu_click(world());
}

// Picks no level: GameManager::level_no stays as it was.
void main_menu_1::play_button_level_pressed() {
  set_active(level_selection_panel, false);
  set_active(Weapon_Selection, true);
}

// Also the answer to a press refused by level_btn_pressed(). The sound is asked of the main
// camera's object, so without a main camera nothing is sent.
void main_menu_1::LockedButtonPressed() {
  if (sl::Camera* cam = sl::Camera::main(world())) world().send_message(cam->object(), msg::PlayLockSound);
}

void main_menu_1::weapon_btn_presssed() {
  set_active(main_menu_panel, false);
  set_active(Weapon_Selection, true);
  menu_click(world());
}

void main_menu_1::setting_btn_pressed() {
  // An ad that is not ready is skipped, never waited for; the settings page opens either way.
  if (sl::Ads* ads = sl::find_ads(world()); ads && ads->is_interstitial_ready()) ads->show_interstitial();
  set_active(main_menu_panel, false);
  set_active(setting_menu_panel, true);
  menu_click(world());
}

void main_menu_1::back_of_level_selection_pressed() {
  set_active(level_selection_panel, false);
  set_active(main_menu_panel, true);
  menu_click(world());
}

void main_menu_1::back_of_setting_pressed() {
  set_active(setting_menu_panel, false);
  set_active(main_menu_panel, true);
  menu_click(world());
}

void main_menu_1::language_change() {
  set_active(languages_panel, true);
  set_active(main_menu_panel, false);
  menu_click(world());
}

void main_menu_1::language_selection_panel(int lang_id) {
  // Stored before the manager is told, so that anything reading the setting during that call gets
  // the new language.
  if (settings()) settings()->set_int(keys::language_selected, lang_id);
  if (Language_Changer_Manager* m = Language_Changer_Manager::Instance()) m->language_has_been_changed();
  set_active(languages_panel, false);
  set_active(main_menu_panel, true);
  menu_click(world());
}

// Only returns to the main panel; storing the language and telling the manager is done in
// language_selection_panel().
void main_menu_1::language_has_been_changed() {
  set_active(languages_panel, false);
  set_active(main_menu_panel, true);
  menu_click(world());
}

void main_menu_1::exit_rate() {
  menu_click(world(), msg::play_click_sound);
  if (sl::Ads* ads = sl::find_ads(world()); ads && ads->is_interstitial_ready()) ads->show_interstitial();
  const int answer = settings() ? settings()->get_int(keys::yes_no_rate_us, -1) : -1;
  // -1 means no answer is stored. A stored 1 leads to the rating panel, a stored 0 quits, and with
  // no answer the question is put once; a second try after that quits.
  if (once || answer != -1) {
    if (answer == 1) set_active(rate_us_panel, true);
    else quit();
    return;
  }
  set_active(want_to_rate, true);
  once = true;
}

// 1 and 0 are stored, so exit_rate() does not ask again in later runs. Any other value changes
// nothing and leaves the question open.
void main_menu_1::yes_or_no(int temp) {
  if (temp == 1) {
    set_active(want_to_rate, false);
    if (settings()) settings()->set_int(keys::yes_no_rate_us, 1);
    set_active(rate_us_panel, true);
  } else if (temp == 0) {
    set_active(want_to_rate, false);
    if (settings()) settings()->set_int(keys::yes_no_rate_us, 0);
    quit();
  }
}

// Does not quit: it opens the share panel over whatever is showing, and back_pressed() closes that
// panel alone.
void main_menu_1::exit() {
  set_active(share_panel, true);
  menu_click(world());
}

void main_menu_1::rate_us_btn_pressed() {
  links::open_link(world(), links::rate_us_link);
  menu_click(world());
}

void main_menu_1::more_game_pressed() {
  links::open_link(world(), links::more_games_link);
  menu_click(world());
}

void main_menu_1::open_more_games1() { links::open_link(world(), links::more_games_link1); }

void main_menu_1::privacy_btn() { links::open_page(world(), links::privacy_link); }

void main_menu_1::share_game() {
  if (sl::ShareSheet* sheet = sl::find_share(world()))
    sheet->share({"Scopeline", "Scopeline", "Hold the ridge with me in Scopeline: " + links::android_app_page("com.scopeline.sniper")});
  menu_click(world());
}

void main_menu_1::close_main_menu_pressed() { quit(); }

// The single place that asks the world to quit; back_pressed(), exit_rate(), yes_or_no() and
// close_main_menu_pressed() can all lead here.
void main_menu_1::quit() {
  sl::log::info("main menu: quit");
  world().request_quit();
}

void main_menu_1::open_store_panel() {
  if (!mstore) return;
  // Shown before the tag lookup, so a store object inside the panel is already active when it is
  // searched for and messaged.
  mstore->set_active(true);
  sl::SceneObject* store = find_with_tag(tags::store);
  for (auto* p : {&main_menu_panel, &setting_menu_panel, &Weapon_Selection, &Weapon_upgarde, &level_selection_panel, &nec_panel})
    if (shown(*p)) {
      // Each panel is reported before it is hidden, so the store can lead back to it. If two are
      // showing, the later one in the list is reported last.
      if (store) world().send_message(*store, msg::set_prev_panel, p->get());
      (*p)->set_active(false);
    }
  menu_click(world());
}

void main_menu_1::open_nec_panel() {
  if (!nec_panel) return;
  nec_panel->set_active(true);
  sl::SceneObject* nec = find_with_tag(tags::nec);
  // Holds mstore where the store's list holds nec_panel, so each of the two can be opened from the
  // other and lead back to it.
  for (auto* p : {&main_menu_panel, &setting_menu_panel, &Weapon_Selection, &Weapon_upgarde, &level_selection_panel, &mstore})
    if (shown(*p)) {
      if (nec) world().send_message(*nec, msg::set_prev_panel, p->get());
      (*p)->set_active(false);
    }
  menu_click(world());
}

void main_menu_1::close_reward_panel() {
  set_active(reward_panel, false);
  // The panel underneath gets the same message that back_pressed() sends it, so the player need
  // not confirm it separately.
  if (shown(nec_panel)) world().send_message(*nec_panel, msg::ok_pressed);
  menu_click(world());
}

void main_menu_1::open_consent_panel() {
  set_active(consent_panel, true);
  menu_click(world());
}

// Records nothing, so an earlier consent choice stands; change_consent() is the handler that
// records one.
void main_menu_1::close_consent_panel() {
  set_active(consent_panel, false);
  menu_click(world());
}

void main_menu_1::change_consent(int granted) {
  // Any value other than 0 counts as granted.
  preloadingscene::record_consent(world(), granted != 0);
  set_active(consent_panel, false);
  menu_click(world());
}

void main_menu_1::set_player_prefs() {
  if (sl::SettingsStore* store = settings()) write_defaults(*store);
  // Runs after the defaults are written, so the displays can pick them up.
  refresh_value_displays(world());
}

// Writes a key only when it is absent, so repeated calls keep what the player has earned or set.
void main_menu_1::write_defaults(sl::SettingsStore& s) {
  auto int_if_absent = [&](const sl::SettingKey<int>& key, int v) {
    if (!s.has_key(key)) s.set_int(key, v);
  };
  auto float_if_absent = [&](const sl::SettingKey<float>& key, float v) {
    if (!s.has_key(key)) s.set_float(key, v);
  };
  if (!s.has_key(keys::which_country)) s.set_string(keys::which_country, "");
  int_if_absent(keys::consent_taken_or_not, 1);
  float_if_absent(keys::fake_loading_time_factor, 6.0f);
  // A player who has spent everything keeps the stored 0; the 10 coins go only to a store without
  // the key.
  int_if_absent(keys::total_coins, 10);
  float_if_absent(keys::sen_value, 0.5f);
  int_if_absent(keys::air_strike_count, 2);
  int_if_absent(keys::medic_pack_count, 2);
  int_if_absent(keys::armour_selected, -1);
  int_if_absent(keys::armour_equipped, 0);
  int_if_absent(keys::rate_us_pressed, 0);
  float_if_absent(keys::music_value, 1.0f);
  float_if_absent(keys::sound_value, 1.0f);
}
