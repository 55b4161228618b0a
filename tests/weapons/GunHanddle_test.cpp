// The weapon holder: which rifle is in hand at the start and after a switch, and the commands it
// hands on to that rifle.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/camera.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/canvas.h"
#include "frontend/names.h"
#include "rifle_range.h"
#include "weapons/FPSController.h"
#include "weapons/names.h"

namespace {

const char* const k_rifles[] = {"Scout", "Ranger", "Viper", "Longbow"};

struct Rack {
  sl::test::TestWorld w;
  std::unique_ptr<sl::SettingsStore> store = sl::SettingsStore::open_in_memory();

  // `stored` is the selected rifle's number in the settings, from 1; 0 leaves it unset.
  explicit Rack(int stored = 0) {
    if (stored) store->set_int(keys::weapon_sel_1, stored);
    w->set_settings(store.get());
    w.load("rifle_rack");
    w.step();
  }
  GunHanddle* holder() { return w->find_path("Player")->get_component<GunHanddle>(); }
  Gun* rifle(const char* name) { return w->find_path(std::string("Player/Rifles/") + name)->get_component<Gun>(); }
  // The rifles out, by name.
  std::string in_hand() {
    std::string out;
    for (const char* n : k_rifles)
      if (w->find_path(std::string("Player/Rifles/") + n)->active_self()) out += std::string(out.empty() ? "" : " ") + n;
    return out;
  }
};

}  // namespace

