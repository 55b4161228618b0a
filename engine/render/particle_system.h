#pragma once
// Particle emitters for muzzle flashes, dust, blood and explosions. Particles live in world
// space and are simulated on the CPU after update (ParticleSimulation), drawing on the World's
// seeded random so a run repeats; the renderer only draws particles().
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/service.h"

namespace sl {

struct Particle {
  Vec3 position{0};  // world space
  Vec3 velocity{0};  // metres per second
  Color color;
  float size = 1;       // metres across
  float age = 0;        // seconds since it was emitted
  float lifetime = 1;   // seconds it lives
};

class ParticleSystem : public Component {
  SL_COMPONENT(ParticleSystem, Component)

 public:
  static void reflect(TypeBuilder<ParticleSystem>& t);
  bool wants_frame_hooks() const override { return false; }
  void awake() override;
  void on_enable() override;
  void on_disable() override;

  float duration = 5;            // seconds of one emission cycle
  bool loop = true;              // start a new cycle (and burst) when one ends
  float start_lifetime = 5;      // seconds
  float start_speed = 5;         // metres per second, outward from the centre
  float start_size = 1;          // metres
  Color start_color{1, 1, 1, 1};
  float emission_rate = 10;      // particles per second while emitting
  int burst_count = 0;           // particles at the start of each cycle
  float gravity_modifier = 0;    // times 9.81 m/s² down
  bool play_on_awake = true;
  float shape_radius = 1;        // particles start inside this sphere, moving away from its centre
  int max_particles = 1000;      // emission stops at this many live particles
  // A picture in content/textures drawn on every particle, tinted by its colour (a soft round
  // puff or drop); empty: plain squares.
  std::string texture;

  // Starts a cycle from the beginning (with its burst); a playing system keeps playing.
  void play();
  // Stops emitting; live particles run out their lifetime. With clear, they go at once.
  void stop(bool clear = false);
  void clear() { particles_.clear(); }
  // Emits n particles now, whether playing or not.
  void emit(int n);
  bool is_playing() const { return playing_; }
  // Playing, or any particle still alive.
  bool is_alive() const { return playing_ || !particles_.empty(); }
  // Seconds into the current cycle.
  float cycle_time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }

  // Advances by dt seconds (called by ParticleSimulation each frame).
  void simulate(float dt);

 private:
  void spawn(const Vec3& centre);
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool burst_pending_ = false;
  float time_ = 0;
  float emit_accumulator_ = 0;
};

// Steps every enabled ParticleSystem after update, in the order they were enabled.
class ParticleSimulation final : public Service {
 public:
  explicit ParticleSimulation(World& world) : world_(world) {}
  const char* name() const override { return "particles"; }
  void after_update() override;
  Json dump() const override;

  void add(ParticleSystem& system);
  void remove(ParticleSystem& system);
  size_t live_particles() const;

 private:
  World& world_;
  std::vector<Ref<ParticleSystem>> systems_;
};

}  // namespace sl
