// Mission controller: creation, first frame, the every-frame order, the roster of soldiers and
// civilians, arrival, the move along the rail, alerting, the end of the mission and the slow-down.
#include "engine/core/reflect_codecs.h"
#include "mission/AMBGameController.h"

#include <algorithm>

#include "actors/AMBEnemy.h"
#include "actors/GameManager.h"
#include "actors/array_start_pos.h"
#include "actors/enemy_attacking_1.h"
#include "actors/enemy_damage.h"
#include "actors/names.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectables.h"
#include "engine/platform/platform.h"
#include "frontend/InGameGUI.h"
#include "frontend/names.h"
#include "mission/AMBPlayer.h"
#include "mission/AMBWaypoint.h"
#include "mission/AMBWaypointArrow.h"
#include "mission/names.h"

namespace Ambush {

// Static, so the value is shared between controllers. The 2 lasts until start() replaces it with
// the stored setting, or with 0 when there is none.
float AMBGameController::sensitivity = 2;
bool AMBGameController::once_once = false;

// Each string is the name a field, message or routine is registered under, apart from its C++
// name. Renaming a member leaves that name alone; changing the string breaks whatever refers to
// it, so the odd spellings have to stay.
void AMBGameController::reflect(sl::TypeBuilder<AMBGameController>& t) {
  t.field("escapePoint", &AMBGameController::escapePoint);
  t.field("first_enemy", &AMBGameController::first_enemy);
  t.field("bulletHole", &AMBGameController::bulletHole);
  t.field("bulletHoleParticles", &AMBGameController::bulletHoleParticles);
  t.field("targeter", &AMBGameController::targeter);
  t.field("escapingText", &AMBGameController::escapingText);
  t.field("playerObject", &AMBGameController::playerObject);
  t.field("playerAnimation", &AMBGameController::playerAnimation);
  t.field("player2Object", &AMBGameController::player2Object);
  t.field("playerMoving", &AMBGameController::playerMoving);
  t.field("currentWaypoint", &AMBGameController::currentWaypoint);
  t.field("waypointArrow", &AMBGameController::waypointArrow);
  t.field("enemiesLeft", &AMBGameController::enemiesLeft);
  t.field("civiliansLeft", &AMBGameController::civiliansLeft);
  t.field("startDelay", &AMBGameController::startDelay);
  t.field("highScore", &AMBGameController::highScore);
  t.field("isMobile", &AMBGameController::isMobile);
  t.field("canAlertEnemies", &AMBGameController::canAlertEnemies);
  t.field("canTapAnywhereOnScreen", &AMBGameController::canTapAnywhereOnScreen);
  t.field("positionOnScreen", &AMBGameController::positionOnScreen);
  t.field("tempX", &AMBGameController::tempX);
  t.field("tempY", &AMBGameController::tempY);
  t.field("gameCanvas", &AMBGameController::gameCanvas);
  t.field("scopeCamera", &AMBGameController::scopeCamera);
  t.field("scopePanel", &AMBGameController::scopePanel);
  t.field("unscopePanel", &AMBGameController::unscopePanel);
  t.field("scopeParent", &AMBGameController::scopeParent);
  t.field("isGameOver", &AMBGameController::isGameOver);
  t.field("isPaused", &AMBGameController::isPaused);
  t.field("soundSourceTag", &AMBGameController::soundSourceTag);
  t.field("soundSource", &AMBGameController::soundSource);
  t.field("index", &AMBGameController::index);
  t.field("enemyFocusIndex", &AMBGameController::enemyFocusIndex);
  t.field("civilianFocuxIndex", &AMBGameController::civilianFocuxIndex);
  t.field("waypoints", &AMBGameController::waypoints);
  t.field("isCutSceneLevel", &AMBGameController::isCutSceneLevel);
  t.field("isCutSeeing", &AMBGameController::isCutSeeing);
  t.field("cutScenePlayer", &AMBGameController::cutScenePlayer);
  t.field("cutSceneTransormPlayer", &AMBGameController::cutSceneTransormPlayer);
  t.field("cutSceneCamera", &AMBGameController::cutSceneCamera);
  t.field("enemyPrefabs", &AMBGameController::enemyPrefabs);
  t.field("civiliansPrefabs", &AMBGameController::civiliansPrefabs);
  t.field("ingamegui_obj", &AMBGameController::ingamegui_obj);
  t.field("soundplayer", &AMBGameController::soundplayer);
  t.field("objToFocus", &AMBGameController::objToFocus);
  t.field("axes", &AMBGameController::axes);
  t.field("xMinLimit", &AMBGameController::xMinLimit);
  t.field("xMaxLimit", &AMBGameController::xMaxLimit);
  t.field("yMinLimit", &AMBGameController::yMinLimit);
  t.field("yMaxLimit", &AMBGameController::yMaxLimit);
  t.field("firstXMin", &AMBGameController::firstXMin);
  t.field("firstXMax", &AMBGameController::firstXMax);
  t.field("firstYMin", &AMBGameController::firstYMin);
  t.field("firstYMax", &AMBGameController::firstYMax);
  t.field("rotationXtemp", &AMBGameController::rotationXtemp);
  t.field("rotationYtemp", &AMBGameController::rotationYtemp);
  t.field("rotationY", &AMBGameController::rotationY);
  t.field("rotationX", &AMBGameController::rotationX);
  t.field("sensitivityX", &AMBGameController::sensitivityX);
  t.field("sensitivityY", &AMBGameController::sensitivityY);
  t.field("zoomFov", &AMBGameController::zoomFov);
  t.field("unzoomFov", &AMBGameController::unzoomFov);
  t.field("changeFov", &AMBGameController::changeFov);
  t.field("isZooming", &AMBGameController::isZooming);
  t.field("is_night_vision", &AMBGameController::is_night_vision);
  t.field("main_camaera", &AMBGameController::main_camaera);
  t.field("once", &AMBGameController::once);
  t.field("TartgettedEnemy", &AMBGameController::TartgettedEnemy);
  t.field("TouchFingerId", &AMBGameController::TouchFingerId);
  t.field("Moved", &AMBGameController::Moved);
  t.static_field("sensitivity", &AMBGameController::sensitivity);
  t.static_field("once_once", &AMBGameController::once_once);

  // Messages and routines are registered separately and may share a name. The message
  // MoveToWaypoint goes to StartMoveToWaypoint and on to rail_, and the message GameOver goes to
  // OnGameOver, which starts the coroutine. The coroutines themselves are listed under t.routine
  // below.
  t.message("MoveToWaypoint", &AMBGameController::StartMoveToWaypoint);
  t.message("GameOver", &AMBGameController::OnGameOver);
  t.message("PlayerLost", &AMBGameController::PlayerLost);
  t.message("WaypointReached", &AMBGameController::WaypointReached);
  t.message("AlertEnemies", &AMBGameController::AlertEnemies);
  t.message("EnableEnemyAttacking", &AMBGameController::EnableEnemyAttacking);
  t.message("Pause", &AMBGameController::Pause);
  t.message("Unpause", &AMBGameController::Unpause);
  t.message("Restart", &AMBGameController::Restart);
  t.message("MainMenu", &AMBGameController::MainMenu);
  t.message("SlowEnemiesDown", &AMBGameController::SlowEnemiesDown);
  t.message("RestoreEnemiesUp", &AMBGameController::RestoreEnemiesUp);
  t.message("ZoomPressed", &AMBGameController::ZoomPressed);
  t.message("UnZoomPressed", &AMBGameController::UnZoomPressed);
  t.message("DoShoot", &AMBGameController::DoShoot);
  t.message("HitPlayer", &AMBGameController::HitPlayer);
  t.message("StartHiding", &AMBGameController::start_hiding);
  t.message("StopHiding", &AMBGameController::stop_hiding);
  t.routine("MoveToWaypoint", &AMBGameController::MoveToWaypoint);
  t.routine("StartHiding", &AMBGameController::StartHiding);
  t.routine("StopHiding", &AMBGameController::StopHiding);
  t.routine("FocusAfterTime", &AMBGameController::FocusAfterTime);
  t.routine("DoReload", &AMBGameController::DoReload);
  t.routine("GameOver", &AMBGameController::GameOver);
  t.routine("Victory", &AMBGameController::Victory);
}

// ---------------------------------------------------------------- helpers

namespace {

// Depth-first search by name below (not including) the object, inactive ones included.
sl::SceneObject* find_descendant(const sl::Transform& root, std::string_view name) {
  // The direct children are all tested before any subtree is entered, so a near match beats a
  // deeper one under an earlier sibling. If the root holds A, which contains X, and then an X of
  // its own, the root's own X is returned.
  for (size_t i = 0; i < root.child_count(); ++i) {
    sl::Transform* c = root.child(i);
    if (c->object().name() == name) return &c->object();
  }
  for (size_t i = 0; i < root.child_count(); ++i)
    if (sl::SceneObject* found = find_descendant(*root.child(i), name)) return found;
  return nullptr;
}

}  // namespace

sl::SceneObject* AMBGameController::canvas_child(const char* name) const {
  // Null means no canvas or no object of that name, and callers test for it. The tree is searched
  // anew on each call, which suits start-up and single events better than work done each frame.
  if (!gameCanvas) return nullptr;
  return find_descendant(gameCanvas->transform(), name);
}

void AMBGameController::set_canvas_child_active(const char* name, bool active) const {
  if (sl::SceneObject* child = canvas_child(name)) child->set_active(active);
}

bool AMBGameController::pointer_over_ui() const {
  auto* events = world().service<sl::EventSystem>();
  return events && events->is_pointer_over_ui();
}

sl::Camera* AMBGameController::main_camera() const {
  // The object remembered by awake() is preferred. If it is set but carries no Camera the result
  // is null, with no fall back to the world's main camera, so callers check the pointer.
  if (main_camaera) return main_camaera->get_component<sl::Camera>();
  return sl::Camera::main(world());
}

bool AMBGameController::waypoint_reached_before(const sl::SceneObject* waypoint) const { return rail_.reached_before(waypoint); }
sl::SceneObject* AMBGameController::waypoint_listing(const sl::SceneObject& soldier) const { return rail_.listing(soldier); }

// ---------------------------------------------------------------- creation and first frame

void AMBGameController::awake() {
  canTapAnywhereOnScreen = false;
  // The tutorial's aim lock belongs to one mission; a lock left by an unfinished tutorial would
  // freeze the scope of every later mission.
  once_once = false;

  if (sl::SceneObject* player = find_with_tag(tags::Player)) playerObject = player->get_component<AMBPlayer>();
  // The player object carries the links to the scope, the targeter and the canvas, and they are
  // copied here so that start() and the frame code can use them directly. With no tagged player
  // they keep the values they were loaded with, and the code that uses them tests for null.
  if (AMBPlayer* p = playerObject.get()) {
    gameCanvas = p->gameCanvas;
    scopePanel = p->scope;
    targeter = p->targeter;
    if (targeter) {
      if (auto* text = targeter->get_component_in_children<sl::Text>(true)) escapingText = &text->object();
    }
    unscopePanel = p->unscope;
    if (scopePanel && scopePanel->transform().parent()) scopeParent = &scopePanel->transform().parent()->object();
    if (p->scopeCamera) {
      // The camera may sit on the linked object itself or somewhere below it; the object itself is
      // tried first.
      sl::Camera* cam = p->scopeCamera->get_component<sl::Camera>();
      if (!cam) cam = p->scopeCamera->get_component_in_children<sl::Camera>(true);
      scopeCamera = cam;
    }
  }
  ingamegui_obj = find_with_tag(tags::ingamegui);
  if (sl::Camera* cam = sl::Camera::main(world())) main_camaera = &cam->object();
}

void AMBGameController::start() {
  sl::SettingsStore* store = settings();
  sensitivity = store ? store->get_float(keys::sen_value, 0) : 0;

  // The voice and cue player takes the "play_" cues sent to it.
  soundplayer = find_with_tag(tags::interactive_sound);
  // A record on the root object replaces this controller's own prefab lists and cut-scene
  // settings. It is read before the spawning and the cut-scene test below, so that both come after
  // the final values are in place.
  if (auto* record = transform().root().object().get_component<array_start_pos>()) {
    enemyPrefabs = record->enemy_prefab;
    civiliansPrefabs = record->civilians;
    cutScenePlayer = record->cut_scene_player;
    isCutSceneLevel = record->is_cut_scene_level;
  }

  // Comes before the cut-scene block, which searches the waypoints' enemies lists for the first
  // soldier.
  SpwanMyEnemies(false);

  if (isCutSceneLevel) {
    // Both the place and the figure are needed to stage the scene. When either is missing the flag
    // is cleared, and the level starts as an ordinary one with its panel and player animation
    // untouched.
    if (!cutSceneTransormPlayer || !cutScenePlayer) {
      isCutSceneLevel = false;
    } else {
      InGameGUI* gui = ingamegui_obj ? ingamegui_obj->get_component<InGameGUI>() : nullptr;
      if (gui) gui->show_ingame_panel(false);
      if (playerObject) {
        if (auto* anim = playerObject->get_component<sl::Animation>()) anim->set_enabled(false);
      }
      const sl::Transform& at = cutSceneTransormPlayer->transform();
      if (sl::SceneObject* figure = instantiate(*cutScenePlayer, at.position(), at.rotation())) {
        if (auto* cam = figure->get_component_in_children<sl::Camera>(true)) cutSceneCamera = &cam->object();
      }
      isCutSeeing = true;
      // Only the first waypoint that lists enemies matters: its front soldier gets the "tut" flag
      // and the search stops there, even if that entry is empty. Waypoints without the component
      // or without enemies are passed over.
      for (const auto& w : waypoints) {
        AMBWaypoint* wp = w ? w->get_component<AMBWaypoint>() : nullptr;
        if (!wp || wp->enemies.empty()) continue;
        if (sl::SceneObject* first = wp->enemies.front().get()) {
          if (auto* animator = first->get_component_in_children<sl::Animator>(true)) animator->set_bool("tut", true);
        }
        break;
      }
    }
  }

  spwan_civilian();

  // Two players share one pointer: a second finger would steal the other player's aim.
  if (player2Object) input().multi_touch_enabled = false;
  const float width = float(world().screen_width());
  const float height = float(world().screen_height());
  // The aim starts at the middle of the player's share of the screen, with z left alone. On a 1280
  // by 720 screen a single player starts at (640, 360); two players start at x 384 and x 896, both
  // at y 360.
  if (AMBPlayer* p = playerObject.get()) {
    if (player2Object) {
      p->aimPosition = {0.3f * width, 0.5f * height, p->aimPosition.z};
      player2Object->aimPosition = {0.7f * width, 0.5f * height, player2Object->aimPosition.z};
    } else {
      p->aimPosition = {0.5f * width, 0.5f * height, p->aimPosition.z};
    }
  }

  if (gameCanvas) {
    if (playerObject) {
      if (sl::SceneObject* score = canvas_child("TextScore")) {
        playerObject->scoreText = score->get_component<sl::Text>();
        playerObject->ChangeScore(0);
      }
    }
    if (player2Object) {
      if (sl::SceneObject* score = canvas_child("TextScorePlayer2")) {
        player2Object->scoreText = score->get_component<sl::Text>();
        player2Object->ChangeScore(0);
      }
    }
    isMobile = sl::platform::is_mobile();
    for (AMBPlayer* p : {playerObject.get(), player2Object.get()}) {
      if (p && p->crosshair) {
        if (auto* image = p->crosshair->get_component<sl::Image>()) image->set_enabled(false);
      }
    }
    for (const char* name : {"ButtonReload", "Player2ButtonReload", "HurtEffect", "Player2HurtEffect"})
      set_canvas_child_active(name, false);
  }

  // The key is built from the active scene, so each scene has its own best score. No store or no
  // entry gives 0.
  highScore = store ? store->get_int(keys::HighScore(world().active_scene()), 0) : 0;

  if (sl::SceneObject* source = find_with_tag(soundSourceTag)) soundSource = source->get_component<sl::AudioSource>();

  // The first waypoint goes through the same arrival as later ones, except that the player is
  // placed there instead of walking. This stands last in start() so that the spawning, the labels
  // and the sound source are ready before WaypointReached runs.
  if (playerObject && currentWaypoint) {
    playerAnimation = playerObject->get_component<sl::Animation>();
    sl::Transform& player = playerObject->transform();
    player.set_position(currentWaypoint->transform().position());
    player.set_rotation(currentWaypoint->transform().rotation());
    WaypointReached();
  }
}

void AMBGameController::on_disable() {
  // Routines end with the object; a move cut short this way must not block every later move.
  rail_.set_moving(false);
  cover_move_ = CoverMove::none;
}

// ---------------------------------------------------------------- every frame

void AMBGameController::update() {
  // Any verdict ends play here: a loss from the player's damage reaches GameManager without
  // passing through the controller, and play must not go on behind the result.
  if (GameManager::game_over && !isGameOver) isGameOver = true;
  // While the cut scene flies, nothing below runs: no zoom, no start delay counted, no aim, shots
  // or taps. The verdict check above still does.
  if (isCutSeeing) {
    cut_scene_flight();
    return;
  }

  // AlertEnemies shows the warning and this takes it down again, as soon as the front soldier of
  // the current waypoint is one that is not escaping. If that soldier is gone or has no attack
  // component, the warning stays as it is.
  if (escapingText && escapingText->active_self() && currentWaypoint && !currentWaypoint->enemies.empty()) {
    sl::SceneObject* first = currentWaypoint->enemies.front().get();
    auto* attack = first ? first->get_component<enemy_attacking_1>() : nullptr;
    if (attack && !attack->iam_escaping) escapingText->set_active(false);
  }

  aim_.animate_zoom();

  // A frame that counts down does not also play. With a delay of 0.5 s and frames of 0.2 s the
  // value goes 0.3, 0.1, -0.1, and the mission's first frame is the fourth.
  if (startDelay > 0) {
    startDelay -= time().delta_time;
  } else if (!isGameOver) {
    every_frame_mission();
  }

  // These two stand outside the branch above, so the marker keeps following its target during the
  // start delay and after the end of the mission.
  targeter_tracking();
  aim_.taps();
}

// Aim and zoom live in ScopeAim; these are the designed entry points.
void AMBGameController::fixed_update() {
  // After the end the scope no longer turns.
  if (!isGameOver) aim_.drag();
}
void AMBGameController::Aiming(AMBPlayer* player) { aim_.aim_position(player); }
void AMBGameController::ZoomPressed() { aim_.zoom_in(); }
void AMBGameController::UnZoomPressed() { aim_.zoom_out(); }

void AMBGameController::every_frame_mission() {
  if (playerObject) Aiming(playerObject.get());
  if (player2Object) Aiming(player2Object.get());
  aim_.free_look();
  shot_.count_fire_rate();
  // A pointer over the interface blocks firing, items and weapon changes, so that pressing a
  // button on the panel does not also shoot. Aiming, the fire-rate count and progression go on
  // regardless, and hide_input is still called, with false.
  const bool over_ui = pointer_over_ui();
  hide_input(!over_ui);
  if (!over_ui) {
    shot_.buttons();
    if (AMBPlayer* p = playerObject.get()) {
      if (input().get_button_down(p->useItemButton)) p->UseItem();
      if (input().get_button_down(p->nextItemButton)) p->NextItem();
      // The wheel is tested against zero and not for its sign, so scrolling either way moves on to
      // the next weapon. These item and weapon buttons are read for the first player alone.
      if (input().get_button_down(p->nextWeaponButton) || input().get_axis_raw("Mouse ScrollWheel") != 0) p->NextWeapon();
    }
  }
  progression();
}

void AMBGameController::cut_scene_flight() {
  sl::Camera* main = main_camera();
  if (!cutSceneCamera || !main) {
    isCutSeeing = false;  // nothing to fly: play on as an ordinary level
    return;
  }
  sl::Transform& cam = cutSceneCamera->transform();
  const sl::Transform& goal = main->transform();
  const float dt = time().delta_time;
  // The cut-scene camera flies to the main camera's place at 5 units a second while turning at up
  // to 80 degrees a second. The goal is read afresh each frame, so a main camera that moves is
  // still met.
  cam.set_position(sl::move_towards(cam.position(), goal.position(), 5 * dt));
  cam.set_rotation(sl::rotate_towards(cam.rotation(), goal.rotation(), 80 * dt));
  // Only the distance ends the flight; the angle is not tested. From 20 units away it lasts about
  // 4 s, enough for any turn, but from 2 units it lasts about 0.4 s and covers some 32 degrees.
  if (sl::distance(cam.position(), goal.position()) >= 0.1f) return;

  InGameGUI* gui = ingamegui_obj ? ingamegui_obj->get_component<InGameGUI>() : nullptr;
  if (gui) gui->show_ingame_panel(true);
  // The tutorial is switched on after the panel is back, and only when the stored flag is exactly
  // 1. A missing entry reads as 0 and leaves it off.
  if (gui && settings() && settings()->get_int(keys::is_tut_running, 0) == 1) gui->enable_tut();
  if (playerObject) {
    if (auto* anim = playerObject->get_component<sl::Animation>()) anim->set_enabled(true);
  }
  // Switching off the camera's parent takes the cut-scene camera with it and leaves the view to
  // the main camera. Clearing isCutSeeing lets update() go on to the mission from the next frame.
  if (sl::Transform* parent = cam.parent()) parent->object().set_active(false);
  isCutSeeing = false;
}

void AMBGameController::progression() { rail_.progress(); }

void AMBGameController::targeter_tracking() {
  // Nothing is computed while the marker is hidden or has no target. With the main camera switched
  // off, the marker stays at its last place.
  if (!targeter || !targeter->active_in_hierarchy() || !objToFocus) return;
  sl::Camera* main = main_camera();
  if (!main || !main->enabled()) return;
  const sl::Vec3 screen = main->world_to_screen_point(objToFocus->transform().position());
  auto* rect = targeter->get_component<sl::RectTransform>();
  if (!rect) return;
  const sl::Vec2 point{screen.x, screen.y};
  // The rectangle is moved only when the screen point differs from the last one remembered, so a
  // still target under a still camera costs no interface update.
  if (point != targeter_point_) rect->set_position_from_screen(point);
  targeter_point_ = point;
}

// ---------------------------------------------------------------- roster

// The roster and the arrival work live in RailRun; these are the designed entry points.
bool AMBGameController::SpwanMyEnemies(bool canAlert) { return rail_.spawn_enemies(canAlert); }
void AMBGameController::spwan_civilian() { rail_.spawn_civilians(); }

bool AMBGameController::CheckForEnemies() {
  // True means that the first following waypoint exists and lists no enemies. False covers both a
  // waypoint with enemies and the lack of one, so callers can't tell those apart. Further branches
  // are not looked at.
  if (!currentWaypoint || currentWaypoint->nextWaypoint.empty()) return false;
  AMBWaypoint* next = currentWaypoint->nextWaypoint.front().get();
  if (!next) return false;
  sl::log::debug(next->object().name());
  return next->enemies.empty();
}

// Builds a shortened copy and leaves the waypoint's own list alone; the caller assigns the result.
// From A, B, C with index 1 it returns A, C. An index outside the list returns a full copy, and no
// current waypoint returns an empty one.
std::vector<sl::Ref<sl::SceneObject>> AMBGameController::RemoveFromArray(int indexToRemove, bool civilian_check) {
  std::vector<sl::Ref<sl::SceneObject>> out;
  if (!currentWaypoint) return out;
  const auto& list = civilian_check ? currentWaypoint->civilians : currentWaypoint->enemies;
  for (size_t i = 0; i < list.size(); ++i)
    if (int(i) != indexToRemove) out.push_back(list[i]);
  return out;
}

void AMBGameController::RemoveElementFromArray(sl::SceneObject* obtToRemove, bool check_civilian) {
  // The marker is hidden first because it may be standing over the one being removed. start_focus
  // is called further down to choose again.
  if (targeter) targeter->set_active(false);
  if (!obtToRemove) return;

  if (check_civilian) {
    // The count falls even when the civilian is not on the current waypoint's list, and it stops
    // at zero. The list itself changes only if the civilian is found there.
    civiliansLeft = std::max(civiliansLeft - 1, 0);
    if (currentWaypoint) {
      int found = -1;
      for (size_t i = 0; i < currentWaypoint->civilians.size(); ++i)
        if (currentWaypoint->civilians[i].get() == obtToRemove) found = int(i);
      if (found >= 0) currentWaypoint->civilians = RemoveFromArray(found, true);
    }
    start_focus();
    return;
  }

  // A soldier is taken off whichever waypoint lists it: a soldier of another waypoint (killed by
  // a barrel, or left behind at a waypoint the player did not wait at) would otherwise keep its
  // waypoint uncleared for ever. Only soldiers of the current waypoint count toward enemiesLeft.
  bool of_current = false;
  std::vector<AMBWaypoint*> all;
  for (const auto& w : waypoints)
    if (AMBWaypoint* wp = w ? w->get_component<AMBWaypoint>() : nullptr) all.push_back(wp);
  // The current waypoint need not be in the waypoints list, so it is added when absent; otherwise
  // its dead soldiers would stay listed and it could not be cleared.
  if (currentWaypoint && std::find(all.begin(), all.end(), currentWaypoint.get()) == all.end()) all.push_back(currentWaypoint.get());
  for (AMBWaypoint* wp : all) {
    // Comparing the size before and after tells whether this waypoint listed the soldier. With 3
    // enemies left, the death of a soldier listed here gives 2, while one listed only by another
    // waypoint shortens that list and leaves the 3.
    const auto before = wp->enemies.size();
    std::erase_if(wp->enemies, [&](const sl::Ref<sl::SceneObject>& e) { return e.get() == obtToRemove; });
    if (wp->enemies.size() != before && wp == currentWaypoint.get()) of_current = true;
  }
  if (of_current) {
    enemiesLeft -= 1;
    if (enemiesLeft < 1) enemyFocusIndex = 0;
  }
  // The marker was hidden above; it comes back over the next soldier of this waypoint, also
  // after a soldier of another waypoint died.
  if (currentWaypoint && !currentWaypoint->enemies.empty()) start_focus();
}

// ---------------------------------------------------------------- arrival and the move

void AMBGameController::WaypointReached() { rail_.arrive(); }
void AMBGameController::StartMoveToWaypoint(AMBWaypoint* targetWaypoint) { rail_.take_branch(targetWaypoint); }

// Carries the player from the current waypoint to the target: wait, step out of cover, play the
// start clip, move and turn frame by frame, play the end clip, then arrive. The waypoint being
// left supplies the delay, speeds and clips. A loss or a destroyed object ends it early, without
// an arrival.
sl::Routine AMBGameController::MoveToWaypoint(AMBWaypoint* targetWaypoint) {
  set_canvas_child_active("ButtonHide", false);
  // Held as Refs and not raw pointers because objects may be destroyed during the waits below;
  // alive() tests them again after a wait.
  sl::Ref<AMBWaypoint> target = targetWaypoint;
  sl::Ref<AMBWaypoint> leaving = currentWaypoint;
  if (!playerObject || !target || !leaving || rail_.moving()) co_return;

  playerMoving = true;
  // Set before the first wait, so that a second move begun during the delay is turned away by the
  // check above and two routines never pull the player at once.
  rail_.set_moving(true);
  if (leaving->hidingObject || in_cover_) stop_hiding();

  co_await sl::wait(leaving->moveDelay);
  // The player steps out of cover before setting off; the two would pull against each other
  // (and the step back ends by placing the player on the waypoint being left).
  while (playerObject && stepping_out_of_cover() && !isGameOver) co_await sl::next_frame();

  auto play_clip = [this](const sl::Asset<sl::AnimationClip>& clip) {
    sl::Animation* anim = playerAnimation.get();
    if (!clip || !anim) return;
    anim->stop();
    // The clip is added only if the Animation has no state of that name yet, so walking on from
    // several waypoints with the same clip adds it once.
    if (!anim->state(clip.name)) anim->add_clip(clip);
    anim->play(clip.name);
  };
  auto stop_clip = [this] {
    if (playerAnimation) playerAnimation->stop();
  };
  auto alive = [&] { return playerObject && target && leaving; };

  if (!alive()) {
    playerMoving = false;
    rail_.set_moving(false);
    co_return;
  }
  play_clip(leaving->startAnimation);

  // The move is over within 0.5 units and 1 degree of the target. At 0.3 units and 20 degrees off,
  // the loop goes on turning, unless lookAtWaypoint is set: then the player faces along the path,
  // and the angle is not waited for.
  auto far = [&] {
    sl::Transform& p = playerObject->transform();
    const bool away = sl::distance(p.position(), target->transform().position()) > 0.5f;
    const bool turned = sl::quat_angle(p.rotation(), target->transform().rotation()) > 1;
    return away || (turned && !leaving->lookAtWaypoint);
  };
  while (alive() && far()) {
    if (isGameOver) {
      stop_clip();
      rail_.set_moving(false);
      co_return;
    }
    // One frame's wait in scaled time; a frozen time scale holds the move where it is.
    co_await sl::wait(std::max(time().delta_time, 1e-6f));
    if (!alive()) break;
    const float dt = time().delta_time;
    sl::Transform& p = playerObject->transform();
    const sl::Vec3 goal = target->transform().position();
    p.set_position(sl::move_towards(p.position(), goal, dt * leaving->moveSpeed));
    // The second player has no path of its own: it is put at the first player's position and,
    // below, given the same rotation.
    if (player2Object) player2Object->transform().set_position(p.position());
    leaving->moveSpeed += leaving->moveAcceleration;
    // Beyond 0.5 units the turn runs at a steady rate; closer in, it eases by a share of the angle
    // left. With turnSpeed 50 and a 0.02 s frame that is 1 degree a frame, then a tenth of the
    // remainder. The distance test also keeps look_rotation from being given a direction of zero
    // length.
    if (sl::distance(p.position(), goal) > 0.5f) {
      const sl::Quat aim = leaving->lookAtWaypoint ? sl::look_rotation(goal - p.position()) : target->transform().rotation();
      p.set_rotation(sl::rotate_towards(p.rotation(), aim, dt * leaving->turnSpeed));
    } else {
      stop_clip();
      p.set_rotation(sl::quat_slerp(p.rotation(), target->transform().rotation(), dt * leaving->turnSpeed * 0.1f));
    }
    if (player2Object) player2Object->transform().set_rotation(p.rotation());
  }
  // The move is marked finished before WaypointReached is called, since a further move started
  // from the arrival would otherwise be refused as a second one.
  rail_.set_moving(false);
  if (!alive() || isGameOver) {
    playerMoving = false;
    co_return;
  }
  play_clip(leaving->endAnimation);
  // WaypointReached takes no argument, so the new waypoint has to be in place before the call, as
  // it is in start().
  currentWaypoint = target;
  playerMoving = false;
  WaypointReached();
}

// ---------------------------------------------------------------- alerting and the end

void AMBGameController::AlertEnemies() {
  if (!escapePoint) return;  // a level without an escape point has nowhere to run to
  if (escapingText) escapingText->set_active(true);
  const std::vector<sl::SceneObject*> soldiers = find_all_with_tag(tags::enemy_soldier);
  // Integer division adds one runner for each six levels: levels 0 to 5 give 1, 6 to 11 give 2,
  // and 12 gives 3. The loop also stops at the number of soldiers found. A soldier without the
  // attack component uses up a place without running.
  const int count = GameManager::played_level() / 6 + 1;
  sl::SceneObject* first_runner = nullptr;
  for (int i = 0; i < count && i < int(soldiers.size()); ++i) {
    if (!soldiers[size_t(i)]) continue;
    if (auto* attack = soldiers[size_t(i)]->get_component<enemy_attacking_1>()) {
      attack->StartEscaping(escapePoint.get());
      // The marker aims at the first runner's head when one is linked, else at the soldier itself.
      // Later runners do not move it.
      if (!first_runner) first_runner = attack->head_obj ? attack->head_obj.get() : &attack->object();
    }
  }
  // The warning sits in the targeter, which the killing shot that set off the alert has just
  // hidden: the targeter comes back over the runner so the warning can be seen.
  if (targeter && first_runner) {
    objToFocus = first_runner;
    targeter->set_active(true);
  }
}

void AMBGameController::EnableEnemyAttacking() { start_focus(); }

void AMBGameController::PlayerLost() {
  // A lost mission stops the controller at once: no shot, move or aim between the verdict and
  // the result.
  isGameOver = true;
  if (ingamegui_obj) world().send_message(*ingamegui_obj, msg::player_dead);
}

sl::Routine AMBGameController::GameOver(float delay) {
  isGameOver = true;
  co_await sl::wait(delay);
}

sl::Routine AMBGameController::Victory(float delay) {
  isGameOver = true;
  co_await sl::wait(delay);
}

void AMBGameController::OnGameOver(float delay) { start_routine(GameOver(delay), "GameOver"); }

void AMBGameController::Pause(bool) {
  isPaused = true;
  // Pausing files a request of its own kind with a time scale of 0, and Unpause releases that same
  // kind, so neither has to know or restore the scale that was in force. The bool argument is not
  // used.
  world().clock().request(sl::ClockRequest::pause, 0);
}

void AMBGameController::Unpause() {
  isPaused = false;
  world().clock().release(sl::ClockRequest::pause);
}

void AMBGameController::Restart() {}
void AMBGameController::MainMenu() {}

sl::Routine AMBGameController::DespawnEnemy(sl::Ref<sl::SceneObject> deactivatedObject, float deactivateDelay) {
  // The Ref is taken by value so that it outlives the caller during the wait. It is tested
  // afterwards because the object may have been destroyed meanwhile.
  co_await sl::wait(deactivateDelay);
  if (deactivatedObject) deactivatedObject->set_active(false);
}
sl::Routine AMBGameController::SpawnEnemy(sl::Ref<AMBEnemy> spawnedEnemy, float activateDelay) {
  co_await sl::wait(activateDelay);
  if (!spawnedEnemy) co_return;
  AMBEnemy& enemy = *spawnedEnemy;
  // A dead enemy is brought back into view too, or its revival would leave it hidden.
  // Marked spawned first: its waking must not put it back to sleep.
  const bool show = !enemy.isSpawned || enemy.isDead;
  // show has to be worked out before this line, which would make a new enemy look already spawned
  // and leave it hidden. An enemy already spawned and alive is not activated again, but still
  // plays "Spawn" and its effect.
  enemy.isSpawned = true;
  if (show) enemy.object().set_active(true);
  if (auto* animator = enemy.object().get_component_in_children<sl::Animator>(); animator && animator->controller)
    animator->play("Spawn");
  if (enemy.spawnEffect) instantiate(*enemy.spawnEffect, enemy.transform().position(), enemy.transform().rotation());
  if (enemy.isDead) {
    // Back to life: the kept death effect hidden, the flash colour restored, full health again.
    enemy.isDead = false;
    if (enemy.currentDeathEffect) enemy.currentDeathEffect->set_active(false);
    if (enemy.flashObject) enemy.flashObject->material().set_color("_EmissionColor", enemy.defaultColor);
    // Killed by "Die" alone leaves healthMax at -1: the health it started with stands in.
    enemy.health = enemy.full_health();
    enemy.ChangeHealth(0);
  }
}

// ---------------------------------------------------------------- enemy slow-down

void AMBGameController::SlowEnemiesDown() {
  // Counts the slow-downs in force. After two calls here, the first restore brings the count to 1
  // and changes nothing; the second brings it to 0 and speeds the soldiers up.
  ++slow_depth_;
  // Each soldier is slowed once, however many slow-downs overlap; soldiers spawned later are not.
  for (sl::SceneObject* soldier : find_all_with_tag(tags::enemy_soldier)) {
    if (std::any_of(slowed_.begin(), slowed_.end(), [&](const sl::Ref<sl::SceneObject>& s) { return s.get() == soldier; })) continue;
    if (auto* attack = soldier->get_component<enemy_attacking_1>()) {
      attack->SlowMeDown();
      slowed_.push_back(soldier);
    }
  }
}

void AMBGameController::RestoreEnemiesUp() {
  // A restore without a matching slow-down leaves the count at zero, so it can't cancel a later
  // one. It then finds slowed_ empty and changes no soldier.
  if (slow_depth_ > 0) --slow_depth_;
  if (slow_depth_ > 0) return;  // an overlapping slow-down is still running
  // Only those slowed are sped up again, each once: a soldier spawned during the slow-down runs
  // at its own speed already.
  for (const auto& s : slowed_)
    if (s) {
      if (auto* attack = s->get_component<enemy_attacking_1>()) attack->BackMeUp();
    }
  // Emptied for the next slow-down, which would otherwise take these soldiers for slowed already
  // and pass over them.
  slowed_.clear();
}

// ---------------------------------------------------------------- hurt flash

void AMBGameController::HurtEffect(const sl::Asset<sl::Sprite>& hurtEffect) {
  const int offset_x = random().range(-300, 300);
  const int offset_y = random().range(-200, 200);
  // The camera shakes even when there is no player or no flash object; the checks below limit only
  // the picture and the sound.
  shake_main_camera();
  if (!playerObject) return;
  if (sl::SceneObject* flash = canvas_child("HurtEffect")) {
    flash->set_active(true);
    // The roll is added to the one left by the previous hit, while the position is set outright,
    // so the offsets do not pile up.
    flash->transform().rotate(sl::vec3::forward, float(random().range(0, 360)));
    if (auto* rect = flash->get_component<sl::RectTransform>()) rect->set_anchored_position({float(offset_x), float(offset_y)});
    if (auto* image = flash->get_component<sl::Image>()) image->sprite = hurtEffect;
    if (auto* anim = flash->get_component<sl::Animation>()) {
      // Stopping first makes a hit that lands during an earlier flash start the animation again
      // from the beginning.
      anim->stop();
      anim->play();
    }
  }
  if (soundSource && playerObject->soundHurt) {
    // The pitch follows the time scale, so the sound slows with the game: at a scale of 0.5 it
    // plays at half speed, an octave lower.
    soundSource->pitch = world().time().time_scale;
    soundSource->play_one_shot(playerObject->soundHurt);
  }
}

// The lighter counterpart of HurtEffect: it shakes the camera and plays the hit sound, also
// pitched by the time scale, but draws no flash. Without a player, a source or a clip it only
// shakes.
void AMBGameController::HitPlayer() {
  shake_main_camera();
  if (playerObject && soundSource && playerObject->soundHit) {
    soundSource->pitch = world().time().time_scale;
    soundSource->play_one_shot(playerObject->soundHit);
  }
}

}  // namespace Ambush

SL_REGISTER_AS(Ambush::AMBGameController, AMBGameController)
