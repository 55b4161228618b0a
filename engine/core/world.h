#pragma once
// The runtime: owns every scene object, runs the frame loop, delivers named messages, resumes
// routines and switches scenes. Frame order:
//   input -> UI events -> fixed steps (fixed_update, physics, contacts) -> update -> routines and
//   scheduled calls -> late_update -> destruction -> scene switch -> backends read the model.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/service.h"
#include "engine/core/clock.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace sl {

class SettingsStore;
class SceneLoad;
class SceneLoader;
class Behaviour;

enum class Receiver { optional, required };

struct WorldConfig {
  std::filesystem::path content_dir;  // scenes/, templates/ and assets live here
  uint64_t seed = 1;
  bool record_messages = false;       // keep every sent message for the dump
  int screen_width = 1280;            // pixels
  int screen_height = 720;
};

struct MessageRecord {
  int64_t frame = 0;
  double time = 0;
  std::string name;
  std::string to;  // path of the object it was sent to
  // The argument as JSON (objects by path, taken when sent); held by pointer so that this
  // header needs only the declaration of Json.
  std::shared_ptr<const Json> arg_json;
  const Json& arg() const;
};

// An asynchronous scene load: progress climbs to 0.9 and stays there while activation is held
// back; it reaches 1 (and is_done) once the scene has activated.
class AsyncLoad {
 public:
  float progress() const { return progress_; }
  bool is_done() const { return done_; }
  bool allow_scene_activation = true;
  bool failed() const { return failed_; }
  const std::string& scene() const { return scene_; }

 private:
  friend class World;
  std::string scene_;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
};

class World {
 public:
  explicit World(WorldConfig config);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- frame loop
  // Runs one frame of `real_delta` seconds (capped at 1/3 s, then scaled by the time scale).
  void step(float real_delta);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  // The owner of the time scale: pause, slow motion and the like ask it, nobody writes the scale.
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  Assets& assets() { return assets_; }
  const WorldConfig& config() const { return config_; }
  // The settings store, or null when none was given (no persistence).
  SettingsStore* settings() const { return settings_; }
  void set_settings(SettingsStore* store) { settings_ = store; }
  int screen_width() const { return config_.screen_width; }
  int screen_height() const { return config_.screen_height; }
  void set_screen_size(int width, int height);

