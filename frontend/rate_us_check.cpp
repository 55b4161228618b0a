/*
 * Chooses between a rating button and a more-games button from one stored setting. The label, text
 * direction and icon are refreshed on enable or by message, while the click reads the setting
 * again for itself.
 */
#include "frontend/rate_us_check.h"

#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/Language_Changer_Manager.h"
#include "frontend/menu_common.h"
#include "frontend/names.h"
#include "promo/links.h"

SL_REGISTER(rate_us_check)

void rate_us_check::reflect(sl::TypeBuilder<rate_us_check>& t) {
  t.field("text", &rate_us_check::text);
  t.field("icon", &rate_us_check::icon);
  t.field("more_Games", &rate_us_check::more_Games);
  t.message("Do_Rate_Us_Things", &rate_us_check::Do_Rate_Us_Things);
  t.message("call_listner", &rate_us_check::call_listner);
}

void rate_us_check::on_enable() {
  if (!text) text = object().get_component_in_children<sl::Text>();
  Do_Rate_Us_Things();
}

void rate_us_check::Do_Rate_Us_Things() {
  // Only a stored 0 switches to more games: a missing key reads as -1 and, like 1 or an absent
  // settings store, keeps the rating form.
  const bool rate = !settings() || settings()->get_int(keys::yes_no_rate_us, -1) != 0;
  std::string label = rate ? "RATE US" : "MORE GAMES";
  if (!rate && icon && more_Games) icon->sprite = more_Games;
  // The English label is the lookup key for the translation; without a language manager it is
  // shown as it is.
  if (Language_Changer_Manager* m = Language_Changer_Manager::Instance()) {
    label = m->GetText(label);
    if (text) text->rtl = m->is_rtl();
  }
  if (text) text->text = label;
}

void rate_us_check::call_listner() {
  // Must stay the same test as in Do_Rate_Us_Things, or the label and the opened link would
  // disagree.
  const bool rate = !settings() || settings()->get_int(keys::yes_no_rate_us, -1) != 0;
  links::open_link(world(), rate ? links::rate_us_link : links::more_games_link);
  menu_click(world());
}
