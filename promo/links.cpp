/*
 * Builds the store addresses for Android, iOS and Amazon and keeps the current ones in static
 * strings that other code reads without needing an instance. A links component fills those statics
 * from its reflected fields in awake and again in start, so the two per-build links stay empty
 * until one has awoken. Opening is a separate path: an address must match a known store form, or
 * begin with https for web pages, before it reaches the platform opener. Promoted games enter
 * through a message that carries an id, from which the page for the running system is built.
 */
#include "promo/links.h"

#include <cctype>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/platform/open_address.h"
#include "engine/platform/platform.h"

SL_REGISTER(links)
SL_REGISTER(open_adv_games)

// The maker's own pages: build configuration.
std::string links::rate_us_link;
std::string links::more_games_link;
std::string links::more_games_link1 = "https://play.google.com/store/apps/developer?id=Scopeline+Games";
std::string links::privacy_link = "https://scopeline.example.org/privacy";
std::string links::fb_link = "https://scopeline.example.org/community";

void links::reflect(sl::TypeBuilder<links>& t) {
  t.field("plate_form", &links::plate_form);
  t.field("android_app_link", &links::android_app_link);
  t.field("android_more_games", &links::android_more_games);
  t.field("amazon_app_link", &links::amazon_app_link);
  t.field("amazon_more_games", &links::amazon_more_games);
  t.field("ios_rate_app", &links::ios_rate_app);
  t.field("ios_more_app", &links::ios_more_app);
  t.static_field("rate_us_link", &links::rate_us_link);
  t.static_field("more_games_link", &links::more_games_link);
  t.static_field("more_games_link1", &links::more_games_link1);
  t.static_field("privacy_link", &links::privacy_link);
  t.static_field("fb_link", &links::fb_link);
}

namespace {

// The cast matters because std::isalnum is undefined for a negative char, which a non-ASCII byte
// can be.
bool id_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_'; }
bool developer_char(char c) { return id_char(c) || c == '+' || c == '-'; }

template <class F>
bool all_of(std::string_view s, F ok) {
  // An empty value fails, so a link built from an unset id, such as one ending in "/app/id", is
  // refused.
  if (s.empty()) return false;
  for (char c : s)
    if (!ok(c)) return false;
  return true;
}

// `address` is `prefix` followed by a value every character of which passes `ok`, then `suffix`.
template <class F>
bool has_form(std::string_view address, std::string_view prefix, F ok, std::string_view suffix = {}) {
  // The size check keeps prefix and suffix from sharing characters; without it the unsigned
  // subtraction below could wrap to a huge length.
  if (!address.starts_with(prefix) || !address.ends_with(suffix) || address.size() < prefix.size() + suffix.size()) return false;
  return all_of(address.substr(prefix.size(), address.size() - prefix.size() - suffix.size()), ok);
}

// Shared by the page builders and is_store_form, so a changed host or path stays the same on both
// sides.
std::string android_prefix(const char* kind) { return fmt::format("https://{}/store/apps/{}?id=", links::k_android_host, kind); }

}  // namespace

// The builders put the id in unchecked; a bad one is caught when open_link tests the finished
// address.
std::string links::android_app_page(std::string_view id) { return android_prefix("details") + std::string(id); }
std::string links::android_developer_page(std::string_view dev) { return android_prefix("developer") + std::string(dev); }
std::string links::ios_app_page(std::string_view id) { return fmt::format("itms-apps://{}/app/id{}", k_ios_host, id); }
std::string links::amazon_page(std::string_view id, bool show_all) {
  return fmt::format("amzn://apps/android?p={}{}", id, show_all ? "&showAll=1" : "");
}

bool links::is_store_form(std::string_view a) {
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  return has_form(a, android_prefix("details"), id_char) || has_form(a, android_prefix("developer"), developer_char) ||
         has_form(a, fmt::format("itms-apps://{}/app/id", k_ios_host), digit) ||
         has_form(a, "amzn://apps/android?p=", id_char) || has_form(a, "amzn://apps/android?p=", id_char, "&showAll=1");
}

bool links::open_link(const sl::World& world, std::string_view address) {
  if (!is_store_form(address)) {
    sl::log::warnf("links: not a store link, not opened: '{}'", address.substr(0, 200));
    return false;
  }
  return sl::open_address(world, address);
}

bool links::open_page(const sl::World& world, std::string_view address) {
  if (!address.starts_with("https://")) {
    sl::log::warnf("links: not an https page, not opened: '{}'", address.substr(0, 200));
    return false;
  }
  return sl::open_address(world, address);
}

void links::awake() { apply(true); }
void links::start() { apply(false); }

// Runs twice, and the later call overwrites the statics with the fields as they are by then. The
// iOS block comes last because it replaces whatever the store choice above has set.
void links::apply(bool at_creation) {
  if (plate_form == game_for::android) {
    rate_us_link = android_app_link;
    more_games_link = android_more_games;
    // Set in the awake pass alone and skipped when the field is empty, so the built-in developer
    // page remains as the fallback.
    if (at_creation && !android_more_games.empty()) more_games_link1 = android_more_games;
  } else {
    rate_us_link = amazon_app_link;
    more_games_link = amazon_more_games;
  }
  if (sl::platform::os() == sl::platform::Os::ios) {
    rate_us_link = ios_app_page(ios_rate_app);
    more_games_link = ios_app_page(ios_more_app);
    more_games_link1 = more_games_link;
  }
}

void open_adv_games::reflect(sl::TypeBuilder<open_adv_games>& t) { t.message("open_link", &open_adv_games::open_link); }

// Reached by name through the message registered above; on other systems it does nothing.
void open_adv_games::open_link(const std::string& pkg_id) {
  switch (sl::platform::os()) {
    case sl::platform::Os::android: links::open_link(world(), links::android_app_page(pkg_id)); break;
    case sl::platform::Os::ios: links::open_link(world(), links::ios_app_page(pkg_id)); break;
    default: break;
  }
}
