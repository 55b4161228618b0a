/*
 * Turns component members and methods into type-erased functions that load, save, copy, remap and
 * call them by name. On first use make_type_info creates one TypeInfo per class and passes it to a
 * TypeBuilder, which the class's reflect function fills. Field functions hand the work to the
 * Codec of the member's type, and the codecs for lists and structs recurse into those of their
 * elements. Message and routine functions first convert their Variant argument through ArgTraits.
 * A failure comes back as false with an error text, to which each enclosing list or struct adds
 * its index or key.
 */
#pragma once
// The bodies of the reflection templates (codecs, TypeBuilder, StructBuilder). They read and
// write JSON, so this header takes the whole library; include it in the .cpp that defines a
// type's reflect() or instantiates a codec, never in a header.
#include <nlohmann/json.hpp>

#include "engine/core/reflect.h"

namespace sl {

// Saving the plain values needs the complete Json type.
inline Json Codec<bool>::save(const bool& v, const SaveContext&) { return v; }
inline Json Codec<int>::save(const int& v, const SaveContext&) { return v; }
inline Json Codec<std::string>::save(const std::string& v, const SaveContext&) { return v; }

// Enums are written as their number, so changing the value of an enumerator changes what existing
// files mean.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool load(E& v, const Json& j, LoadContext& ctx, std::string& err) {
    int i = 0;
    if (!Codec<int>::load(i, j, ctx, err)) return false;
    v = E(i);
    return true;
  }
  static Json save(const E& v, const SaveContext&) { return int(v); }
};

bool load_object_ref(Handle& out, const TypeInfo* component_type, const Json& j, LoadContext& ctx, std::string& err);
Json save_object_ref(Handle h, const SaveContext& ctx);

// A reference: an object path in the file, "template:NAME", or null. A component reference names
// the object that carries it.
template <class T>
struct Codec<Ref<T>> {
  static bool load(Ref<T>& v, const Json& j, LoadContext& ctx, std::string& err) {
    Handle h;
    const TypeInfo* type = nullptr;
    // With T as SceneObject the type stays null, which asks for the object itself and not for a
    // component on it.
    if constexpr (!std::is_same_v<T, SceneObject>) type = &T::static_type();
    if (!load_object_ref(h, type, j, ctx, err)) return false;
    // from_handle does no type check; it relies on load_object_ref having been told which
    // component type is wanted.
    v = Ref<T>::from_handle(h);
    return true;
  }
  static Json save(const Ref<T>& v, const SaveContext& ctx) { return save_object_ref(v.handle(), ctx); }
  // A copied reference still names the object the source named, so its handle is replaced by what
  // the clone map gives for it.
  static void remap(Ref<T>& v, const CloneMap& m) { v = Ref<T>::from_handle(m.lookup(v.handle())); }
};

template <class T>
struct Codec<std::vector<T>> {
  static bool load(std::vector<T>& v, const Json& j, LoadContext& ctx, std::string& err) {
    if (!j.is_array()) {
      err = "expected a list";
      return false;
    }
    // Loading goes into a new list that replaces the old one at the end, so a bad element leaves v
    // unchanged. Elements start default-constructed, not from what v held at that index.
    std::vector<T> out(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      std::string e;
      if (!Codec<T>::load(out[i], j[i], ctx, e)) {
        // Each level adds its own prefix. A bad speed in the third struct of a list reads [2]:
        // speed: followed by the reason.
        err = fmt::format("[{}]: {}", i, e);
        return false;
      }
    }
    v = std::move(out);
    return true;
  }
  static Json save(const std::vector<T>& v, const SaveContext& ctx) {
    Json a = Json::array();
    for (const T& x : v) a.push_back(Codec<T>::save(x, ctx));
    return a;
  }
  // Exists only when the element type can be remapped. HasRemap is therefore false for a list of
  // ints, and TypeBuilder leaves that field's remap empty.
  static void remap(std::vector<T>& v, const CloneMap& m)
    requires HasRemap<T>
  {
    for (T& x : v) Codec<T>::remap(x, m);
  }
};

