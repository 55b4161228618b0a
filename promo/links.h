#pragma once
// The store and web links of the build, in the form of the store the app is sold in, for the
// menus, the HUD and the own ad placements. Only builds addresses; opening goes through the
// platform's allow-listed opener (open_link below), which refuses empty and foreign forms.
#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/named_enum.h"
#include "engine/core/reflect.h"

enum class game_for { android, amazon };
namespace sl {
SL_NAMED_ENUM_CODEC(game_for, "android", "amazon")
}

class links : public sl::Behaviour {
  SL_COMPONENT(links, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<links>& t);
  bool wants_frame_hooks() const override { return true; }

  // The store hosts are build configuration.
  static constexpr const char* k_android_host = "play.google.com";
  static constexpr const char* k_amazon_host = "www.amazon.com";
  static constexpr const char* k_ios_host = "itunes.apple.com";

  game_for plate_form = game_for::android;
  std::string android_app_link;
  std::string android_more_games;
  std::string amazon_app_link;
  std::string amazon_more_games;
  std::string ios_rate_app;  // numeric app ids
  std::string ios_more_app;

  static std::string rate_us_link;
  static std::string more_games_link;
  static std::string more_games_link1;
  static std::string privacy_link;
  static std::string fb_link;

  void awake() override;
  void start() override;

  // The link forms.
  static std::string android_app_page(std::string_view package_id);
  static std::string android_developer_page(std::string_view developer);
  static std::string ios_app_page(std::string_view numeric_id);
  static std::string amazon_page(std::string_view package_id, bool show_all);
  // Whether `address` is one of the forms above (or the privacy/social https pages).
  static bool is_store_form(std::string_view address);

  // Opens `address` when it is a store form, logs and refuses otherwise (empty included).
  static bool open_link(const sl::World& world, std::string_view address);
  // The privacy and social pages: plain https pages of the maker.
  static bool open_page(const sl::World& world, std::string_view address);

 private:
  void apply(bool at_creation);
};

// Opens the store page of a package identifier (the promoted games).
class open_adv_games : public sl::Behaviour {
  SL_COMPONENT(open_adv_games, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<open_adv_games>& t);
  bool wants_frame_hooks() const override { return false; }
  void open_link(const std::string& pkg_id);
};
