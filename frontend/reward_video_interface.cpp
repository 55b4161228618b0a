/*
 * Offers a rewarded video and pays out when it completes. On mobile the button shows itself only
 * while a video is ready. A press sets waiting_ and requests the video, and CompleteMethod clears
 * the flag and grants the reward. That reward is either the HUD's own coin bonus or a fixed or
 * random gift added to the stored total.
 */
#include "frontend/reward_video_interface.h"

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/platform/ads.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/settings/settings_store.h"
#include "frontend/InGameGUI.h"
#include "frontend/names.h"

SL_REGISTER(reward_video_interface)

void reward_video_interface::reflect(sl::TypeBuilder<reward_video_interface>& t) {
  using R = reward_video_interface;
  t.field("is_double_coins", &R::is_double_coins);
  t.field("is_any_panel_to_enable", &R::is_any_panel_to_enable);
  t.field("panel_to_enable_for_reward", &R::panel_to_enable_for_reward);
  t.field("random_coins_or_not", &R::random_coins_or_not);
  t.field("how_much_coins_to_give", &R::how_much_coins_to_give);
  t.field("random_range_start", &R::random_range_start);
  t.field("random_range_end", &R::random_range_end);
  t.field("coins_text", &R::coins_text);
  t.field("ingameGUI_script", &R::ingameGUI_script);
  t.message("double_coins_pressed", &R::double_coins_pressed);
  t.message("panel_close_button", &R::panel_close_button);
}

void reward_video_interface::start() { show_when_ready(); }
void reward_video_interface::on_enable() { show_when_ready(); }

void reward_video_interface::show_when_ready() {
  // Off mobile the visibility is left as the scene set it.
  if (!sl::platform::is_mobile()) return;
  // While a video is on the way the button stays hidden: it already did its work.
  if (waiting_) return;
  sl::Ads* ads = sl::find_ads(world());
  object().set_active(ads && ads->is_rewarded_video_ready());
}

void reward_video_interface::double_coins_pressed() {
  if (waiting_) return;  // one video per press: a second press while it runs asks for nothing
  if (is_double_coins) object().set_active(false);
  sl::Ads* ads = sl::find_ads(world());
  // Set before the request, because CompleteMethod ignores answers while waiting_ is false; an
  // answer arriving inside the call would otherwise be lost.
  waiting_ = true;
  const bool shown = ads && ads->show_rewarded_video(
                                sl::Ref<sl::Component>(this),
                                [this](bool completed, const std::string& advertiser) { CompleteMethod(completed, advertiser); });
  // No video means no answer to wait for, so the flag is cleared here or later presses would be
  // ignored.
  if (!shown) {
    waiting_ = false;
    sl::log::warning("rewarded video: none could be shown");
  }
}

void reward_video_interface::CompleteMethod(bool completed, const std::string& /*advertiser*/) {
  // Only the answer to this button's own request counts, and only once.
  if (!waiting_) return;
  waiting_ = false;
  // A video that was not completed pays nothing, but the button can be pressed again since
  // waiting_ is already cleared.
  if (!completed) return;
  if (is_double_coins) {
    // The HUD is looked up by tag only when the field was not set, and then kept for later
    // rewards.
    if (!ingameGUI_script)
      if (sl::SceneObject* hud = find_with_tag(tags::ingamegui)) ingameGUI_script = hud->get_component<InGameGUI>();
    if (ingameGUI_script) ingameGUI_script->reward_video_add_coins();
    object().set_active(false);
    return;
  }
  // Without this flag no coins are given either; with it set, the panel and the text may still be
  // missing and the gift is paid.
  if (!is_any_panel_to_enable) return;
  if (panel_to_enable_for_reward) panel_to_enable_for_reward->set_active(true);
  // Starts from the fixed amount, which the random setting replaces: a range of 50 to 50 gives 50.
  int gift = how_much_coins_to_give;
  // An empty range (end not above start) gives its start rather than a draw from nothing.
  if (random_coins_or_not) gift = random_range_end > random_range_start ? random().range(random_range_start, random_range_end) : random_range_start;
  if (coins_text) coins_text->text = std::to_string(gift);
  // Adds to the saved total: 120 stored coins and a gift of 50 are written back as 170.
  if (sl::SettingsStore* store = settings()) store->set_int(keys::total_coins, store->get_int(keys::total_coins) + gift);
}

void reward_video_interface::panel_close_button() {
  if (panel_to_enable_for_reward) panel_to_enable_for_reward->set_active(false);
  // The click goes to the main camera's object as a message, and is skipped when there is no main
  // camera.
  if (sl::Camera* cam = sl::Camera::main(world())) world().send_message(cam->object(), msg::play_click_sound);
}
