// The explicit lists of register_engine_types() hold everything the engine's files declare: a
// type, service or asset loader someone adds and forgets to list fails here, by name.
#include <gtest/gtest.h>

#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"
#include "support/source_scan.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

// Compares two sources: the SL_REGISTER lines scanned from the engine's text, and the TypeRegistry
// as the running program filled it.
TEST(EngineRegistration, EveryDeclaredTypeIsFoundByName) {
  auto declared = declared_types({"engine"});
  // An empty scan would let the loop below pass without testing anything, so a low count stops the
  // test.
  ASSERT_GT(declared.size(), 20u) << "the scan found the engine's SL_REGISTER lines";
  for (auto& [name, file] : declared) {
    const TypeInfo* t = TypeRegistry::get().find(name);
    EXPECT_NE(t, nullptr) << name << " (" << file << ") is not listed in register_engine_types()";
    // EXPECT_NE carries on after a failure, so the name is read only when the lookup gave a type.
    if (t) {
      EXPECT_EQ(t->name, name);
    }
  }
  EXPECT_EQ(TypeRegistry::get().missing_bases(), std::vector<std::string>{});
}

TEST(EngineRegistration, EveryServiceClassIsInTheTableOnce) {
  // Captures the class name when Service is named directly among its public bases, also after
  // others, as in "class A final : public B, public Service". A class that reaches Service only
  // through another base does not match.
  static const std::regex service_class(R"(class\s+(\w+)\s+(final\s+)?:\s*public\s+(\w+\s*,\s*public\s+)*Service\b)");
  std::set<std::string> declared;
  for (auto& f : source_files({"engine"}))
    for (std::sregex_iterator it(f.text.begin(), f.text.end(), service_class), end; it != end; ++it) declared.insert((*it)[1]);
  ASSERT_GT(declared.size(), 5u) << "the scan found the engine's services";

  TestWorld w;
  // A multiset keeps duplicates, so a service listed twice counts 2 and fails the check for
  // exactly 1.
  std::multiset<std::string> made;
  for (auto& s : w->services()) {
    // typeid on a reference to the object gives its dynamic class, which is compared with the
    // names from the source.
    Service& ref = *s;
    made.insert(unqualified_name(typeid(ref).name()));
  }
  for (auto& name : declared) EXPECT_EQ(made.count(name), 1u) << name << " is not (or twice) in the service table of register_engine_types()";
  EXPECT_EQ(made.size(), declared.size());
  // The loop indexes both lists with one counter, so unequal sizes must stop the test first.
  ASSERT_EQ(service_table().size(), w->services().size());
  for (size_t i = 0; i < service_table().size(); ++i) {
    Service& ref = *w->services()[i];
    EXPECT_EQ(service_table()[i].type, unqualified_name(typeid(ref).name())) << "entry " << i << " names the class it makes";
  }
}

TEST(EngineRegistration, EveryAssetTypeOfAFieldHasALoader) {
  static const std::regex asset_use(R"(Asset<(\w+)>)");
  std::set<std::string> used;
  for (auto& f : source_files({"engine", "mission", "weapons", "actors", "frontend", "promo", "demo"}))
    for (std::sregex_iterator it(f.text.begin(), f.text.end(), asset_use), end; it != end; ++it)
      if ((*it)[1] != "T") used.insert((*it)[1]);
  ASSERT_GT(used.size(), 3u);
  std::set<std::string> loaders;
  for (auto& t : Assets::loader_types()) loaders.insert(unqualified_name(t.name()));
  for (auto& name : used) EXPECT_EQ(loaders.count(name), 1u) << "Asset<" << name << "> has no loader in register_engine_types()";
}

}  // namespace
}  // namespace sl::test
