#include "engine/settings/settings_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/core/log.h"

namespace sl {
namespace {

// Stored in the `kind` column; never renumber, files on devices hold these.
enum Kind : int { k_kind_int = 0, k_kind_float = 1, k_kind_string = 2 };
// save() writes the variant index as the kind.
static_assert(std::is_same_v<std::variant_alternative_t<k_kind_int, SettingsStore::Value>, int>);
static_assert(std::is_same_v<std::variant_alternative_t<k_kind_float, SettingsStore::Value>, float>);
static_assert(std::is_same_v<std::variant_alternative_t<k_kind_string, SettingsStore::Value>, std::string>);

// `value` has no declared type so SQLite keeps each value's storage class as bound (REAL stays
// REAL, -0.0 keeps its sign).
constexpr const char* k_create_sql =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
constexpr const char* k_upsert_sql =
    "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr int k_busy_timeout_ms = 1000;
constexpr const char* k_side_files[] = {"-wal", "-shm", "-journal"};

template <class... A>
std::string cat(const A&... parts) {
  std::string s;
  (s.append(parts), ...);
  return s;
}

struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// What to do with a file that could not be used.
enum class Failure {
  none,
  corrupt,  // SQLite finds it damaged, not a database, or not ours: move aside and start over
  other,    // cannot open, read, lock or write it: leave it exactly as it is
};

Failure classify(int rc) {
  if (rc == SQLITE_IOERR_SHORT_READ) return Failure::corrupt;  // file shorter than its header says
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return Failure::corrupt;
    default: return Failure::other;
  }
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool same_value(const SettingsStore::Value& a, const SettingsStore::Value& b) {
  if (a.index() != b.index()) return false;
  // Bitwise for floats so that 0.0 -> -0.0 is still written.
  if (auto fa = std::get_if<float>(&a)) return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

std::string_view column_text(sqlite3_stmt* st, int col) {
  auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return text ? std::string_view(text, size_t(sqlite3_column_bytes(st, col))) : std::string_view();
}

// sqlite3_bind_text binds NULL for a null pointer, which an empty string_view may carry.
int bind_text(sqlite3_stmt* st, int index, std::string_view text) {
  return sqlite3_bind_text(st, index, text.data() ? text.data() : "", int(text.size()), SQLITE_STATIC);
}

std::optional<SettingsStore::Value> read_value(sqlite3_stmt* st, int kind_col, int value_col) {
  int type = sqlite3_column_type(st, value_col);
  switch (sqlite3_column_int64(st, kind_col)) {
    case k_kind_int: {
      if (type != SQLITE_INTEGER) return std::nullopt;
      sqlite3_int64 v = sqlite3_column_int64(st, value_col);
      if (v < INT_MIN || v > INT_MAX) return std::nullopt;
      return SettingsStore::Value(int(v));
    }
    case k_kind_float:
      if (type != SQLITE_FLOAT) return std::nullopt;
      return SettingsStore::Value(float(sqlite3_column_double(st, value_col)));
    case k_kind_string:
      if (type != SQLITE_TEXT) return std::nullopt;
      return SettingsStore::Value(std::string(column_text(st, value_col)));
    default: return std::nullopt;
  }
}

std::string immutable_uri(std::string_view path) {
  std::string uri = "file:";
  for (char c : path) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || (c != '\0' && std::strchr("-._~/", c))) {
      uri += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      uri += hex;
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

struct SettingsStore::Opener {
  // The outcome of trying one file; on success db and upsert are ready to use.
  struct Attempt {
    Failure failure = Failure::none;
    std::string reason;
    bool loaded = false;  // the file read fine; cache holds its values even if it cannot be written
    Db db;
    Stmt upsert;
    Cache cache;
    int skipped_rows = 0;
    std::string first_skipped_key;
  };

  static bool fail(Attempt& a, Failure failure, std::string reason) {
    a.failure = failure;
    a.reason = std::move(reason);
    return false;
  }
  static bool fail_sqlite(Attempt& a, int rc, std::string_view what) {
    std::string reason = cat(what, ": ", a.db ? sqlite3_errmsg(a.db.get()) : sqlite3_errstr(rc));
    // SQLite's "unable to open database file" says nothing of why; the system does.
    if (int e = a.db ? sqlite3_system_errno(a.db.get()) : 0; e != 0) reason += cat(" (", std::strerror(e), ")");
    return fail(a, classify(rc), std::move(reason));
  }

  static bool prepare(Attempt& a, const char* sql, Stmt& out, std::string_view what) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(a.db.get(), sql, -1, &st, nullptr);
    out.reset(st);
    return rc == SQLITE_OK || fail_sqlite(a, rc, what);
  }

  // Runs a statement that returns at most one interesting text row.
  static bool query_text(Attempt& a, const char* sql, std::string& out, std::string_view what) {
    Stmt st;
    if (!prepare(a, sql, st, what)) return false;
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) out = column_text(st.get(), 0);
    while (rc == SQLITE_ROW) rc = sqlite3_step(st.get());
    return rc == SQLITE_DONE || fail_sqlite(a, rc, what);
  }

  static bool exec(Attempt& a, const char* sql, std::string_view what) {
    int rc = sqlite3_exec(a.db.get(), sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK || fail_sqlite(a, rc, what);
  }

  static bool check_integrity(Attempt& a) {
    Stmt st;
    if (!prepare(a, "PRAGMA quick_check", st, "integrity check")) return false;
    std::string first;
    int rows = 0;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      if (rows++ == 0) first = column_text(st.get(), 0);
    }
    if (rc != SQLITE_DONE) return fail_sqlite(a, rc, "integrity check");
    if (rows == 1 && first == "ok") return true;
    std::replace(first.begin(), first.end(), '\n', ' ');  // keep the log entry on one line
    return fail(a, Failure::corrupt, cat("integrity check failed: ", first));
  }

  // Sets has_table; a file with tables but not ours, or ours with other columns, is corrupt.
  static bool check_schema(Attempt& a, bool& has_table) {
    Stmt st;
    if (!prepare(a, "SELECT name FROM sqlite_master WHERE type = 'table'", st, "reading the schema")) return false;
    int tables = 0;
    has_table = false;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      ++tables;
      if (column_text(st.get(), 0) == "settings") has_table = true;
    }
    if (rc != SQLITE_DONE) return fail_sqlite(a, rc, "reading the schema");
    if (!has_table) return tables == 0 || fail(a, Failure::corrupt, "it has no settings table");

    if (!prepare(a, "PRAGMA table_info(settings)", st, "reading the schema")) return false;
    // (name, primary key) in column order.
    const std::pair<std::string_view, bool> expected[] = {{"key", true}, {"kind", false}, {"value", false}};
    size_t n = 0;
    bool match = true;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      bool pk = sqlite3_column_int(st.get(), 5) != 0;
      match = match && n < std::size(expected) && column_text(st.get(), 1) == expected[n].first && pk == expected[n].second;
      ++n;
    }
    if (rc != SQLITE_DONE) return fail_sqlite(a, rc, "reading the schema");
    return (match && n == std::size(expected)) || fail(a, Failure::corrupt, "its settings table has other columns");
  }

