/*
 * Handles the buttons of the rating invitation, each through its own message. The in-game handlers
 * hide the panel and play the click, the plain rating handler leaves it open, and the main-menu
 * close asks the world to quit.
 */
#include "frontend/rate_us_panel.h"

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"
#include "engine/settings/settings_store.h"
#include "frontend/menu_common.h"
#include "frontend/names.h"
#include "promo/links.h"

SL_REGISTER(rate_us_panel)

void rate_us_panel::reflect(sl::TypeBuilder<rate_us_panel>& t) {
  t.message("rate_us_pressed", &rate_us_panel::rate_us_pressed);
  t.message("rate_us_ingame_pressed", &rate_us_panel::rate_us_ingame_pressed);
  t.message("close_ingame_pressed", &rate_us_panel::close_ingame_pressed);
  t.message("close_main_menu_pressed", &rate_us_panel::close_main_menu_pressed);
}

void rate_us_panel::rate_us_pressed() {
  links::open_link(world(), links::rate_us_link);
  menu_click(world(), msg::play_click_sound);
}

void rate_us_panel::rate_us_ingame_pressed() {
  links::open_link(world(), links::rate_us_link);
  // Records that the rating link was pressed in-game; rate_us_pressed opens the same link without
  // leaving this mark. With no settings store the panel still closes normally.
  if (settings()) settings()->set_int(keys::rate_us_pressed, 1);
  object().set_active(false);
  menu_click(world(), msg::play_click_sound);
}

void rate_us_panel::close_ingame_pressed() {
  object().set_active(false);
  menu_click(world(), msg::play_click_sound);
}

void rate_us_panel::close_main_menu_pressed() {
  sl::log::info("rate us: quit");
  world().request_quit();
}
