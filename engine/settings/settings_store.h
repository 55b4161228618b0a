#pragma once
// Persistent key/value settings: every bit of progress and every option is its own key.
// Reads come from a cache filled at open (some keys are read every frame); writes go to the
// cache at once and reach the SQLite file together at the next commit() (the app commits at the
// end of every frame, and the store at close), so one frame is one durable commit. Main thread only.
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

  // Opens or creates the file. Only a file SQLite finds damaged (or not a database, or not ours)
  // is moved to "<path>.corrupt-<n>" (first free n, side files too) and replaced by an empty
  // store. An intact file that cannot be written (read-only folder or mount, side files that
  // cannot be made) is used read-only with its saved values; one logged error says that progress
  // will not be saved. Never returns null. `vfs` names an SQLite VFS (tests inject failures).
  static std::unique_ptr<SettingsStore> open(const std::string& path, const char* vfs = nullptr);
  // A store that keeps values in memory only (tests, --check runs). Never returns null.
  static std::unique_ptr<SettingsStore> open_in_memory();

  // Commits at close; a failed commit is logged.
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The key's int; `fallback` if the key is absent or holds another type.
  int get_int(std::string_view key, int fallback = 0) const;
  // The key's float; `fallback` if the key is absent or holds another type.
  float get_float(std::string_view key, float fallback = 0.0f) const;
  // The key's string; `fallback` if the key is absent or holds another type.
  std::string get_string(std::string_view key, std::string_view fallback = "") const;

  // Stores an int; replaces a value of any type. Saved at the next commit().
  void set_int(std::string_view key, int value);
  // Stores a float; ±inf is kept, NaN is refused with a logged error and the old value stays.
  void set_float(std::string_view key, float value);
  // Stores a string (any bytes, empty allowed); replaces a value of any type.
  void set_string(std::string_view key, std::string_view value);

  // Writes every value changed since the last commit in one transaction, synced before it
  // returns. False when it failed (logged once per run of failures); the values stay pending and
  // the next commit tries again. Nothing to write, or a store that cannot save: true, no I/O.
  bool commit();
  // Durable commits made so far (a first start should make one, not one per key).
  int commits() const { return commits_; }
  // False when nothing of this session reaches a file (read-only or memory-only store).
  bool saves() const { return db_ != nullptr; }

  // True if the key holds a value of any type.
  bool has_key(std::string_view key) const;
  // Every key with its value, sorted by key bytes.
  std::vector<Entry> entries() const;
  // The file the store saves to; "" when it cannot save (read-only or memory only).
  const std::string& path() const;

 private:
  struct Slot {
    Value value;
    bool saved = false;  // false until a commit wrote it
  };
  using Cache = std::map<std::string, Slot, std::less<>>;

  struct Opener;  // the open/validate/move-aside steps, kept out of this header

  SettingsStore() = default;
  void set_value(std::string_view key, Value value);
  bool write(const std::string& key, const Value& value, std::string& error);
  bool exec(const char* sql, std::string& error);

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  Cache cache_;
  size_t pending_ = 0;          // slots not yet saved
  int commits_ = 0;
  bool commit_failing_ = false;  // the last commit failed and was logged
};

}  // namespace sl
