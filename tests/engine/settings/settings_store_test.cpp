/*
 * Takes SettingsStore through the life of its file: write, commit or destroy, reopen and compare.
 * Most tests close the first store before opening the path again, because only a second store
 * shows what reached the file. Damaged files are built from raw bytes or with plain SQLite, device
 * failures come from a custom VFS or a file size limit, and sudden death from a forked child that
 * is killed. The log capture is shared by the whole process, so it is cleared before each test and
 * its counts are part of the checks.
 */
#include "engine/settings/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace sl {

// Readable failure output for entries() comparisons.
void PrintTo(const SettingsStore::Entry& e, std::ostream* os) {
  *os << '"' << e.key << "\" = ";
  // Prints whichever type the value holds; PrintToString also quotes and escapes strings, so a NUL
  // inside one stays visible.
  std::visit([os](const auto& v) { *os << testing::PrintToString(v); }, e.value);
}

namespace {

namespace fs = std::filesystem;
using Value = SettingsStore::Value;
using Entry = SettingsStore::Entry;

// A file that cannot be opened reads as an empty string, so comparing with known non-empty content
// also catches a file that is not there.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Searches every line captured since the last clear_captured(), so clear the log first when a
// message must come from one particular step.
bool logged(std::string_view needle) {
  for (const std::string& line : log::captured()) {
    if (line.find(needle) != std::string::npos) return true;
  }
  return false;
}

// Runs SQL on a file with SQLite directly, to build files the store did not write.
void run_sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT returns from this helper only; the calling test carries on.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // sqlite3_free accepts null, so the case without an error needs no check.
  sqlite3_free(err);
  sqlite3_close(db);
}

// The variant holds one type, so exactly one of the three branches writes.
void set_value(SettingsStore& store, const Entry& e) {
  // An empty key goes in as a default view, whose data() is null.
  std::string_view key = e.key.empty() ? std::string_view() : std::string_view(e.key);
  if (auto i = std::get_if<int>(&e.value)) store.set_int(key, *i);
  if (auto f = std::get_if<float>(&e.value)) store.set_float(key, *f);
  // An empty string also goes in with a null data(). SQLite binds a null text pointer as NULL, so
  // the store has to keep an empty value apart from no value.
  if (auto s = std::get_if<std::string>(&e.value)) store.set_string(key, s->empty() ? std::string_view() : *s);
}

// Each test gets its own folder under /tmp and an empty log capture.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/scopeline-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr) << std::strerror(errno);
    dir_ = tmpl;
    log::clear_captured();
  }
  void TearDown() override {
    std::error_code ec;
    // Folders get their owner permissions back first, since remove_all cannot empty a folder it
    // may not enter or write to.
    for (const auto& e : fs::recursive_directory_iterator(dir_, ec)) {
      if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir_, ec);
  }
  std::string file(std::string_view name) const { return dir_ + "/" + std::string(name); }

  std::string dir_;
};

