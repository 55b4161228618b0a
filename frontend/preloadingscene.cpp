#include "frontend/preloadingscene.h"

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/settings/settings_store.h"
#include "frontend/GameManager1.h"

SL_REGISTER(preloadingscene)

bool preloadingscene::ignore_country = false;

namespace {

void int_if_absent(sl::SettingsStore& s, const char* key, int value) {
  if (!s.has_key(key)) s.set_int(key, value);
}
void float_if_absent(sl::SettingsStore& s, const char* key, float value) {
  if (!s.has_key(key)) s.set_float(key, value);
}
void string_if_absent(sl::SettingsStore& s, const char* key, const char* value) {
  if (!s.has_key(key)) s.set_string(key, value);
}

}  // namespace

void preloadingscene::reflect(sl::TypeBuilder<preloadingscene>& t) {
  t.field("can_ignour_country", &preloadingscene::can_ignour_country);
  t.field("default_coins", &preloadingscene::default_coins);
  t.field("can_show_direct_rate_us", &preloadingscene::can_show_direct_rate_us);
  t.field("doNotIncreaseCoins", &preloadingscene::doNotIncreaseCoins);
  t.field("doNotAlterDateChecker", &preloadingscene::doNotAlterDateChecker);
  t.field("dialog", &preloadingscene::dialog);
  t.field("loading_panel", &preloadingscene::loading_panel);
  t.field("date_checker", &preloadingscene::date_checker);
  t.static_field("ignore_country", &preloadingscene::ignore_country);
  t.message("yes_consent", &preloadingscene::yes_consent);
  t.message("consent_taken", &preloadingscene::consent_taken);
  t.message("start_loading", &preloadingscene::start_loading);
  t.message("now_start", &preloadingscene::now_start);
  t.message("set_player_prefs", &preloadingscene::set_player_prefs);
}

void preloadingscene::awake() {
  if (sl::platform::is_debug_build()) {
    enable_testing_mode();
    return;
  }
  can_ignour_country = false;
  default_coins = 10;
}

void preloadingscene::enable_testing_mode() {
  can_ignour_country = true;
  default_coins = doNotIncreaseCoins ? 20 : 999999;
  // Later: when date_checker is set and doNotAlterDateChecker is not, the release-date checker
  // gets the expected year 2010 and checks again.
}

void preloadingscene::start() {
  yes_consent(1);
  ignore_country = can_ignour_country;
  set_player_prefs();
  menu_load_ = world().load_scene_async("main_menu");
  menu_load_->allow_scene_activation = false;
  // Later: ask the ad package whether consent was ever recorded; yes_consent(1) above records it,
  // so the dialog stays hidden.
  if (dialog) dialog->set_active(false);
  consent_taken();
}

void preloadingscene::yes_consent(int temp) {
  // Later: record consent (temp != 0 = granted) through the ad package.
  (void)temp;
  if (dialog) dialog->set_active(false);
  consent_taken();
}

void preloadingscene::consent_taken() {
  // Later: initialise the ad package.
  start_loading();
}

void preloadingscene::start_loading() {
  if (loading_panel) {
    // Later: the loading panel's bar calls now_start when it is full.
    loading_panel->set_active(true);
    return;
  }
  // Without a loading panel nothing would ever let the menu in: let it in at once.
  now_start();
}

void preloadingscene::now_start() {
  if (menu_load_) menu_load_->allow_scene_activation = true;
}

void preloadingscene::set_player_prefs() {
  if (sl::SettingsStore* store = settings()) write_defaults(*store, default_coins, can_show_direct_rate_us);
  // Later: refresh every show_values display in the scene.
}

void preloadingscene::write_defaults(sl::SettingsStore& s, int coins, bool direct_rate_us) {
  for (int n = 1; n <= 5; ++n) {
    std::string key = "level_no_" + std::to_string(n) + "_fail_count";
    int_if_absent(s, key.c_str(), 1);
  }
  int_if_absent(s, "is_tut_running", 1);
  // The two ad-network counters are named after networks the game does not have yet.
  int_if_absent(s, "Home_ad_count", 1);
  int_if_absent(s, "Reward_ad_count", 1);
  int_if_absent(s, "level_start_count", 1);
  int_if_absent(s, "consent", -1);
  string_if_absent(s, "which_country", "");
  float_if_absent(s, "fake_loading_time_factor", 6.0f);
  int_if_absent(s, "total_coins", coins);
  float_if_absent(s, "level_end_total_fps", 60.0f);
  float_if_absent(s, "sen_value", 0.5f);
  int_if_absent(s, "air_strike_count", 2);
  int_if_absent(s, "medic_pack_count", 3);
  int_if_absent(s, "yes_no_rate_us", direct_rate_us ? 1 : -1);
  if (!s.has_key("sound_value")) {
    s.set_float("sound_value", 0.5f);
    GameManager1::sound_volume = 0.5f;
  }
  if (!s.has_key("music_value")) {
    s.set_float("music_value", 0.5f);
    GameManager1::music_volume = 0.5f;
  }
  int_if_absent(s, "grenade_count", 2);
  int_if_absent(s, "tut", 0);
  int_if_absent(s, "rate_us_pressed", 0);
}
