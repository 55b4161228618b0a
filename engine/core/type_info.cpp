/*
 * Gives components their run-time description: lookup of fields, messages and routines along the
 * base chain, interned names, the type registry, and codecs between values and JSON. A failing
 * codec load returns false with a text in err. Object references become handles through the
 * LoadContext and paths through the SaveContext. Event lists join these parts: loading checks each
 * call against the target's messages, and invoke later sends it through the target's World. The
 * ArgTraits conversions turn a Variant argument into the type wanted.
 */
#include "engine/core/type_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"

namespace sl {

// Searches from this type up to its bases, so a field declared in a derived type hides a base
// field of the same name. The message and routine lookups follow the same rule.
const FieldInfo* TypeInfo::find_field(std::string_view field) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == field) return &f;
  return nullptr;
}

const MessageInfo* TypeInfo::find_message(uint32_t id) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& m : t->messages)
      if (m.id == id) return &m;
  return nullptr;
}

const RoutineInfo* TypeInfo::find_routine(std::string_view routine) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& r : t->routines)
      if (r.name == routine) return &r;
  return nullptr;
}

// Visits base fields before derived ones, the reverse of find_field's search. A name declared at
// two levels is therefore visited twice.
void TypeInfo::for_each_field(const std::function<void(const FieldInfo&)>& fn) const {
  if (base) base->for_each_field(fn);
  for (auto& f : fields) fn(f);
}

namespace {
struct NameTable {
  std::unordered_map<std::string, uint32_t> ids;
  // Slot 0 is filled beforehand, so the first interned name gets id 1 and index 0 is free to
  // answer for unknown ids.
  std::vector<std::string> names{""};
};
NameTable& names() {
  static NameTable t;
  return t;
}
}  // namespace

uint32_t intern_name(std::string_view name) {
  NameTable& t = names();
  auto it = t.ids.find(std::string(name));
  if (it != t.ids.end()) return it->second;
  // The id is the index the name is about to take, so the size must be read before the push. Ids
  // are handed out in order of first use, so they can differ between runs and should not be
  // stored.
  uint32_t id = uint32_t(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), id);
  return id;
}

// The reference points into a vector that intern_name may grow, so copy the text if it has to
// outlast a later intern_name call.
const std::string& interned_name(uint32_t id) {
  NameTable& t = names();
  return id < t.names.size() ? t.names[id] : t.names[0];
}

TypeRegistry& TypeRegistry::get() {
  static TypeRegistry r;
  return r;
}

void TypeRegistry::add(const TypeInfo& type) {
  // Keeps the address, not a copy, so the TypeInfo must live as long as the registry is used.
  // Adding the same TypeInfo again is silent; only a different one under the same name is logged.
  auto [it, added] = types_.emplace(type.name, &type);
  if (!added && it->second != &type) log::errorf("two component types are named '{}'; the first stays", type.name);
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = types_.find(std::string(name));
  return it == types_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : types_) out.push_back(t);
  // Sorting by name makes the result independent of the map's own order, so lists built from it,
  // such as missing_bases(), come out the same each time.
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
  return out;
}

void TypeRegistry::reset_statics() const {
  for (auto& [n, t] : types_)
    for (auto& s : t->statics) {
      std::string err;
      // Each static is restored through its own load function from the initial value recorded for
      // it, so the registry needs no knowledge of its C++ type.
      s.load(*s.initial, err);
    }
}

std::vector<std::string> TypeRegistry::missing_bases() const {
  std::vector<std::string> out;
  // Compares addresses rather than mere presence, so a base whose name is held by another type is
  // reported too.
  for (const TypeInfo* t : all())
    if (t->base && find(t->base->name) != t->base) out.push_back(fmt::format("{}: base {} is not registered", t->name, t->base->name));
  return out;
}

World& NullLoadContext::world() {
  // Statics never load assets; reaching here is an engine bug.
  std::abort();
}

// ---- codecs

namespace {
bool number(const Json& j, double& out, std::string& err) {
  if (!j.is_number()) {
    err = fmt::format("expected a number, got {}", j.type_name());
    return false;
  }
  out = j.get<double>();
  return true;
}
// JSON has no way to write NaN or infinity, so they become null.
Json finite_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
// Stores each element as soon as it is checked: if the third of three is bad, the first two are
// already written. Callers pass the address of a vector's first component and rely on the
// components lying in a row.
bool floats(const Json& j, float* out, size_t n, std::string& err) {
  if (!j.is_array() || j.size() != n) {
    err = fmt::format("expected a list of {} numbers", n);
    return false;
  }
  for (size_t i = 0; i < n; ++i) {
    double d;
    if (!number(j[i], d, err)) return false;
    out[i] = float(d);
  }
  return true;
}
// Dumps stay readable and comparable: 5 decimals, and no negative zero.
double round6(double v) {
  // Five decimals: 0.123456 becomes 0.12346. A tiny negative such as -0.000001 rounds to negative
  // zero, which the next line turns into 0.
  double r = std::round(v * 1e5) / 1e5;
  return r == 0 ? 0.0 : r;
}
}  // namespace

