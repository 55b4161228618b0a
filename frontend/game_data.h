#pragma once
// The selected rifle's upgrade levels for the mission: clip size, damage (which also sets the
// reload pause) and zoom.
#include "engine/core/reflect.h"
#include "frontend/Singleton.h"

class game_data : public Singleton<game_data> {
  SL_COMPONENT(game_data, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<game_data>& t);
  bool wants_frame_hooks() const override { return false; }

  int ist_clip_size = 1;
  int ist_damage = 1;
  int zoom = 1;

  // The selected rifle number ("weapon_sel_1"); 1 is written first when the key is absent.
  int ist_weapon_no() const;
  void set_ist_weapon_no(int value);

  // Copies rifle n's three upgrade levels from the store; an absent level counts as 1.
  void take_rifle_levels(int rifle);
};
