#pragma once
// One sniper rifle of the player rig: the shot along the screen's centre and what it does by the
// struck object's tag, the miss count and the wasted-round penalty once the enemies are alerted,
// the golden bullet on the last soldier, the bolt / cooldown / reload cycle with its clips and
// sounds, and the scope: zoom toggle, zoomed field of view from the HUD slider, crosshair tint.
//
// The rig gives it (all optional): its own Animation with the four pose clips, an AudioSource,
// the view camera (NormalCamera), the scope and crosshair panels, the zoom slider, the magazine
// display (clip_size_panel), and the camera motor FPSController somewhere under the rig's root.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace sl {
class Animation;
class AudioSource;
class Camera;
class Slider;
}  // namespace sl
class FPSController;

class Gun : public sl::Behaviour {
  SL_COMPONENT(Gun, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<Gun>& t);

  // The cycle: only `ready` takes a shot.
  enum State : int { ready = 0, cooldown = 1, bolting = 2, reload_requested = 3, reloading = 4 };

  // ---- designer fields
  sl::Ref<sl::SceneObject> Explosion;         // template, cloned when the helicopter is hit
  sl::Ref<sl::SceneObject> sparks_particles;  // template, cloned where the ground is hit
  sl::Ref<sl::SceneObject> Shell;             // template with a Rigidbody: the ejected case
  sl::Ref<sl::SceneObject> ShellSpawn;        // where cases appear; its right axis pushes them
  sl::Ref<sl::Camera> NormalCamera;           // the view whose field of view the scope changes
  sl::Ref<sl::SceneObject> golden_bullet_obj; // template of the kill camera
  sl::Ref<sl::SceneObject> golden_bullet_pos; // where the golden bullet is cloned
  sl::Ref<sl::SceneObject> zoom_panel;        // scope overlay, shown while zoomed
  sl::Ref<sl::SceneObject> non_zoom_panel;    // plain crosshair (an Image: its colour is the tint)
  sl::Ref<sl::Slider> zoom_slider;
  sl::Ref<sl::SceneObject> clip_size_panel;   // receives "set_bullet_active"
  sl::Ref<sl::SceneObject> head_shot_obj;     // head-shot banner
  sl::Ref<sl::Animation> crosshair_anim;      // plays "cross-hairAnimation" after each shot
  sl::Asset<sl::AudioClip> SoundGunFire, SoundBoltStart, SoundBoltEnd, SoundReloadStart, SoundReloadEnd;
  std::vector<float> ZoomFOVLists;  // only the length counts: it bounds IndexZoom; empty: no zoomed view
  float FireRate = 0.2f;            // seconds between two shots at least
  float KickPower = 10;             // degrees of kick handed to the camera motor
  float CooldownTime = 0.8f;        // seconds after a bolt-action shot
  float BoltTime = 0.35f;           // normalized bolt-clip time of the case ejection
  float MouseSensitive = 1;
  float MouseSensitiveZoom = 0.5f;
  bool HideGunWhileZooming = true;
  bool SemiAuto = false;
  bool InfinityAmmo = true;
  bool Active = true;
  int AmmoIn = 1;
  int Clip = 30;
  int ClipSize = 30;
  int AmmoPack = 90;
  std::string IdlePose = "Idle", ShootPose = "Shoot", ReloadPose = "Reload", BoltPose = "Bolt";

  // ---- run-time state
  int gunState = ready;
  float timefire = 0;     // scaled time of the last shot
  float cooldowntime = 0;
  bool boltout = false;   // the case of this bolt is out
  sl::Ref<sl::AudioSource> audiosource;
  float fovTemp = 60;
  sl::Quat rotationTemp{1, 0, 0, 0};
  sl::Vec3 positionTemp{0};
  sl::Ref<FPSController> FPSmotor;
  int screen_width_mid = 0, screen_height_mid = 0;
  float zoom_threshold = 35;
  int clip_size_bullets = 1;
  int bullet_missed = 0;
  int cons_bullet_miss = 0;
  bool headshot_bool = false;

  // ---- shared by every rifle
  static bool Zooming;
  static int IndexZoom;
  static bool flag_alarmed;

  // Damage of a round by mission and hit, and the wasted-round penalty.
  static constexpr float k_head_damage = 150;
  static constexpr float k_body_damage = 50;
  static constexpr float k_early_mission_damage = 150;  // missions 1 to 3, head or body
  static constexpr float k_alarm_radius = 25;           // a ground hit alerts soldiers this close
  static constexpr float k_ray_length = 1500;

  void awake() override;
  void start() override;
  void update() override;
  void fixed_update() override;

  void SetActive(bool active);
  void Shoot();
  void Zoom();
  void ZoomDelta(int plus);
  void Reload();
  void bullet_fired();
  void do_headshot_things();
  void alarm_enemies();

  // The penalty of two wasted rounds in a row once the enemies are alerted, by mission.
  static float miss_penalty(int level) { return level <= 7 ? 12.0f : 6.0f; }

 private:
  void run_cycle(sl::Animation& anim);
  void eject_shell();
  void apply_field_of_view();
  void tint_crosshair();
  void resolve(const sl::RaycastHit& hit);
  void launch_golden_bullet(sl::SceneObject& target, const sl::Vec3& point);
  void hit_enemy(const sl::RaycastHit& hit, sl::SceneObject& target, float damage);
  void count_miss(bool voice);
  void play(const sl::Asset<sl::AudioClip>& clip, float volume = 1) const;
  // Makes `pose` the default clip and fades to it alone; false when the rifle has no such clip.
  bool fade_to_default(sl::Animation& anim, const std::string& pose) const;
  float clip_time(sl::Animation& anim, const std::string& pose) const;
  bool has_clip(sl::Animation& anim, const std::string& pose) const;
  sl::SceneObject& rig_root() const;
  void shake_main_camera() const;

  sl::Ref<sl::Animation> anim_;
};
