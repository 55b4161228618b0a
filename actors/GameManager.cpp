/*
 * Holds a mission's tallies of kills and shots and brings the mission to a single end. Finished
 * waves tested in update, a player_won message and a player_dead message all lead to
 * call_game_end, which lets only the first one through, plays the cue and schedules
 * send_msg_for_game_end. The result travels in is_game_status, which is read again when the
 * delayed message goes out, so a loss reported during the wait is what the HUD hears.
 */
#include "actors/GameManager.h"
#include "actors/names.h"
#include "engine/core/reflect_codecs.h"
#include "frontend/names.h"

SL_REGISTER(GameManager)

int GameManager::level_no = 0;
int GameManager::weapon_upgrade_no = 0;
int GameManager::humvee_destroyed = 0;
int GameManager::heli_destroyed = 0;
int GameManager::soldier_killed = 0;
bool GameManager::waves_completed = false;
int GameManager::headshot_count = 0;
int GameManager::total_bullets_fired = 0;
int GameManager::total_accurate_bullets = 0;
bool GameManager::game_over = false;

void GameManager::reflect(sl::TypeBuilder<GameManager>& t) {
  t.static_field("level_no", &GameManager::level_no);
  t.static_field("weapon_upgrade_no", &GameManager::weapon_upgrade_no);
  t.static_field("humvee_destroyed", &GameManager::humvee_destroyed);
  t.static_field("heli_destroyed", &GameManager::heli_destroyed);
  t.static_field("soldier_killed", &GameManager::soldier_killed);
  t.static_field("waves_completed", &GameManager::waves_completed);
  t.static_field("headshot_count", &GameManager::headshot_count);
  t.static_field("total_bullets_fired", &GameManager::total_bullets_fired);
  t.static_field("total_accurate_bullets", &GameManager::total_accurate_bullets);
  t.static_field("game_over", &GameManager::game_over);
  t.field("counter", &GameManager::counter);
  t.field("is_game_end", &GameManager::is_game_end);
  t.field("max_humvee", &GameManager::max_humvee);
  t.field("max_heli", &GameManager::max_heli);
  t.field("game_end_called", &GameManager::game_end_called);
  t.field("is_game_status", &GameManager::is_game_status);
  t.message("player_dead", &GameManager::player_dead);
  t.message("player_won", &GameManager::player_won);
  t.message("call_game_end", &GameManager::call_game_end);
  t.message("send_msg_for_game_end", &GameManager::send_msg_for_game_end);
}

// The tallies are static and outlive a scene, so a new mission has to zero them; level_no and
// weapon_upgrade_no are left as they are.
void GameManager::awake() {
  humvee_destroyed = 0;
  heli_destroyed = 0;
  soldier_killed = 0;
  headshot_count = 0;
  total_accurate_bullets = 0;
  total_bullets_fired = 0;
}

void GameManager::start() {
  humvee_destroyed = 0;
  heli_destroyed = 0;
  soldier_killed = 0;
  headshot_count = 0;
  waves_completed = false;
  is_game_end = false;
}

// The wave victory: waves done, no soldier standing, enough vehicles destroyed.
void GameManager::update() {
  // Once an end is under way (a loss above all) the victory test must not overwrite it.
  if (is_game_end || game_end_called || !waves_completed) return;
  // The tag search below runs on every sixth eligible frame: counter values 1 to 5 return here,
  // and 6 resets it and goes on.
  if (++counter < 6) return;
  counter = 0;
  if (!find_all_with_tag(tags::enemy_soldier).empty()) return;
  // A maximum of 0 is met at once: with max_humvee 2 and max_heli 0, two destroyed humvees are
  // enough.
  if (humvee_destroyed >= max_humvee && heli_destroyed >= max_heli) {
    is_game_end = true;
    // Must be set before call_game_end, which picks the cue from it.
    is_game_status = true;
    call_game_end();
  }
}

void GameManager::player_dead() {
  game_over = true;
  is_game_status = false;
  loss_reported_ = true;
  call_game_end();
}

void GameManager::player_won() {
  game_over = true;
  // A loss already reported stands: a late win message must not turn it into a victory.
  if (!loss_reported_) is_game_status = true;
  call_game_end();
}

void GameManager::call_game_end() {
  // Later reports stop here, so neither the cue nor the delayed message is issued twice.
  if (game_end_called) return;
  game_over = true;
  game_end_called = true;
  invoke("send_msg_for_game_end", 2.5f);
  if (sl::SceneObject* cues = find_with_tag(tags::interactive_sound))
    world().send_message(*cues, is_game_status ? msg::play_mission_accomplished : msg::play_generic_mission_fail);
}

void GameManager::send_msg_for_game_end() { send_message(msg::game_is_ended, is_game_status); }
