#pragma once
// The player bot behind --autoplay. It reads the mission each frame but acts only by queuing
// input where an input script would: finger drags that turn the scope, the zoom key Z, taps (a
// down and an up with no move between), "Fire1" held over a fork arrow, and clicks on the start
// button. On a wave level (the rifle rig) it drags to look, clicks the zoom button, drags the
// zoom slider once, and holds a finger on the fire button for the shot; during the kill camera
// it keeps still. Its targets, in order: a soldier running for the escape point, the soldier the
// targeter marks, the nearest live soldier of the current waypoint. It aims by small moves until
// the scope's centre ray is on the target's head, and fires only when the weapon is ready.
//
// Output, one line each, on the bot's stream (times are scaled seconds, two decimals):
//   autoplay <t> waypoint <waypoint name>             the player stands on a new waypoint
//   autoplay <t> headshot <soldier path>              a round left the rifle aimed at that head
//   autoplay <t> bodyshot <soldier path>              a round left aimed at its body (--autoplay-miss)
//   autoplay <t> miss <soldier path>                  a round left aimed above it (--autoplay-miss)
//   autoplay <t> down <soldier path>                  a soldier died
//   autoplay <t> barrel <barrel path>                 a round left aimed at an explosive barrel
//   autoplay <t> cover in | cover out                 the hide button was pressed to take or leave cover
//   autoplay <t> hold <civilian path>                 a shot was held: that civilian was first on its ray
//   autoplay <t> killcam begin scale <s>              the kill camera took the last round (time scale s)
//   autoplay <t> killcam end scale <s>                it gave the view back (time scale s)
//   autoplay <t> result <won|lost|stuck> kills <k> headshots <h> fired <f> accurate <a>
// "stuck" ends a run in which nothing fell and the player stood still for a minute.
// `fired` counts the rounds whose ray met a collider, `accurate` those that met a soldier, as the
// bot judged them when it fired; the mission's own counters should agree.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

class enemy_damage;
namespace Ambush {
class AMBGameController;
class AMBWaypoint;
}  // namespace Ambush

namespace autoplay {

class Bot {
 public:
  // `miss` is the share of shots at a standing soldier that are aimed off the head on purpose
  // (half at the body, half above it), drawn from the bot's own generator so the game's random
  // numbers stay as they are.
  explicit Bot(std::FILE* out = stdout, double miss = 0, uint64_t seed = 1) : out_(out), miss_(miss), dice_(seed) {}

  // Call once before each world.step(): reads the state the last frame left and queues the
  // input for the coming frame.
  void before_frame(sl::World& world);
  // The mission has ended and its end sequence has had time to finish (the run may stop).
  bool finished() const { return finished_; }
  bool won() const { return won_; }

  // What the bot did, for its result line.
  int kills() const { return kills_; }
  int headshots() const { return headshots_; }
  int fired() const { return fired_; }
  int accurate() const { return accurate_; }

 private:
  enum class Finger { up, dragging, tapping, holding };
  struct Track {
    sl::Vec3 last{0};
    sl::Vec3 velocity{0};
    bool seen = false;
    int frames = 0;  // frames it has been seen
  };

  void say(sl::World& world, const std::string& what);
  void note_progress(sl::World& world);
  void note_kill_camera(sl::World& world);  // its begin and end, with the time scale then
  bool play(sl::World& world);  // false when nothing is to be done this frame
  // Wave levels: the rifle stack (look by drags, the zoom button and slider, the held fire
  // button); false when the level has no rifle rig or nothing is to be done.
  bool play_rifle(sl::World& world);
  void press_at(sl::World& world, sl::Vec2 at);  // finger 0 down on a control, held
  void finger_down(sl::World& world, sl::Vec2 at);
  void finger_move(sl::World& world, sl::Vec2 by);
  bool drag_step(sl::World& world, sl::Vec2 gap, float per_pixel, sl::Vec2 home, sl::Vec2 reach, const std::function<bool()>& lift);
  void finger_up(sl::World& world);
  void key_tap(sl::World& world, const char* key);
  bool release_for_rest(sl::World& world);  // lifts a dragging finger without firing; true when it acted
  static float slop(const sl::World& world);  // pixels a finger must wander to be a drag

  // Rail extras: a shot is held while a civilian is first on its ray; a barrel beside two or more
  // soldiers of the waypoint is shot before them; the hide button is pressed while a rocket is
  // about to arrive and again once none is.
  static sl::SceneObject* civilian_struck(const std::optional<sl::RaycastHit>& hit);
  sl::SceneObject* barrel_to_shoot(sl::World& world, const Ambush::AMBWaypoint& here, const std::vector<enemy_damage*>& soldiers);
  bool shoot_at(sl::World& world, Ambush::AMBGameController& gc, sl::SceneObject& barrel);
  bool take_cover(sl::World& world, Ambush::AMBGameController& gc);  // true while the bot must not aim

  enum class Shot { head, body, miss };
  Shot next_shot();

  std::FILE* out_;
  double miss_ = 0;
  std::mt19937_64 dice_;
  Shot shot_ = Shot::head;  // how the coming shot at a standing soldier is aimed
  bool shot_drawn_ = false;
  bool off_is_body_ = true;  // off-head shots alternate between the body and above the head
  bool finished_ = false;
  bool won_ = false;
  bool started_click_ = false;
  double start_click_time_ = -1;
  double end_seen_ = -1;  // scaled time the mission ended
  double last_progress_ = 0;  // scaled time of the last kill or new waypoint

  Finger finger_ = Finger::up;
  bool moved_since_down_ = false;  // wandered past the tap slop since it went down
  bool returning_ = false;         // an out-and-back move to lift without firing is half done
  sl::Vec2 finger_pos_{0};
  sl::Vec2 down_pos_{0};
  sl::Vec2 pending_deg_{0};     // aim asked for by moves no physics step has read yet
  double pending_since_ = -1;   // fixed time when those moves began to pile up
  bool key_down_ = false;
  std::string key_name_;
  int zoom_cooldown_ = 0;
  int fire_cooldown_ = 0;
  float jitter_ = 0.3f;

  int hold_frames_ = 0;        // frames the finger stays on the fire button
  bool slider_set_ = false;    // the zoom slider has been dragged to its setting
  bool kill_camera_on_ = false;
  sl::Vec3 last_view_{0, 0, 1};
  double target_hidden_since_ = -1;  // scaled time the target's head went behind cover  // the view's forward last frame (a kick still settling moves it)

  uint64_t target_ = 0;  // handle bits of the soldier being aimed at
  double target_since_ = 0;
  std::map<uint64_t, double> skip_until_;  // soldiers that could not be hit, left alone a while
  std::map<uint64_t, Track> tracks_;
  std::map<uint64_t, Track> rockets_;  // projectiles on their way, by handle
  double cover_click_ = -10;          // scaled time of the last press of the hide button
  bool cover_wanted_ = false;
  std::set<uint64_t> held_for_;  // civilians a shot was held for (said once each)
  sl::Vec3 ambush_{0};
  bool ambush_set_ = false;

  std::string waypoint_;
  std::set<uint64_t> dead_;
  int kills_ = 0, headshots_ = 0, fired_ = 0, accurate_ = 0;
};

}  // namespace autoplay
