/*
 * Paces a level's enemies in waves, one step per update. awake works out the rocket stock and
 * start reads the level's counts and entry points. update then goes through a cycle: wait until
 * few soldiers are alive, open a wave, place its soldiers, close it and release vehicles.
 * can_gen_enemies tells waiting from placing, and number_to_generate counts the wave down. The
 * owed counts compare the level's lists with what make_heli and make_humvee have released so far.
 */
#include "actors/enemy_spawner.h"

#include "actors/GameManager.h"
#include "actors/array_start_pos.h"
#include "actors/class_of_trans.h"
#include "actors/names.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/InGameGUI.h"
#include "frontend/names.h"

SL_REGISTER(enemy_spawner)

int enemy_spawner::max_rockets = 0;

namespace {
constexpr int k_first_wave_frame = 5;
constexpr int k_rockets_without_table = 3;

int entry_or(const std::vector<int>& table, int level, int fallback) {
  const int* e = GameManager::level_entry(table, level);
  return e ? *e : fallback;
}

// A vehicle entry list's length, or 0 without the list.
int length_of(const class_of_trans* list) { return list ? int(list->trasn.size()) : 0; }
}  // namespace

void enemy_spawner::reflect(sl::TypeBuilder<enemy_spawner>& t) {
  t.field("number_of_waves", &enemy_spawner::number_of_waves);
  t.field("max_number_of_waves", &enemy_spawner::max_number_of_waves);
  t.field("number_of_humvees", &enemy_spawner::number_of_humvees);
  t.field("number_of_helis", &enemy_spawner::number_of_helis);
  t.field("enemy_soldier_prefab", &enemy_spawner::enemy_soldier_prefab);
  t.field("humvee_prefab", &enemy_spawner::humvee_prefab);
  t.field("heli_prefab", &enemy_spawner::heli_prefab);
  t.field("min_enemies", &enemy_spawner::min_enemies);
  t.field("level_no", &enemy_spawner::level_no);
  t.field("counter", &enemy_spawner::counter);
  t.field("can_gen_enemies", &enemy_spawner::can_gen_enemies);
  t.field("number_to_generate", &enemy_spawner::number_to_generate);
  t.field("start_rand", &enemy_spawner::start_rand);
  t.field("max_start_pos", &enemy_spawner::max_start_pos);
  t.field("current_wave", &enemy_spawner::current_wave);
  t.field("max_waves", &enemy_spawner::max_waves);
  t.field("max_of_wave", &enemy_spawner::max_of_wave);
  t.field("waves_completed", &enemy_spawner::waves_completed);
  t.field("start_pos_script", &enemy_spawner::start_pos_script);
  t.field("humvee_rand_pos", &enemy_spawner::humvee_rand_pos);
  t.field("max_humvee_start_pos", &enemy_spawner::max_humvee_start_pos);
  t.field("humvee_generated", &enemy_spawner::humvee_generated);
  t.field("heli_start_pos", &enemy_spawner::heli_start_pos);
  t.field("ran_heli_start_pos", &enemy_spawner::ran_heli_start_pos);
  t.field("max_heli_start_pos", &enemy_spawner::max_heli_start_pos);
  t.field("heli_generated", &enemy_spawner::heli_generated);
  t.field("gui_script", &enemy_spawner::gui_script);
  t.static_field("max_rockets", &enemy_spawner::max_rockets);
  t.message("make_heli", &enemy_spawner::make_heli);
  t.message("make_humvee", &enemy_spawner::make_humvee);
  t.message("invoke_humvees", &enemy_spawner::invoke_humvees);
  t.message("invoke_heli", &enemy_spawner::invoke_heli);
}

