/*
 * Shows house ads on one panel instantiated from a template and keeps the state of what is up. The
 * show calls set that state, panel() finds or makes the panel, and refresh_panel() copies the
 * state onto its widgets, so it runs after a change. A rewarded ad also owes a callback, which
 * finish_reward() settles when after_update() ends the countdown, when close() comes early, or
 * when the scene changes. Only one full-screen ad shows at a time; the banner is a separate wish
 * that waits behind it.
 */
#include "engine/platform/house_ads.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"
#include "engine/ui/graphics.h"

namespace sl {

SL_REGISTER(HouseAdPanel)

void HouseAdPanel::reflect(TypeBuilder<HouseAdPanel>& t) {
  t.field("banner", &HouseAdPanel::banner);
  t.field("full", &HouseAdPanel::full);
  t.field("title", &HouseAdPanel::title);
  t.field("countdown", &HouseAdPanel::countdown);
  t.field("close_label", &HouseAdPanel::close_label);
  t.field("interstitial_title", &HouseAdPanel::interstitial_title);
  t.field("rewarded_title", &HouseAdPanel::rewarded_title);
  t.message("close_pressed", &HouseAdPanel::close_pressed);
}

void HouseAdPanel::close_pressed() {
  if (auto* ads = world().service<HouseAds>()) ads->close();
}

Ads* find_ads(const World& world) { return world.service<HouseAds>(); }

HouseAds::HouseAds(World& world) : world_(world) {}

void HouseAds::initialize() { initialized_ = true; }

void HouseAds::set_consent(bool granted) { write_consent(world_.settings(), ads_keys::k_user_consent, granted); }
void HouseAds::set_ccpa_consent(bool granted) { write_consent(world_.settings(), ads_keys::k_ccpa_consent, granted); }
Consent HouseAds::consent() const { return read_consent(world_.settings(), ads_keys::k_user_consent); }
Consent HouseAds::ccpa_consent() const { return read_consent(world_.settings(), ads_keys::k_ccpa_consent); }

// Reuses the panel while its object lives; a dead handle, or an object already being destroyed,
// leads to a fresh instance. Returns null when no panel can be made, so callers must check.
HouseAdPanel* HouseAds::panel() {
  if (auto* o = static_cast<SceneObject*>(object_table::get(panel_)); o && !o->is_destroying())
    return o->get_component_in_children<HouseAdPanel>(true);
  if (template_broken_) return nullptr;
  SceneObject* tpl = world_.load_template(k_template);
  if (!tpl || !tpl->get_component_in_children<HouseAdPanel>(true)) {
    // Logged once: without the panel there is nothing to show, and nothing is ready.
    log::errorf("ads: templates/{}.json is missing or has no HouseAdPanel; no house ads", k_template);
    // Stays set for the life of this service: later calls return early without loading or logging
    // again, and has_creative() reports not ready.
    template_broken_ = true;
    return nullptr;
  }
  SceneObject* made = world_.instantiate(*tpl);
  if (!made) return nullptr;
  made->set_name("HouseAd");
  panel_ = made->handle();
  return made->get_component_in_children<HouseAdPanel>(true);
}

bool HouseAds::has_creative() const {
  // A house ad is always "loaded" when its panel exists; one on screen does not make the next unready.
  if (template_broken_) return false;
  SceneObject* tpl = world_.load_template(k_template);
  return tpl && tpl->get_component_in_children<HouseAdPanel>(true);
}

bool HouseAds::is_interstitial_ready() const { return has_creative(); }
bool HouseAds::is_rewarded_video_ready() const { return has_creative(); }

bool HouseAds::show_interstitial(std::string_view /*network*/) {
  // Every network name falls back to the house ad: it is the only network here.
  if (is_showing()) return false;
  if (!initialized_) initialize();
  showing_ = Showing::interstitial;
  if (!panel()) {
    // Rolled back, or is_showing() would stay true with nothing on screen and block later
    // full-screen ads.
    showing_ = Showing::none;
    return false;
  }
  ++interstitials_shown_;
  refresh_panel();
  return true;
}

void HouseAds::show_banner() {
  if (!initialized_) initialize();
  banner_wanted_ = true;
  if (panel()) refresh_panel();
}

void HouseAds::hide_banner() {
  banner_wanted_ = false;
  refresh_panel();
}

// When this returns false the reward fields are untouched and done is not called. An accepted
// video settles done once, and skips the call if the owner has gone by then.
bool HouseAds::show_rewarded_video(Ref<Component> owner, RewardCallback done) {
  if (is_showing() || !done) return false;
  if (!initialized_) initialize();
  showing_ = Showing::rewarded;
  if (!panel()) {
    showing_ = Showing::none;
    return false;
  }
  // A zero or negative setting becomes 0.01 seconds, so the reward still comes from
  // after_update(), not from inside this call.
  countdown_left_ = std::max(rewarded_seconds, 0.01f);
  reward_pending_ = true;
  reward_owner_ = owner;
  reward_done_ = std::move(done);
  ++rewarded_shown_;
  refresh_panel();
  return true;
}

void HouseAds::finish_reward(bool completed) {
  if (!reward_pending_) return;
  // Cleared before the call: the callback may show another video, and must never run twice.
  reward_pending_ = false;
  // Callback and owner move to locals first, so a new video started inside the call can store its
  // own without being wiped here.
  RewardCallback done = std::move(reward_done_);
  reward_done_ = nullptr;
  Ref<Component> owner = reward_owner_;
  reward_owner_ = nullptr;
  if (completed) ++rewarded_completed_;
  if (owner && !owner->is_destroying() && done) done(completed, k_advertiser);
}

void HouseAds::close() {
  if (showing_ == Showing::none) return;
  // Read before the state is reset. Once the countdown has run out reward_pending_ is false, and
  // closing only hides the card.
  const bool early = showing_ == Showing::rewarded && reward_pending_;
  showing_ = Showing::none;
  countdown_left_ = 0;
  refresh_panel();
  if (early) finish_reward(false);
}

void HouseAds::after_update() {
  if (showing_ != Showing::rewarded || !reward_pending_) return;
  countdown_left_ -= world_.time().unscaled_delta_time;
  if (countdown_left_ <= 0) {
    countdown_left_ = 0;
    // showing_ stays rewarded, so the card remains up until close(); the refresh follows the
    // callback to pick up what it changed.
    finish_reward(true);
    refresh_panel();
    return;
  }
  refresh_panel();
}

void HouseAds::on_scene_activated() {
  // The panel went with the old scene. A video cut short by a scene change was not completed.
  panel_ = {};
  if (showing_ != Showing::none) {
    const bool owed = reward_pending_;
    showing_ = Showing::none;
    countdown_left_ = 0;
    if (owed) finish_reward(false);
  }
  banner_wanted_ = false;
}

// Only looks the panel up and never makes one, so hide_banner() before any ad leaves the scene
// alone.
void HouseAds::refresh_panel() {
  auto* o = static_cast<SceneObject*>(object_table::get(panel_));
  HouseAdPanel* p = o ? o->get_component_in_children<HouseAdPanel>(true) : nullptr;
  if (!p) return;
  if (p->banner) p->banner->set_active(banner_wanted_ && showing_ == Showing::none);
  if (p->full) p->full->set_active(showing_ != Showing::none);
  if (showing_ == Showing::none) return;
  const bool rewarded = showing_ == Showing::rewarded;
  if (p->title) p->title->text = rewarded ? p->rewarded_title : p->interstitial_title;
  // Rounds up: 4.2 seconds left reads 5 and the last fraction reads 1, so 0 is not shown while the
  // reward is pending.
  if (p->countdown)
    p->countdown->text = rewarded && reward_pending_ ? fmt::format("Reward in {}", int(std::ceil(countdown_left_)))
                         : rewarded                 ? "Reward earned"
                                                    : "";
  if (p->close_label) p->close_label->text = rewarded && reward_pending_ ? "SKIP" : "CLOSE";
}

Json HouseAds::dump() const {
  // Indexed by the enum's value, so the order must follow Showing.
  static constexpr const char* k_showing[] = {"none", "interstitial", "rewarded"};
  return {{"showing", k_showing[int(showing_)]},
          {"banner", banner_wanted_},
          {"consent", consent_name(consent())},
          {"ccpa_consent", consent_name(ccpa_consent())},
          {"interstitials_shown", interstitials_shown_},
          {"rewarded_shown", rewarded_shown_},
          {"rewarded_completed", rewarded_completed_}};
}

}  // namespace sl
