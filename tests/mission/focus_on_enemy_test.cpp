// The focusing camera: it turns toward a listed soldier's or civilian's focus point and zooms to
// its set field of view, and after Defocus widens back to its own.
#include "cover_rig.h"

#include "actors/Civilian.h"
#include "actors/enemy_attacking_1.h"
#include "engine/render/camera.h"
#include "mission/FocusOnEnemy.h"

using namespace cover_test;
using Ambush::FocusOnEnemy;

TEST(FocusOnEnemy, FocusesOnAListedEntryAndReturnsItsTarget) {
  CoverRig r(1, "cover_focus");
  r.start_mission();
  sl::SceneObject& cam_object = r.w->create_object("FocusCam", r.w->find_path("Player"));
  cam_object.transform().set_local_position({0, 1.75f, 0});
  cam_object.add_component<sl::Camera>();
  auto* focus = cam_object.add_component<FocusOnEnemy>();
  r.step();
  EXPECT_EQ(focus->player.get(), r.w->find_path("Player"));
  EXPECT_FLOAT_EQ(focus->defaultFieldOFView, 60);

  AMBWaypoint* w1 = r.waypoint("W1");
  sl::SceneObject* soldier = w1->enemies[1].get();
  auto* attack = soldier->get_component<enemy_attacking_1>();
  attack->objToTarget = &soldier->transform().find("Head")->object();
  EXPECT_EQ(focus->SetEnemyObjectToFocusOn(w1, 1, false), attack->objToTarget.get());
  EXPECT_EQ(focus->objectToFocusOn.get(), attack->objToFocusOn.get());
  sl::SceneObject* civilian = w1->civilians[0].get();
  EXPECT_EQ(focus->SetEnemyObjectToFocusOn(w1, 0, true), civilian->get_component<Civilian>()->objToTarget.get());
  // Entries that are not there focus on nothing.
  for (auto [index, is_civilian] : {std::pair{5, false}, std::pair{2, true}, std::pair{-1, false}}) {
    SCOPED_TRACE(index);
    focus->canLook = false;
    EXPECT_EQ(focus->SetEnemyObjectToFocusOn(w1, index, is_civilian), nullptr);
    EXPECT_FALSE(focus->canLook);
  }
  EXPECT_EQ(focus->SetEnemyObjectToFocusOn(nullptr, 0, false), nullptr);

  // Turned and zoomed onto the soldier.
  focus->fieldOfViewSetSpeed = 20;
  focus->SetEnemyObjectToFocusOn(w1, 1, false);
  r.step(100);
  const sl::Vec3 to = attack->objToFocusOn->transform().position() - cam_object.transform().position();
  EXPECT_LT(sl::angle(cam_object.transform().forward(), to), 1.0f);
  EXPECT_FLOAT_EQ(cam_object.get_component<sl::Camera>()->field_of_view, 40);
  EXPECT_FALSE(focus->canChangeFieldOfView);

  // Back to its own field of view, five times as fast.
  focus->Defocus();
  r.step(12);
  EXPECT_FLOAT_EQ(cam_object.get_component<sl::Camera>()->field_of_view, 60);
}