  static bool load(Attempt& a) {
    Stmt st;
    if (!prepare(a, "SELECT key, kind, value FROM settings", st, "reading settings")) return false;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      std::string key(column_text(st.get(), 0));
      if (auto value = read_value(st.get(), 1, 2)) {
        a.cache.insert_or_assign(std::move(key), Slot{std::move(*value), true});
      } else if (a.skipped_rows++ == 0) {
        a.first_skipped_key = std::move(key);
      }
    }
    return rc == SQLITE_DONE || fail_sqlite(a, rc, "reading settings");
  }

  enum class Mode {
    read_write,
    read_only,  // still reads a -wal left by a killed run, but needs a -shm it can open or make
    immutable,  // reads the main file alone: works where no side file can be made at all
  };

  // Checks only read until the file is known good, so a bad file is moved aside unchanged.
  // The read modes stop once the values are loaded.
  static Attempt attempt(const std::string& path, const char* vfs, Mode mode = Mode::read_write) {
    Attempt a;
    sqlite3* raw = nullptr;
    std::string name = mode == Mode::immutable ? immutable_uri(path) : path;
    int flags = mode == Mode::read_write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    if (mode == Mode::immutable) flags |= SQLITE_OPEN_URI;
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, vfs);
    a.db.reset(raw);
    if (rc != SQLITE_OK) {
      fail_sqlite(a, rc, "opening");
      return a;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, k_busy_timeout_ms);
    // Closing a WAL file checkpoints it into the main file; a rejected file must stay as found.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    bool has_table = false;
    if (!check_integrity(a) || !check_schema(a, has_table)) return a;
    if (has_table && !load(a)) return a;
    a.loaded = true;
    if (mode != Mode::read_write) return a;

    std::string journal;
    if (!query_text(a, "PRAGMA journal_mode = WAL", journal, "switching to WAL")) return a;
    if (journal != "wal") {
      fail(a, Failure::other, cat("cannot switch to WAL (journal mode stays '", journal, "')"));
      return a;
    }
    if (!exec(a, "PRAGMA synchronous = FULL", "setting synchronous")) return a;
    if (!has_table && !exec(a, k_create_sql, "creating the settings table")) return a;
    if (!prepare(a, k_upsert_sql, a.upsert, "preparing writes")) return a;
    // Opening can succeed where writing cannot (a read-only -shm): find out now, not at the first commit.
    if (!exec(a, "BEGIN IMMEDIATE", "checking it can be written") || !exec(a, "ROLLBACK", "checking it can be written")) return a;
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return a;
  }

  // Renames path and its side files to "<path>.corrupt-<n>"; the new name, or nullopt.
  static std::optional<std::string> move_aside(const std::string& path, std::string& why) {
    std::string dest;
    for (int n = 1; n < 100000; ++n) {
      dest = cat(path, ".corrupt-", std::to_string(n));
      if (!exists(dest)) break;
    }
    if (exists(dest)) {
      why = "every '.corrupt-<n>' name is taken";
      return std::nullopt;
    }
    if (std::rename(path.c_str(), dest.c_str()) != 0) {
      why = cat("cannot rename it to '", dest, "': ", std::strerror(errno));
      return std::nullopt;
    }
    // A -wal left behind would be replayed into the new file.
    for (const char* suffix : k_side_files) {
      std::string side = path + suffix;
      if (exists(side) && std::rename(side.c_str(), (dest + suffix).c_str()) != 0) {
        why = cat("moved it to '", dest, "' but cannot move '", side, "': ", std::strerror(errno));
        return std::nullopt;
      }
    }
    return dest;
  }

  static void adopt(SettingsStore& store, Attempt& a, const std::string& path) {
    if (a.skipped_rows > 0) {
      log::warning(cat("settings: ignored ", std::to_string(a.skipped_rows), " unreadable value(s) in '", path,
                       "' (first key '", a.first_skipped_key, "')"));
    }
    if (a.loaded) store.cache_ = std::move(a.cache);
    if (a.failure != Failure::none) return;
    store.path_ = path;
    store.db_ = a.db.release();
    store.upsert_ = a.upsert.release();
  }
};