void enemy_spawner::awake() {
  level_no = GameManager::played_level();
  // A negative level number becomes a huge size_t, so this test covers both ends of the range. The
  // level must be in both lists, or the fallback count applies.
  if (size_t(level_no) < number_of_helis.size() && size_t(level_no) < number_of_humvees.size()) {
    max_rockets = number_of_helis[size_t(level_no)] + number_of_humvees[size_t(level_no)];
  } else {
    max_rockets = k_rockets_without_table;
    sl::log::info("problem is with the level number and array in enemy_spawner");
  }
  if (settings() && !settings()->has_key(keys::saved_missiles)) settings()->set_int(keys::saved_missiles, 0);
  if (sl::SceneObject* hud = find_with_tag(tags::ingamegui)) gui_script = hud->get_component<InGameGUI>();
  // The HUD gets the level's own count before the saved missiles are added: 2 helicopters, 3
  // humvees and 4 saved missiles give total_level_rockets 5 and max_rockets 9.
  if (gui_script) gui_script->total_level_rockets = max_rockets;
  else sl::log::info("enemy spawner::: issue in finding ingamegui script");
  if (settings()) max_rockets += settings()->get_int(keys::saved_missiles, 0);
}

void enemy_spawner::start() {
  waves_completed = false;
  can_gen_enemies = false;
  if (sl::SceneObject* env = find_with_tag(tags::env)) env_ = env->get_component<array_start_pos>();
  max_start_pos = env_ ? int(env_->array_enemy_pos.size()) : 0;
  current_wave = 0;
  // A level without an entry has 0 waves, so the first update already reports the waves as
  // completed.
  max_waves = entry_or(number_of_waves, level_no, 0);

  start_pos_script = class_of_trans::find(world(), tags::humvee_spawn_pos);
  max_humvee_start_pos = length_of(start_pos_script.get());
  // With no entries the index stays 0, and no number is drawn from an empty range.
  humvee_rand_pos = max_humvee_start_pos > 0 ? random().range(0, max_humvee_start_pos) : 0;
  heli_start_pos = class_of_trans::find(world(), tags::heli_spawn_pos);
  max_heli_start_pos = length_of(heli_start_pos.get());
  ran_heli_start_pos = max_heli_start_pos > 0 ? random().range(0, max_heli_start_pos) : 0;

  if (const int* per_wave = GameManager::level_entry(max_number_of_waves, level_no)) {
    max_of_wave = *per_wave;
  } else {
    max_of_wave = random().range(10, 15);
    sl::log::info("maximum number of waves is not defined in aray");
  }
}

int enemy_spawner::helis_owed() const { return entry_or(number_of_helis, level_no, 0) - heli_generated; }
int enemy_spawner::humvees_owed() const { return entry_or(number_of_humvees, level_no, 0) - humvee_generated; }

void enemy_spawner::update() {
  if (current_wave >= max_waves) {
    if (!waves_completed) GameManager::waves_completed = true;
    waves_completed = true;
    return;
  }
  if (!can_gen_enemies) {
    // The first four updates end here and the fifth goes on. As counter keeps its value, later
    // waves wait only for the soldier count: with min_enemies 2, three alive hold a wave back and
    // two let it start.
    if (++counter < k_first_wave_frame) return;
    if (int(find_all_with_tag(tags::enemy_soldier).size()) > min_enemies) return;
    number_to_generate = max_of_wave;
    start_rand = 0;
    can_gen_enemies = true;
    if (sl::SceneObject* cues = find_with_tag(tags::interactive_sound)) world().send_message(*cues, msg::play_wave_sound);
    return;
  }
  // Opening and closing take a frame each: a wave of 4 opens on one frame, places soldiers on the
  // next four and closes on the sixth.
  if (number_to_generate <= 0) {
    can_gen_enemies = false;
    ++current_wave;
    if (helis_owed() > 0) make_heli();
    if (humvees_owed() > 0) make_humvee();
    // A closing wave releases at most one vehicle of each kind, and the last wave also releases
    // the rest. With 3 waves and 5 helicopters, the first two waves bring one each, and the third
    // brings one above and two in the loop.
    if (current_wave >= max_waves) {
      GameManager::waves_completed = true;
      while (humvees_owed() > 0) make_humvee();
      while (helis_owed() > 0) make_heli();
    }
    return;
  }
  place_soldier();
}