// Assets are written by name; "" or null for none.
template <class T>
struct Codec<Asset<T>> {
  static bool load(Asset<T>& v, const Json& j, LoadContext& ctx, std::string& err) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
      v = {};
      return true;
    }
    if (!j.is_string()) {
      err = "expected an asset name";
      return false;
    }
    std::string e;
    // The result goes straight into v, so a failed lookup leaves v unset and its former asset is
    // not kept.
    v = ctx.world().assets().template load<T>(j.get<std::string>(), e);
    if (!v) {
      err = fmt::format("asset '{}': {}", j.get<std::string>(), e);
      return false;
    }
    return true;
  }
  static Json save(const Asset<T>& v, const SaveContext&) { return v ? Json(v.name) : Json(nullptr); }
};

template <>
struct Codec<EventList> {
  static bool load(EventList& v, const Json& j, LoadContext& ctx, std::string& err);
  static Json save(const EventList& v, const SaveContext& ctx);
  static void remap(EventList& v, const CloneMap& m);
};

// Plain structs with `static constexpr bool reflect_struct = true;` and
// `static void reflect(StructBuilder<T>&)` are written as JSON objects of their fields.
template <class S>
class StructBuilder {
 public:
  // One member's codec functions with the member's type erased, so that members of different types
  // fit in one list. remap is empty when the member's codec has none.
  struct Field {
    std::string name;
    std::function<bool(S&, const Json&, LoadContext&, std::string&)> load;
    std::function<Json(const S&, const SaveContext&)> save;
    std::function<void(S&, const CloneMap&)> remap;
  };
  template <class F>
  StructBuilder& field(std::string name, F S::*member) {
    Field f;
    f.name = std::move(name);
    f.load = [member](S& s, const Json& j, LoadContext& c, std::string& e) { return Codec<F>::load(s.*member, j, c, e); };
    f.save = [member](const S& s, const SaveContext& c) { return Codec<F>::save(s.*member, c); };
    if constexpr (HasRemap<F>) f.remap = [member](S& s, const CloneMap& m) { Codec<F>::remap(s.*member, m); };
    fields.push_back(std::move(f));
    return *this;
  }
  std::vector<Field> fields;
};

// The field table is built on the first call for each struct type and shared from then on, so
// S::reflect runs once and should depend on nothing that changes later.
template <class S>
const StructBuilder<S>& struct_fields() {
  static const StructBuilder<S> b = [] {
    StructBuilder<S> x;
    S::reflect(x);
    return x;
  }();
  return b;
}

template <ReflectedStruct S>
struct Codec<S> {
  // Walks the keys in the file, not the fields of the struct. A field missing from the file keeps
  // the value v already had, and a key without a field is an error, which catches misspelt names.
  // Keys loaded before a failing one have already been written to v.
  static bool load(S& v, const Json& j, LoadContext& ctx, std::string& err) {
    if (!j.is_object()) {
      err = "expected an object";
      return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      const auto& fields = struct_fields<S>().fields;
      auto f = std::find_if(fields.begin(), fields.end(), [&](auto& x) { return x.name == it.key(); });
      if (f == fields.end()) {
        err = fmt::format("{}: no such field", it.key());
        return false;
      }
      std::string e;
      if (!f->load(v, it.value(), ctx, e)) {
        err = fmt::format("{}: {}", it.key(), e);
        return false;
      }
    }
    return true;
  }
  static Json save(const S& v, const SaveContext& ctx) {
    Json o = Json::object();
    for (auto& f : struct_fields<S>().fields) o[f.name] = f.save(v, ctx);
    return o;
  }
  // Every reflected struct has this function, even one without references, so HasRemap is true for
  // all of them. The test for an empty remap skips the plain members.
  static void remap(S& v, const CloneMap& m) {
    for (auto& f : struct_fields<S>().fields)
      if (f.remap) f.remap(v, m);
  }
};

