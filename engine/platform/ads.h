#pragma once
// The advertising layer the game talks to: consent, interstitials, banners and rewarded videos.
// No ad network exists on this platform; HouseAds (house_ads.h) is the local implementation.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/platform/consent.h"

namespace sl {

class World;

namespace ads_keys {
inline constexpr std::string_view k_user_consent = "UserConsent";
inline constexpr std::string_view k_ccpa_consent = "CcpaConsent";
}  // namespace ads_keys

// Called once per rewarded video that was shown: completed is true when it ran to its end.
using RewardCallback = std::function<void(bool completed, const std::string& advertiser)>;

class Ads {
 public:
  virtual ~Ads() = default;

  // Prepares the placements; showing before it is allowed (it initialises on first use).
  virtual void initialize() = 0;
  bool is_initialized() const { return initialized_; }

  // Consent answers, stored under "UserConsent" and "CcpaConsent".
  virtual void set_consent(bool granted) = 0;
  virtual void set_ccpa_consent(bool granted) = 0;
  virtual Consent consent() const = 0;
  virtual Consent ccpa_consent() const = 0;

  // Full-screen interstitial; `network` names a network ("" for the configured order).
  // Ready means one is loaded; showing is still refused (false) while another full-screen ad is up.
  virtual bool is_interstitial_ready() const = 0;
  virtual bool show_interstitial(std::string_view network = {}) = 0;

  virtual void show_banner() = 0;
  virtual void hide_banner() = 0;
  virtual bool is_banner_showing() const = 0;

  // A rewarded video. `done` runs exactly once, on the main thread, unless `owner` is gone by
  // then: with true when the video ran to its end, with false when it was closed before that.
  // False (and `done` never runs) when no video could be shown.
  virtual bool is_rewarded_video_ready() const = 0;
  virtual bool show_rewarded_video(Ref<Component> owner, RewardCallback done) = 0;

  // A full-screen ad is on screen.
  virtual bool is_showing() const = 0;

 protected:
  bool initialized_ = false;
};

// The World's ad layer, or null when it has none.
Ads* find_ads(const World& world);

}  // namespace sl
