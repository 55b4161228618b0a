/*
 * Checks that swapping a soldier's materials for the heat view can be undone, whether the
 * originals were set by the designer or have to be saved at the swap. Each test loads the "night"
 * scene afresh, calls the component on a named soldier and reads back the material names on its
 * child parts. The swap and its undoing act at once, so only the death test steps the world before
 * it looks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/enemy_damage.h"
#include "engine/render/mesh_renderer.h"
#include "mission/HideMesh.h"
#include "support/test_world.h"

namespace {

// Each test builds its own instance, so materials swapped in one cannot leak into the next. The
// lookups check nothing: a wrong name or path crashes instead of failing an expectation.
struct Night {
  sl::test::TestWorld w{std::string(SCOPELINE_TEST_FIXTURES) + "/actors"};
  Night() {
    w.load("night");
    w.step(2);
  }
  HideMesh* mesh(const char* who) { return w->find(who)->get_component<HideMesh>(); }
  // The shared material names of a mesh's slots.
  std::vector<std::string> worn(const std::string& path) {
    auto* r = w->find_path(path)->get_component<sl::MeshRenderer>();
    std::vector<std::string> out;
    for (size_t i = 0; i < r->material_count(); ++i) {
      const sl::Material* m = r->shared_material(i);
      // A slot without a material gives an empty name instead of being skipped, so list positions
      // keep matching slot numbers.
      out.push_back(m ? m->name() : "");
    }
    return out;
  }
};

using Names = std::vector<std::string>;

TEST(HideMesh, HeatViewCoversEveryPartAndTheDesignersOriginalsComeBack) {
  Night n;
  n.mesh("Soldier")->change_tex();
  EXPECT_TRUE(n.w->find("Soldier")->get_component<enemy_damage>()->is_night_vision);
  EXPECT_EQ(n.worn("Soldier/Skin"), Names{"heat"});
  EXPECT_EQ(n.worn("Soldier/Gun"), Names{"heat"});
  n.mesh("Soldier")->back_to_orignal();
  EXPECT_EQ(n.worn("Soldier/Skin"), Names{"skin"});
  EXPECT_EQ(n.worn("Soldier/Gun"), Names{"gun"});
}

TEST(HideMesh, WithoutDesignerOriginalsEachSlotGetsBackWhatItWore) {
  Night n;
  n.mesh("Bare")->change_tex();
  n.mesh("Bare")->change_tex();  // zoomed in twice: the second must not save the heat material
  EXPECT_EQ(n.worn("Bare/Gun"), (Names{"heat", "heat"}));
  n.mesh("Bare")->back_to_orignal();
  EXPECT_EQ(n.worn("Bare/Skin"), Names{"skin"});
  // The two slots wore different materials, so putting one saved material into both would fail
  // here.
  EXPECT_EQ(n.worn("Bare/Gun"), (Names{"gun", "skin"}));
}

TEST(HideMesh, ASoldierDyingInTheHeatViewGetsItsOwnMaterialsBack) {
  Night n;
  n.mesh("Soldier")->change_tex();
  // Nothing calls back_to_orignal here: the death itself, given one step, has to bring the
  // materials back.
  n.w->find("Soldier")->get_component<enemy_damage>()->damage_is(500);
  n.w.step(1);
  EXPECT_EQ(n.worn("Soldier/Skin"), Names{"skin"});
  EXPECT_EQ(n.worn("Soldier/Gun"), Names{"gun"});
}

TEST(HideMesh, HidesAndShowsItsParts) {
  Night n;
  n.mesh("Soldier")->HideTheMesh();
  EXPECT_FALSE(n.w->find_path("Soldier/Skin")->active_self());
  EXPECT_FALSE(n.w->find_path("Soldier/Gun")->active_self());
  // Sent by name with a required receiver, so this also checks that the component answers the
  // message and not just a direct call.
  n.w->send_message(*n.w->find("Soldier"), "ShowTheMesh", {}, sl::Receiver::required);
  EXPECT_TRUE(n.w->find_path("Soldier/Skin")->active_self());
  EXPECT_TRUE(n.w->find_path("Soldier/Gun")->active_self());
}

}  // namespace