bool Codec<bool>::load(bool& v, const Json& j, LoadContext&, std::string& err) {
  if (!j.is_boolean()) {
    err = fmt::format("expected true or false, got {}", j.type_name());
    return false;
  }
  v = j.get<bool>();
  return true;
}

bool Codec<int>::load(int& v, const Json& j, LoadContext&, std::string& err) {
  // A float without a fraction counts as whole, so 3.0 is accepted and 3.5 refused.
  if (!j.is_number_integer() && !(j.is_number_float() && std::floor(j.get<double>()) == j.get<double>())) {
    err = fmt::format("expected a whole number, got {}", j.is_number() ? j.dump() : std::string(j.type_name()));
    return false;
  }
  // A double holds every 32-bit int exactly, so the range can be tested here before the cast,
  // which would be undefined for a value outside it.
  double d = j.get<double>();
  if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
    err = "number out of range";
    return false;
  }
  v = int(d);
  return true;
}

bool Codec<float>::load(float& v, const Json& j, LoadContext&, std::string& err) {
  double d;
  if (!number(j, d, err)) return false;
  v = float(d);
  return true;
}
Json Codec<float>::save(const float& v, const SaveContext&) { return finite_or_null(round6(v)); }

bool Codec<double>::load(double& v, const Json& j, LoadContext&, std::string& err) { return number(j, v, err); }
Json Codec<double>::save(const double& v, const SaveContext&) { return finite_or_null(std::round(v * 1e6) / 1e6); }

bool Codec<std::string>::load(std::string& v, const Json& j, LoadContext&, std::string& err) {
  if (!j.is_string()) {
    err = fmt::format("expected a string, got {}", j.type_name());
    return false;
  }
  v = j.get<std::string>();
  return true;
}

bool Codec<Vec2>::load(Vec2& v, const Json& j, LoadContext&, std::string& err) { return floats(j, &v.x, 2, err); }
Json Codec<Vec2>::save(const Vec2& v, const SaveContext&) { return {round6(v.x), round6(v.y)}; }
bool Codec<Vec3>::load(Vec3& v, const Json& j, LoadContext&, std::string& err) { return floats(j, &v.x, 3, err); }
Json Codec<Vec3>::save(const Vec3& v, const SaveContext&) { return {round6(v.x), round6(v.y), round6(v.z)}; }
bool Codec<Vec4>::load(Vec4& v, const Json& j, LoadContext&, std::string& err) { return floats(j, &v.x, 4, err); }
Json Codec<Vec4>::save(const Vec4& v, const SaveContext&) { return {round6(v.x), round6(v.y), round6(v.z), round6(v.w)}; }

// Files hold a rotation as three Euler angles in degrees, not as four quaternion parts. Saving
// works the angles out anew from the quaternion, so they may differ from those loaded while
// meaning the same rotation.
bool Codec<Quat>::load(Quat& v, const Json& j, LoadContext&, std::string& err) {
  Vec3 e;
  if (!floats(j, &e.x, 3, err)) return false;
  v = quat_from_euler(e);
  return true;
}
Json Codec<Quat>::save(const Quat& v, const SaveContext& c) { return Codec<Vec3>::save(euler_from_quat(v), c); }

bool Codec<Color>::load(Color& v, const Json& j, LoadContext&, std::string& err) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // The digits are checked before std::stoi runs, since it throws on text it cannot parse.
    // Length 7 is '#' and three byte pairs, 9 adds alpha: "#ff8000" gives 1, about 0.502, 0 and an
    // alpha of 1.
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      auto byte = [&](size_t i) { return float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
      v = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
      return true;
    }
    err = "expected a colour \"#rrggbb\" or [r, g, b, a]";
    return false;
  }
  // Alpha starts at 1, so a list of three numbers gives an opaque colour.
  float c[4] = {1, 1, 1, 1};
  if (j.is_array() && j.size() == 3) {
    if (!floats(j, c, 3, err)) return false;
  } else if (!floats(j, c, 4, err)) {
    err = "expected a colour \"#rrggbb\" or [r, g, b] or [r, g, b, a]";
    return false;
  }
  v = {c[0], c[1], c[2], c[3]};
  return true;
}
Json Codec<Color>::save(const Color& v, const SaveContext&) { return {round6(v.r), round6(v.g), round6(v.b), round6(v.a)}; }

