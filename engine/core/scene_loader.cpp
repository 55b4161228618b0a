// Scene and template files: JSON under content/scenes and content/templates (docs/content.md).
// Loading checks everything and reports every problem at once as
// "file: object path: component.field: what is wrong"; a scene with problems does not start.
#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <sstream>

#include "engine/core/detail/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"

namespace sl {

// Every top-level key but "objects" must be a section some service reads; each is checked by it.
Json World::check_sections(const Json& file, SceneLoader& loader) const {
  // Collects the sections some service claims, for activate_loaded to apply later. The search goes
  // on after a match, so several services can read one section and each checks it. A section that
  // fails its check is still collected, but the error in the loader stops the load.
  Json sections = Json::object();
  for (auto it = file.begin(); it != file.end(); ++it) {
    if (it.key() == "objects") continue;
    bool claimed = false;
    for (auto& s : services_)
      for (auto& sec : s->scene_sections())
        if (sec == it.key()) {
          claimed = true;
          std::vector<std::string> errs;
          s->check_section(it.key(), it.value(), errs);
          for (auto& e : errs) loader.error(it.key(), e);
        }
    if (!claimed) loader.error("", fmt::format("unknown section '{}'", it.key()));
    else sections[it.key()] = it.value();
  }
  return sections;
}

// Keeps a name to a single file name inside its content folder: separators fail the character
// test, and two dots in a row are refused anywhere. Level 2 and a.b pass; a/b and a..b do not.
bool World::is_valid_scene_name(std::string_view name) {
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
  if (name.find("..") != std::string_view::npos) return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == ' ' || ch == '.';
  });
}

bool World::scene_exists(std::string_view name) const {
  return is_valid_scene_name(name) && std::filesystem::is_regular_file(config_.content_dir / "scenes" / (std::string(name) + ".json"));
}

SceneObject* World::load_template(const std::string& name) {
  // A remembered null is returned here too, so a broken template is not read again until
  // check_template erases its entry.
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  if (!is_valid_scene_name(name)) {
    log::errorf("Template name '{}' is not a plain name", name);
    return nullptr;
  }
  // The names being loaded form a stack. If A places B and B places A, the stack holds A and B
  // when A is asked for again, and null ends what would be endless recursion. This refusal is not
  // remembered in templates_, because A is still being built.
  if (std::find(templates_loading_.begin(), templates_loading_.end(), name) != templates_loading_.end()) {
    log::errorf("templates/{}.json: places itself (directly or through other templates)", name);
    return nullptr;
  }
  if (int(templates_loading_.size()) >= content_limit::k_max_template_nesting) {
    log::errorf("templates/{}.json: templates placing templates nested deeper than {}", name, content_limit::k_max_template_nesting);
    return nullptr;
  }
  std::string label = fmt::format("templates/{}.json", name);
  std::vector<std::string> errors;
  std::optional<Json> j = read_json(config_.content_dir, std::filesystem::path("templates") / (name + ".json"), ContentKind::template_file, label, errors);
  SceneObject* root = nullptr;
  if (j) {
    templates_loading_.push_back(name);
    SceneLoader loader(*this, label, true);
    root = loader.build(*j, nullptr, "");
    loader.finish();
    templates_loading_.pop_back();
    errors = std::move(loader.errors());
    // One error drops the whole template, even when a root was built.
    if (root && !errors.empty()) {
      root->template_ = false;
      destroy(*root);
      root->staged_ = true;
      root = nullptr;
    }
  }
  for (auto& e : errors) log::error(e);
  templates_[name] = root;  // a broken template is remembered as null so it is reported once
  return root;
}

// Erases the remembered entry to force a fresh read, then returns every line the log captured
// during the load.
std::vector<std::string> World::check_template(std::string_view name) {
  templates_.erase(std::string(name));
  size_t before = log::captured().size();
  load_template(std::string(name));
  std::vector<std::string> out;
  const auto& lines = log::captured();
  for (size_t i = before; i < lines.size(); ++i) out.push_back(lines[i]);
  return out;
}

// Only queues the request; process_pending_load does the work. One load at most is pending.
void World::load_scene(std::string_view name) {
  if (pending_load_) {
    // A newer switch replaces this one: its half-built objects go, and whoever waits on it hears it failed.
    if (pending_load_->loader)
      for (SceneObject* r : pending_load_->loader->roots()) destroy(*r);
    if (pending_load_->op) {
      pending_load_->op->failed_ = true;
      pending_load_->op->done_ = true;
    }
  }
  auto p = std::make_unique<PendingLoad>();
  p->name = std::string(name);
  pending_load_ = std::move(p);
}