std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& path, const char* vfs) {
  using Mode = Opener::Mode;
  std::unique_ptr<SettingsStore> store(new SettingsStore());
  const std::string unsaved = "progress made in this session will not be saved";
  if (path.empty()) {
    log::error(cat("settings: no file given; ", unsaved));
    return store;
  }
  struct stat st;
  bool existed = ::stat(path.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) {
    log::error(cat("settings: '", path, "' is a folder, not a settings file; ", unsaved));
    return store;
  }
  if (existed && !S_ISREG(st.st_mode)) {
    log::error(cat("settings: '", path, "' is not a regular file; ", unsaved));
    return store;
  }

  Opener::Attempt a = Opener::attempt(path, vfs);
  std::string write_reason = a.reason;
  // A file that cannot be opened for writing may still be read: the saved values are used.
  for (Mode mode : {Mode::read_only, Mode::immutable}) {
    if (!existed || a.loaded || a.failure != Failure::other) break;
    Opener::Attempt r = Opener::attempt(path, vfs, mode);
    // The main file alone may be mid-checkpoint: with a -wal beside it, only a read that saw
    // the -wal may call the store corrupt.
    struct stat wal;
    bool has_wal = ::stat((path + "-wal").c_str(), &wal) == 0 && (!S_ISREG(wal.st_mode) || wal.st_size > 0);
    if (!r.loaded && mode == Mode::immutable && has_wal) break;
    if (r.loaded || r.failure == Failure::corrupt) {
      r.failure = r.loaded ? Failure::other : Failure::corrupt;
      if (r.loaded) r.reason = write_reason;
      a = std::move(r);
    }
  }

  // Only a file SQLite itself rejects is moved aside; one that read fine never is.
  if (existed && !a.loaded && a.failure == Failure::corrupt) {
    std::string reason = a.reason;
    a = Opener::Attempt();  // closes the file before it is renamed
    std::string why;
    if (auto dest = Opener::move_aside(path, why)) {
      log::error(cat("settings: '", path, "' is corrupt (", reason, "); moved it to '", *dest,
                     "' and started with empty settings"));
      a = Opener::attempt(path, vfs);
    } else {
      log::error(cat("settings: '", path, "' is corrupt (", reason, ") and ", why, "; ", unsaved));
      return store;
    }
  }

  Opener::adopt(*store, a, path);
  if (a.failure == Failure::none) return store;
  if (a.loaded) {
    log::error(cat("settings: '", path, "' cannot be written (", a.reason, "); its saved values are used, but ", unsaved));
  } else if (existed) {
    log::error(cat("settings: cannot read '", path, "' (", a.reason, "); it is left as it is and ", unsaved));
  } else {
    log::error(cat("settings: cannot create '", path, "' (", a.reason, "); ", unsaved));
  }
  return store;
}