bool load_object_ref(Handle& out, const TypeInfo* component_type, const Json& j, LoadContext& ctx, std::string& err) {
  // Null and the empty string both mean "no object" and succeed. A path that does not resolve is
  // an error, so a misspelt reference is not taken for an empty one.
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
    out = {};
    return true;
  }
  if (!j.is_string()) {
    err = "expected an object path, \"template:NAME\" or null";
    return false;
  }
  SceneObject* o = ctx.resolve_object(j.get<std::string>(), err);
  if (!o) return false;
  if (!component_type) {
    out = o->handle();
    return true;
  }
  // For a component field the path names the object, and the first component of the wanted type
  // that is not being destroyed is taken.
  Component* c = o->get_component(*component_type);
  if (!c) {
    err = fmt::format("'{}' has no {}", j.get<std::string>(), component_type->name);
    return false;
  }
  out = c->handle();
  return true;
}

// A component is written as its object's path alone, since load_object_ref finds it again by the
// field's type. A handle that no longer resolves is written as null.
Json save_object_ref(Handle h, const SaveContext& ctx) {
  Object* o = object_table::get(h);
  if (!o) return nullptr;
  if (auto* so = dynamic_cast<SceneObject*>(o)) return ctx.path_of(*so);
  if (auto* c = dynamic_cast<Component*>(o)) return ctx.path_of(c->object());
  return nullptr;
}

// ---- event lists

namespace {
Variant variant_from_json(const Json& j, LoadContext& ctx, std::string& err, bool& ok) {
  ok = true;
  if (j.is_null()) return {};
  if (j.is_boolean()) return j.get<bool>();
  // Must come before is_number(), which holds for integers too: 3 becomes an int and 3.0 a float.
  if (j.is_number_integer()) return int(j.get<int64_t>());
  if (j.is_number()) return float(j.get<double>());
  if (j.is_string()) return j.get<std::string>();
  if (j.is_array() && j.size() == 3) {
    Vec3 v;
    if (floats(j, &v.x, 3, err)) return v;
  }
  if (j.is_object() && j.contains("object")) {
    Handle h;
    if (load_object_ref(h, nullptr, j["object"], ctx, err)) return Ref<SceneObject>::from_handle(h);
  }
  // A bad vector or an unresolved object also falls through to here. Its err text is already set
  // and is kept, being more exact than the general one.
  ok = false;
  if (err.empty()) err = "argument must be a bool, number, string, [x, y, z] or {\"object\": path}";
  return {};
}

Json variant_to_json(const Variant& v, const SaveContext* ctx) {
  // Without a ctx no paths can be made, so objects come out as null and components with an empty
  // path. The last else takes the one alternative left, the raycast hit, so a new alternative
  // needs a branch of its own above it. Floats are not rounded here, unlike in the codecs.
  return std::visit(
      [&](auto&& x) -> Json {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::monostate>) return nullptr;
        else if constexpr (std::is_same_v<X, bool> || std::is_same_v<X, int> || std::is_same_v<X, std::string>) return x;
        else if constexpr (std::is_same_v<X, float>) return finite_or_null(x);
        else if constexpr (std::is_same_v<X, Vec3>) return {x.x, x.y, x.z};
        else if constexpr (std::is_same_v<X, Ref<SceneObject>>) return x && ctx ? Json(ctx->path_of(*x)) : Json(nullptr);
        else if constexpr (std::is_same_v<X, Ref<Component>>) {
          if (!x) return nullptr;
          return Json{{"component", x->type().name}, {"object", ctx ? ctx->path_of(x->object()) : ""}};
        } else return Json{{"hit", x.object && ctx ? Json(ctx->path_of(*x.object)) : Json(nullptr)}, {"distance", x.distance}};
      },
      v.value);
}
}  // namespace

Json variant_json(const Variant& v, const SaveContext* ctx) { return variant_to_json(v, ctx); }

