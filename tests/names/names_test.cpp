// The game's designed names are declared once, in one names header per subsystem; these tests
// hold the declarations to the code. A declared message must have a receiver among the
// registered types, and a declared settings key a writer in the game's source, unless the lists
// below say why not (each entry is checked to still be needed). A key is written where one
// statement holds both a store write (set_int, set_float, set_string, or an *_if_absent default
// helper) and the key: its constant (keys::name, keys::name(...) for a built key) or, in a file
// whose literals are still to be swapped for the constants, its spelling in quotes. A declared
// tag must be carried by a content object or set by code, and a declared scene must have a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/type_info.h"
#include "support/source_scan.h"
#include "support/test_types.h"

namespace sl::test {
namespace {

const std::vector<std::string> k_names_headers = {"mission/names.h", "actors/names.h", "weapons/names.h",
                                                   "frontend/names.h"};
const std::vector<std::string> k_game_folders = {"mission", "actors", "weapons", "frontend", "promo", "app"};

// Declared messages whose receiver is, by design, nobody or not a reflected type.
const std::map<std::string, std::string> k_unreceived = {
    {"explode", "vehicles, paratroopers and rockets are not built yet"},
    {"damage", "vehicles and paratroopers are not built yet"},
    {"custom_start", "the tutorial manager is not built yet; the starter logs its absence"},
    {"update_rocket", "the rocket launcher is not built yet"},
    {"ShowIngameObjects", "the HUD's item-store return is not built yet"},
    {"Hide_Banner", "the banner is not built yet"},
    {"screen_change", "the banner is not built yet"},
    {"set_spawn_id", "the humvee's controller is not built yet; no receiver is required"},
    {"show_explosion", "the rockets' impact behaviour is not built yet; no receiver is required"},
    {"Active", "the rockets' impact behaviour is not built yet; no receiver is required"},
};

// Declared keys that nothing in the game writes.
const std::map<std::string, std::string> k_unwritten = {
    {"Music", "design: only read, by the on/off icon switch"},
    {"Sound", "design: only read, by the on/off icon switch"},
    {"HighScore", "design: only read, by the mission controller"},
    {"Tutorials", "design: only read, by the helicopter"},
    {"weapon_clipsize", "written by the upgrade rows through their weapon_name field, which this scan cannot follow"},
    {"weapon_damage", "written by the upgrade rows through their weapon_name field, which this scan cannot follow"},
    {"weapon_zoom", "written by the upgrade rows through their weapon_name field, which this scan cannot follow"},
    {"rocket_count", "written by the item store's purchase through its key parameter, which this scan cannot follow"},
    {"autoshoot_count", "the mission item controller is not built yet"},
    {"shield_count", "the mission item controller is not built yet"},
    {"SavedPos", "the level scroller is not built yet"},
    {"dev_rel", "the release-date check is not built yet"},
};

// Declared tags that no content object carries and no code sets.
const std::map<std::string, std::string> k_uncarried = {
    {"ads_obj", "the cross-promotion catalogue object is not built yet"},
    {"tut_manager", "the tutorial manager is not built yet; the starter logs its absence"},
    {"custom_banner", "the banner is not built yet"},
};

// Declared scenes with no scene file yet.
const std::map<std::string, std::string> k_sceneless = {
};

// Handlers that share a declared message's name but are another call, made by other senders.
const std::map<std::string, std::string> k_homonyms = {
    {"preloadingscene.start_loading", "the preloading scene's own step that shows its loading panel"},
};

struct Declared {
  std::string ident;     // the constant's or key function's name
  std::string spelling;  // the designed text; empty for a built key
  std::string type;      // a key's type, a message's argument type
  std::string header;
};

// The text without its comments; string and character literals are kept whole.
std::string strip_comments(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
      const bool line = text[i + 1] == '/';
      const size_t end = line ? text.find('\n', i) : text.find("*/", i + 2);
      if (end == std::string::npos) break;
      i = line ? end - 1 : end + 1;
      out += ' ';
    } else if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"') {
      // A raw string: R"delim( ... )delim"
      const size_t open = text.find('(', i);
      const size_t end = open == std::string::npos ? open : text.find(")" + text.substr(i + 2, open - i - 2) + "\"", open);
      if (end == std::string::npos) break;
      const size_t stop = end + (open - i - 2) + 2;
      out += text.substr(i, stop - i);
      i = stop - 1;
    } else if (c == '"' || c == '\'') {
      out += c;
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) out += text[i++];
        out += text[i];
      }
      if (i < text.size()) out += c;
    } else {
      out += c;
    }
  }
  return out;
}

