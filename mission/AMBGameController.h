#pragma once
// The spine of a rail mission: spawns each waypoint's soldiers and civilians, carries the player
// along the rail, turns touches into scope aiming and shots, resolves hits and declares the end.
// It sits on the root of the level environment (tag "env").
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "mission/HitEvent.h"
#include "mission/RailRun.h"
#include "mission/RifleShot.h"
#include "mission/ScopeAim.h"

namespace Ambush {

class AMBEnemy;
class AMBPlayer;
class AMBWaypoint;

enum class RotationAxes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

class AMBGameController : public sl::Behaviour {
  SL_COMPONENT(AMBGameController, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBGameController>& t);

  // ---- mission (designer data and found references)
  sl::Ref<sl::SceneObject> escapePoint;
  bool first_enemy = false;
  sl::Ref<sl::SceneObject> bulletHole;           // template
  sl::Ref<sl::SceneObject> bulletHoleParticles;  // template
  sl::Ref<sl::SceneObject> targeter;
  sl::Ref<sl::SceneObject> escapingText;
  sl::Ref<AMBPlayer> playerObject;
  sl::Ref<sl::Animation> playerAnimation;
  sl::Ref<AMBPlayer> player2Object;
  bool playerMoving = false;
  sl::Ref<AMBWaypoint> currentWaypoint;
  sl::Ref<sl::SceneObject> waypointArrow;  // template carrying AMBWaypointArrow
  int enemiesLeft = 0;
  int civiliansLeft = 0;
  float startDelay = 1;
  int highScore = 0;
  bool isMobile = false;
  bool canAlertEnemies = true;
  bool canTapAnywhereOnScreen = false;
  sl::Vec3 positionOnScreen{0, 0, 0};
  float tempX = 0;
  float tempY = 0;
  sl::Ref<sl::SceneObject> gameCanvas;
  sl::Ref<sl::Camera> scopeCamera;
  sl::Ref<sl::SceneObject> scopePanel;
  sl::Ref<sl::SceneObject> unscopePanel;
  sl::Ref<sl::SceneObject> scopeParent;
  bool isGameOver = false;
  bool isPaused = false;
  std::string soundSourceTag = "Sound";
  sl::Ref<sl::AudioSource> soundSource;
  int index = 0;
  int enemyFocusIndex = 0;
  int civilianFocuxIndex = 0;
  std::vector<sl::Ref<sl::SceneObject>> waypoints;
  bool isCutSceneLevel = false;
  bool isCutSeeing = false;
  sl::Ref<sl::SceneObject> cutScenePlayer;  // template
  sl::Ref<sl::SceneObject> cutSceneTransormPlayer;
  sl::Ref<sl::SceneObject> cutSceneCamera;
  std::vector<sl::Ref<sl::SceneObject>> enemyPrefabs;
  std::vector<sl::Ref<sl::SceneObject>> civiliansPrefabs;
  sl::Ref<sl::SceneObject> ingamegui_obj;
  // The object of the voice and cue player (tag "interactive_sound"); cues go to it by name.
  sl::Ref<sl::SceneObject> soundplayer;
  sl::Ref<sl::SceneObject> objToFocus;

  // ---- aiming and zoom
  RotationAxes axes = RotationAxes::MouseXAndY;
  float xMinLimit = -360;
  float xMaxLimit = 360;
  float yMinLimit = -360;
  float yMaxLimit = 360;
  bool firstXMin = true;
  bool firstXMax = true;
  bool firstYMin = true;
  bool firstYMax = true;
  float rotationXtemp = 0;
  float rotationYtemp = 0;
  float rotationY = 0;
  float rotationX = 0;
  float sensitivityX = 1;
  float sensitivityY = 1;
  float zoomFov = 3;
  float unzoomFov = 60;
  bool changeFov = false;
  bool isZooming = false;
  bool is_night_vision = false;
  sl::Ref<sl::SceneObject> main_camaera;
  bool once = false;
  sl::Ref<sl::SceneObject> TartgettedEnemy;
  int TouchFingerId = 0;
  bool Moved = false;

  static float sensitivity;
  static bool once_once;

  // ---- lifecycle
  void awake() override;
  void start() override;
  void update() override;
  void fixed_update() override;
  void on_disable() override;

