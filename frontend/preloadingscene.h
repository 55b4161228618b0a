#pragma once
// The first scene: asks for ad consent on the first start, writes the first-run defaults and loads "main_menu" in
// the background behind the loading panel.
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace sl {
class AsyncLoad;
class World;
class SettingsStore;
}  // namespace sl

class preloadingscene : public sl::Behaviour {
  SL_COMPONENT(preloadingscene, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<preloadingscene>& t);

  static bool ignore_country;

  bool can_ignour_country = false;
  int default_coins = 10;
  bool can_show_direct_rate_us = false;
  bool doNotIncreaseCoins = false;
  bool doNotAlterDateChecker = false;
  sl::Ref<sl::SceneObject> dialog;
  sl::Ref<sl::SceneObject> loading_panel;
  // Later: the object carrying the release-date checker.
  sl::Ref<sl::SceneObject> date_checker;

  void awake() override;
  void start() override;

  void yes_consent(int temp);
  void consent_taken();
  void start_loading();
  void now_start();
  void set_player_prefs();
  // Testing mode of debug builds: country ignored, plenty of coins.
  void enable_testing_mode();
  // Only a development build of a non-release configuration enters testing mode.
  static bool testing_mode_allowed();

  // The player has answered the consent question (ads layer keys, or the store without one).
  static bool consent_answered(const sl::World& world);
  // Records one answer for the ads ("UserConsent", "CcpaConsent") and the analytics.
  static void record_consent(sl::World& world, bool granted);

  // The first-run defaults, each written only when its key is absent.
  static void write_defaults(sl::SettingsStore& store, int default_coins, bool can_show_direct_rate_us);

 private:
  std::shared_ptr<sl::AsyncLoad> menu_load_;
  bool answered_ = false;
};