std::unique_ptr<SettingsStore> SettingsStore::open_in_memory() {
  return std::unique_ptr<SettingsStore>(new SettingsStore());
}

SettingsStore::~SettingsStore() {
  commit();
  sqlite3_finalize(upsert_);
  sqlite3_close_v2(db_);
}

int SettingsStore::get_int(std::string_view key, int fallback) const {
  auto it = cache_.find(key);
  auto v = it == cache_.end() ? nullptr : std::get_if<int>(&it->second.value);
  return v ? *v : fallback;
}

float SettingsStore::get_float(std::string_view key, float fallback) const {
  auto it = cache_.find(key);
  auto v = it == cache_.end() ? nullptr : std::get_if<float>(&it->second.value);
  return v ? *v : fallback;
}

std::string SettingsStore::get_string(std::string_view key, std::string_view fallback) const {
  auto it = cache_.find(key);
  auto v = it == cache_.end() ? nullptr : std::get_if<std::string>(&it->second.value);
  return v ? *v : std::string(fallback);
}

void SettingsStore::set_int(std::string_view key, int value) { set_value(key, value); }

void SettingsStore::set_float(std::string_view key, float value) {
  // SQLite would store NaN as NULL, so it could never be read back.
  if (std::isnan(value)) {
    log::error(cat("settings: refused to store NaN for '", key, "'; it keeps its old value"));
    return;
  }
  set_value(key, value);
}

void SettingsStore::set_string(std::string_view key, std::string_view value) { set_value(key, std::string(value)); }

bool SettingsStore::has_key(std::string_view key) const { return cache_.find(key) != cache_.end(); }

std::vector<SettingsStore::Entry> SettingsStore::entries() const {
  std::vector<Entry> out;
  out.reserve(cache_.size());
  for (const auto& [key, slot] : cache_) out.push_back(Entry{key, slot.value});
  return out;
}

const std::string& SettingsStore::path() const { return path_; }

void SettingsStore::set_value(std::string_view key, Value value) {
  auto it = cache_.find(key);
  // Sliders set the same value every frame: unchanged values are not written again.
  if (it != cache_.end() && same_value(it->second.value, value)) return;
  bool saved = db_ == nullptr;  // memory only: nothing to write later
  bool was_pending = it != cache_.end() && !it->second.saved;
  if (!saved && !was_pending) ++pending_;
  if (it == cache_.end()) {
    cache_.emplace(std::string(key), Slot{std::move(value), saved});
  } else {
    it->second = Slot{std::move(value), saved};
  }
}

bool SettingsStore::exec(const char* sql, std::string& error) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  error = sqlite3_errmsg(db_);
  return false;
}

bool SettingsStore::write(const std::string& key, const Value& value, std::string& error) {
  bind_text(upsert_, 1, key);
  sqlite3_bind_int(upsert_, 2, int(value.index()));
  if (auto i = std::get_if<int>(&value)) sqlite3_bind_int(upsert_, 3, *i);
  if (auto f = std::get_if<float>(&value)) sqlite3_bind_double(upsert_, 3, double(*f));
  if (auto s = std::get_if<std::string>(&value)) bind_text(upsert_, 3, *s);
  int rc = sqlite3_step(upsert_);
  if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  return rc == SQLITE_DONE;
}

bool SettingsStore::commit() {
  if (!upsert_ || pending_ == 0) return true;
  std::string error;
  const std::string* failed_key = nullptr;
  bool ok = exec("BEGIN IMMEDIATE", error);
  if (ok) {
    for (auto& [key, slot] : cache_) {
      if (slot.saved) continue;
      if (!write(key, slot.value, error)) {
        failed_key = &key;
        ok = false;
        break;
      }
    }
    // COMMIT is synced to the WAL before it returns (synchronous = FULL).
    if (ok) ok = exec("COMMIT", error);
    if (!ok && !sqlite3_get_autocommit(db_)) {
      std::string ignored;
      exec("ROLLBACK", ignored);
    }
  }
  if (!ok) {
    if (!commit_failing_) {
      log::error(cat("settings: could not save ", std::to_string(pending_), " changed value(s)",
                     failed_key ? cat(" (at '", *failed_key, "')") : std::string(), " to '", path_, "' (", error,
                     "); they are kept for this session and saved again at the next frame"));
    }
    commit_failing_ = true;
    return false;
  }
  if (commit_failing_) log::info(cat("settings: saving to '", path_, "' works again; every pending value is saved"));
  commit_failing_ = false;
  for (auto& [key, slot] : cache_) slot.saved = true;
  pending_ = 0;
  ++commits_;
  return true;
}

}  // namespace sl