TEST_F(SettingsStoreTest, ValuesOfEveryTypeSurviveReopen) {
  // The values sit at the edges of each type: both int limits, signed zero, infinities, the
  // smallest and largest floats, empty text, and NUL bytes inside a key and a value.
  const std::vector<Entry> written = {
      {"coins", INT_MAX},
      {"debt", INT_MIN},
      {"zero", 0},
      {"volume", 0.75f},
      {"neg_zero", -0.0f},
      {"far", std::numeric_limits<float>::infinity()},
      {"near", -std::numeric_limits<float>::infinity()},
      {"tiny", std::numeric_limits<float>::denorm_min()},
      {"huge", std::numeric_limits<float>::max()},
      {"name", std::string("Agent \xE2\x98\x83 h\xC3\xA9llo")},
      {"empty", std::string()},
      {"", std::string("the empty key")},
      {"nul", std::string("a\0b", 3)},
      {std::string("k\0ey", 4), 5},
      {"briefing", std::string(100000, 'x')},
  };
  const std::string path = file("settings.db");
  {
    // Nothing in this scope calls commit(), so destroying the store has to save the pending
    // values.
    auto store = SettingsStore::open(path);
    EXPECT_EQ(store->path(), path);
    store->set_string("volume", "loud");  // replaced below by a float: the type changes
    for (const Entry& e : written) set_value(*store, e);
  }
  auto store = SettingsStore::open(path);
  std::vector<Entry> expected = written;
  // entries() has to come back in ascending byte order of the keys, whatever order they were
  // written in.
  std::sort(expected.begin(), expected.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  EXPECT_EQ(store->entries(), expected);
  // -0.0f equals 0.0f, so the comparison above cannot see a lost sign.
  EXPECT_TRUE(std::signbit(store->get_float("neg_zero", 1.0f)));
  EXPECT_EQ(store->get_string("volume", "fallback"), "fallback");
  EXPECT_EQ(log::error_count(), 0);
  EXPECT_EQ(log::warning_count(), 0);
}

TEST_F(SettingsStoreTest, AbsentKeysAndOtherTypesReadAsFallback) {
  enum class Read { as_int, as_float, as_string };
  struct Case {
    const char* key;
    Read read;
  };
  // No read converts: the string "12" is not the int 12, 2.5 is not cut to 2, and the int 12 is
  // not widened to 12.0.
  const Case cases[] = {
      {"absent", Read::as_int}, {"absent", Read::as_float}, {"absent", Read::as_string},
      {"an_int", Read::as_float}, {"an_int", Read::as_string},
      {"a_float", Read::as_int}, {"a_float", Read::as_string},
      {"a_number_string", Read::as_int}, {"a_number_string", Read::as_float},
      {"was_int_now_string", Read::as_int},
  };
  const std::string path = file("settings.db");
  {
    auto store = SettingsStore::open(path);
    store->set_int("an_int", 12);
    store->set_float("a_float", 2.5f);
    store->set_string("a_number_string", "12");
    store->set_int("was_int_now_string", 4);
    store->set_string("was_int_now_string", "four");
  }
  auto store = SettingsStore::open(path);  // mismatches must hold for loaded values too
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A key of another type still counts as present; only the typed read falls back.
    EXPECT_EQ(store->has_key(c.key), std::string_view(c.key) != "absent");
    switch (c.read) {
      case Read::as_int:
        // Each read runs twice, with the default fallback and with a given one, so a stored value
        // cannot pass by happening to equal one of them.
        EXPECT_EQ(store->get_int(c.key), 0);
        EXPECT_EQ(store->get_int(c.key, -7), -7);
        break;
      case Read::as_float:
        EXPECT_EQ(store->get_float(c.key), 0.0f);
        EXPECT_EQ(store->get_float(c.key, -7.5f), -7.5f);
        break;
      case Read::as_string:
        EXPECT_EQ(store->get_string(c.key), "");
        EXPECT_EQ(store->get_string(c.key, "none"), "none");
        break;
    }
  }
}

TEST_F(SettingsStoreTest, KeysAndValuesHoldingSqlRoundTrip) {
  const char* texts[] = {
      "'",  "\"", "'; DROP TABLE settings; --", "Robert'); DELETE FROM settings; --",
      "%",  "_",  "?1", ":name", "@x", "$y", "\\", "line\nbreak", "a' OR '1'='1",
  };
  const std::string path = file("settings.db");
  {
    auto store = SettingsStore::open(path);
    // Each text serves as key and as value, so quotes, wildcards and parameter markers go through
    // both places.
    for (const char* t : texts) store->set_string(t, t);
  }
  auto store = SettingsStore::open(path);
  // The count shows that no text ran as SQL and removed rows, and that no two keys were merged.
  EXPECT_EQ(store->entries().size(), std::size(texts));
  for (const char* t : texts) EXPECT_EQ(store->get_string(t, "missing"), t) << t;
  EXPECT_EQ(log::error_count(), 0);
}