TEST(GunHanddle, TheStoredRifleIsInHandAtStart) {
  struct Case {
    int stored;
    const char* in_hand;
    bool warned;
  };
  const Case cases[] = {{0, "Scout", false}, {1, "Scout", false}, {3, "Viper", false}, {4, "Longbow", false},
                        {5, "Scout", true}, {-2, "Scout", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Rack r(c.stored);
    EXPECT_EQ(r.holder()->Guns.size(), 4u) << "every rifle below the holder, put away ones too";
    EXPECT_EQ(r.in_hand(), c.in_hand);
    EXPECT_EQ(r.holder()->CurrentGun.get(), r.rifle(c.in_hand));
    EXPECT_EQ(rifle::logged("stored rifle number"), c.warned);
  }
}

TEST(GunHanddle, EveryRifleLooksThroughTheHoldersCamera) {
  Rack r;
  for (const char* n : k_rifles) {
    EXPECT_EQ(r.rifle(n)->NormalCamera.get(), r.w->find_path("Player/Camera")->get_component<sl::Camera>()) << n;
    EXPECT_FLOAT_EQ(r.rifle(n)->fovTemp, 55) << n;
  }
}

TEST(GunHanddle, SwitchGunPutsTheOthersAway) {
  Rack r;
  GunHanddle* h = r.holder();
  struct Step {
    int index;  // -1: the next rifle
    const char* in_hand;
    int gun_index;
    const char* current;
  };
  const Step steps[] = {
      {2, "Viper", 2, "Viper"}, {-1, "Longbow", 3, "Longbow"}, {-1, "Scout", 0, "Scout"},  // round to the first
      {7, "", 0, "Scout"},                                                                // no such rifle: all away
      {-3, "", 0, "Scout"}, {1, "Ranger", 1, "Ranger"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.index);
    if (s.index == -1) h->SwitchGun();
    else h->SwitchGun(s.index);
    EXPECT_EQ(r.in_hand(), s.in_hand);
    EXPECT_EQ(h->GunIndex, s.gun_index);
    EXPECT_EQ(h->CurrentGun.get(), r.rifle(s.current));
  }
  // With the view camera off nothing changes.
  r.w->find_path("Player/Camera")->get_component<sl::Camera>()->set_enabled(false);
  h->SwitchGun(3);
  EXPECT_EQ(r.in_hand(), "Ranger");
}

TEST(GunHanddle, CommandsReachTheRifleInHand) {
  Rack r;
  GunHanddle* h = r.holder();
  Gun* scout = r.rifle("Scout");
  h->Zoom();
  EXPECT_TRUE(Gun::Zooming);
  h->Zoom();
  h->Reload();
  EXPECT_EQ(scout->gunState, Gun::reload_requested);
  scout->ZoomFOVLists = {1, 2};
  h->ZoomAdjust(1);
  EXPECT_EQ(Gun::IndexZoom, 1);
  h->HoldBreath(0.2f);
  EXPECT_FLOAT_EQ(r.w->find_path("Player/Pivot")->get_component<FPSController>()->breathHolderValtarget, 0.2f);

  // An enemy's close kill hides the rifle and takes the scope off.
  Gun::Zooming = true;
  r.w->send_message(*r.w->find_path("Player"), msg::hide_gun);
  EXPECT_FALSE(Gun::Zooming);
  EXPECT_EQ(r.in_hand(), "");
}

TEST(GunHanddle, WithoutRiflesTheCommandsDoNothing) {
  Rack r;
  for (const char* n : k_rifles) r.w->destroy(*r.w->find_path(std::string("Player/Rifles/") + n));
  r.w.step();
  GunHanddle* h = r.holder();
  h->Guns.clear();
  h->CurrentGun = nullptr;
  h->SwitchGun();
  h->Shoot();
  h->Zoom();
  h->Reload();
  h->ZoomAdjust(-1);
  h->HoldBreath(1);
  h->hide_gun();
  EXPECT_FALSE(Gun::Zooming);
}

// The wave levels' rig of the real content: the store's four rifles under the holder, the one
// chosen in the store in hand with its upgrades, its buttons wired to it.
TEST(GunHanddle, TheWaveRigHoldsTheStoresRifles) {
  sl::test::TestWorld w(std::string(SCOPELINE_SOURCE_DIR) + "/content");
  auto store = sl::SettingsStore::open_in_memory();
  store->set_int(keys::weapon_sel_1, 3);
  w->set_settings(store.get());
  game_data* data = game_data::Instance(*w);
  data->ist_clip_size = 4;
  data->zoom = 2;
  sl::SceneObject* tmpl = w->load_template("player_rifle_rig");
  ASSERT_NE(tmpl, nullptr);
  sl::SceneObject* rig = w->instantiate(*tmpl, sl::Vec3(0), sl::quat_identity());
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->tag(), "Player");
  w.step(30, 0.02f);

  auto* h = rig->get_component<GunHanddle>();
  ASSERT_EQ(h->Guns.size(), 4u);
  const char* names[] = {"Scout", "Ranger", "Viper", "Longbow"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(h->Guns[i]->object().name(), names[i]);
    EXPECT_EQ(h->Guns[i]->object().active_self(), i == 2) << names[i];
  }
  Gun* viper = h->CurrentGun.get();
  ASSERT_EQ(viper, h->Guns[2].get());
  EXPECT_EQ(viper->clip_size_bullets, 4);
  EXPECT_FLOAT_EQ(viper->zoom_threshold, 40);
  EXPECT_EQ(w->find_with_tag("gun"), &viper->object()) << "the x-ray kill camera finds the rifle in hand";

  auto centre = [&](const char* path) {
    return rig->transform().find(path)->object().get_component<sl::RectTransform>()->screen_rect().center();
  };
  // Holding FIRE fires the rifle in hand; the magazine shows what is left.
  const sl::Vec2 fire = centre("RigCanvas/Controls/Fire");
  w->input().queue(sl::InputEvent{sl::InputEvent::Kind::touch_down, w->time().unscaled_time, 0, fire});
  w.step(5, 0.02f);
  w->input().queue(sl::InputEvent{sl::InputEvent::Kind::touch_up, w->time().unscaled_time, 0, fire});
  w.step(2, 0.02f);
  EXPECT_EQ(viper->AmmoIn, 3);
  int shown = 0;
  for (int i = 1; i < 10; ++i) shown += rig->transform().find("RigCanvas/Controls/Magazine/Round" + std::to_string(i))->object().active_self();
  EXPECT_EQ(shown, 3);

  // SCOPE puts the scope on: the overlay instead of the crosshair, the rifle out of the view.
  const sl::Vec2 zoom = centre("RigCanvas/Controls/Zoom");
  w->input().queue(sl::InputEvent{sl::InputEvent::Kind::touch_down, w->time().unscaled_time, 0, zoom});
  w.step();
  w->input().queue(sl::InputEvent{sl::InputEvent::Kind::touch_up, w->time().unscaled_time, 0, zoom});
  w.step(2, 0.02f);
  EXPECT_TRUE(Gun::Zooming);
  EXPECT_TRUE(rig->transform().find("RigCanvas/Scope")->object().active_self());
  EXPECT_FALSE(rig->transform().find("RigCanvas/Crosshair")->object().active_self());
  EXPECT_FALSE(rig->transform().find("Pivot/GunCamera")->object().get_component<sl::Camera>()->enabled());
  EXPECT_FLOAT_EQ(rig->transform().find("Pivot/Camera")->object().get_component<sl::Camera>()->field_of_view, 40);
  EXPECT_FALSE(rifle::logged("error")) << "the rig loads and runs cleanly";
}
