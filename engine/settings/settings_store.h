#pragma once
// Persistent key/value settings: every bit of progress and every option is its own key.
// Reads come from a cache filled at open (some keys are read every frame); each write is
// committed to an SQLite file before the call returns. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sl {

class SettingsStore {
 public:
  // A stored value; the alternative is the key's type.
  using Value = std::variant<int, float, std::string>;
  // One key and its value, as listed by entries().
  struct Entry {
    std::string key;
    Value value;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // Opens or creates the file. A corrupt or unreadable one is moved to "<path>.corrupt-<n>" (first
  // free n, side files too) and replaced by an empty store; if nothing can be written the store
  // works in memory (still holding what it could read). Errors are logged; never returns null.
  static std::unique_ptr<SettingsStore> open(const std::string& path);
  // A store that keeps values in memory only (tests, --check runs). Never returns null.
  static std::unique_ptr<SettingsStore> open_in_memory();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The key's int; `fallback` if the key is absent or holds another type.
  int get_int(std::string_view key, int fallback = 0) const;
  // The key's float; `fallback` if the key is absent or holds another type.
  float get_float(std::string_view key, float fallback = 0.0f) const;
  // The key's string; `fallback` if the key is absent or holds another type.
  std::string get_string(std::string_view key, std::string_view fallback = "") const;

  // Stores an int; replaces a value of any type. Saved before returning.
  void set_int(std::string_view key, int value);
  // Stores a float; ±inf is kept, NaN is refused with a logged error and the old value stays.
  void set_float(std::string_view key, float value);
  // Stores a string (any bytes, empty allowed); replaces a value of any type.
  void set_string(std::string_view key, std::string_view value);

  // True if the key holds a value of any type.
  bool has_key(std::string_view key) const;
  // Every key with its value, sorted by key bytes.
  std::vector<Entry> entries() const;
  // The file the store saves to; "" when it works in memory only.
  const std::string& path() const;

 private:
  struct Slot {
    Value value;
    bool saved = false;  // false after a failed write, so the same value is written again
  };
  using Cache = std::map<std::string, Slot, std::less<>>;

  struct Opener;  // the open/validate/move-aside steps, kept out of this header

  SettingsStore() = default;
  void set_value(std::string_view key, Value value);
  bool save(std::string_view key, const Value& value);

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  Cache cache_;
};

}  // namespace sl
