// The mission controller's rail run: the roster of soldiers and civilians, arrival, forks and the
// progression rule.
#include "mission/RailRun.h"

#include <algorithm>

#include "actors/Civilian.h"
#include "actors/GameManager.h"
#include "actors/enemy_attacking_1.h"
#include "actors/enemy_damage.h"
#include "actors/names.h"
#include "engine/core/log.h"
#include "frontend/names.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPickup.h"
#include "mission/AMBWaypoint.h"
#include "mission/AMBWaypointArrow.h"

namespace Ambush {

namespace {

// The placeholder itself first, then every transform below it.
void collect_subtree(sl::Transform& t, std::vector<sl::Transform*>& out) {
  out.push_back(&t);
  for (size_t i = 0; i < t.child_count(); ++i) collect_subtree(*t.child(i), out);
}

// A random marker below a placeholder, never the placeholder itself; a placeholder without
// children gives its own place.
sl::SceneObject& random_marker(sl::Transform& placeholder, sl::Random& random) {
  std::vector<sl::Transform*> spots;
  collect_subtree(placeholder, spots);
  sl::Transform* spot = spots.size() > 1 ? spots[size_t(random.range(1, int(spots.size())))] : spots.front();
  return spot->object();
}

}  // namespace

bool RailRun::reached_before(const sl::SceneObject* waypoint) const {
  if (!waypoint) return true;  // a soldier of no waypoint (a wave soldier) is always fair game
  if (c_.currentWaypoint && &c_.currentWaypoint->object() == waypoint) return true;
  return std::any_of(reached_.begin(), reached_.end(), [&](const sl::Ref<sl::SceneObject>& r) { return r.get() == waypoint; });
}

sl::SceneObject* RailRun::listing(const sl::SceneObject& soldier) const {
  for (const auto& w : c_.waypoints) {
    AMBWaypoint* wp = w ? w->get_component<AMBWaypoint>() : nullptr;
    if (!wp) continue;
    for (const auto& e : wp->enemies)
      if (e.get() == &soldier) return w.get();
  }
  return nullptr;
}

void RailRun::progress() {
  if (!c_.currentWaypoint || c_.playerMoving || move_running_ || waiting_at_fork_) return;
  AMBWaypoint* here = c_.currentWaypoint.get();
  if (has_unspawned(*here)) {
    // The player arrived before this waypoint's soldiers could appear (an earlier waypoint's
    // soldiers still live). They appear when their turn comes, and the player waits for them
    // instead of fighting placeholders that can never die.
    if (first_listing() == here) {
      spawn_enemies(false);
      c_.enemiesLeft = live_count(*here);
      if (c_.enemiesLeft > 0) {
        c_.first_enemy = true;
        c_.start_focus();  // the soldiers appear only now: the marker goes to the first of them
        return;
      }
    } else if (here->waitForEnemies) {
      return;
    }
  }
  if (here->waitForEnemies && c_.enemiesLeft >= 1) return;
  spawn_civilians();
  if (spawn_enemies(false)) {
    AMBWaypoint* next = here->nextWaypoint.empty() ? nullptr : here->nextWaypoint.front().get();
    c_.start_routine(c_.MoveToWaypoint(next), "MoveToWaypoint");
  } else {
    c_.isGameOver = true;
    if (c_.ingamegui_obj) c_.world().send_message(*c_.ingamegui_obj, msg::player_won);
  }
}

AMBWaypoint* RailRun::first_listing() const {
  for (const auto& w : c_.waypoints) {
    AMBWaypoint* wp = w ? w->get_component<AMBWaypoint>() : nullptr;
    if (wp && std::any_of(wp->enemies.begin(), wp->enemies.end(), [](const sl::Ref<sl::SceneObject>& e) { return bool(e); })) return wp;
  }
  return nullptr;
}

bool RailRun::has_unspawned(const AMBWaypoint& wp) const {
  return std::any_of(wp.enemies.begin(), wp.enemies.end(), [&](const sl::Ref<sl::SceneObject>& e) { return e && !is_spawned(*e); });
}

int RailRun::live_count(const AMBWaypoint& wp) const {
  return int(std::count_if(wp.enemies.begin(), wp.enemies.end(), [&](const sl::Ref<sl::SceneObject>& e) { return e && is_spawned(*e); }));
}

bool RailRun::spawn_enemies(bool canAlert) {
  if (c_.escapingText) c_.escapingText->set_active(false);
  if (c_.soundplayer) c_.world().send_message(*c_.soundplayer, msg::play_wave_sound);

  for (const auto& w : c_.waypoints) {
    AMBWaypoint* wp = w ? w->get_component<AMBWaypoint>() : nullptr;
    if (!wp) continue;
    // Entries of objects destroyed elsewhere are dropped, so they cannot hold the waypoint for ever.
    std::erase_if(wp->enemies, [](const sl::Ref<sl::SceneObject>& e) { return !e; });
    if (wp->enemies.empty()) continue;

    for (size_t j = 0; j < wp->enemies.size();) {
      sl::SceneObject* placeholder = wp->enemies[j].get();
      if (is_spawned(*placeholder)) return true;  // this waypoint's soldiers are already live
      const int pick = c_.random().index(c_.enemyPrefabs.size());
      sl::SceneObject* prefab = pick < 0 ? nullptr : c_.enemyPrefabs[size_t(pick)].get();
      sl::SceneObject* clone = nullptr;
      if (prefab) {
        const sl::Transform& at = placeholder->transform();
        clone = c_.instantiate(*prefab, at.position(), at.rotation());
      }
      if (!clone) {
        // A placeholder that cannot be filled would keep the waypoint uncleared for ever.
        sl::log::error("AMBGameController: no soldier template to spawn at " + c_.world().path_of(*placeholder));
        wp->enemies.erase(wp->enemies.begin() + std::ptrdiff_t(j));
        continue;
      }
      spawned_.push_back(clone);
      if (auto* soldier = clone->get_component<enemy_damage>()) soldier->spawned_at(&wp->object());
      if (auto* attack = clone->get_component<enemy_attacking_1>()) {
        attack->SaveNextPosition(&random_marker(placeholder->transform(), c_.random()));
        if (canAlert && GameManager::played_level() != 1) attack->StartMovingToTheDesiredPostition();
      }
      wp->enemies[j] = clone;
      ++j;
    }
    if (wp->enemies.empty()) continue;  // nothing could be spawned here: look further along
    c_.canAlertEnemies = true;
    c_.enemyFocusIndex = 0;
    return true;
  }
  return false;
}

bool RailRun::is_spawned(const sl::SceneObject& entry) const {
  if (entry.get_component<enemy_damage>()) return true;
  return std::any_of(spawned_.begin(), spawned_.end(), [&](const sl::Ref<sl::SceneObject>& s) { return s.get() == &entry; });
}

void RailRun::spawn_civilians() {
  if (!c_.currentWaypoint || c_.currentWaypoint->nextWaypoint.empty()) return;
  AMBWaypoint* next = c_.currentWaypoint->nextWaypoint.front().get();
  if (!next || next->civilians.empty()) return;
  for (auto& entry : next->civilians) {
    sl::SceneObject* placeholder = entry.get();
    // A civilian spawned before keeps its place; the rule runs on every still frame.
    if (!placeholder || is_spawned(*placeholder)) continue;
    const int pick = c_.random().index(c_.civiliansPrefabs.size());
    sl::SceneObject* prefab = pick < 0 ? nullptr : c_.civiliansPrefabs[size_t(pick)].get();
    if (!prefab) continue;
    const sl::Transform& at = placeholder->transform();
    sl::SceneObject* clone = c_.instantiate(*prefab, at.position(), at.rotation());
    if (!clone) continue;
    spawned_.push_back(clone);
    if (auto* civilian = clone->get_component<Civilian>()) civilian->SetTarget(&random_marker(placeholder->transform(), c_.random()));
    entry = clone;
  }
  c_.civilianFocuxIndex = 0;
}

void RailRun::arrive() {
  if (c_.isCutSeeing) return;
  AMBWaypoint* wp = c_.currentWaypoint.get();
  if (!wp) return;
  if (std::none_of(reached_.begin(), reached_.end(), [&](const sl::Ref<sl::SceneObject>& r) { return r.get() == &wp->object(); }))
    reached_.push_back(&wp->object());
  waiting_at_fork_ = false;

  if (wp->messageScreen) c_.world().instantiate(*wp->messageScreen);
  wp->specialFunctions.invoke();
  if (!c_.currentWaypoint) return;  // the waypoint's own actions may have ended the mission scene

  if (!wp->pickups.empty()) {
    for (auto& pickup : wp->pickups)
      if (pickup) pickup->object().set_active(true);
    c_.playerMoving = false;
  }

  if (!wp->enemies.empty()) {
    // Only live soldiers count; placeholders not spawned yet are waited for (see progression).
    c_.enemiesLeft = live_count(*wp);
    c_.playerMoving = false;
    c_.first_enemy = true;
    c_.start_focus();
    c_.offer_cover();
    return;
  }

  const size_t next_count = wp->nextWaypoint.size();
  if (next_count < 2 || !c_.waypointArrow) {
    if (next_count >= 1) {
      c_.start_routine(c_.MoveToWaypoint(wp->nextWaypoint.front().get()), "MoveToWaypoint");
    } else {
      c_.start_routine(c_.Victory(0.5f), "Victory");
    }
    return;
  }

  // A fork: one arrow per branch; the player waits until one is taken.
  waiting_at_fork_ = true;
  const sl::Vec3 at = wp->transform().position();
  for (const auto& branch : wp->nextWaypoint) {
    if (!branch) continue;
    sl::SceneObject* arrow = c_.instantiate(*c_.waypointArrow, at, sl::quat_identity());
    if (!arrow) continue;
    arrow->transform().look_at(branch->transform().position());
    if (auto* a = arrow->get_component<AMBWaypointArrow>()) a->targetWaypoint = branch;
  }
}

void RailRun::take_branch(AMBWaypoint* targetWaypoint) {
  // One move at a time: a second arrow of the fork taken during the move would start a second,
  // competing move. An arrow left at a fork the player has passed does not pull the player back.
  if (c_.playerMoving || move_running_) return;
  if (!c_.currentWaypoint || !targetWaypoint) return;
  const auto& next = c_.currentWaypoint->nextWaypoint;
  if (std::none_of(next.begin(), next.end(), [&](const sl::Ref<AMBWaypoint>& w) { return w.get() == targetWaypoint; })) return;
  c_.start_routine(c_.MoveToWaypoint(targetWaypoint), "MoveToWaypoint");
}

}  // namespace Ambush