// ---- message argument conversion (int, float and bool convert; see docs/content.md)
namespace detail {

bool arg_to_number(const Variant& v, double& out, bool& non_finite);
template <class T> struct ArgTraits;
template <> struct ArgTraits<bool> { static bool convert(const Variant& v, bool& out, std::string& err); };
template <> struct ArgTraits<int> { static bool convert(const Variant& v, int& out, std::string& err); };
template <> struct ArgTraits<float> { static bool convert(const Variant& v, float& out, std::string& err); };
template <> struct ArgTraits<std::string> { static bool convert(const Variant& v, std::string& out, std::string& err); };
template <> struct ArgTraits<Vec3> { static bool convert(const Variant& v, Vec3& out, std::string& err); };
template <> struct ArgTraits<RaycastHit> { static bool convert(const Variant& v, RaycastHit& out, std::string& err); };
// A handler that takes a Variant gets the argument unconverted, so this conversion cannot fail.
template <> struct ArgTraits<Variant> {
  static bool convert(const Variant& v, Variant& out, std::string&) {
    out = v;
    return true;
  }
};
template <> struct ArgTraits<SceneObject*> { static bool convert(const Variant& v, SceneObject*& out, std::string& err); };
Component* arg_component(const Variant& v, bool& ok);
template <class C>
  requires std::is_base_of_v<Component, C>
struct ArgTraits<C*> {
  // Keeps two cases apart: an argument that arg_component refuses is an error, while an accepted
  // one without a component converts to null. A handler that takes a component pointer must
  // therefore expect null.
  static bool convert(const Variant& v, C*& out, std::string& err) {
    bool ok = false;
    Component* c = arg_component(v, ok);
    if (!ok) {
      err = fmt::format("expects a {} but got {}", C::static_type().name, v.type_name());
      return false;
    }
    out = nullptr;
    if (c) {
      // static_cast does not look at the object's real type, so this check has to come before it.
      if (!c->type().is_a(C::static_type())) {
        err = fmt::format("expects a {} but got a {}", C::static_type().name, c->type().name);
        return false;
      }
      out = static_cast<C*>(c);
    }
    return true;
  }
};
template <class T>
struct ArgTraits<Ref<T>> {
  // Converts as a pointer, then keeps only the handle. A routine that holds the argument across
  // waits then reads null once the target is gone, where a raw pointer would dangle.
  static bool convert(const Variant& v, Ref<T>& out, std::string& err) {
    T* p = nullptr;
    if (!ArgTraits<T*>::convert(v, p, err)) return false;
    out = p;
    return true;
  }
};

}  // namespace detail

