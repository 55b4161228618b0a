/*
 * Reads animator controllers from JSON and runs them as state machines that pose an object.
 * Parsing checks the whole file, resolves state and parameter names to indexes and yields a
 * controller only if no error was found, so the runtime indexes without checking. An Animator then
 * keeps its own parameter values, current state and, during a blend, the previous state. Game code
 * sets parameters; advance moves time on, takes at most one transition, mixes the pose and fires
 * events. ensure_ready ties the two halves together by resetting that runtime data whenever a
 * different controller is assigned.
 */
#include "engine/anim/animator.h"

#include <algorithm>

#include "engine/anim/animation_system.h"
#include "engine/anim/detail/json_file.h"
#include "engine/core/content_reader.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"

namespace sl {

SL_REGISTER(Animator)

int AnimatorController::find_state(std::string_view n) const {
  // Transitions, the default state and the Animator store this index, so `states` must not be
  // reordered once they are resolved.
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return int(i);
  return -1;
}

int AnimatorController::find_parameter(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return int(i);
  return -1;
}

namespace {

void check_keys(const Json& j, std::initializer_list<const char*> allowed, const std::string& where, std::vector<std::string>& errors) {
  // Reports each unknown key rather than the first, so a misspelt optional setting fails the load
  // instead of quietly leaving its default in force.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }))
      errors.push_back(fmt::format("{}: unknown key '{}'", where, ContentReader::quote(it.key())));
}

bool read_number(const Json& j, const char* key, float& out, const std::string& where, std::vector<std::string>& errors) {
  auto it = j.find(key);
  // A missing key counts as success and leaves the caller's default in `out`; only a value that is
  // present and unusable returns false.
  if (it == j.end()) return true;
  // The finite test catches numbers that are valid JSON but too large for a float, such as 1e40.
  if (!it->is_number() || !std::isfinite(it->get<float>())) {
    errors.push_back(fmt::format("{}.{}: expected a number", where, key));
    return false;
  }
  out = it->get<float>();
  return true;
}

bool read_bool(const Json& j, const char* key, bool& out, const std::string& where, std::vector<std::string>& errors) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_boolean()) {
    errors.push_back(fmt::format("{}.{}: expected true or false", where, key));
    return false;
  }
  out = it->get<bool>();
  return true;
}

// These spellings are the file format, and the matched one is also quoted in error messages.
const std::pair<const char*, AnimatorParameterType> k_param_types[] = {
    {"bool", AnimatorParameterType::boolean}, {"int", AnimatorParameterType::integer}, {"float", AnimatorParameterType::real}, {"trigger", AnimatorParameterType::trigger}};
const std::pair<const char*, AnimatorConditionMode> k_modes[] = {{"if", AnimatorConditionMode::if_true},   {"if_not", AnimatorConditionMode::if_not},
                                                         {"greater", AnimatorConditionMode::greater}, {"less", AnimatorConditionMode::less},
                                                         {"equals", AnimatorConditionMode::equals},   {"not_equal", AnimatorConditionMode::not_equal}};

}  // namespace