// The declarations of one kind in the names headers. Every line that mentions the kind's type
// must be a declaration the pattern reads, so a differently written one cannot slip past.
std::vector<Declared> declarations(const std::string& mention, const std::vector<std::regex>& patterns) {
  std::vector<Declared> out;
  for (auto& f : source_files({"mission", "actors", "weapons", "frontend"})) {
    if (std::find(k_names_headers.begin(), k_names_headers.end(), f.path.string()) == k_names_headers.end()) continue;
    std::istringstream in(f.text);
    int line_no = 0;
    for (std::string l; std::getline(in, l);) {
      ++line_no;
      if (l.find(mention) == std::string::npos || l.rfind("//", 0) == 0) continue;
      std::smatch m;
      bool read = false;
      for (auto& p : patterns) {
        if (!std::regex_search(l, m, p)) continue;
        out.push_back({m[2].str(), m.size() > 3 ? m[3].str() : "", m[1].str(), f.path.string()});
        read = true;
        break;
      }
      EXPECT_TRUE(read) << f.path.string() << ":" << line_no << ": a declaration this test cannot read: " << l;
    }
  }
  return out;
}

std::vector<Declared> declared_messages() {
  return declarations("sl::Message<", {std::regex(R"re(sl::Message<([^>]*)>\s+(\w+)\{"([^"]+)"\})re")});
}

std::vector<Declared> declared_keys() {
  return declarations("SettingKey<", {std::regex(R"re(sl::SettingKey<([\w:]+)>\s+(\w+)\{"([^"]+)",\s*"[^"]+"\})re"),
                                      std::regex(R"re(sl::BuiltSettingKey<([\w:]+)>\s+(\w+)\()re")});
}

std::vector<Declared> declared_tags_and_scenes() {
  auto tags = declarations("sl::Tag ", {std::regex(R"re(sl::(Tag)\s+(\w+)\{"([^"]+)"\})re")});
  auto scenes = declarations("sl::SceneName ", {std::regex(R"re(sl::(SceneName)\s+(\w+)\{"([^"]+)"\})re")});
  tags.insert(tags.end(), scenes.begin(), scenes.end());
  return tags;
}

// Every handler of a registered game or engine type (the tests' own types aside), by message
// name: the receiving type and whether the handler takes the argument.
std::multimap<std::string, std::pair<std::string, bool>> received_messages() {
  std::set<const TypeInfo*> test_types;
  for (auto fn : listed_test_types()) test_types.insert(&fn());
  std::multimap<std::string, std::pair<std::string, bool>> out;
  for (const TypeInfo* t : TypeRegistry::get().all()) {
    if (test_types.count(t) || t->name == "Recorder") continue;
    for (auto& m : t->messages) out.emplace(m.name, std::pair{t->name, m.takes_argument});
  }
  return out;
}

// The statements of the game's source (comments removed), with their file.
std::vector<std::pair<std::string, std::string>> statements() {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& f : source_files(k_game_folders)) {
    if (std::find(k_names_headers.begin(), k_names_headers.end(), f.path.string()) != k_names_headers.end()) continue;
    std::string text = strip_comments(f.text), s;
    for (char c : text) {
      if (c == ';' || c == '{' || c == '}') {
        out.emplace_back(f.path.string(), s);
        s.clear();
      } else {
        s += c;
      }
    }
  }
  return out;
}

bool names_key(const std::string& statement, const Declared& key) {
  const std::regex constant("\\bkeys::" + key.ident + (key.spelling.empty() ? "\\s*\\(" : "\\b"));
  if (std::regex_search(statement, constant)) return true;
  return !key.spelling.empty() && statement.find('"' + key.spelling + '"') != std::string::npos;
}

TEST(DeclaredNames, HeadersDeclareEachSpellingOnce) {
  auto messages = declared_messages();
  auto keys = declared_keys();
  auto others = declared_tags_and_scenes();
  ASSERT_GT(messages.size(), 30u) << "the scan found the message declarations";
  ASSERT_GT(keys.size(), 40u) << "the scan found the key declarations";
  ASSERT_GT(others.size(), 10u) << "the scan found the tag and scene declarations";
  std::map<std::string, std::string> seen;
  for (auto [list, kind] : {std::pair{&messages, "message "}, std::pair{&keys, "key "}, std::pair{&others, ""}})
    for (auto& d : *list) {
      const std::string what = (*kind ? kind : d.type + " ") + (d.spelling.empty() ? "keys::" + d.ident + "()" : d.spelling);
      auto [it, fresh] = seen.emplace(what, d.header);
      EXPECT_TRUE(fresh) << what << " is declared in " << it->second << " and again in " << d.header;
    }
  for (auto& k : keys) EXPECT_TRUE(k.type == "int" || k.type == "float" || k.type == "std::string") << k.ident << ": " << k.type;
}

// A message must reach a handler, and the handler must take an argument exactly when the
// declaration gives the message one (else the argument is dropped or never comes).
TEST(DeclaredNames, EveryMessageHasAReceiver) {
  const auto received = received_messages();
  std::set<std::string> declared;
  for (auto& m : declared_messages()) {
    declared.insert(m.spelling);
    const bool excused = k_unreceived.count(m.spelling) > 0;
    auto [first, last] = received.equal_range(m.spelling);
    if (first != last) {
      EXPECT_FALSE(excused) << "\"" << m.spelling << "\" has a receiver now: take it off the list of unreceived messages";
    } else {
      EXPECT_TRUE(excused) << "\"" << m.spelling << "\" (" << m.header << ") is declared but no registered type receives it";
    }
    for (auto it = first; it != last; ++it) {
      if (k_homonyms.count(it->second.first + "." + m.spelling)) continue;
      EXPECT_EQ(it->second.second, !m.type.empty())
          << it->second.first << "." << m.spelling << (it->second.second ? " takes" : " takes no")
          << " argument, but " << m.header << " declares it with " << (m.type.empty() ? "none" : m.type);
    }
  }
  for (auto& [name, why] : k_unreceived) EXPECT_TRUE(declared.count(name)) << name << " is excused but not declared";
  for (auto& [handler, why] : k_homonyms) {
    bool found = false;
    for (auto& [name, receiver] : received) found = found || receiver.first + "." + name == handler;
    EXPECT_TRUE(found) << handler << " is listed as a homonym but no registered type has it";
  }
}

TEST(DeclaredNames, EveryKeyHasAWriter) {
  static const std::regex write(R"(\b(set_int|set_float|set_string|int_if_absent|float_if_absent|string_if_absent)\s*\()");
  std::vector<std::pair<std::string, std::string>> writes;
  for (auto& st : statements())
    if (std::regex_search(st.second, write)) writes.push_back(st);
  ASSERT_GT(writes.size(), 20u) << "the scan found the game's store writes";
  for (auto& k : declared_keys()) {
    std::string writer;
    for (auto& [file, statement] : writes)
      if (names_key(statement, k)) {
        writer = file;
        break;
      }
    const bool excused = k_unwritten.count(k.ident) > 0;
    if (!writer.empty()) {
      EXPECT_FALSE(excused) << k.ident << " is written now (" << writer << "): take it off the list of unwritten keys";
    } else {
      EXPECT_TRUE(excused) << k.ident << " (" << k.header << ") is declared but nothing in the game writes it";
    }
  }
}

// The top-level arguments of the call whose "(" is at `open`.
std::vector<std::string> call_arguments(const std::string& s, size_t open) {
  std::vector<std::string> args(1);
  int depth = 0;
  for (size_t i = open + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '(') ++depth;
    if (c == ')' && depth-- == 0) break;
    if (c == ',' && depth == 0) args.emplace_back();
    else args.back() += c;
  }
  return args;
}

// A key read or written with another type's call reads as the store default: a silent fault.
TEST(DeclaredNames, KeysAreUsedWithTheirType) {
  static const std::regex call(R"(\b(?:get|set)_(int|float|string)\s*\(|\b(int|float|string)_if_absent\s*\()");
  auto keys = declared_keys();
  int checked = 0;
  for (auto& [file, statement] : statements()) {
    for (std::sregex_iterator it(statement.begin(), statement.end(), call), end; it != end; ++it) {
      const bool store_call = (*it)[1].matched;
      const std::string used = store_call ? (*it)[1].str() : (*it)[2].str();
      auto args = call_arguments(statement, size_t(it->position() + it->length() - 1));
      // get_/set_ take the key first; a default helper may take the store before it.
      if (store_call) args.resize(1);
      else if (args.size() > 1) args.pop_back();
      for (auto& arg : args)
        for (auto& k : keys) {
          if (!names_key(arg, k)) continue;
          ++checked;
          const std::string type = k.type == "std::string" ? "string" : k.type;
          EXPECT_EQ(used, type) << file << ": " << k.ident << " is " << k.type << " but used with a " << used << " call";
        }
    }
  }
  EXPECT_GT(checked, 30) << "the scan found the game's typed store calls";
}

// A misspelled tag finds nothing and says nothing: each declared tag must be carried by an
// object of the content or set by the game's code.
TEST(DeclaredNames, EveryTagIsCarriedAndEverySceneExists) {
  const std::filesystem::path content = std::filesystem::path(SCOPELINE_SOURCE_DIR) / "content";
  std::set<std::string> carried;
  static const std::regex tag_field(R"re("tag"\s*:\s*"([^"]*)")re");
  for (auto& e : std::filesystem::recursive_directory_iterator(content)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    for (std::sregex_iterator it(text.begin(), text.end(), tag_field), end; it != end; ++it) carried.insert((*it)[1].str());
  }
  ASSERT_GT(carried.size(), 3u) << "the scan found the content's tags";
  std::vector<std::string> set_by_code;
  for (auto& [file, statement] : statements())
    if (statement.find("set_tag(") != std::string::npos) set_by_code.push_back(statement);
  for (auto& d : declared_tags_and_scenes()) {
    bool found = false;
    const std::map<std::string, std::string>* excuses = nullptr;
    if (d.type == "Tag") {
      excuses = &k_uncarried;
      found = carried.count(d.spelling) > 0;
      const std::regex constant("\\btags::" + d.ident + "\\b");
      for (auto& st : set_by_code) found = found || std::regex_search(st, constant);
    } else {
      excuses = &k_sceneless;
      found = std::filesystem::exists(content / "scenes" / (d.spelling + ".json"));
    }
    const bool excused = excuses->count(d.spelling) > 0;
    if (found) {
      EXPECT_FALSE(excused) << d.type << " \"" << d.spelling << "\" is in use now: take it off its list";
    } else {
      EXPECT_TRUE(excused) << d.type << " \"" << d.spelling << "\" (" << d.header
                           << ") is declared but nothing in the content or the code has it";
    }
  }
}

}  // namespace
}  // namespace sl::test