bool Codec<EventList>::load(EventList& v, const Json& j, LoadContext& ctx, std::string& err) {
  if (!j.is_array()) {
    err = "expected a list of calls {\"target\", \"method\", \"arg\"}";
    return false;
  }
  // Built aside and moved into v at the end, so a failed load leaves v as it was.
  EventList out;
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& c = j[i];
    // Prefixes the zero-based index, so a bad target in the third call reads "[2]: target: ...".
    auto fail = [&](const std::string& what) {
      err = fmt::format("[{}]: {}", i, what);
      return false;
    };
    if (!c.is_object() || !c.contains("target") || !c.contains("method") || !c["method"].is_string())
      return fail("a call needs \"target\" and \"method\"");
    // Unknown keys are refused, so a misspelt "arg" fails the load instead of being dropped and
    // the call running without its argument.
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it.key() != "target" && it.key() != "method" && it.key() != "arg" && it.key() != "component")
        return fail(fmt::format("unknown key '{}'", it.key()));
    PersistentCall pc;
    Handle h;
    std::string e;
    if (!load_object_ref(h, nullptr, c["target"], ctx, e)) return fail("target: " + e);
    pc.target = Ref<SceneObject>::from_handle(h);
    pc.method = c["method"].get<std::string>();
    if (c.contains("component")) {
      if (!c["component"].is_string()) return fail("component: expected a type name");
      pc.component = c["component"].get<std::string>();
    }
    if (c.contains("arg")) {
      bool ok;
      pc.argument = variant_from_json(c["arg"], ctx, e, ok);
      if (!ok) return fail("arg: " + e);
    }
    // The operation must exist on the target now, so a typo fails the load rather than the click.
    SceneObject* target = pc.target.get();
    // SetActive is carried out by invoke itself and is no component message, so it is not looked
    // up. An empty target is accepted, and invoke skips it. A target that is set must have come
    // from a string, so the get<std::string>() below cannot throw.
    if (target && pc.method != "SetActive") {
      uint32_t id = intern_name(pc.method);
      bool found = false;
      for (auto& comp : target->components())
        if ((pc.component.empty() || comp->type().name == pc.component) && comp->type().find_message(id)) found = true;
      if (!found) return fail(fmt::format("'{}' has no operation '{}'", c["target"].get<std::string>(), pc.method));
    }
    out.calls.push_back(std::move(pc));
  }
  v = std::move(out);
  return true;
}

Json Codec<EventList>::save(const EventList& v, const SaveContext& ctx) {
  Json a = Json::array();
  for (auto& c : v.calls) {
    Json o{{"target", save_object_ref(c.target.handle(), ctx)}, {"method", c.method}};
    if (!c.argument.is_none()) o["arg"] = variant_to_json(c.argument, &ctx);
    if (!c.component.empty()) o["component"] = c.component;
    a.push_back(o);
  }
  return a;
}

void Codec<EventList>::remap(EventList& v, const CloneMap& m) {
  for (auto& c : v.calls) {
    c.target = Ref<SceneObject>::from_handle(m.lookup(c.target.handle()));
    // An object passed as the argument needs mapping as much as the target does, or a clone's call
    // would still carry the original's object. variant_from_json makes object references but no
    // component ones, so that is the kind handled here.
    if (auto* r = std::get_if<Ref<SceneObject>>(&c.argument.value)) *r = Ref<SceneObject>::from_handle(m.lookup(r->handle()));
  }
}

void EventList::invoke() const {
  // Copy first: a call may change this list (a click that rebuilds its own button).
  std::vector<PersistentCall> calls_now = calls;
  for (auto& c : calls_now) {
    SceneObject* target = c.target.get();
    // The target may be empty or gone by now; the remaining calls still run.
    if (!target) continue;
    if (c.method == "SetActive") {
      // SetActive without an argument switches the target on. Numbers convert as well, so 0
      // switches it off, while a string is logged and the call skipped.
      bool on = true;
      std::string err;
      if (!c.argument.is_none() && !detail::ArgTraits<bool>::convert(c.argument, on, err)) {
        log::errorf("SetActive on {}: {}", target->name(), err);
        continue;
      }
      target->set_active(on);
      continue;
    }
    // Without a component name the World sends the message to the object as a whole. With one,
    // each component whose type has exactly that name is called; a type derived from it does not
    // match, which agrees with the check at load.
    if (c.component.empty()) {
      target->world().send_message(*target, c.method, c.argument, Receiver::required);
    } else {
      for (auto& comp : target->components())
        if (comp->type().name == c.component) target->world().call(*comp, c.method, c.argument);
    }
  }
}

// ---- message arguments

