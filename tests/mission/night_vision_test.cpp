// Night vision: zooming in on a night level gives the first soldier of the first waypoint that
// still lists any the heat material and switches the scope's heat view on; zooming out gives
// the soldier its own materials back and leaves the heat view on.
#include "cover_rig.h"

#include "engine/render/mesh_renderer.h"
#include "engine/render/thermal_vision.h"
#include "mission/HideMesh.h"

using namespace cover_test;

namespace {

// The material names the soldier's skinned body and gun wear now.
std::string wearing(sl::SceneObject& soldier) {
  std::string out;
  for (const char* part : {"Skin", "Gun"})
    out += (out.empty() ? "" : "+") + soldier.transform().find(part)->object().get_component<sl::MeshRenderer>()->material_asset.name;
  return out;
}

}  // namespace

TEST(NightVision, ZoomSwitchesTheFirstListedSoldierOfTheFirstCombatWaypoint) {
  struct Case {
    bool night;
    bool w1_cleared;  // the heat goes to the next waypoint that still lists soldiers
  };
  for (Case k : {Case{true, false}, Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << "night " << k.night << " cleared " << k.w1_cleared);
    CoverRig r;
    AMBGameController* c = r.ctrl();
    c->is_night_vision = k.night;
    r.start_mission();
    if (k.w1_cleared) {
      for (int i = 0; i < 2; ++i) r.soldier("W1", 0)->damage_is(500);
      r.step(2);
    }
    const std::string wp = k.w1_cleared ? "W2" : "W1";
    ASSERT_NE(r.soldier(wp, 0), nullptr);
    sl::SceneObject& first = r.soldier(wp, 0)->object();
    auto* thermal = c->scopeCamera->object().get_component<sl::ThermalVision>();

    c->ZoomPressed();
    EXPECT_EQ(wearing(first), k.night ? "heat+heat" : "skin+gun");
    EXPECT_EQ(thermal->enabled(), k.night);
    if (!k.w1_cleared) {
      EXPECT_EQ(wearing(r.soldier("W1", 1)->object()), "skin+gun") << "only one soldier glows";
    }

    c->UnZoomPressed();
    EXPECT_EQ(wearing(first), "skin+gun");
    EXPECT_FALSE(first.get_component<HideMesh>()->is_heat());
    EXPECT_EQ(thermal->enabled(), k.night) << "the heat view is left on; the scope camera is off";
  }
}
