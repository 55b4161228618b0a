#pragma once
// Named assets (clips, materials, meshes, sprites) loaded once per World from the content folder.
// register_engine_types() sets a loader per asset type; fields of type Asset<T> name them in scene files.
#include <any>
#include <exception>
#include <new>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace sl {

class World;

template <class T>
struct Asset {
  std::string name;
  std::shared_ptr<const T> ptr;  // null for no asset
  const T* get() const { return ptr.get(); }
  const T* operator->() const { return ptr.get(); }
  explicit operator bool() const { return ptr != nullptr; }
  bool operator==(const Asset& o) const { return ptr == o.ptr; }
};

class Assets {
 public:
  template <class T>
  using Loader = std::function<std::shared_ptr<const T>(World& world, const std::string& name, std::string& error)>;

  template <class T>
  static void register_loader(Loader<T> loader) {
    loaders()[typeid(T)] = Loader<T>(std::move(loader));
  }

  // The asset types that have a loader (register_engine_types lists them).
  static std::vector<std::type_index> loader_types() {
    std::vector<std::type_index> out;
    for (auto& [type, loader] : loaders()) out.push_back(type);
    return out;
  }

  explicit Assets(World& world) : world_(world) {}

  // Loads (or returns the cached) asset; an empty result with `error` set when it cannot.
  template <class T>
  Asset<T> load(const std::string& name, std::string& error) {
    auto key = std::make_pair(std::type_index(typeid(T)), name);
    if (auto it = cache_.find(key); it != cache_.end()) return {name, std::any_cast<std::shared_ptr<const T>>(it->second)};
    auto lit = loaders().find(typeid(T));
    if (lit == loaders().end()) {
      error = "no loader for this kind of asset";
      return {};
    }
    std::shared_ptr<const T> ptr;
    // A reader never throws past here: whatever a library throws becomes the asset's error.
    try {
      ptr = std::any_cast<const Loader<T>&>(lit->second)(world_, name, error);
    } catch (const std::bad_alloc&) {
      error = "'" + name.substr(0, 200) + "': too large to load";
    } catch (const std::exception& e) {
      error = "'" + name.substr(0, 200) + "': " + std::string(e.what()).substr(0, 200);
    }
    if (!ptr) return {};
    cache_[key] = ptr;
    return {name, ptr};
  }
  // Adds an asset made in code (tests, generated content).
  template <class T>
  Asset<T> add(const std::string& name, std::shared_ptr<const T> ptr) {
    cache_[std::make_pair(std::type_index(typeid(T)), name)] = ptr;
    return {name, ptr};
  }

 private:
  static std::map<std::type_index, std::any>& loaders() {
    static std::map<std::type_index, std::any> l;
    return l;
  }
  World& world_;
  std::map<std::pair<std::type_index, std::string>, std::any> cache_;
};

}  // namespace sl
