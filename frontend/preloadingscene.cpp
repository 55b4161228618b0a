#include "frontend/preloadingscene.h"

#include <type_traits>

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/platform/ads.h"
#include "engine/platform/analytics.h"
#include "engine/platform/consent.h"
#include "engine/platform/platform.h"
#include "engine/settings/settings_store.h"
#include "frontend/GameManager1.h"
#include "frontend/menu_common.h"
#include "frontend/names.h"

SL_REGISTER(preloadingscene)

bool preloadingscene::ignore_country = false;

namespace {

// The defaults take the typed key, so a default of another type does not compile.
template <class Key>
  requires std::is_same_v<typename Key::Type, int>
void int_if_absent(sl::SettingsStore& s, const Key& key, int value) {
  if (!s.has_key(key)) s.set_int(key, value);
}
void float_if_absent(sl::SettingsStore& s, const sl::SettingKey<float>& key, float value) {
  if (!s.has_key(key)) s.set_float(key, value);
}
void string_if_absent(sl::SettingsStore& s, const sl::SettingKey<std::string>& key, const char* value) {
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

bool preloadingscene::testing_mode_allowed() {
#ifdef NDEBUG
  // A release build never hands out testing coins, whatever the platform query answers.
  return false;
#else
  return sl::platform::is_debug_build();
#endif
}

void preloadingscene::awake() {
  if (testing_mode_allowed()) {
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
  // Consent is asked, never assumed: the player's own answer, once, before ads or analytics start.
  ignore_country = can_ignour_country;
  set_player_prefs();
  menu_load_ = world().load_scene_async(scenes::main_menu);
  menu_load_->allow_scene_activation = false;
  if (!consent_answered(world())) {
    if (dialog) {
      dialog->set_active(true);
      return;
    }
    sl::log::warning("preloadingscene: no consent dialog; nothing is recorded and no ads or analytics start");
    start_loading();
    return;
  }
  if (dialog) dialog->set_active(false);
  consent_taken();
}

bool preloadingscene::consent_answered(const sl::World& world) {
  if (const sl::Ads* ads = sl::find_ads(world)) return ads->consent() != sl::Consent::not_asked;
  return sl::read_consent(world.settings(), sl::ads_keys::k_user_consent) != sl::Consent::not_asked;
}

void preloadingscene::record_consent(sl::World& world, bool granted) {
  // One answer covers the ads (both of their keys) and the analytics; declining plays the same game.
  if (sl::Ads* ads = sl::find_ads(world)) {
    ads->set_consent(granted);
    ads->set_ccpa_consent(granted);
  } else {
    sl::write_consent(world.settings(), sl::ads_keys::k_user_consent, granted);
    sl::write_consent(world.settings(), sl::ads_keys::k_ccpa_consent, granted);
  }
  if (sl::Analytics* analytics = sl::find_analytics(world)) analytics->set_consent(granted);
  else sl::write_consent(world.settings(), sl::analytics_keys::k_consent, granted);
}

void preloadingscene::yes_consent(int temp) {
  if (answered_) return;  // a second tap on the dialog must not start a second load
  answered_ = true;
  record_consent(world(), temp != 0);
  if (dialog) dialog->set_active(false);
  consent_taken();
}

void preloadingscene::consent_taken() {
  if (sl::Ads* ads = sl::find_ads(world())) ads->initialize();
  start_loading();
}

void preloadingscene::start_loading() {
  if (loading_panel) {
    // Its bar (fake_loading) calls now_start when it is full.
    loading_panel->set_active(true);
    return;
  }
  // Without a loading panel nothing would ever let the menu in: let it in at once.
  now_start();
}

void preloadingscene::now_start() {
  if (!menu_load_) return;
  if (menu_load_->failed()) {
    sl::log::error("preloadingscene: the main menu could not be loaded");
    return;
  }
  menu_load_->allow_scene_activation = true;
}

void preloadingscene::set_player_prefs() {
  if (sl::SettingsStore* store = settings()) write_defaults(*store, default_coins, can_show_direct_rate_us);
  refresh_value_displays(world());
}

void preloadingscene::write_defaults(sl::SettingsStore& s, int coins, bool direct_rate_us) {
  for (int n = 1; n <= 5; ++n) int_if_absent(s, keys::level_fail_count(n), 1);
  int_if_absent(s, keys::is_tut_running, 1);
  // The two ad-network counters are named after networks the game does not have yet.
  int_if_absent(s, keys::Home_ad_count, 1);
  int_if_absent(s, keys::Reward_ad_count, 1);
  int_if_absent(s, keys::level_start_count, 1);
  int_if_absent(s, keys::consent, -1);
  string_if_absent(s, keys::which_country, "");
  float_if_absent(s, keys::fake_loading_time_factor, 6.0f);
  int_if_absent(s, keys::total_coins, coins);
  float_if_absent(s, keys::level_end_total_fps, 60.0f);
  float_if_absent(s, keys::sen_value, 0.5f);
  int_if_absent(s, keys::air_strike_count, 2);
  int_if_absent(s, keys::medic_pack_count, 3);
  int_if_absent(s, keys::yes_no_rate_us, direct_rate_us ? 1 : -1);
  if (!s.has_key(keys::sound_value)) {
    s.set_float(keys::sound_value, 0.5f);
    GameManager1::sound_volume = 0.5f;
  }
  if (!s.has_key(keys::music_value)) {
    s.set_float(keys::music_value, 0.5f);
    GameManager1::music_volume = 0.5f;
  }
  int_if_absent(s, keys::grenade_count, 2);
  int_if_absent(s, keys::tut, 0);
  int_if_absent(s, keys::rate_us_pressed, 0);
}