void enemy_spawner::place_soldier() {
  sl::Vec3 at = transform().position();
  if (env_ && start_rand < max_start_pos && env_->array_enemy_pos[size_t(start_rand)]) {
    at = env_->array_enemy_pos[size_t(start_rand)]->transform().position();
  } else {
    // Nothing to wrap around: the soldier enters where the spawner stands.
    sl::log::warnf("enemy_spawner: no entry point {} in the environment's array_enemy_pos", start_rand);
  }
  if (enemy_soldier_prefab) {
    if (sl::SceneObject* soldier = instantiate(*enemy_soldier_prefab, at, sl::quat_identity())) {
      world().send_message(*soldier, msg::start_shooting);
      // Sent before start_rand moves on, so the soldier is given the index it was placed with.
      world().send_message(*soldier, msg::my_spawn_id, start_rand);
    }
  }
  // Counted down even when nothing was cloned, so a missing template cannot keep the wave open.
  --number_to_generate;
  // With 3 entry points the order is 0, 1, 2, 0; with none the index stays 0.
  if (++start_rand >= max_start_pos) start_rand = 0;
}

namespace {
// Clones `prefab` at entry `index` of `list`; null when there is nothing to clone or nowhere to
// put it.
sl::SceneObject* release(sl::World& world, const sl::Ref<sl::SceneObject>& prefab, const class_of_trans* list, int index) {
  if (!prefab) return nullptr;
  if (!list || index < 0 || size_t(index) >= list->trasn.size() || !list->trasn[size_t(index)]) {
    sl::log::warnf("enemy_spawner: no vehicle entry {}; {} is not released", index, prefab->name());
    return nullptr;
  }
  return world.instantiate(*prefab, list->trasn[size_t(index)]->transform().position(), sl::quat_identity());
}
}  // namespace

void enemy_spawner::make_heli() {
  ++heli_generated;  // a missing template still counts as released
  if (sl::SceneObject* heli = release(world(), heli_prefab, heli_start_pos.get(), ran_heli_start_pos))
    world().send_message(*heli, msg::my_spawn_id, ran_heli_start_pos);
  // The turn moves on even when nothing was cloned: with 3 entries and a start at 2 the order is
  // 2, 0, 1. The guard prevents a remainder by zero.
  if (max_heli_start_pos > 0) ran_heli_start_pos = (ran_heli_start_pos + 1) % max_heli_start_pos;
}

void enemy_spawner::make_humvee() {
  // Raised whether or not a humvee appears, because the closing loop in update runs until none is
  // owed and would otherwise never end.
  ++humvee_generated;
  if (sl::SceneObject* humvee = release(world(), humvee_prefab, start_pos_script.get(), humvee_rand_pos))
    world().send_message(*humvee, msg::set_spawn_id, humvee_rand_pos);
  if (max_humvee_start_pos > 0) humvee_rand_pos = (humvee_rand_pos + 1) % max_humvee_start_pos;
}

void enemy_spawner::invoke_humvees() {
  if (max_humvee_start_pos > 0) humvee_rand_pos = random().range(0, max_humvee_start_pos);
  const int n = entry_or(number_of_humvees, level_no, 0);
  // The delays grow with i, so 3 humvees come at 10, 20 and 30, taking the entries in turn from
  // the one just drawn.
  for (int i = 1; i <= n; ++i) invoke("make_humvee", 10.0f * float(i));
}

void enemy_spawner::invoke_heli() {
  const int n = entry_or(number_of_helis, level_no, 0);
  // Two helicopters come at 12 and 24. Unlike invoke_humvees, this draws no new entry and goes on
  // from the current one.
  for (int i = 1; i <= n; ++i) invoke("make_heli", 12.0f * float(i));
}
