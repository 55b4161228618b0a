// Dependencies point down: no file under engine/ includes game or app code, and each engine
// module includes only the modules it links (engine/CMakeLists.txt), so no cycle can creep in
// through a header that happens to compile.
#include <gtest/gtest.h>

#include "engine/core/reflect_codecs.h"
#include "support/source_scan.h"

namespace sl::test {
namespace {

// The module (CMake target) a file under engine/ belongs to.
std::string module_of(const std::string& path) {
  if (path.rfind("engine/input/input.", 0) == 0) return "core";  // World owns the Input
  if (path.rfind("engine/backends/headless/", 0) == 0) return "headless";
  if (path.rfind("engine/backends/sdl/", 0) == 0) return "sdl";
  auto slash = path.find('/', 7);
  if (slash == std::string::npos) return "engine";  // register_engine_types: on top of all
  return path.substr(7, slash - 7);
}

// What each module links, as in engine/CMakeLists.txt.
const std::map<std::string, std::vector<std::string>>& links() {
  static const std::map<std::string, std::vector<std::string>> l = {
      {"core", {}},
      {"input", {"core"}},
      {"settings", {"core"}},
      {"physics", {"core"}},
      {"nav", {"core"}},
      {"anim", {"core"}},
      {"audio", {"core"}},
      {"render", {"core", "anim"}},
      {"ui", {"core"}},
      {"platform", {"core", "settings", "ui"}},
      {"headless", {"platform"}},
      {"sdl", {"core", "input", "audio", "render", "ui", "platform"}},
      {"engine", {"input", "settings", "physics", "nav", "anim", "audio", "render", "ui", "platform", "headless"}},
  };
  return l;
}

std::set<std::string> reachable(const std::string& module) {
  std::set<std::string> out{module};
  std::vector<std::string> todo{module};
  while (!todo.empty()) {
    std::string m = todo.back();
    todo.pop_back();
    for (auto& d : links().at(m))
      if (out.insert(d).second) todo.push_back(d);
  }
  return out;
}

std::vector<std::pair<int, std::string>> includes(const SourceFile& f) {
  static const std::regex include(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
  std::vector<std::pair<int, std::string>> out;
  std::istringstream in(f.text);
  int n = 0;
  for (std::string l; std::getline(in, l);) {
    ++n;
    std::smatch m;
    if (std::regex_search(l, m, include)) out.emplace_back(n, m[1].str());
  }
  return out;
}

TEST(IncludeRule, NoEngineFileIncludesGameOrAppCode) {
  static const std::regex game(R"(^(\./)?(mission|weapons|actors|frontend|promo|demo|app)/)");
  auto files = source_files({"engine"});
  ASSERT_GT(files.size(), 50u) << "the scan found the engine's files";
  for (auto& f : files)
    for (auto& [line, header] : includes(f))
      EXPECT_FALSE(std::regex_search(header, game)) << f.path.string() << ":" << line << ": includes game code " << header;
}

TEST(IncludeRule, EachModuleIncludesOnlyWhatItLinks) {
  for (auto& f : source_files({"engine"})) {
    std::string from = module_of(f.path.string());
    ASSERT_TRUE(links().count(from)) << f.path.string() << " is in no module the test knows (add it here and to engine/CMakeLists.txt)";
    std::set<std::string> allowed = reachable(from);
    for (auto& [line, header] : includes(f)) {
      if (header.rfind("engine/", 0) != 0) continue;
      std::string to = module_of(header);
      EXPECT_TRUE(allowed.count(to)) << f.path.string() << ":" << line << ": module " << from << " includes " << header
                                     << " of module " << to << ", which it does not link";
    }
  }
}

// Public headers take <nlohmann/json_fwd.hpp>; the whole library only in reflect_codecs.h, the
// template bodies of reflection, which only .cpp files and private detail/ headers include (so
// the library never spreads through a public header).
TEST(IncludeRule, PublicHeadersIncludeOnlyTheJsonDeclarations) {
  const std::string codecs = "engine/core/reflect_codecs.h";
  for (auto& f : source_files({"engine", "mission", "weapons", "actors", "frontend", "promo", "demo"})) {
    if (f.path.extension() != ".h" || f.path.string().find("/detail/") != std::string::npos) continue;
    for (auto& [line, header] : includes(f)) {
      if (f.path.string() != codecs) {
        EXPECT_NE(header, "nlohmann/json.hpp") << f.path.string() << ":" << line << ": include <nlohmann/json_fwd.hpp> here and the library in the .cpp";
      }
      EXPECT_NE(header, codecs) << f.path.string() << ":" << line << ": include " << codecs << " in the .cpp";
    }
  }
}

TEST(IncludeRule, TheModuleGraphHasNoCycle) {
  for (auto& [module, deps] : links())
    for (auto& d : deps) EXPECT_FALSE(reachable(d).count(module)) << module << " -> " << d << " closes a cycle";
}

}  // namespace
}  // namespace sl::test
