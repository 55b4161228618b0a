#pragma once
// Reads the source tree (SCOPELINE_SOURCE_DIR) for the tests that hold the registration lists
// and the include rules to what the files declare.
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace sl::test {

struct SourceFile {
  std::filesystem::path path;  // relative to the source folder, e.g. engine/core/world.cpp
  std::string text;
};

// Every .h and .cpp file under the given folders of the source tree, in path order.
inline std::vector<SourceFile> source_files(const std::vector<std::string>& folders) {
  std::vector<SourceFile> out;
  const std::filesystem::path root = SCOPELINE_SOURCE_DIR;
  for (auto& folder : folders) {
    if (!std::filesystem::exists(root / folder)) continue;
    for (auto& e : std::filesystem::recursive_directory_iterator(root / folder)) {
      auto ext = e.path().extension();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      out.push_back({std::filesystem::relative(e.path(), root), ss.str()});
    }
  }
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.path < b.path; });
  return out;
}

// The names every SL_REGISTER(Class) / SL_REGISTER_AS(Qualified, Name) line of the .cpp files
// gives its type, with the file that defines it.
inline std::map<std::string, std::string> declared_types(const std::vector<std::string>& folders) {
  static const std::regex line(R"(^\s*SL_REGISTER\(\s*(\w+)\s*\)|^\s*SL_REGISTER_AS\(\s*[\w:]+\s*,\s*(\w+)\s*\))");
  std::map<std::string, std::string> out;
  for (auto& f : source_files(folders)) {
    if (f.path.extension() != ".cpp") continue;
    std::istringstream in(f.text);
    for (std::string l; std::getline(in, l);) {
      std::smatch m;
      if (std::regex_search(l, m, line)) out[m[1].matched ? m[1].str() : m[2].str()] = f.path.string();
    }
  }
  return out;
}

// "N2sl7PhysicsE" (sl::Physics) -> "Physics": the unqualified name of a type.
inline std::string unqualified_name(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 ? d.get() : mangled;
  auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace sl::test
