/*
 * Forwards routine and delayed-call requests to the World, passing this behaviour as their owner,
 * and keeps no state itself. Starting by name first looks the routine up in the reflected type.
 */
#include "engine/core/behaviour.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"

namespace sl {

SL_REGISTER(Behaviour)

RoutineId Behaviour::start_routine(Routine routine, std::string_view name) {
  return world().start_routine(*this, std::move(routine), name);
}

RoutineId Behaviour::start_routine(std::string_view name, const Variant& arg) {
  const RoutineInfo* info = type().find_routine(name);
  if (!info) {
    log::errorf("Routine '{}' couldn't be started: {} has no such routine", name, type().name);
    return {};
  }
  Routine r;
  std::string err;
  // `create` binds the argument and fills `r`, or explains in `err` why it can't; then nothing
  // starts and the id returned is a default one.
  if (!info->create(this, arg, r, err)) {
    log::errorf("Routine '{}' on {}: {}", name, this->name(), err);
    return {};
  }
  return world().start_routine(*this, std::move(r), name);
}

void Behaviour::stop_routine(std::string_view name) { world().stop_routine(*this, name); }
void Behaviour::stop_routine(RoutineId id) { world().stop_routine(id); }
void Behaviour::stop_all_routines() { world().stop_all_routines(*this); }

// A rate of 0 marks a single call.
void Behaviour::invoke(std::string_view method, float delay) { world().invoke(*this, method, delay, 0); }
void Behaviour::invoke_repeating(std::string_view method, float delay, float rate) {
  // Refused here because 0 would pass for a single call in World::invoke.
  if (rate <= 0) {
    log::errorf("{}: a repeating call of {} needs a rate above 0", name(), method);
    return;
  }
  world().invoke(*this, method, delay, rate);
}
void Behaviour::cancel_invoke(std::string_view method) { world().cancel_invoke(*this, method); }
bool Behaviour::is_invoking(std::string_view method) const { return world().is_invoking(*this, method); }

}  // namespace sl