std::shared_ptr<AsyncLoad> World::load_scene_async(std::string_view name) {
  auto op = std::make_shared<AsyncLoad>();
  op->scene_ = std::string(name);
  load_scene(name);
  // load_scene has just replaced pending_load_, so op can only be attached after that call;
  // attached earlier, it would be marked failed with the old load.
  pending_load_->op = op;
  return op;
}

namespace {
constexpr size_t k_roots_per_slice = 200;  // asynchronous loads build this many root objects a frame
}

// Advances the pending load through reading, building and activating, with its state kept in
// PendingLoad between calls. Without an op it all happens in one call; with one, reading and each
// slice of roots end a call. The running scene is removed only in activate_loaded, so a load that
// fails before that leaves it running.
void World::process_pending_load() {
  if (!pending_load_) return;
  PendingLoad& p = *pending_load_;
  auto fail_load = [&](const std::vector<std::string>& errors) {
    for (auto& e : errors) log::error(e);
    log::errorf("Scene '{}' was not started", p.name);
    if (p.loader)
      for (SceneObject* r : p.loader->roots()) destroy(*r);
    if (p.op) {
      p.op->failed_ = true;
      p.op->done_ = true;
    }
    // Frees the load that p refers to, and often the error list as well, so neither may be used
    // after this.
    pending_load_.reset();
    flush_destroyed();
  };
  if (!p.parsed) {
    p.parsed = true;
    if (!is_valid_scene_name(p.name)) return fail_load({fmt::format("'{}' is not a scene name", p.name)});
    std::vector<std::string> errors;
    std::string label = fmt::format("scenes/{}.json", p.name);
    if (!scene_exists(p.name)) return fail_load({fmt::format("scene not found: '{}'", p.name)});
    std::optional<Json> j = read_json(config_.content_dir, std::filesystem::path("scenes") / (p.name + ".json"), ContentKind::scene, label, errors);
    if (!j) return fail_load(errors);
    p.loader = std::make_unique<SceneLoader>(*this, label, false);
    if (!j->is_object() || !j->contains("objects") || !(*j)["objects"].is_array()) {
      p.loader->error("", "a scene file is {\"objects\": [...]} with optional settings sections");
      return fail_load(p.loader->errors());
    }
    // Section errors do not stop the load yet. They gather in the loader with the building errors,
    // so one attempt reports both.
    p.sections = check_sections(*j, *p.loader);
    p.file = std::move(*j);
    if (p.op) {
      p.op->progress_ = 0.05f;
      return;  // building starts next frame
    }
  }
  if (!p.built) {
    const Json& objects = p.file["objects"];
    // With 450 roots an asynchronous load builds 200, 200 and 50 in three calls. Progress reads
    // about 0.43 after the first and 0.81 after the second, and the third sets 0.9 if there were
    // no errors.
    size_t end = p.op ? std::min(objects.size(), p.next_root + k_roots_per_slice) : objects.size();
    for (; p.next_root < end; ++p.next_root) p.loader->build(objects[p.next_root], nullptr, "");
    if (p.next_root < objects.size()) {
      // Objects can be left over only when p.op is set, since otherwise end is the full count.
      p.op->progress_ = 0.05f + 0.85f * float(p.next_root) / float(objects.size());
      return;
    }
    p.loader->finish();
    p.built = true;
    if (!p.loader->errors().empty()) return fail_load(p.loader->errors());
    if (p.op) p.op->progress_ = 0.9f;
  }
  if (p.op && !p.op->allow_scene_activation) return;  // held at 0.9
  // Ownership leaves pending_load_ before activation, so a callback that asks for another scene
  // queues a new load and does not cancel this one.
  std::unique_ptr<PendingLoad> done = std::move(pending_load_);
  std::vector<SceneObject*> roots = done->loader->roots();
  std::vector<std::unique_ptr<SceneObject>> none;
  activate_loaded(none, roots, done->sections, done->name);
  if (done->op) {
    done->op->progress_ = 1.0f;
    done->op->done_ = true;
  }
}