  // ---- objects
  SceneObject& create_object(std::string name, SceneObject* parent = nullptr);
  // Copies an object (template or live) with its components and children; the copy is a root
  // unless a parent is given and only its root is renamed "<name>(Clone)". References inside the
  // original point into the copy.
  SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  SceneObject* instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation, SceneObject* parent = nullptr);
  // Destroys at the end of the frame (or after `delay` seconds of scaled time). Destroying twice is harmless.
  void destroy(SceneObject& object, float delay = 0);
  void destroy(Component& component);
  // Keeps a root object (and its tree) alive across scene loads.
  void dont_destroy_on_load(SceneObject& object);

  // Finds see active objects of the running scene only, in creation order.
  SceneObject* find(std::string_view name) const;
  SceneObject* find_with_tag(std::string_view tag) const;
  std::vector<SceneObject*> find_all_with_tag(std::string_view tag) const;
  Component* find_component(const TypeInfo& type) const;
  std::vector<Component*> find_components(const TypeInfo& type) const;
  template <class T> T* find_component() const { return static_cast<T*>(find_component(T::static_type())); }
  template <class T> std::vector<T*> find_components() const;
  // A path "Root/child/grandchild" (with "#n" for repeated names); inactive objects included.
  SceneObject* find_path(std::string_view path) const;
  // The unique path of an object: repeated sibling names get "#2", "#3"... in creation order.
  std::string path_of(const SceneObject& object) const;
  // Calls fn(Component&) for every component of the running scene's active objects, in the order
  // find_components gives, without building a list (renderers walk the scene once a frame).
  template <class F> void for_each_component(F&& fn) const {
    for (auto& o : owned_)
      if (o->active_in_hierarchy_)
        for (auto& c : o->components_)
          if (!c->destroying_) fn(*c);
  }
  // Every live object of the running scene in hierarchy order (roots by creation).
  std::vector<SceneObject*> all_objects() const;
  const std::vector<SceneObject*>& roots() const { return roots_; }

  // A template from content/templates, loaded and checked on first use; null (with errors logged) when broken.
  SceneObject* load_template(const std::string& name);
  std::string template_name(const SceneObject& object) const;  // "" when not a template

  // ---- named messages
  // Calls the handler `name` on every component of the object (an inactive object receives none).
  // Returns whether any component took it; with Receiver::required a miss logs an error.
  bool send_message(SceneObject& target, std::string_view name, const Variant& arg = {}, Receiver receiver = Receiver::optional);
  // The same on the object, then on each ancestor.
  bool send_message_upwards(SceneObject& target, std::string_view name, const Variant& arg = {}, Receiver receiver = Receiver::optional);
  // The same on the object and all its active descendants.
  bool broadcast_message(SceneObject& target, std::string_view name, const Variant& arg = {}, Receiver receiver = Receiver::optional);
  // Calls one component's handler directly; false when it has none.
  bool call(Component& component, std::string_view name, const Variant& arg = {});
  const std::vector<MessageRecord>& messages() const { return messages_; }

  // ---- routines (normally reached through Behaviour)
  RoutineId start_routine(Behaviour& owner, Routine routine, std::string_view name = {});
  void stop_routine(Behaviour& owner, std::string_view name);
  void stop_routine(RoutineId id);
  void stop_all_routines(Behaviour& owner);
  int running_routines(const Behaviour& owner) const;
  void invoke(Behaviour& owner, std::string_view method, float delay, float repeat_rate = 0);
  void cancel_invoke(Behaviour& owner, std::string_view method = {});
  bool is_invoking(const Behaviour& owner, std::string_view method = {}) const;

  // ---- scenes
  // Switches scene at the end of this frame. A broken scene does not start; its problems are logged.
  void load_scene(std::string_view name);
  std::shared_ptr<AsyncLoad> load_scene_async(std::string_view name);
  const std::string& active_scene() const { return active_scene_; }
  // Loads a scene at once (start-up and tests): the problems, or empty on success.
  std::vector<std::string> load_scene_now(std::string_view name);
  // Checks a scene file without starting it.
  std::vector<std::string> check_scene(std::string_view name);
  std::vector<std::string> check_template(std::string_view name);
  // A scene name is a plain name: letters, digits, '_', '-', ' ' and '.' (never a path).
  static bool is_valid_scene_name(std::string_view name);
  bool scene_exists(std::string_view name) const;

  // ---- services
  template <class S> S* service() const {
    auto it = service_index_.find(typeid(S));
    return it == service_index_.end() ? nullptr : static_cast<S*>(it->second);
  }
  const std::vector<std::unique_ptr<Service>>& services() const { return services_; }

  // Scripted clicks ask the UI for the screen point of a button; set by the UI service.
  using ClickResolver = std::function<std::optional<Vec2>(SceneObject& target, std::string& error)>;
  void set_click_resolver(ClickResolver resolver) { click_resolver_ = std::move(resolver); }

  // What the frame is running now, read by a watchdog thread: `frame` is the frame number while
  // a step runs and 0 between steps; `what` is "update" and the like; `who` the type or service.
  struct RunningNote {
    std::atomic<int64_t> frame{0};
    std::atomic<const char*> what{""};
    std::atomic<const char*> who{""};
  };
  const RunningNote& running() const { return running_; }

  // A run-stopping problem (a bad script line); the app checks it after every frame.
  void fail(std::string message);
  const std::optional<std::string>& failure() const { return failure_; }
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // Called by objects and components (internal).
  void on_component_added(Component& c);
  void activate_tree(std::vector<SceneObject*>& changed, bool became_active);

 private:
  friend class SceneObject;
  friend class Transform;
  friend class SceneLoader;
  friend class Component;
  friend class Routine;
  friend struct RoutineTask;
  struct RoutineEntry;
  struct InvokeEntry;
  struct PendingLoad;

  void run_starts();
  void fixed_step();
  void run_routines();
  void flush_destroyed();
  void free_object(SceneObject* object);
  void process_pending_load();
  Json check_sections(const Json& file, SceneLoader& loader) const;
  void activate_loaded(std::vector<std::unique_ptr<SceneObject>>& objects, std::vector<SceneObject*>& order,
                       const Json& sections, const std::string& name);
  void awake_tree(SceneObject& root);
  void awake_component(Component& c);
  bool deliver(SceneObject& target, uint32_t id, const Variant& arg);
  void record_message(SceneObject& target, std::string_view name, const Variant& arg);
  void handle_clicks(std::vector<InputEvent>& clicks);
  SceneObject* adopt(std::unique_ptr<SceneObject> object);
  SceneObject* clone_tree(const SceneObject& original, SceneObject* parent, bool staged, std::vector<Component*>& made);
  SceneObject* instantiate_posed(const SceneObject& original, SceneObject* parent, const Vec3* position, const Quat* rotation);
  void index_component(Component& c);

  WorldConfig config_;
  Time time_;
  Clock clock_{time_};
  Input input_;
  Random random_;
  Assets assets_{*this};
  SettingsStore* settings_ = nullptr;
  uint64_t next_serial_ = 1;

  std::vector<std::unique_ptr<SceneObject>> owned_;  // creation order
  std::vector<SceneObject*> roots_;                  // running-scene roots, creation order
  std::vector<Handle> components_;                   // every component in creation order
  std::vector<Handle> frame_components_;             // those with frame hooks, same order
  std::vector<Handle> walk_;                         // snapshot of a frame walk, kept to reuse
  std::vector<Handle> pending_start_;
  std::vector<Handle> destroy_queue_;                // objects and components
  struct DelayedDestroy {
    Handle target;
    double at;
  };
  std::vector<DelayedDestroy> delayed_destroy_;
  std::unordered_map<std::string, SceneObject*> templates_;  // held in owned_, flagged as templates
  std::vector<std::string> templates_loading_;               // guards against templates that nest themselves

  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<InvokeEntry> invokes_;
  uint64_t next_routine_id_ = 1;

  std::vector<std::unique_ptr<Service>> services_;
  std::unordered_map<std::type_index, Service*> service_index_;

  std::string active_scene_;
  std::unique_ptr<PendingLoad> pending_load_;
  std::vector<MessageRecord> messages_;
  ClickResolver click_resolver_;
  std::vector<InputEvent> pending_releases_;
  std::optional<std::string> failure_;
  bool quit_requested_ = false;
  bool in_flush_ = false;
  RunningNote running_;
  void note_running(const char* what, const char* who) {
    running_.what.store(what, std::memory_order_relaxed);
    running_.who.store(who, std::memory_order_relaxed);
  }
};

template <class T>
std::vector<T*> World::find_components() const {
  std::vector<T*> out;
  for (Component* c : find_components(T::static_type())) out.push_back(static_cast<T*>(c));
  return out;
}

}  // namespace sl