std::shared_ptr<const AnimatorController> parse_controller(World& world, const Json& j, const std::string& name,
                                                           const std::string& label, std::vector<std::string>& errors) {
  // Errors do not stop the parse, so one load reports as many problems as it can. The starting
  // count is kept because the list may already hold entries from the caller.
  size_t before = errors.size();
  if (!j.is_object()) {
    errors.push_back(fmt::format("{}: expected an object", label));
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  c->name = name;
  check_keys(j, {"parameters", "default_state", "states", "transitions"}, label, errors);

  auto list = [&](const char* key) -> const Json* {
    auto it = j.find(key);
    // An absent list is allowed and simply skipped; only a value of the wrong type is an error.
    if (it == j.end()) return nullptr;
    if (!it->is_array()) {
      errors.push_back(fmt::format("{}: {}: expected a list", label, key));
      return nullptr;
    }
    return &*it;
  };

  if (const Json* ps = list("parameters")) {
    for (size_t i = 0; i < ps->size(); ++i) {
      const Json& jp = (*ps)[i];
      std::string where = fmt::format("{}: parameters[{}]", label, i);
      if (!jp.is_object()) {
        errors.push_back(fmt::format("{}: expected an object", where));
        continue;
      }
      check_keys(jp, {"name", "type", "default"}, where, errors);
      AnimatorParameter p;
      // An entry with a bad name is still added, nameless, so the rest of it gets checked too; the
      // recorded error already ensures the controller is rejected.
      if (auto n = jp.find("name"); n == jp.end() || !n->is_string() || n->get<std::string>().empty())
        errors.push_back(fmt::format("{}.name: expected a name", where));
      else if (c->find_parameter(n->get<std::string>()) >= 0)
        errors.push_back(fmt::format("{}.name: '{}' is declared twice", where, n->get<std::string>()));
      else
        p.name = n->get<std::string>();
      auto t = jp.find("type");
      auto known = std::find_if(std::begin(k_param_types), std::end(k_param_types),
                                [&](auto& x) { return t != jp.end() && t->is_string() && t->template get<std::string>() == x.first; });
      if (known == std::end(k_param_types)) {
        errors.push_back(fmt::format("{}.type: expected \"bool\", \"int\", \"float\" or \"trigger\"", where));
        continue;
      }
      p.type = known->second;
      if (auto d = jp.find("default"); d != jp.end()) {
        bool ok = false;
        if (p.type == AnimatorParameterType::boolean || p.type == AnimatorParameterType::trigger) {
          ok = d->is_boolean();
          // All parameter types share one float slot: true becomes 1 and false 0, which the
          // conditions later split at 0.5.
          if (ok) p.default_value = d->get<bool>() ? 1.0f : 0.0f;
        } else if (p.type == AnimatorParameterType::integer) {
          ok = d->is_number_integer();
          if (ok) p.default_value = float(d->get<int64_t>());
        } else {
          ok = d->is_number() && std::isfinite(d->get<float>());
          if (ok) p.default_value = d->get<float>();
        }
        if (!ok) errors.push_back(fmt::format("{}.default: expected a {}", where, known->first));
      }
      c->parameters.push_back(std::move(p));
    }
  }

  if (const Json* ss = list("states")) {
    for (size_t i = 0; i < ss->size(); ++i) {
      const Json& js = (*ss)[i];
      std::string where = fmt::format("{}: states[{}]", label, i);
      if (!js.is_object()) {
        errors.push_back(fmt::format("{}: expected an object", where));
        continue;
      }
      check_keys(js, {"name", "clip", "speed", "loop"}, where, errors);
      AnimatorStateDef s;
      if (auto n = js.find("name"); n == js.end() || !n->is_string() || n->get<std::string>().empty())
        errors.push_back(fmt::format("{}.name: expected a name", where));
      else if (c->find_state(n->get<std::string>()) >= 0)
        errors.push_back(fmt::format("{}.name: state '{}' is declared twice", where, n->get<std::string>()));
      else
        s.name = n->get<std::string>();
      // A missing, null or empty clip is legal and gives a state that poses nothing and has length
      // 0. Only a named clip that fails to load is an error.
      if (auto cl = js.find("clip"); cl != js.end() && !cl->is_null()) {
        if (!cl->is_string()) {
          errors.push_back(fmt::format("{}.clip: expected a clip name", where));
        } else if (!cl->get<std::string>().empty()) {
          std::string e;
          s.clip = world.assets().load<AnimationClip>(cl->get<std::string>(), e);
          if (!s.clip) errors.push_back(fmt::format("{}.clip: clip '{}': {}", where, cl->get<std::string>(), e));
        }
      }
      read_number(js, "speed", s.speed, where, errors);
      read_bool(js, "loop", s.loop, where, errors);
      c->states.push_back(std::move(s));
    }
  }
  if (c->states.empty()) errors.push_back(fmt::format("{}: states: a controller needs at least one state", label));

  // Looked up after the states are read, wherever the key stands in the file, because it is stored
  // as an index into them.
  if (auto d = j.find("default_state"); d != j.end()) {
    if (!d->is_string() || c->find_state(d->get<std::string>()) < 0)
      errors.push_back(fmt::format("{}: default_state: no state named {}", label, ContentReader::quote_json(*d)));
    else
      c->default_state = c->find_state(d->get<std::string>());
  }

  // Comes after parameters and states for the same reason: from, to and condition parameters are
  // all resolved to indexes here.
  if (const Json* ts = list("transitions")) {
    for (size_t i = 0; i < ts->size(); ++i) {
      const Json& jt = (*ts)[i];
      std::string where = fmt::format("{}: transitions[{}]", label, i);
      if (!jt.is_object()) {
        errors.push_back(fmt::format("{}: expected an object", where));
        continue;
      }
      check_keys(jt, {"from", "to", "conditions", "has_exit_time", "exit_time", "duration"}, where, errors);
      AnimatorTransition t;
      auto state_ref = [&](const char* key, bool any_ok, int& out) {
        auto it = jt.find(key);
        // "any" is accepted for `from` only and is stored as -1. A failed lookup gives -1 too, but
        // it also records an error, so in a controller that loads, -1 can only mean any state.
        if (it != jt.end() && it->is_string() && any_ok && it->get<std::string>() == "any") {
          out = -1;
          return;
        }
        int idx = it != jt.end() && it->is_string() ? c->find_state(it->get<std::string>()) : -1;
        if (idx < 0) errors.push_back(fmt::format("{}.{}: no state named {}", where, key, it == jt.end() ? "(missing)" : ContentReader::quote_json(*it)));
        out = idx;
      };
      state_ref("from", true, t.from);
      state_ref("to", false, t.to);
      if (auto cs = jt.find("conditions"); cs != jt.end()) {
        if (!cs->is_array()) errors.push_back(fmt::format("{}.conditions: expected a list", where));
        else
          for (size_t k = 0; k < cs->size(); ++k) {
            const Json& jc = (*cs)[k];
            std::string cw = fmt::format("{}.conditions[{}]", where, k);
            if (!jc.is_object()) {
              errors.push_back(fmt::format("{}: expected an object", cw));
              continue;
            }
            check_keys(jc, {"parameter", "mode", "threshold"}, cw, errors);
            AnimatorCondition cond;
            auto p = jc.find("parameter");
            cond.parameter = p != jc.end() && p->is_string() ? c->find_parameter(p->get<std::string>()) : -1;
            // Skipping the entry here matters, since the type check below uses the index to read
            // the parameter list.
            if (cond.parameter < 0) {
              errors.push_back(fmt::format("{}.parameter: no parameter named {}", cw, p == jc.end() ? "(missing)" : ContentReader::quote_json(*p)));
              continue;
            }
            auto m = jc.find("mode");
            auto mode = std::find_if(std::begin(k_modes), std::end(k_modes),
                                     [&](auto& x) { return m != jc.end() && m->is_string() && m->template get<std::string>() == x.first; });
            if (mode == std::end(k_modes)) {
              errors.push_back(fmt::format("{}.mode: expected \"if\", \"if_not\", \"greater\", \"less\", \"equals\" or \"not_equal\"", cw));
              continue;
            }
            cond.mode = mode->second;
            AnimatorParameterType pt = c->parameters[size_t(cond.parameter)].type;
            // On/off parameters accept only "if" and "if_not", numbers only the four comparisons:
            // "greater" on a trigger is rejected, and so is "if" on an int.
            bool boolish = pt == AnimatorParameterType::boolean || pt == AnimatorParameterType::trigger;
            bool mode_bool = cond.mode == AnimatorConditionMode::if_true || cond.mode == AnimatorConditionMode::if_not;
            if (boolish != mode_bool)
              errors.push_back(fmt::format("{}.mode: \"{}\" does not suit the {} parameter '{}'", cw, mode->first,
                                           boolish ? "bool" : "number", c->parameters[size_t(cond.parameter)].name));
            read_number(jc, "threshold", cond.threshold, cw, errors);
            t.conditions.push_back(cond);
          }
      }
      read_bool(jt, "has_exit_time", t.has_exit_time, where, errors);
      read_number(jt, "exit_time", t.exit_time, where, errors);
      // The sign is checked only after a successful read, so a duration of the wrong type is
      // reported once.
      if (read_number(jt, "duration", t.duration, where, errors) && t.duration < 0)
        errors.push_back(fmt::format("{}.duration: expected 0 or more seconds", where));
      // Without either it would fire every frame.
      if (t.conditions.empty() && !t.has_exit_time && jt.contains("to"))
        errors.push_back(fmt::format("{}: needs conditions or an exit time", where));
      c->transitions.push_back(std::move(t));
    }
  }
  // Any-state transitions are tried before the current state's own.
  std::stable_partition(c->transitions.begin(), c->transitions.end(), [](const AnimatorTransition& t) { return t.from < 0; });
  // Any new error discards the whole controller, which is what lets the Animator use stored
  // indexes without range checks.
  if (errors.size() != before) return nullptr;
  return c;
}

std::shared_ptr<const AnimatorController> load_animator_controller(World& world, const std::string& name, std::string& error) {
  std::string label = "animators/" + name + ".json";
  std::vector<std::string> errors;
  std::optional<Json> j = anim_detail::read_json_file(world, "animators", name, label, errors);
  std::shared_ptr<const AnimatorController> c;
  if (j) c = parse_controller(world, *j, name, label, errors);
  // `error` is written only on failure, with every collected message joined into one string.
  if (!c) error = anim_detail::join_errors(errors);
  return c;
}

void Animator::reflect(TypeBuilder<Animator>& t) {
  t.field("controller", &Animator::controller);
  t.field("use_unscaled_time", &Animator::use_unscaled_time);
  t.field("speed", &Animator::speed);
}

void Animator::on_enable() {
  // Enabling again with the same controller keeps parameters and current state, because
  // ensure_ready resets them only when the controller differs.
  ensure_ready();
  if (auto* sys = world().service<AnimationSystem>()) sys->add(*this);
}

void Animator::on_disable() {
  if (auto* sys = world().service<AnimationSystem>()) sys->remove(*this);
}

bool Animator::ensure_ready() {
  if (!controller) return false;
  // Compares the object, not its name, so assigning another controller instance restarts the
  // machine even if both are called the same.
  if (ready_ == controller.ptr) return true;
  // A new controller: parameters take their defaults and the default state starts.
  ready_ = controller.ptr;
  // values_ runs parallel to the controller's parameters: slot i holds the value of parameter i,
  // so it is rebuilt in that order.
  values_.clear();
  for (auto& p : ready_->parameters) values_.push_back(p.default_value);
  current_ = ready_->default_state;
  previous_ = -1;
  cur_ = {};
  // The bindings are keyed by clip address, and the old controller's clips may be freed once it is
  // let go.
  bindings_.clear();
  return true;
}

// The shared gate for every setter and getter: it readies the controller, then checks name and
// type. On a miss it returns -1, so setters do nothing and getters give false or 0. Each name is
// warned about once per Animator, so a call made every frame does not flood the log.
int Animator::parameter(const std::string& name, AnimatorParameterType type, const char* what) {
  if (!ensure_ready()) {
    if (warned_.insert("#controller").second) log::warnf("{}: Animator has no controller", world().path_of(object()));
    return -1;
  }
  int i = ready_->find_parameter(name);
  if (i < 0) {
    if (warned_.insert(name).second)
      log::warnf("{}: Animator: controller '{}' has no parameter '{}'", world().path_of(object()), ready_->name, name);
    return -1;
  }
  AnimatorParameterType have = ready_->parameters[size_t(i)].type;
  // A trigger also passes where a bool is asked for, so set_bool and get_bool work on it. The
  // reverse fails: set_trigger on a bool warns and changes nothing.
  bool fits = have == type || (type == AnimatorParameterType::boolean && have == AnimatorParameterType::trigger);
  if (!fits) {
    if (warned_.insert(name).second)
      log::warnf("{}: Animator: parameter '{}' of controller '{}' is not a {}", world().path_of(object()), name, ready_->name, what);
    return -1;
  }
  return i;
}

void Animator::set_bool(const std::string& name, bool value) {
  if (int i = parameter(name, AnimatorParameterType::boolean, "bool"); i >= 0) values_[size_t(i)] = value ? 1.0f : 0.0f;
}
bool Animator::get_bool(const std::string& name) {
  int i = parameter(name, AnimatorParameterType::boolean, "bool");
  return i >= 0 && values_[size_t(i)] > 0.5f;
}
void Animator::set_integer(const std::string& name, int value) {
  // Stored as a float, which holds whole numbers exactly up to 16777216.
  if (int i = parameter(name, AnimatorParameterType::integer, "int"); i >= 0) values_[size_t(i)] = float(value);
}
int Animator::get_integer(const std::string& name) {
  int i = parameter(name, AnimatorParameterType::integer, "int");
  return i >= 0 ? int(values_[size_t(i)]) : 0;
}
void Animator::set_float(const std::string& name, float value) {
  if (int i = parameter(name, AnimatorParameterType::real, "float"); i >= 0) values_[size_t(i)] = value;
}
float Animator::get_float(const std::string& name) {
  int i = parameter(name, AnimatorParameterType::real, "float");
  return i >= 0 ? values_[size_t(i)] : 0.0f;
}
void Animator::set_trigger(const std::string& name) {
  if (int i = parameter(name, AnimatorParameterType::trigger, "trigger"); i >= 0) values_[size_t(i)] = 1;
}
void Animator::reset_trigger(const std::string& name) {
  if (int i = parameter(name, AnimatorParameterType::trigger, "trigger"); i >= 0) values_[size_t(i)] = 0;
}

bool Animator::play(const std::string& state_name) {
  int s = ensure_ready() ? ready_->find_state(state_name) : -1;
  if (s < 0) {
    log::warnf("{}: Animator: no state '{}'{}", world().path_of(object()), state_name,
               ready_ ? fmt::format(" in controller '{}'", ready_->name) : std::string(" (no controller)"));
    return false;
  }
  // A zero duration cuts straight over and drops any blend under way. Playing the state that is
  // already current restarts it from the beginning.
  enter(s, 0);
  return true;
}

const std::string& Animator::current_state() const {
  // The function returns a reference, so the empty answer needs storage that outlives the call.
  static const std::string none;
  return ready_ && current_ >= 0 ? ready_->states[size_t(current_)].name : none;
}

float Animator::state_length(int state) const {
  const auto& clip = ready_->states[size_t(state)].clip;
  return clip ? clip->length : 0;
}

float Animator::normalized_time() const {
  if (!ready_ || current_ < 0) return 0;
  float len = state_length(current_);
  // Not wrapped: 5 seconds into a 2-second clip gives 2.5, so an exit time above 1 can ask for
  // more than one round of a loop.
  return len > 0 ? float(cur_.time / len) : 0;
}

bool Animator::conditions_hold(const AnimatorTransition& t) const {
  // All conditions must hold, and an empty list holds at once; the parser allows that only
  // together with an exit time.
  for (const AnimatorCondition& c : t.conditions) {
    float v = values_[size_t(c.parameter)];
    bool ok = false;
    switch (c.mode) {
      // On/off values are stored as 0 or 1, so 0.5 separates them without an exact comparison.
      case AnimatorConditionMode::if_true: ok = v > 0.5f; break;
      case AnimatorConditionMode::if_not: ok = v <= 0.5f; break;
      case AnimatorConditionMode::greater: ok = v > c.threshold; break;
      case AnimatorConditionMode::less: ok = v < c.threshold; break;
      case AnimatorConditionMode::equals: ok = v == c.threshold; break;
      case AnimatorConditionMode::not_equal: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::enter(int state, float duration) {
  if (duration > 0 && current_ >= 0) {
    // The outgoing state and its playback have to be saved before cur_ is reset below, since the
    // blend keeps playing it from where it was.
    previous_ = current_;
    prev_ = cur_;
    blend_ = 0;
    blend_length_ = duration;
  } else {
    previous_ = -1;
  }
  current_ = state;
  cur_ = {};
}

anim_detail::ClipBinding* Animator::binding_for(int state) {
  const auto& clip = ready_->states[size_t(state)].clip;
  if (!clip) return nullptr;
  auto [it, made] = bindings_.try_emplace(clip.get());
  if (made) it->second.bind(object(), *clip.get());
  return &it->second;
}

void Animator::advance(float dt) {
  if (!ensure_ready()) return;
  const AnimatorController& c = *ready_;
  // The three factors multiply: a step of 0.02 s at animator speed 2 and state speed 0.5 moves the
  // clip by 0.02 s. A negative product plays it backwards.
  auto step = [&](int s, Playing& p) { p.time += double(dt) * speed * c.states[size_t(s)].speed; };
  step(current_, cur_);
  if (previous_ >= 0) {
    step(previous_, prev_);
    // The blend runs on the plain frame time, so neither speed setting changes how long a
    // transition takes.
    blend_ += std::abs(dt);
    if (blend_ >= blend_length_) previous_ = -1;
  }
  // Transitions wait until a blend is over. Because the finished blend was cleared just above, the
  // next one can start in the same frame.
  if (previous_ < 0) {
    float norm = normalized_time();
    for (const AnimatorTransition& t : c.transitions) {
      // A state's own transitions apply only while it is current. Any-state ones are skipped when
      // their target is already current, or a condition that stays true would restart it again and
      // again.
      if (t.from >= 0 ? t.from != current_ : t.to == current_) continue;
      // With an exit time of 0.9, a 2-second clip may leave from 1.8 s on. A state of length 0
      // never makes progress, so it passes at once rather than getting stuck.
      if (t.has_exit_time && !(norm >= t.exit_time || state_length(current_) <= 0)) continue;
      // When a condition fails, triggers stay set, so one raised early waits until a transition
      // testing it is taken or reset_trigger clears it.
      if (!conditions_hold(t)) continue;
      // The triggers this transition tested are used up.
      for (const AnimatorCondition& cond : t.conditions)
        if (c.parameters[size_t(cond.parameter)].type == AnimatorParameterType::trigger) values_[size_t(cond.parameter)] = 0;
      enter(t.to, t.duration);
      // The first match wins, so list order is priority, and one frame takes at most one
      // transition.
      break;
    }
  }

  struct Pass {
    int state;
    double from, to;
    bool fresh;
  };
  // Two slots are enough, since at most the outgoing and the current state are sampled in a frame.
  Pass passes[2];
  int n = 0;
  auto sample = [&](int s, Playing& p, float weight) {
    const auto& clip = c.states[size_t(s)].clip;
    // Leaving before the pass is recorded means each recorded state has a clip, which the event
    // loop below relies on when it dereferences it.
    if (!clip) return;
    // Without looping, time keeps counting past the end while the pose holds there, so
    // normalized_time can still reach a later exit time.
    WrapMode mode = c.states[size_t(s)].loop ? WrapMode::loop : WrapMode::clamp_forever;
    if (anim_detail::ClipBinding* b = binding_for(s)) mixer_.add(*b, anim_detail::wrap_time(p.time, clip->length, mode), weight);
    passes[n++] = {s, p.last_time, p.time, p.fresh};
    p.last_time = p.time;
    p.fresh = false;
  };
  // With 0.1 s of a 0.25 s blend done, the new state weighs 0.4 and the old one 0.6. In the frame
  // a blend starts, the old state still has the full weight.
  float w = previous_ >= 0 && blend_length_ > 0 ? std::clamp(blend_ / blend_length_, 0.0f, 1.0f) : 1.0f;
  // The outgoing state is sampled first, so its events also fire before those of the new state.
  if (previous_ >= 0) sample(previous_, prev_, 1 - w);
  sample(current_, cur_, w);
  mixer_.apply();

  std::shared_ptr<const AnimatorController> keep = ready_;  // handlers may swap the controller
  Ref<Component> self = this;
  // Runs after the pose is written and stops as soon as a handler has destroyed this Animator.
  for (int i = 0; i < n && self; ++i) {
    // The recorded indexes belong to the controller that was sampled, so they are looked up there
    // and not in ready_, which a handler may have changed.
    const AnimatorStateDef& s = keep->states[size_t(passes[i].state)];
    anim_detail::fire_events(object(), *s.clip.get(), s.loop ? WrapMode::loop : WrapMode::clamp_forever, passes[i].from, passes[i].to,
                             passes[i].fresh, self);
  }
}

Json Animator::dump_state() const {
  // Before any controller is ready, the controller and state names come out empty and the time as
  // 0.
  return {{"object", world().path_of(object())},
          {"controller", ready_ ? ready_->name : ""},
          {"state", current_state()},
          {"normalized_time", normalized_time()},
          {"in_transition", is_in_transition()}};
}

}  // namespace sl
