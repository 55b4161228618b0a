#pragma once
// The wave spawner of wave levels: waits until few enough soldiers are alive, places a wave at the
// environment's entry points (one soldier a frame, the entry points in turn from the first),
// releases the level's helicopters and humvees as waves are placed, and tells GameManager when
// every wave is out. Every per-level list is indexed by the level number (entry 0 unused).
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class InGameGUI;
class array_start_pos;
class class_of_trans;

class enemy_spawner : public sl::Behaviour {
  SL_COMPONENT(enemy_spawner, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<enemy_spawner>& t);

  // ---- designer
  std::vector<int> number_of_waves;      // waves per level
  std::vector<int> max_number_of_waves;  // soldiers per wave, per level
  std::vector<int> number_of_humvees;
  std::vector<int> number_of_helis;
  sl::Ref<sl::SceneObject> enemy_soldier_prefab;  // template
  sl::Ref<sl::SceneObject> humvee_prefab;         // template; none: never cloned
  sl::Ref<sl::SceneObject> heli_prefab;           // template; none: never cloned
  int min_enemies = 0;  // a new wave starts only when at most this many soldiers are alive

  // ---- run time
  int level_no = 0;
  int counter = 0;  // frames waited before the first wave (never reset)
  bool can_gen_enemies = false;
  int number_to_generate = 0;
  int start_rand = 0;
  int max_start_pos = 0;
  int current_wave = 0;
  int max_waves = 0;
  int max_of_wave = 0;
  bool waves_completed = false;
  sl::Ref<class_of_trans> start_pos_script;  // humvee entries
  int humvee_rand_pos = 0;
  int max_humvee_start_pos = 0;
  int humvee_generated = 0;
  sl::Ref<class_of_trans> heli_start_pos;
  int ran_heli_start_pos = 0;
  int max_heli_start_pos = 0;
  int heli_generated = 0;
  sl::Ref<InGameGUI> gui_script;

  static int max_rockets;  // the player's rockets this mission (read by the HUD)

  void awake() override;
  void start() override;
  void update() override;

  void make_heli();
  void make_humvee();
  void invoke_humvees();
  void invoke_heli();

 private:
  int helis_owed() const;
  int humvees_owed() const;
  void place_soldier();
  sl::Ref<array_start_pos> env_;
};
