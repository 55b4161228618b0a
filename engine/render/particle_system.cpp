#include "engine/render/particle_system.h"

#include "engine/core/content_reader.h"
#include "engine/core/reflect_codecs.h"

#include <algorithm>
#include <cmath>

namespace sl {

SL_REGISTER(ParticleSystem)

namespace {
constexpr float k_gravity = 9.81f;
}  // namespace

void ParticleSystem::reflect(TypeBuilder<ParticleSystem>& t) {
  t.field("duration", &ParticleSystem::duration);
  t.field("loop", &ParticleSystem::loop);
  t.field("start_lifetime", &ParticleSystem::start_lifetime);
  t.field("start_speed", &ParticleSystem::start_speed);
  t.field("start_size", &ParticleSystem::start_size);
  t.field("start_color", &ParticleSystem::start_color);
  t.field("emission_rate", &ParticleSystem::emission_rate);
  t.field("burst_count", &ParticleSystem::burst_count).range(0, content_limit::k_max_particles);
  t.field("gravity_modifier", &ParticleSystem::gravity_modifier);
  t.field("play_on_awake", &ParticleSystem::play_on_awake);
  t.field("shape_radius", &ParticleSystem::shape_radius);
  t.field("max_particles", &ParticleSystem::max_particles).range(0, content_limit::k_max_particles);
  t.field("texture", &ParticleSystem::texture);
}

void ParticleSystem::awake() {
  if (play_on_awake) play();
}

void ParticleSystem::on_enable() {
  if (auto* s = world().service<ParticleSimulation>()) s->add(*this);
}

void ParticleSystem::on_disable() {
  if (auto* s = world().service<ParticleSimulation>()) s->remove(*this);
}

void ParticleSystem::play() {
  if (playing_) return;
  playing_ = true;
  burst_pending_ = true;
  time_ = 0;
  emit_accumulator_ = 0;
}

void ParticleSystem::stop(bool clear_particles) {
  playing_ = false;
  burst_pending_ = false;
  if (clear_particles) particles_.clear();
}

void ParticleSystem::emit(int n) {
  const Vec3 centre = transform().position();
  for (int i = 0; i < n && int(particles_.size()) < max_particles; ++i) spawn(centre);
}

void ParticleSystem::spawn(const Vec3& centre) {
  Random& rng = world().random();
  // A uniform direction, then a uniform point in the ball along it.
  const float z = rng.range(-1.0f, 1.0f), a = rng.range(0.0f, 6.2831853f), r = std::sqrt(std::max(0.0f, 1 - z * z));
  const Vec3 dir{r * std::cos(a), r * std::sin(a), z};
  const float depth = shape_radius * std::cbrt(rng.value());
  Particle p;
  p.position = centre + dir * depth;
  p.velocity = dir * start_speed;
  p.color = start_color;
  p.size = start_size;
  p.lifetime = std::max(1e-4f, start_lifetime);
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
  if (dt < 0) dt = 0;
  // Move what is alive first, so particles born this frame start where they were emitted.
  const Vec3 g{0, -k_gravity * gravity_modifier, 0};
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;

  if (burst_pending_) {
    burst_pending_ = false;
    emit(burst_count);
  }
  time_ += dt;
  float emit_time = dt;
  if (time_ >= duration) {
    // Emission runs to the end of the cycle only.
    emit_time = std::max(0.0f, dt - (time_ - duration));
  }
  emit_accumulator_ += std::max(0.0f, emission_rate) * emit_time;
  const int n = int(std::floor(emit_accumulator_));
  emit_accumulator_ -= float(n);
  emit(n);
  if (time_ >= duration) {
    if (loop && duration > 0) {
      time_ = std::fmod(time_, duration);
      burst_pending_ = true;
      emit_accumulator_ += std::max(0.0f, emission_rate) * time_;
    } else {
      playing_ = false;
    }
  }
}

void ParticleSimulation::add(ParticleSystem& system) {
  for (auto& r : systems_)
    if (r.get() == &system) return;
  systems_.emplace_back(&system);
}

void ParticleSimulation::remove(ParticleSystem& system) {
  std::erase_if(systems_, [&](const Ref<ParticleSystem>& r) { return r.get() == &system; });
}

void ParticleSimulation::after_update() {
  const float dt = world_.time().delta_time;
  std::erase_if(systems_, [](const Ref<ParticleSystem>& r) { return !r; });
  // A system may stop or disable others while stepping; walk a copy.
  const auto systems = systems_;
  for (const auto& r : systems)
    if (ParticleSystem* s = r.get(); s && s->is_active_and_enabled()) s->simulate(dt);
}

size_t ParticleSimulation::live_particles() const {
  size_t n = 0;
  for (const auto& r : systems_)
    if (r) n += r->particles().size();
  return n;
}

Json ParticleSimulation::dump() const {
  Json out = Json::array();
  for (const auto& r : systems_)
    if (ParticleSystem* s = r.get())
      out.push_back({{"object", s->world().path_of(s->object())}, {"playing", s->is_playing()}, {"particles", s->particles().size()}});
  return out;
}

}  // namespace sl
