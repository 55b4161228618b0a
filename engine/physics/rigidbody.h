#pragma once
// A body simulated by physics. It moves the colliders on its object and on children that have no
// Rigidbody of their own. Dynamic bodies write their pose to the transform after each step;
// kinematic ones follow the transform. The reflected fields are the truth: changes to them apply
// at the next step.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace sl {

class Physics;
namespace detail {
struct BodySlot;
}

enum class ForceMode {
  force,            // newtons, over the next step (mass matters)
  impulse,          // newton-seconds, at once (mass matters)
  velocity_change,  // metres/second, at once (mass ignored)
  acceleration,     // metres/second^2, over the next step (mass ignored)
};

class Rigidbody : public Component {
  SL_COMPONENT(Rigidbody, Component)

 public:
  static void reflect(TypeBuilder<Rigidbody>& t);
  ~Rigidbody() override;

  float mass = 1;              // kilograms, > 0
  bool use_gravity = true;
  bool is_kinematic = false;   // moved by its transform only, pushes dynamic bodies
  float drag = 0;              // linear damping per second (0 = none)
  float angular_drag = 0.05f;  // angular damping per second
  Vec3 velocity{0};            // metres/second, world; read back after each step
  Vec3 angular_velocity{0};    // radians/second, world; read back after each step

  void add_force(const Vec3& force, ForceMode mode = ForceMode::force);
  void add_torque(const Vec3& torque, ForceMode mode = ForceMode::force);
  // A push of `force` x (1 - d / radius) along the direction from the explosion point (moved down
  // by `upwards_modifier` metres) to the body; d is measured to the nearest point of the body's
  // colliders. Nothing happens at d >= radius. radius must be > 0.
  void add_explosion_force(float force, const Vec3& explosion_position, float radius, float upwards_modifier = 0,
                           ForceMode mode = ForceMode::force);
  // Teleports a kinematic or dynamic body to a world position at the next step.
  void move_position(const Vec3& position);
  void move_rotation(const Quat& rotation);
  void wake_up();
  void sleep();
  bool is_sleeping() const;

  void on_enable() override;
  void on_disable() override;
  bool wants_frame_hooks() const override { return false; }
  // Physics' bookkeeping while in the world, else null (internal).
  detail::BodySlot* slot() const { return slot_; }

 private:
  friend class Physics;
  detail::BodySlot* slot_ = nullptr;  // owned by Physics while in the world
};

}  // namespace sl