TEST_F(SettingsStoreTest, NanIsRefusedAndInfinityKept) {
  const std::string path = file("settings.db");
  {
    auto store = SettingsStore::open(path);
    store->set_float("aim", 1.5f);
    // SQLite stores a NaN as NULL, so it could not be read back. The write is refused before it
    // can disturb the 1.5 already there.
    store->set_float("aim", std::nanf(""));
    store->set_float("fresh", std::nanf(""));
    // One error for each refused write, whether or not the key existed.
    EXPECT_EQ(log::error_count(), 2);
    EXPECT_TRUE(logged("'aim'"));
    EXPECT_EQ(store->get_float("aim"), 1.5f);
    EXPECT_FALSE(store->has_key("fresh"));
    store->set_float("range", std::numeric_limits<float>::infinity());
  }
  auto store = SettingsStore::open(path);
  EXPECT_EQ(store->get_float("aim"), 1.5f);
  EXPECT_FALSE(store->has_key("fresh"));
  EXPECT_EQ(store->get_float("range"), std::numeric_limits<float>::infinity());
}

TEST_F(SettingsStoreTest, StoresOnDifferentFilesAreIndependent) {
  auto a = SettingsStore::open(file("a.db"));
  auto b = SettingsStore::open(file("b.db"));
  auto m = SettingsStore::open_in_memory();
  a->set_int("level", 1);
  b->set_int("level", 2);
  m->set_int("level", 3);
  // Both files are closed here and opened again below. The in-memory store has no file to come
  // back from, so it stays open.
  a.reset();
  b.reset();
  EXPECT_EQ(SettingsStore::open(file("a.db"))->get_int("level"), 1);
  EXPECT_EQ(SettingsStore::open(file("b.db"))->get_int("level"), 2);
  EXPECT_EQ(m->get_int("level"), 3);
  EXPECT_EQ(m->path(), "");
}

// A pipe may deliver fewer bytes than asked for, so this loops until n have arrived. An
// interrupted read is tried again; end of file or an error returns false, and a partly read value
// is not to be used.
bool read_all(int fd, void* buf, size_t n) {
  auto p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t got = ::read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= size_t(got);
  }
  return true;
}

