#pragma once
// The mission counters and flags (process-wide statics that survive scene loads) and the end of a
// mission: "player_won" / "player_dead" play a cue at once and tell the HUD "game_is_ended" 2.5 s
// later. Sits on the HUD object (tag "ingamegui") beside InGameGUI.
#include <cstddef>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class GameManager : public sl::Behaviour {
  SL_COMPONENT(GameManager, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<GameManager>& t);

  // ---- process-wide
  static int level_no;  // 0: no level chosen yet (played as level 1)
  static int weapon_upgrade_no;
  static int humvee_destroyed;
  static int heli_destroyed;
  static int soldier_killed;
  static bool waves_completed;
  static int headshot_count;
  static int total_bullets_fired;
  static int total_accurate_bullets;
  static bool game_over;

  // The level being played: level_no, with 0 read as level 1.
  static int played_level() { return level_no > 0 ? level_no : 1; }
  // The entry of a per-level table for `level` (entry 0 is never read), or null when the level
  // lies outside the table.
  template <class T>
  static const T* level_entry(const std::vector<T>& table, int level) {
    if (level < 1 || size_t(level) >= table.size()) return nullptr;
    return &table[size_t(level)];
  }

  // ---- this mission
  int counter = 0;  // frames of the wave victory test
  bool is_game_end = false;
  int max_humvee = 0;  // humvees that must be destroyed for a wave victory
  int max_heli = 0;    // helicopters likewise
  bool game_end_called = false;
  bool is_game_status = false;  // true: won

  void awake() override;
  void start() override;
  void update() override;

  void player_dead();
  void player_won();
  void call_game_end();
  void send_msg_for_game_end();
  bool is_game_ended() const { return game_end_called; }

 private:
  bool loss_reported_ = false;  // a reported loss is never turned into a win
};
