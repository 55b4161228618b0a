/*
 * Builds the JSON state dump in one pass over the world: clock and scene, objects with their
 * components' reflected fields, type statics, registered sections, messages, services and the
 * captured log. A DumpContext over the same world goes to the codecs and field savers, which lets
 * a reference be written as an object path. Sections have to be registered before make_dump() runs
 * to appear in its result.
 */
#include "engine/core/dump.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"

namespace sl {

namespace {
// Built on first use, so a registration made during static initialisation already finds the list.
std::vector<std::pair<std::string, DumpSection>>& sections() {
  static std::vector<std::pair<std::string, DumpSection>> s;
  return s;
}
}  // namespace

// A key registered again gets its function replaced in place, so the list holds one entry per key
// and repeated registration does not grow it.
void add_dump_section(std::string key, DumpSection section) {
  for (auto& [k, fn] : sections())
    if (k == key) {
      fn = section;
      return;
    }
  sections().emplace_back(std::move(key), section);
}

std::string DumpContext::path_of(const SceneObject& object) const { return world_.path_of(object); }

Json make_dump(const World& world) {
  DumpContext ctx(world);
  const Time& t = world.time();
  Json out;
  out["frame"] = t.frame_count;
  out["time"] = Codec<double>::save(t.time, ctx);
  out["real_time"] = Codec<double>::save(t.unscaled_time, ctx);
  out["time_scale"] = Codec<float>::save(t.time_scale, ctx);
  out["scene"] = world.active_scene();

  Json objects = Json::array();
  for (SceneObject* o : world.all_objects()) {
    Json jo;
    jo["path"] = world.path_of(*o);
    jo["name"] = o->name();
    jo["tag"] = o->tag();
    jo["layer"] = o->layer();
    jo["active"] = o->active_self();
    jo["position"] = Codec<Vec3>::save(o->transform().position(), ctx);
    jo["rotation"] = Codec<Vec3>::save(o->transform().euler_angles(), ctx);
    Json comps = Json::array();
    for (auto& c : o->components()) {
      Json jc;
      jc["type"] = c->type().name;
      jc["enabled"] = c->enabled();
      // Starting from an object makes a component without fields dump as {} instead of null.
      Json fields = Json::object();
      c->type().for_each_field([&](const FieldInfo& f) { fields[f.name] = f.save(c.get(), ctx); });
      jc["fields"] = fields;
      comps.push_back(jc);
    }
    jo["components"] = comps;
    objects.push_back(jo);
  }
  out["objects"] = objects;

  Json statics = Json::object();
  for (const TypeInfo* type : TypeRegistry::get().all()) {
    if (type->statics.empty()) continue;
    Json s = Json::object();
    for (auto& st : type->statics) s[st.name] = st.save();
    statics[type->name] = s;
  }
  out["statics"] = statics;

  // Sections share the top level with the built-in entries: one keyed "objects" would replace the
  // list above, and one keyed "messages" or "log" would be overwritten below.
  for (auto& [key, section] : sections())
    if (Json j = section(world); !j.is_null()) out[key] = std::move(j);

  Json messages = Json::array();
  for (auto& m : world.messages())
    messages.push_back({{"frame", m.frame}, {"time", Codec<double>::save(m.time, ctx)}, {"name", m.name}, {"to", m.to}, {"arg", m.arg()}});
  out["messages"] = messages;

  Json services = Json::object();
  for (auto& s : world.services())
    if (Json d = s->dump(); !d.is_null()) services[s->name()] = d;
  // Left out when no service dumped anything, while "messages" is written even when empty.
  if (!services.empty()) out["services"] = services;

  out["log"] = log::captured();
  return out;
}

}  // namespace sl
