#pragma once
// The mesh switch of a soldier or civilian: hides and shows its visual parts, and swaps them to
// the heat material while a night level is seen through the scope.
//
// Each entry of `meshes` is switched by its own renderer: a skinned body takes
// `origanl_mat_enemies` back, a plain mesh (the soldier's gun) `origanl_mat_gun`. The heat view
// covers every material slot; where the designer gave no original, leaving it restores what the
// mesh wore before.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/render/material.h"

class HideMesh : public sl::Behaviour {
  SL_COMPONENT(HideMesh, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<HideMesh>& t);

  std::vector<sl::Ref<sl::SceneObject>> meshes;
  sl::Asset<sl::Material> heat_mat;
  sl::Asset<sl::Material> origanl_mat_enemies;  // skinned meshes
  sl::Asset<sl::Material> origanl_mat_gun;      // plain meshes

  void HideTheMesh();
  void ShowTheMesh();
  void change_tex();
  void back_to_orignal();
  bool is_heat() const { return heat_on_; }

 private:
  void set_meshes_active(bool active);
  // The shared materials a mesh had when the heat view came on, slot by slot.
  struct Saved {
    sl::Ref<sl::SceneObject> mesh;
    std::vector<sl::Asset<sl::Material>> slots;
  };
  std::vector<Saved> saved_;
  bool heat_on_ = false;
};