namespace detail {

// Widens bool, int and float to double, which holds each of them exactly. non_finite tells a NaN
// or infinity apart from a value of the wrong type, so number_arg can word the two errors
// differently.
bool arg_to_number(const Variant& v, double& out, bool& non_finite) {
  non_finite = false;
  if (auto* b = std::get_if<bool>(&v.value)) out = *b ? 1 : 0;
  else if (auto* i = std::get_if<int>(&v.value)) out = *i;
  else if (auto* f = std::get_if<float>(&v.value)) {
    if (!std::isfinite(*f)) {
      non_finite = true;
      return false;
    }
    out = *f;
  } else return false;
  return true;
}

static bool number_arg(const Variant& v, double& d, const char* want, std::string& err) {
  bool nf;
  if (arg_to_number(v, d, nf)) return true;
  err = nf ? "got a non-finite number" : fmt::format("expects {} but got {}", want, v.type_name());
  return false;
}

bool ArgTraits<bool>::convert(const Variant& v, bool& out, std::string& err) {
  double d;
  if (!number_arg(v, d, "a bool", err)) return false;
  // Anything but zero is true, so 0.5 is true even though it would convert to the int 0.
  out = d != 0;
  return true;
}
bool ArgTraits<int>::convert(const Variant& v, int& out, std::string& err) {
  double d;
  if (!number_arg(v, d, "an int", err)) return false;
  // Checked before the cast, which is undefined outside the int range. NaN cannot reach this test,
  // as arg_to_number has refused it.
  if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max())) {
    err = "number out of int range";
    return false;
  }
  out = int(d);  // truncates toward zero
  return true;
}
bool ArgTraits<float>::convert(const Variant& v, float& out, std::string& err) {
  double d;
  if (!number_arg(v, d, "a float", err)) return false;
  // Large ints lose precision here: 16777217 becomes 16777216, as a float has 24 significant bits.
  out = float(d);
  return true;
}
bool ArgTraits<std::string>::convert(const Variant& v, std::string& out, std::string& err) {
  if (auto* s = std::get_if<std::string>(&v.value)) {
    out = *s;
    return true;
  }
  err = fmt::format("expects a string but got {}", v.type_name());
  return false;
}
bool ArgTraits<Vec3>::convert(const Variant& v, Vec3& out, std::string& err) {
  if (auto* s = std::get_if<Vec3>(&v.value)) {
    out = *s;
    return true;
  }
  err = fmt::format("expects a vector but got {}", v.type_name());
  return false;
}
bool ArgTraits<RaycastHit>::convert(const Variant& v, RaycastHit& out, std::string& err) {
  if (auto* s = std::get_if<RaycastHit>(&v.value)) {
    out = *s;
    return true;
  }
  err = fmt::format("expects a raycast hit but got {}", v.type_name());
  return false;
}
bool ArgTraits<SceneObject*>::convert(const Variant& v, SceneObject*& out, std::string& err) {
  // No argument is a valid null object, so receivers must be ready for null even when the
  // conversion succeeds.
  if (v.is_none()) {
    out = nullptr;
    return true;
  }
  if (auto* s = std::get_if<Ref<SceneObject>>(&v.value)) {
    out = s->get();
    return true;
  }
  if (auto* c = std::get_if<Ref<Component>>(&v.value)) {
    // A component stands for the object it sits on. A reference that is no longer set gives null,
    // again as a success.
    out = *c ? &(*c)->object() : nullptr;
    return true;
  }
  err = fmt::format("expects an object but got {}", v.type_name());
  return false;
}
// Null alone is ambiguous, so ok says whether it came from an empty argument or from a value of
// another kind. An object reference is refused rather than searched for a component, and the
// result's exact type is left for the caller to check.
Component* arg_component(const Variant& v, bool& ok) {
  ok = true;
  if (v.is_none()) return nullptr;
  if (auto* c = std::get_if<Ref<Component>>(&v.value)) return c->get();
  ok = false;
  return nullptr;
}

}  // namespace detail

// Naming the alternative keeps the variant from choosing one by conversion, where a raw pointer
// could also pass for a bool.
Variant::Variant(Component* v) : value(std::in_place_type<Ref<Component>>, Ref<Component>(v)) {}
Variant::Variant(SceneObject* v) : value(std::in_place_type<Ref<SceneObject>>, Ref<SceneObject>(v)) {}

const char* Variant::type_name() const {
  // Indexed by the variant's active alternative, so the names must stay in the order of Variant's
  // alternatives, and a new alternative needs its name at the same position.
  static const char* names[] = {"none", "bool", "int", "float", "string", "vector", "object", "component", "raycast hit"};
  return names[value.index()];
}

}  // namespace sl
