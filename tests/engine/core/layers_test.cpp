// The project's layer names: a name not in the table is no layer (never a shift by -1).
#include <gtest/gtest.h>

#include <set>

#include "engine/core/layers.h"

namespace sl {
namespace {

TEST(LayerNames, KnownNamesGiveTheirLayerOthersNothing) {
  EXPECT_EQ(layer_named("Default"), 0);
  EXPECT_EQ(layer_named("skeleton"), 9);
  for (const char* unknown : {"", "Skeleton", "skeleton ", "no_such_layer"}) EXPECT_FALSE(layer_named(unknown)) << unknown;
  std::set<int> indices;
  std::set<std::string_view> names;
  for (const NamedLayer& l : k_named_layers) {
    EXPECT_TRUE(l.index >= 0 && l.index < 32) << l.name;
    EXPECT_TRUE(indices.insert(l.index).second) << "layer " << l.index << " named twice";
    EXPECT_TRUE(names.insert(l.name).second) << l.name << " names two layers";
  }
}

}  // namespace
}  // namespace sl