// A child writes one frame at a time (a key of its own and "last") and acknowledges each
// frame after its commit; it is killed mid-run. Every acknowledged frame must be there, and no
// frame may be there in part: the frame after "last" left no key behind.
TEST_F(SettingsStoreTest, WriterKilledMidRunKeepsEveryCommittedFrameWhole) {
  const std::string path = file("settings.db");
  const int kill_after = 150;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Child: no gtest, no exit handlers (ASan's leak check would run on a normal exit).
    ::close(fds[0]);
    // The store is opened after the fork, because an SQLite connection must not be carried from
    // one process into another.
    auto store = SettingsStore::open(path);
    for (int i = 0; i < 1000000; ++i) {
      // The value depends on the key, for example k2 holds 2 * 7 + 3 = 17, so a row with another
      // frame's value is noticed.
      store->set_int("k" + std::to_string(i), i * 7 + 3);
      store->set_int("last", i);
      // The commit must come before the acknowledgement. The other way round, the parent could
      // count a frame that was never written.
      if (!store->commit()) ::_exit(3);
      if (::write(fds[1], &i, sizeof i) != ssize_t(sizeof i)) ::_exit(2);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  // Starts at -1 so that the first frame, number 0, passes the acked + 1 check below.
  int acked = -1;
  int n;
  // Ends at end of file, which comes once the child is dead and the pipe is drained. That needs
  // the parent's own write end closed first; otherwise the last read would wait for ever.
  while (read_all(fds[0], &n, sizeof n)) {
    EXPECT_EQ(n, acked + 1);
    acked = n;
    // The child keeps running until the signal lands, so acknowledgements beyond 150 may still
    // arrive and are counted.
    if (acked == kill_after) ::kill(pid, SIGKILL);
  }
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // An exit by itself, with status 0, 2 or 3, would mean the kill never interrupted a running
  // writer, and the test would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended before the kill";
  ASSERT_GE(acked, kill_after);

  auto store = SettingsStore::open(path);
  EXPECT_EQ(log::error_count(), 0);
  EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
  const int last = store->get_int("last", -1);
  // The file may be ahead of the acknowledgements: the child can die after a commit and before its
  // write to the pipe.
  EXPECT_GE(last, acked);
  for (int i = 0; i <= last; ++i) {
    ASSERT_EQ(store->get_int("k" + std::to_string(i), -1), i * 7 + 3) << "k" << i;
  }
  // Each frame writes its own key before "last", so a frame saved in part would show as a key
  // numbered one above "last".
  EXPECT_FALSE(store->has_key("k" + std::to_string(last + 1))) << "half a frame was committed";
}

// The writes of one frame are one commit: many keys, then one commit() (as the app does at the
// end of a frame); unchanged values and empty frames cost nothing; a write killed before its
// commit is lost whole, and what was committed before stays.
TEST_F(SettingsStoreTest, WritesOfAFrameAreOneCommit) {
  const std::string path = file("settings.db");
  {
    auto store = SettingsStore::open(path);
    for (int i = 0; i < 35; ++i) store->set_int("default_" + std::to_string(i), i);
    // Writes only gather in memory; the counter moves when commit() has something to save.
    EXPECT_EQ(store->commits(), 0);
    EXPECT_EQ(store->get_int("default_34"), 34) << "reads see a write before its commit";
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(store->commits(), 1);
    // With nothing pending, commit() succeeds and the count stays at 1.
    EXPECT_TRUE(store->commit());
    store->set_int("default_3", 3);  // unchanged
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(store->commits(), 1);
    store->set_int("default_3", 30);
    store->set_float("volume", 0.5f);
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(store->commits(), 2);
  }
  auto store = SettingsStore::open(path);
  // The 35 defaults plus "volume" make 36; rewriting default_3 adds no row.
  EXPECT_EQ(store->entries().size(), 36u);
  EXPECT_EQ(store->get_int("default_3"), 30);

  // A frame whose writes never reached commit() before a kill -9 leaves no trace.
  store.reset();
  // The parent's store is closed before the fork, so the child does not inherit an open SQLite
  // connection.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // SIGKILL lets no destructor run. A normal end of this scope would save both writes and defeat
    // the test.
    auto child = SettingsStore::open(path);
    child->set_int("default_3", -1);
    child->set_int("uncommitted", 1);
    ::raise(SIGKILL);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  store = SettingsStore::open(path);
  EXPECT_EQ(store->get_int("default_3"), 30);
  EXPECT_FALSE(store->has_key("uncommitted"));
}

// Writes a store with enough keys to span many pages, then closes it.
void make_store(const std::string& path) {
  auto store = SettingsStore::open(path);
  // 300 values of 200 bytes are 60,000 bytes of text, so at least 15 pages of 4096 bytes. The
  // damaged_page case relies on there being more than three.
  for (int i = 0; i < 300; ++i) store->set_string("mission." + std::to_string(i), std::string(200, char('a' + i % 26)));
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideAndReplacedByEmptyStore) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"garbage", [](const std::string& p) { write_bytes(p, std::string(5000, 'G') + "not a database"); }},
      {"garbage_with_wal",
       [](const std::string& p) {
         write_bytes(p, "SQLite format 2 but not really");
         // The side file has to move together with the main file; the check after the reopen
         // compares its bytes too.
         write_bytes(p + "-wal", "leftover wal bytes");
       }},
      {"foreign_table", [](const std::string& p) { run_sql(p, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('x', 1);"); }},
      {"other_columns", [](const std::string& p) { run_sql(p, "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT);"); }},
      {"key_not_primary", [](const std::string& p) { run_sql(p, "CREATE TABLE settings(key TEXT, kind INTEGER, value);"); }},
      {"damaged_page",
       [](const std::string& p) {
         make_store(p);
         std::string bytes = read_bytes(p);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // Overwrites bytes 4096 to 12287, which are pages 2 and 3. Page 1, with the file header
         // and the start of the schema, stays whole, so the file still looks like a settings store
         // at first.
         std::fill(bytes.begin() + 4096, bytes.begin() + 3 * 4096, '\xA5');
         write_bytes(p, bytes);
       }},
      // A page no table uses: only the integrity check notices.
      {"orphan_page",
       [](const std::string& p) {
         make_store(p);
         std::string bytes = read_bytes(p);
         // The step through uint8_t matters where char is signed: a byte of 0x80 or above would
         // otherwise spread its sign over the upper bits.
         auto at = [&](size_t i) { return uint32_t(uint8_t(bytes[i])); };
         // SQLite keeps the page count of the file at header offset 28, as four bytes with the
         // highest first.
         uint32_t pages = at(28) << 24 | at(29) << 16 | at(30) << 8 | at(31);
         ASSERT_EQ(bytes.size(), size_t(pages) * 4096);
         // The count and the file length grow by the same one page, so the two still agree and
         // only the unused page is wrong.
         ++pages;
         // Writes the count back highest byte first, with shifts of 24, 16, 8 and 0.
         for (int i = 0; i < 4; ++i) bytes[28 + i] = char(pages >> (24 - 8 * i));
         bytes.append(4096, '\0');
         write_bytes(p, bytes);
       }},
      {"truncated",
       [](const std::string& p) {
         make_store(p);
         std::string bytes = read_bytes(p);
         fs::resize_file(p, bytes.size() / 2);
       }},
      // Foreign WAL file with frames not yet in the main file: closing it normally would
      // checkpoint them into the main file and delete the -wal.
      {"foreign_table_in_wal",
       [](const std::string& p) {
         const std::string src = p + ".src";
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(src.c_str(), &db), SQLITE_OK);
         sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE scores(n INTEGER); INSERT INTO scores VALUES(1);",
                      nullptr, nullptr, nullptr);
         // Shows that the frames are still in the side file; without it the copies below would not
         // test what the case is named for.
         ASSERT_TRUE(fs::exists(src + "-wal"));
         // Both copies are made while the connection is open, because closing the last connection
         // checkpoints the WAL and deletes it.
         fs::copy_file(src, p);
         fs::copy_file(src + "-wal", p + "-wal");
         sqlite3_close(db);
         fs::remove(src);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the messages checked below belong to this file and not to the one
    // before.
    log::clear_captured();
    const std::string path = file(std::string(c.name) + ".db");
    c.make(path);
    // Taken before the store opens the file, because what is moved aside must match it byte for
    // byte.
    const std::string original = read_bytes(path);
    const bool had_wal = fs::exists(path + "-wal");
    const std::string original_wal = had_wal ? read_bytes(path + "-wal") : "";
    {
      auto store = SettingsStore::open(path);
      EXPECT_GE(log::error_count(), 1);
      EXPECT_TRUE(logged(path + "' is corrupt")) << "no error naming the file";
      EXPECT_TRUE(logged(path + ".corrupt-1")) << "no error naming where it went";
      EXPECT_EQ(store->path(), path);
      EXPECT_TRUE(store->entries().empty());
      // Shows that the empty replacement is a working store on disk; the reopen below reads this
      // value back.
      store->set_int("after", 9);
    }
    EXPECT_EQ(read_bytes(path + ".corrupt-1"), original);
    if (had_wal) {
      // The WAL keeps its "-wal" ending after the new name, which is where SQLite looks for it, so
      // the pair can still be opened together.
      EXPECT_EQ(read_bytes(path + ".corrupt-1-wal"), original_wal);
    }

    log::clear_captured();
    auto reopened = SettingsStore::open(path);
    EXPECT_EQ(log::error_count(), 0);
    EXPECT_EQ(reopened->get_int("after"), 9);
    // The replacement must open as a healthy store and not be moved aside in its turn.
    EXPECT_FALSE(fs::exists(path + ".corrupt-2"));
  }
}

TEST_F(SettingsStoreTest, MovedAsideFileTakesFirstFreeNumber) {
  const std::string path = file("settings.db");
  write_bytes(path + ".corrupt-1", "an older casualty");
  write_bytes(path, "first garbage");
  // The returned store is destroyed at the end of this statement, so the file is closed before the
  // next garbage is written over it.
  SettingsStore::open(path);
  write_bytes(path, "second garbage");
  SettingsStore::open(path);
  EXPECT_EQ(read_bytes(path + ".corrupt-1"), "an older casualty");
  EXPECT_EQ(read_bytes(path + ".corrupt-2"), "first garbage");
  EXPECT_EQ(read_bytes(path + ".corrupt-3"), "second garbage");
}

TEST_F(SettingsStoreTest, EmptyFileIsANewStore) {
  const std::string path = file("settings.db");
  write_bytes(path, "");
  // The temporary store lives until the semicolon and saves as it goes, so the next line can
  // already read the 40.
  SettingsStore::open(path)->set_int("coins", 40);
  EXPECT_EQ(SettingsStore::open(path)->get_int("coins"), 40);
  EXPECT_EQ(log::error_count(), 0);
  EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
}

TEST_F(SettingsStoreTest, UnreadableRowsAreSkippedWithoutDiscardingTheFile) {
  const std::string path = file("settings.db");
  // The table has the columns the store accepts, so the file is kept; only single rows are wrong.
  // 4294967296 is 2^32, too big for an int, and the kind 9 row has no type to be read as.
  run_sql(path,
          "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
          "INSERT INTO settings VALUES('good', 0, 5);"
          "INSERT INTO settings VALUES('int_as_text', 0, 'five');"
          "INSERT INTO settings VALUES('int_too_big', 0, 4294967296);"
          "INSERT INTO settings VALUES('float_null', 1, NULL);"
          "INSERT INTO settings VALUES('string_as_blob', 2, x'00ff');"
          "INSERT INTO settings VALUES('unknown_kind', 9, 1);");
  auto store = SettingsStore::open(path);
  EXPECT_EQ(log::error_count(), 0);
  // Five rows are skipped with a single warning, not one each.
  EXPECT_EQ(log::warning_count(), 1);
  EXPECT_EQ(store->entries(), (std::vector<Entry>{{"good", 5}}));
  EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
  // The skipped row is still in the file under this primary key, so saving has to replace it; a
  // plain insert would hit the key's uniqueness.
  store->set_float("float_null", 0.5f);
  store.reset();
  EXPECT_EQ(SettingsStore::open(path)->get_float("float_null"), 0.5f);
}

// Expects the log not to have been cleared since the store was opened, as it looks for the message
// that names the path. The write and read then show that the store still works for the session.
void expect_memory_only(SettingsStore& store, const std::string& path) {
  EXPECT_EQ(store.path(), "");
  EXPECT_TRUE(logged(path));
  EXPECT_TRUE(logged("will not be saved"));
  store.set_int("coins", 3);
  EXPECT_EQ(store.get_int("coins"), 3);
}

TEST_F(SettingsStoreTest, FolderThatCannotHoldFilesFallsBackToMemory) {
  write_bytes(file("plain"), "a file, not a folder");
  // The path runs through a regular file, so neither the store nor its folder can be created
  // there.
  const std::string path = file("plain") + "/settings.db";
  auto store = SettingsStore::open(path);
  EXPECT_GE(log::error_count(), 1);
  expect_memory_only(*store, path);
  EXPECT_EQ(read_bytes(file("plain")), "a file, not a folder");
}

// An SQLite VFS over the system one that injects the failures a device shows: a read-only
// mount (files open read-only, nothing can be created) or a file name that cannot be opened
// (no free inodes for a new side file, a file this user may not read). Works as root too.
class FaultyVfs {
 public:
  static constexpr const char* k_name = "scopeline-faulty";
  // Starts from a copy of the default VFS, so everything except opening files behaves as the
  // system's does.
  FaultyVfs() {
    base_ = sqlite3_vfs_find(nullptr);
    vfs_ = *base_;
    vfs_.zName = k_name;
    // xOpen is a plain function pointer, so the object is reached through pAppData. The pointer to
    // the next VFS is cleared because SQLite links its own list through that field.
    vfs_.pAppData = this;
    vfs_.pNext = nullptr;
    vfs_.xOpen = &FaultyVfs::open;
    // The 0 keeps this from becoming the default VFS: only stores opened with k_name see the
    // failures.
    sqlite3_vfs_register(&vfs_, 0);
  }
  // SQLite holds a pointer to vfs_ until this runs, so stores opened through it must be closed
  // first. The tests declare the VFS before the store, which gives that order.
  ~FaultyVfs() { sqlite3_vfs_unregister(&vfs_); }
  // A copy would carry a pAppData that points to the other object, and its vfs_ would not be the
  // registered one.
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  bool read_only_mount = false;
  std::vector<std::string> cannot_open;  // name suffixes, e.g. "-wal"; "settings.db" for the file itself
  int open_errno = EACCES;               // why they cannot, as the system would say

 private:
  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    auto& self = *static_cast<FaultyVfs*>(vfs->pAppData);
    // SQLite passes a null name for temporary files; they become an empty view here and are not
    // counted as new files on the mount below.
    std::string_view n = name ? std::string_view(name) : std::string_view();
    for (const std::string& suffix : self.cannot_open) {
      if (!n.ends_with(suffix)) continue;
      // errno is left as a failed system call would leave it, for code that reports the reason.
      errno = self.open_errno;
      return SQLITE_CANTOPEN;
    }
    // Only requests to write are changed; a file asked for read-only goes straight through.
    if (self.read_only_mount && name && (flags & SQLITE_OPEN_READWRITE)) {
      if (::access(name, F_OK) != 0) {  // nothing new can be made
        errno = EROFS;
        return SQLITE_CANTOPEN;
      }
      // An existing file still opens, but read-only, as on a real read-only mount. The create flag
      // goes too, since SQLite allows it only together with read-write.
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    // The base gets its own structure and not vfs_, because the pAppData in vfs_ now points to
    // this object.
    return self.base_->xOpen(self.base_, name, file, flags, out_flags);
  }

  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
};

// The names in a folder, to show nothing was moved aside.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  // Directory order is unspecified, so the names are sorted to give a stable result.
  std::sort(out.begin(), out.end());
  return out;
}

// An intact store that cannot be written is read, used read-only and left exactly as it is,
// with one message saying progress will not be saved. Never moved aside as corrupt.
TEST_F(SettingsStoreTest, IntactStoreThatCannotBeWrittenIsUsedReadOnly) {
  FaultyVfs vfs;
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> inject;
    bool values_readable;  // false: the file itself cannot be opened, so only defaults remain
  };
  const Case cases[] = {
      {"wal_is_a_folder", [](const std::string& p) { ASSERT_EQ(::mkdir((p + "-wal").c_str(), 0755), 0); }, true},
      {"shm_is_a_folder", [](const std::string& p) { ASSERT_EQ(::mkdir((p + "-shm").c_str(), 0755), 0); }, true},
      {"no_inode_for_side_files",
       [&](const std::string&) {
         vfs.cannot_open = {"-wal", "-shm", "-journal"};
         vfs.open_errno = ENOSPC;
       },
       true},
      {"read_only_mount", [&](const std::string&) { vfs.read_only_mount = true; }, true},
      {"unreadable_file", [&](const std::string& p) { vfs.cannot_open = {p}; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases change the one shared VFS, so each starts without the failures of the case before
    // it.
    vfs.read_only_mount = false;
    vfs.cannot_open.clear();
    vfs.open_errno = EACCES;
    const std::string folder = file(c.name);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/settings.db";
    {
      // This store uses the default VFS and is closed before the injection, so the file on disk is
      // intact and complete.
      auto store = SettingsStore::open(path);
      store->set_int("total_coins", 98765);
      store->set_string("which_country", "here");
    }
    c.inject(path);
    // Read through a plain stream and not the VFS, so it works even in the case where SQLite
    // cannot open the file.
    const std::string bytes = read_bytes(path);

    log::clear_captured();
    auto store = SettingsStore::open(path, FaultyVfs::k_name);
    EXPECT_EQ(log::error_count(), 1) << "one clear message";
    EXPECT_TRUE(logged(path));
    EXPECT_TRUE(logged("progress made in this session will not be saved"));
    EXPECT_FALSE(logged("corrupt"));
    EXPECT_FALSE(store->saves());
    // Values may have been read from the file, yet path() is empty because nothing is saved to it.
    EXPECT_EQ(store->path(), "");
    // 98765 comes from the file; where the file itself cannot be opened, the fallback 10 shows.
    EXPECT_EQ(store->get_int("total_coins", 10), c.values_readable ? 98765 : 10);
    store->set_int("total_coins", 5);  // kept for the session only
    EXPECT_EQ(store->get_int("total_coins"), 5);
    // With no file to save to, commit() reports success, so a caller does not see a new failure
    // every frame.
    EXPECT_TRUE(store->commit());
    store.reset();
    // Compared as a bool so that a failure does not print the whole binary file.
    EXPECT_TRUE(read_bytes(path) == bytes) << "the store changed";
    for (const std::string& name : names_in(folder)) EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;

    // Once the fault is gone the saved values are all there.
    vfs.read_only_mount = false;
    vfs.cannot_open.clear();
    // Removes the empty folder that some cases put here, and does nothing when there is no such
    // name.
    fs::remove(path + "-wal");
    fs::remove(path + "-shm");
    log::clear_captured();
    auto healed = SettingsStore::open(path);
    EXPECT_EQ(log::error_count(), 0);
    EXPECT_EQ(healed->get_int("total_coins"), 98765);
    EXPECT_EQ(healed->get_string("which_country"), "here");
  }
}

TEST_F(SettingsStoreTest, ReadOnlyMountWithoutAStoreKeepsSettingsInMemory) {
  FaultyVfs vfs;
  vfs.read_only_mount = true;
  const std::string path = file("settings.db");
  // With no file to read either, the store starts empty and lives in memory, unlike the read-only
  // cases above that still show saved values.
  auto store = SettingsStore::open(path, FaultyVfs::k_name);
  EXPECT_EQ(log::error_count(), 1);
  EXPECT_TRUE(logged("cannot create '" + path));
  expect_memory_only(*store, path);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(SettingsStoreTest, FolderInPlaceOfTheStoreIsReported) {
  const std::string path = file("settings.db");
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  auto store = SettingsStore::open(path);
  EXPECT_EQ(log::error_count(), 1);
  EXPECT_TRUE(logged("is a folder, not a settings file"));
  expect_memory_only(*store, path);
  // The folder is left in place and not moved aside as a corrupt file would be.
  EXPECT_TRUE(fs::is_directory(path));
}

// Makes writes to regular files beyond `bytes` fail with EFBIG, as a full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // SIGXFSZ ends the process by default. It is ignored before the limit is set, so that an
    // oversized write returns an error instead.
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old_;
    // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again
    // without special rights.
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  // Lifts the limit before the signal gets its old handler back. The limit holds for the whole
  // process, test output sent to a file included, so keep the scope short.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_ = SIG_DFL;
};

TEST_F(SettingsStoreTest, FailedCommitKeepsValuesAndIsRetriedLater) {
  const std::string path = file("settings.db");
  auto store = SettingsStore::open(path);
  store->set_int("coins", 1);
  // Puts coins = 1 in the file first, so reading 250 at the end can come only from the later
  // retry.
  store->commit();
  {
    // With a limit of one byte, practically any write to the store's files fails.
    FileSizeLimit full(1);
    store->set_int("coins", 250);
    store->set_string("name", std::string(10000, 'n'));
    EXPECT_FALSE(store->commit());
    EXPECT_FALSE(store->commit());  // still failing: not logged again
  }
  EXPECT_EQ(log::error_count(), 1);
  // The two are coins and name, both still waiting after the failed commit.
  EXPECT_TRUE(logged("2 changed value(s)"));
  EXPECT_TRUE(logged(path));
  EXPECT_EQ(store->get_int("coins"), 250);

  // The same value again must not be skipped as unchanged for good: it never reached the file.
  store->set_int("coins", 250);
  // The limit is gone, so this saves everything still pending: name goes in as well, though it was
  // not set again.
  EXPECT_TRUE(store->commit());
  EXPECT_EQ(log::error_count(), 1);
  store.reset();
  auto reopened = SettingsStore::open(path);
  EXPECT_EQ(reopened->get_int("coins"), 250);
  EXPECT_EQ(reopened->get_string("name").size(), 10000u);
}

}  // namespace
}  // namespace sl
