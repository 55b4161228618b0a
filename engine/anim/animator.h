#pragma once
// Animator: a state machine of clips driven by named parameters, loaded as an AnimatorController
// from content/animators/NAME.json. States play with the same evaluator as Animation.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/anim/detail/evaluator.h"
#include "engine/core/behaviour.h"

namespace sl {

enum class AnimatorParameterType { boolean, integer, real, trigger };
enum class AnimatorConditionMode { if_true, if_not, greater, less, equals, not_equal };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::boolean;
  float default_value = 0;  // bools and triggers as 0/1, ints as whole numbers
};

struct AnimatorCondition {
  int parameter = 0;  // index into parameters
  AnimatorConditionMode mode = AnimatorConditionMode::if_true;
  float threshold = 0;
};

struct AnimatorStateDef {
  std::string name;
  Asset<AnimationClip> clip;  // may be empty: the state poses nothing
  float speed = 1;
  bool loop = true;           // false holds the last frame
};

struct AnimatorTransition {
  int from = -1;  // state index; -1 for any state
  int to = 0;
  std::vector<AnimatorCondition> conditions;  // all must hold
  bool has_exit_time = false;
  float exit_time = 1;  // normalized time of the source state after which the transition may run
  float duration = 0.1f;  // seconds of blending
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransition> transitions;  // in file order; any-state ones are tried first
  int default_state = 0;

  int find_state(std::string_view n) const;      // -1 when absent
  int find_parameter(std::string_view n) const;  // -1 when absent
};

// Builds a controller from its JSON, loading its clips through `world`'s assets; null with every
// problem appended to `errors`, each starting with `label`.
std::shared_ptr<const AnimatorController> parse_controller(World& world, const Json& j, const std::string& name,
                                                           const std::string& label, std::vector<std::string>& errors);
// The asset loader: reads and checks animators/NAME.json of the world's content folder.
std::shared_ptr<const AnimatorController> load_animator_controller(World& world, const std::string& name, std::string& error);

class Animator : public Behaviour {
  SL_COMPONENT(Animator, Behaviour)

 public:
  static void reflect(TypeBuilder<Animator>& t);

  Asset<AnimatorController> controller;
  bool use_unscaled_time = false;  // advance by real time
  float speed = 1;                 // multiplies every state's speed

  // Parameters by name; an unknown name (or one of another type) is logged once and ignored.
  void set_bool(const std::string& name, bool value);
  bool get_bool(const std::string& name);
  void set_integer(const std::string& name, int value);
  int get_integer(const std::string& name);
  void set_float(const std::string& name, float value);
  float get_float(const std::string& name);
  // Raised until a transition that tests it runs, which consumes it.
  void set_trigger(const std::string& name);
  void reset_trigger(const std::string& name);

  // Jumps to the state at its start, cancelling any transition; false (logged) when absent.
  bool play(const std::string& state_name);
  // The state now playing (the destination while a transition runs); "" without a controller.
  const std::string& current_state() const;
  // Time in the current state over its clip's length; its whole part counts loops.
  float normalized_time() const;
  bool is_in_transition() const { return previous_ >= 0; }

  // Advances by dt seconds (the service's call) and writes the pose.
  void advance(float dt);
  Json dump_state() const;

  void on_enable() override;
  void on_disable() override;
  bool wants_frame_hooks() const override { return false; }

 private:
  struct Playing {
    double time = 0;
    double last_time = 0;
    bool fresh = true;
  };
  bool ensure_ready();
  int parameter(const std::string& name, AnimatorParameterType type, const char* what);
  bool conditions_hold(const AnimatorTransition& t) const;
  void enter(int state, float duration);
  float state_length(int state) const;
  anim_detail::ClipBinding* binding_for(int state);

  std::shared_ptr<const AnimatorController> ready_;  // the controller the runtime state was built for
  std::vector<float> values_;
  int current_ = -1;
  int previous_ = -1;  // source of the running transition, -1 when none
  Playing cur_, prev_;
  float blend_ = 0, blend_length_ = 0;  // seconds into / of the running transition
  std::unordered_map<const AnimationClip*, anim_detail::ClipBinding> bindings_;
  std::unordered_set<std::string> warned_;
  anim_detail::PoseMixer mixer_;
};

}  // namespace sl