void World::activate_loaded(std::vector<std::unique_ptr<SceneObject>>&, std::vector<SceneObject*>& new_roots, const Json& sections,
                            const std::string& name) {
  // The old scene goes first, with its callbacks, except what survives loads.
  std::vector<SceneObject*> old = roots_;
  for (SceneObject* r : old)
    if (!r->survives_load_) destroy(*r);
  // Finishes removing the old objects before the services take the new settings.
  flush_destroyed();
  for (auto& s : services_)
    for (auto& sec : s->scene_sections()) {
      // A section the new file leaves out is reset, so the old scene's settings do not carry over.
      if (sections.contains(sec)) s->apply_section(sec, sections[sec]);
      else s->reset_section(sec);
    }
  std::vector<SceneObject*> order;
  std::function<void(SceneObject*)> unstage = [&](SceneObject* o) {
    o->staged_ = false;
    // A parent is listed before its children, which gives the awake order below.
    order.push_back(o);
    for (SceneObject* c : o->children_) unstage(c);
  };
  for (SceneObject* r : new_roots) {
    unstage(r);
    roots_.push_back(r);
  }
  for (SceneObject* r : new_roots) {
    std::vector<SceneObject*> changed;
    r->refresh_active(true, changed);
  }
  for (SceneObject* o : order)
    for (auto& c : o->components_) index_component(*c);
  active_scene_ = name;
  // Every object exists before the first awake; awake and on_enable run in file order.
  for (SceneObject* o : order) {
    // Awakes earlier in this loop can destroy or deactivate later objects, so both are checked
    // again for each one.
    if (!object_table::get(o->handle()) || !o->active_in_hierarchy_) continue;
    // The count is fixed before the first awake, so components added meanwhile are not awakened by
    // this loop. The second bound covers a list that has shrunk.
    size_t n = o->components_.size();
    for (size_t i = 0; i < n && i < o->components_.size(); ++i)
      if (o->active_in_hierarchy_) awake_component(*o->components_[i]);
  }
  for (auto& s : services_) s->on_scene_activated();
  log::debug(fmt::format("scene '{}' started with {} objects", name, order.size()));
}

// An empty result means the scene started. A failure returns at least one line, made up at the end
// if the log captured none.
std::vector<std::string> World::load_scene_now(std::string_view name) {
  size_t before = log::captured().size();
  // Cleared so that reloading the running scene cannot pass for a success; only activation sets it.
  std::string previous = std::move(active_scene_);
  active_scene_.clear();
  load_scene(name);
  process_pending_load();
  bool started = !name.empty() && active_scene_ == name;
  // The old scene's name is put back after a failed load.
  if (!started) active_scene_ = std::move(previous);
  std::vector<std::string> out;
  if (!started) {
    const auto& lines = log::captured();
    for (size_t i = before; i < lines.size(); ++i) out.push_back(lines[i]);
    if (out.empty()) out.push_back(fmt::format("scene '{}' was not started", name));
  }
  return out;
}

// Builds the objects as a real load would, then destroys them without calling activate_loaded, so
// the running scene is not replaced.
std::vector<std::string> World::check_scene(std::string_view name) {
  std::vector<std::string> errors;
  std::string label = fmt::format("scenes/{}.json", name);
  if (!scene_exists(name)) return {fmt::format("scene not found: '{}'", name)};
  std::optional<Json> j = read_json(config_.content_dir, std::filesystem::path("scenes") / (std::string(name) + ".json"), ContentKind::scene, label, errors);
  if (!j) return errors;
  size_t log_before = log::captured().size();
  SceneLoader loader(*this, label, false);
  if (!j->is_object() || !j->contains("objects") || !(*j)["objects"].is_array()) {
    loader.error("", "a scene file is {\"objects\": [...]} with optional settings sections");
    return loader.errors();
  }
  check_sections(*j, loader);
  for (auto& o : (*j)["objects"]) loader.build(o, nullptr, "");
  loader.finish();
  // Template problems were logged when the templates loaded; report them with the scene's.
  const auto& lines = log::captured();
  // Template errors are picked out by how they begin, such as templates/crate.json, so other lines
  // logged meanwhile are left out.
  for (size_t i = log_before; i < lines.size(); ++i)
    if (lines[i].starts_with("templates/")) errors.push_back(lines[i]);
  for (auto& e : loader.errors()) errors.push_back(e);
  for (SceneObject* r : loader.roots()) destroy(*r);
  flush_destroyed();
  return errors;
}

}  // namespace sl