  // ---- roster, rail and end (mission)
  bool SpwanMyEnemies(bool canAlert);
  void spwan_civilian();
  void WaypointReached();
  sl::Routine MoveToWaypoint(AMBWaypoint* targetWaypoint);
  // The named message "MoveToWaypoint" (a fork arrow): starts the move unless one is under way.
  void StartMoveToWaypoint(AMBWaypoint* targetWaypoint);
  bool CheckForEnemies();
  void RemoveElementFromArray(sl::SceneObject* obtToRemove, bool check_civilian);
  std::vector<sl::Ref<sl::SceneObject>> RemoveFromArray(int indexToRemove, bool civilian_check);
  void AlertEnemies();
  void EnableEnemyAttacking();
  void PlayerLost();
  sl::Routine GameOver(float delay);
  sl::Routine Victory(float delay);
  void OnGameOver(float delay);  // the named message "GameOver"
  void Pause(bool showMenu);
  void Unpause();
  void Restart();
  void MainMenu();
  sl::Routine SpawnEnemy(sl::Ref<AMBEnemy> spawnedEnemy, float activateDelay);
  sl::Routine DespawnEnemy(sl::Ref<sl::SceneObject> deactivatedObject, float deactivateDelay);
  void SlowEnemiesDown();
  void RestoreEnemiesUp();

  // ---- aiming and zoom
  void ZoomPressed();
  void UnZoomPressed();
  void Aiming(AMBPlayer* player);

  // ---- shooting
  void DoShoot();
  void Shoot(AMBPlayer* player);
  sl::Routine DoReload();
  void CheckForBulletHits(const sl::RaycastHit& hit);
  static constexpr float k_round_damage = 500;  // what one round deals a soldier
  void GiveEnemyDamage(sl::SceneObject* enemy);
  void PickUpItem(AMBPlayer* player);

  // ---- cover and enemy focus
  sl::Routine StartHiding();
  sl::Routine StopHiding();
  sl::Routine FocusAfterTime();
  // The cover button's click actions and the hide button start the routines through these, by
  // name, so each stops the other.
  void start_hiding();
  void stop_hiding();
  // The focus routine, restarted: the latest arrival or removal decides what is marked.
  void start_focus();
  // Arrival at a combat waypoint with a cover: "ButtonHide" shows and is wired to the routines.
  void offer_cover();
  // A StopHiding is carrying the player back from the cover; the move waits for it.
  bool stepping_out_of_cover() const;
  void night_vision_on();
  void night_vision_off();

  // ---- effects
  void HurtEffect(const sl::Asset<sl::Sprite>& hurtEffect);
  void HitPlayer();

  // The main camera's camera component (the designed one, else the scene's main camera).
  sl::Camera* main_camera() const;
  bool pointer_over_ui() const;

  // Whether the waypoint's soldiers may be hurt: the player stands there or has passed it.
  bool waypoint_reached_before(const sl::SceneObject* waypoint) const;
  // The waypoint whose enemy list holds the soldier, or null (a soldier of no waypoint).
  sl::SceneObject* waypoint_listing(const sl::SceneObject& soldier) const;

 private:
  void every_frame_mission();
  void cut_scene_flight();
  void progression();
  void targeter_tracking();
  void set_canvas_child_active(const char* name, bool active) const;
  sl::SceneObject* canvas_child(const char* name) const;
  // ---- cover
  void hide_input(bool read_buttons);  // the hide button is read only off the UI
  void set_hide_click(std::string_view routine);  // empty: no click action
  void shake_main_camera();
  AMBWaypoint* night_waypoint() const;
  void heat_view(sl::SceneObject& soldier, bool on);
  void send_civilian_walking(AMBWaypoint& wp);


  std::vector<sl::Ref<sl::SceneObject>> slowed_;   // soldiers the running slow-down slowed
  int slow_depth_ = 0;                             // overlapping slow-downs still running
  sl::Vec2 targeter_point_{-1, -1};
  enum class CoverMove { none, taking, leaving };
  CoverMove cover_move_ = CoverMove::none;  // the cover routine under way
  bool in_cover_ = false;                   // StartHiding placed the player at this waypoint's cover
  ScopeAim aim_{*this};    // aim and zoom
  RailRun rail_{*this};    // the run along the rail and its forks
  RifleShot shot_{*this};  // the shot and what it struck
};

}  // namespace Ambush