// Appends to the TypeInfo it was given and returns itself so that calls can be chained. The self,
// dst and src pointers passed to the stored functions must have been made from a Component
// pointer, because the functions cast back through Component before going down to T. A void
// pointer made directly from a T could give a wrong address if Component is not at the start of T.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F>
  TypeBuilder& field(std::string name, F T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.type_name = field_type_name<F>();
    f.load = [member](void* self, const Json& j, LoadContext& c, std::string& e) {
      return Codec<F>::load(static_cast<T*>(static_cast<Component*>(self))->*member, j, c, e);
    };
    f.save = [member](const void* self, const SaveContext& c) {
      return Codec<F>::save(static_cast<const T*>(static_cast<const Component*>(self))->*member, c);
    };
    // Copies the value in memory without going through JSON. References in the copy still name the
    // source's targets until remap runs.
    f.copy = [member](void* dst, const void* src) {
      static_cast<T*>(static_cast<Component*>(dst))->*member = static_cast<const T*>(static_cast<const Component*>(src))->*member;
    };
    if constexpr (HasRemap<F>)
      f.remap = [member](void* self, const CloneMap& m) { Codec<F>::remap(static_cast<T*>(static_cast<Component*>(self))->*member, m); };
    // bool counts as arithmetic in C++, so it has to be excluded by name to keep it from getting
    // number access.
    if constexpr (std::is_arithmetic_v<F> && !std::is_same_v<F, bool>) {
      // Numbers pass through float here, so an int beyond 16777216 can come back rounded: 16777217
      // reads as 16777216.
      f.get_number = [member](const void* self) { return float(static_cast<const T*>(static_cast<const Component*>(self))->*member); };
      f.set_number = [member](void* self, float v) {
        if constexpr (std::is_integral_v<F>) {
          // An animated value beyond the field's range (or NaN) must not reach an undefined cast.
          double d = std::isnan(v) ? 0.0 : std::clamp(double(v), double(std::numeric_limits<F>::min()), double(std::numeric_limits<F>::max()));
          // For int the clamp has to be done in double, because float rounds 2147483647 up to
          // 2147483648, which no longer fits. The cast then drops the fraction, so 2.9 gives 2 and
          // -2.9 gives -2.
          static_cast<T*>(static_cast<Component*>(self))->*member = F(d);
        } else {
          static_cast<T*>(static_cast<Component*>(self))->*member = F(v);
        }
      };
    }
    if constexpr (std::is_same_v<F, Color>) {
      f.get_color = [member](const void* self) { return static_cast<const T*>(static_cast<const Component*>(self))->*member; };
      f.set_color = [member](void* self, const Color& v) { static_cast<T*>(static_cast<Component*>(self))->*member = v; };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // Limits the number field declared last to [lo, hi]; a file value outside is a located error.
  // Counts that make objects (props, crates) use it so that a huge count is refused, not run.
  TypeBuilder& range(double lo, double hi) {
    if (info_.fields.empty()) return *this;
    FieldInfo& f = info_.fields.back();
    // The present loader moves into the new one, so a second range on the same field adds a check
    // and a value must pass both. The limits are inclusive: with 0 and 10, the value 10 loads and
    // 11 is refused. Anything that is not a number goes on to the inner loader, which reports the
    // type error. Only loading is wrapped, so set_number does not apply these limits.
    f.load = [inner = std::move(f.load), lo, hi](void* self, const Json& j, LoadContext& c, std::string& e) {
      if (j.is_number() && !(j.get<double>() >= lo && j.get<double>() <= hi)) {
        e = fmt::format("{} is outside {}..{}", j.get<double>(), lo, hi);
        return false;
      }
      return inner(self, j, c, e);
    };
    return *this;
  }

  // A handler for the named message; takes no argument or one (bool, int, float, string, Vec3,
  // SceneObject*, a component pointer, RaycastHit, Variant).
  template <class R>
  TypeBuilder& message(std::string name, R (T::*fn)()) {
    MessageInfo m{name, intern_name(name), false, nullptr};
    // An argument sent to a handler without a parameter is ignored, and the handler's return value
    // is dropped.
    m.invoke = [fn](void* self, const Variant&, std::string&) {
      (static_cast<T*>(static_cast<Component*>(self))->*fn)();
      return true;
    };
    add_message(std::move(m));
    return *this;
  }
  template <class R, class A>
  TypeBuilder& message(std::string name, R (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    MessageInfo m{name, intern_name(name), true, nullptr};
    // The handler runs only once the argument has converted. Arg has const and reference removed,
    // so a handler taking a const string reference binds to the local value, which lives until the
    // call returns.
    m.invoke = [fn](void* self, const Variant& v, std::string& err) {
      Arg a{};
      if (!detail::ArgTraits<Arg>::convert(v, a, err)) return false;
      (static_cast<T*>(static_cast<Component*>(self))->*fn)(a);
      return true;
    };
    add_message(std::move(m));
    return *this;
  }

  TypeBuilder& routine(std::string name, Routine (T::*fn)()) {
    RoutineInfo r{std::move(name), nullptr};
    // Calling the method only creates the coroutine. It suspends before its first statement, so
    // nothing in the body has run when create returns.
    r.create = [fn](void* self, const Variant&, Routine& out, std::string&) {
      out = (static_cast<T*>(static_cast<Component*>(self))->*fn)();
      return true;
    };
    info_.routines.push_back(std::move(r));
    return *this;
  }
  template <class A>
  TypeBuilder& routine(std::string name, Routine (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    RoutineInfo r{std::move(name), nullptr};
    // The coroutine keeps its own copy of a parameter taken by value. That matters because the
    // local argument is gone before the routine's body first runs.
    r.create = [fn](void* self, const Variant& v, Routine& out, std::string& err) {
      Arg a{};
      if (!detail::ArgTraits<Arg>::convert(v, a, err)) return false;
      out = (static_cast<T*>(static_cast<Component*>(self))->*fn)(a);
      return true;
    };
    info_.routines.push_back(std::move(r));
    return *this;
  }

  // A process-wide static of the game's design; shown in the dump under the class name.
  template <class F>
  TypeBuilder& static_field(std::string name, F* ptr) {
    StaticInfo s;
    s.name = std::move(name);
    s.save = [ptr] { return save_static(*ptr); };
    s.load = [ptr](const Json& j, std::string& err) { return load_static(*ptr, j, err); };
    // Records the value the static has when the type is first described; later changes to the
    // static do not touch it.
    s.initial = std::make_shared<const Json>(s.save());
    info_.statics.push_back(std::move(s));
    return *this;
  }

 private:
  // double is also called float, and types without a word of their own, such as enums, colours,
  // lists and references, are called value.
  template <class F>
  static std::string field_type_name() {
    if constexpr (std::is_same_v<F, bool>) return "bool";
    else if constexpr (std::is_same_v<F, int>) return "int";
    else if constexpr (std::is_floating_point_v<F>) return "float";
    else if constexpr (std::is_same_v<F, std::string>) return "string";
    else return "value";
  }
  template <class F>
  static Json save_static(const F& v);
  template <class F>
  static bool load_static(F& v, const Json& j, std::string& err);
  void add_message(MessageInfo m);
  TypeInfo& info_;
};

// Statics hold plain values (no references); they are written without a save context.
class NullSaveContext final : public SaveContext {
 public:
  std::string path_of(const SceneObject&) const override { return ""; }
};
class NullLoadContext final : public LoadContext {
 public:
  SceneObject* resolve_object(std::string_view, std::string& error) override {
    error = "references are not allowed here";
    return nullptr;
  }
  World& world() override;
};

template <class T>
template <class F>
Json TypeBuilder<T>::save_static(const F& v) {
  return Codec<F>::save(v, NullSaveContext{});
}
template <class T>
template <class F>
bool TypeBuilder<T>::load_static(F& v, const Json& j, std::string& err) {
  NullLoadContext ctx;
  return Codec<F>::load(v, j, ctx, err);
}
// Messages are matched by interned id. Declaring a name twice on one type puts the later handler
// in the earlier one's place, so a type holds one handler per name. Fields, routines and statics
// are appended without such a check.
template <class T>
void TypeBuilder<T>::add_message(MessageInfo m) {
  for (auto& existing : info_.messages)
    if (existing.id == m.id) {
      existing = std::move(m);
      return;
    }
  info_.messages.push_back(std::move(m));
}

// Builds the type's description on first use; listing it by name is register_type's job.
template <class T>
const TypeInfo& make_type_info(const char* name) {
  static TypeInfo info = [name] {
    TypeInfo t;
    t.name = name;
    // A root type names itself as Super, which ends the chain. For other types this call describes
    // the base before the derived type is finished.
    if constexpr (!std::is_same_v<T, typename T::Super>) t.base = &T::Super::static_type();
    // Abstract types and those without a default constructor get no create function, though they
    // can still be described and serve as a base.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) t.create = [] { return std::unique_ptr<Component>(new T()); };
    return t;
  }();
  // Runs as a second static because the builder keeps a reference to info, which must already be
  // constructed at its final address. T::reflect must not call T::static_type() directly, since
  // re-entering a static's running initialiser is undefined.
  static bool built = [] {
    TypeBuilder<T> b(info);
    if constexpr (requires { T::reflect(b); }) T::reflect(b);
    return true;
  }();
  (void)built;
  return info;
}

}  // namespace sl
