#pragma once
// HouseAds: the local ad layer. There is no ad network, so interstitials and banners are house
// ads drawn from the template "house_ad", and a rewarded "video" is a countdown panel on the same
// template that the player may skip. Countdowns run in real time (the game may be frozen behind).
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/service.h"
#include "engine/platform/ads.h"

namespace sl {

class Text;

// The panel's own component (on the template's root): holds its parts and takes its button.
class HouseAdPanel : public Component {
  SL_COMPONENT(HouseAdPanel, Component)

 public:
  static void reflect(TypeBuilder<HouseAdPanel>& t);

  Ref<SceneObject> banner;     // bottom strip
  Ref<SceneObject> full;       // full-screen card
  Ref<Text> title;
  Ref<Text> countdown;         // "Reward in 3" on a rewarded video, empty otherwise
  Ref<Text> close_label;       // "SKIP" while a reward is pending, "CLOSE" otherwise
  std::string interstitial_title = "SCOPELINE";
  std::string rewarded_title = "WATCH TO EARN YOUR REWARD";

  // The close (or skip) button.
  void close_pressed();
  bool wants_frame_hooks() const override { return false; }
};

class HouseAds final : public Service, public Ads {
 public:
  static constexpr const char* k_template = "house_ad";
  static constexpr const char* k_advertiser = "house";

  enum class Showing { none, interstitial, rewarded };

  explicit HouseAds(World& world);

  float rewarded_seconds = 5;  // real seconds a rewarded video runs, > 0

  void initialize() override;
  void set_consent(bool granted) override;
  void set_ccpa_consent(bool granted) override;
  Consent consent() const override;
  Consent ccpa_consent() const override;
  bool is_interstitial_ready() const override;
  bool show_interstitial(std::string_view network = {}) override;
  void show_banner() override;
  void hide_banner() override;
  bool is_banner_showing() const override { return banner_wanted_; }
  bool is_rewarded_video_ready() const override;
  bool show_rewarded_video(Ref<Component> owner, RewardCallback done) override;
  bool is_showing() const override { return showing_ != Showing::none; }

  Showing showing() const { return showing_; }
  // Real seconds left on the rewarded countdown; 0 once it ran out or when none runs.
  float countdown_left() const { return countdown_left_; }
  // The player closed the full-screen ad (the panel's button calls this).
  void close();

  void after_update() override;
  void on_scene_activated() override;
  Json dump() const override;
  const char* name() const override { return "ads"; }

 private:
  bool has_creative() const;
  HouseAdPanel* panel();
  void refresh_panel();
  void finish_reward(bool completed);

  World& world_;
  Handle panel_;  // the panel object of the running scene
  bool template_broken_ = false;
  bool banner_wanted_ = false;
  Showing showing_ = Showing::none;
  float countdown_left_ = 0;
  bool reward_pending_ = false;  // a callback is still owed for the video on screen
  Ref<Component> reward_owner_;
  RewardCallback reward_done_;
  int interstitials_shown_ = 0;
  int rewarded_shown_ = 0;
  int rewarded_completed_ = 0;
};

}  // namespace sl
