// The models, textures, sprites and materials tools/make_models.py writes: each is the
// generator's output, loads through the engine's own readers, keeps to its budget, and every
// humanoid carries the one shared skeleton and the full set of clips.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/picture_header.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/graphics.h"
#include "support/run_program.h"

namespace sl::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const std::string k_content = std::string(SCOPELINE_TEST_FIXTURES) + "/../../content";

const std::vector<std::string> k_bones = {"Hips", "Spine", "Chest", "Neck", "Head", "UpperArmL", "LowerArmL", "HandL",
                                          "UpperArmR", "LowerArmR", "HandR", "UpperLegL", "LowerLegL", "FootL",
                                          "UpperLegR", "LowerLegR", "FootR"};
const std::vector<std::string> k_clips = {"idle", "look_around", "walk", "run", "crouch", "aim", "fire", "hit", "death"};
const std::vector<std::string> k_humanoids = {"soldier_rifleman", "soldier_officer", "soldier_heavy",
                                              "civilian_man", "civilian_woman", "civilian_worker"};

std::vector<std::string> names_in(const std::string& folder, const std::string& ext) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(k_content + "/" + folder))
    if (e.path().extension() == ext) out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A .glb's JSON chunk and binary chunk.
struct Glb {
  json j;
  std::string bin;

  explicit Glb(const std::string& file) {
    const std::string b = read_file(file);
    auto u32 = [&](size_t at) {
      uint32_t v;
      std::memcpy(&v, b.data() + at, 4);
      return v;
    };
    if (b.size() < 20 || b.compare(0, 4, "glTF") != 0) return;
    const uint32_t len = u32(12);
    j = json::parse(b.substr(20, len));
    const size_t at = 20 + len;
    if (at + 8 <= b.size()) bin = b.substr(at + 8, u32(at));
  }

  // The floats of an accessor, `width` a row.
  std::vector<float> floats(int accessor) const {
    const json& a = j["accessors"][size_t(accessor)];
    const json& v = j["bufferViews"][a["bufferView"].get<size_t>()];
    const size_t width = a["type"] == "SCALAR" ? 1 : a["type"] == "VEC3" ? 3 : a["type"] == "VEC4" ? 4 : 16;
    std::vector<float> out(a["count"].get<size_t>() * width);
    std::memcpy(out.data(), bin.data() + v.value("byteOffset", 0) + a.value("byteOffset", 0), out.size() * 4);
    return out;
  }
};

std::unique_ptr<World> content_world() {
  WorldConfig cfg;
  cfg.content_dir = k_content;
  return std::make_unique<World>(cfg);
}

TEST(GeneratedContent, TheGeneratorMakesTheCommittedAssets) {
  TempDir dir;
  ProgramResult r = run_program("python3", {std::string(SCOPELINE_TEST_FIXTURES) + "/../../tools/make_models.py", "--out", dir / "content"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path / "content")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string rel = fs::relative(entry.path(), dir.path / "content").string();
    EXPECT_TRUE(read_file(entry.path().string()) == read_file(k_content + "/" + rel)) << rel << " is not what tools/make_models.py makes";
  }
  EXPECT_GT(files, 60);
}

TEST(GeneratedContent, EveryModelLoadsThroughTheEngineWithinItsBudget) {
  // Triangle budgets by file prefix (docs/art.md); the first match wins.
  struct Budget {
    const char* prefix;
    size_t min, max;
  };
  const Budget budgets[] = {{"soldier_", 600, 2000}, {"civilian_", 600, 2000}, {"house_", 200, 3000}, {"ground_", 8, 800},
                            {"player_rifle", 200, 1500}, {"", 1, 1000}};
  auto world = content_world();
  const auto models = names_in("models", ".glb");
  ASSERT_GE(models.size(), 30u);
  for (const auto& name : models) {
    std::string err;
    Asset<Mesh> m = world->assets().load<Mesh>(name, err);
    ASSERT_TRUE(m) << name << ": " << err;
    EXPECT_EQ(m->validate(), "") << name;
    const Budget* b = nullptr;
    for (const Budget& x : budgets)
      if (name.rfind(x.prefix, 0) == 0) {
        b = &x;
        break;
      }
    EXPECT_GE(m->triangle_count(), b->min) << name;
    EXPECT_LE(m->triangle_count(), b->max) << name;
    // Standing assets sit on their origin: nothing far below the ground plane (effects, held
    // things and ground tiles are centred instead; rocks are sunk to sit on uneven ground).
    const bool centred = name.rfind("ground_", 0) == 0 || name.rfind("rock_", 0) == 0 || name == "player_rifle" || name == "shell_casing" || name == "muzzle_flash" ||
                         name == "tracer" || name == "decal_quad";
    if (!centred) {
      EXPECT_GT(m->bounds.min().y, -0.1f) << name;
    }
  }
  // A humanoid's bind pose is a person's height, feet on the ground, facing +Z with the rifle
  // on his right (+X in the game's axes).
  for (const auto& name : k_humanoids) {
    std::string err;
    Asset<Mesh> m = world->assets().load<Mesh>(name, err);
    ASSERT_TRUE(m) << err;
    EXPECT_NEAR(m->bounds.min().y, 0.0f, 0.02f) << name;
    EXPECT_GT(m->bounds.max().y, 1.7f) << name;
    EXPECT_LT(m->bounds.max().y, 1.95f) << name;
    if (name.rfind("soldier_", 0) == 0) {
      EXPECT_GT(m->bounds.max().z, 0.6f) << name << ": the muzzle points forward";
      float mean_x = 0;
      for (const Vec3& p : m->positions) mean_x += p.x / float(m->positions.size());
      EXPECT_GT(mean_x, 0.005f) << name << ": the rifle is in the right hand";
    }
  }
}

TEST(GeneratedContent, HumanoidsShareTheNamedSkeletonAndClips) {
  for (const auto& name : k_humanoids) {
    SCOPED_TRACE(name);
    Glb g(k_content + "/models/" + name + ".glb");
    ASSERT_TRUE(g.j.is_object());
    ASSERT_EQ(g.j["skins"].size(), 1u);
    const json& skin = g.j["skins"][0];
    std::vector<std::string> joints;
    for (const json& i : skin["joints"]) joints.push_back(g.j["nodes"][i.get<size_t>()]["name"]);
    EXPECT_EQ(joints, k_bones);
    EXPECT_EQ(g.j["accessors"][skin["inverseBindMatrices"].get<size_t>()]["count"], k_bones.size());
    const json& attrs = g.j["meshes"][0]["primitives"][0]["attributes"];
    for (const char* a : {"POSITION", "NORMAL", "COLOR_0", "TEXCOORD_0", "JOINTS_0", "WEIGHTS_0"}) EXPECT_TRUE(attrs.contains(a)) << a;
    // Every vertex's weights add up to one.
    std::vector<float> w = g.floats(attrs["WEIGHTS_0"]);
    for (size_t v = 0; v < w.size(); v += 4) ASSERT_NEAR(w[v] + w[v + 1] + w[v + 2] + w[v + 3], 1.0f, 1e-3f) << "vertex " << v / 4;

    std::set<size_t> joint_nodes;
    for (const json& i : skin["joints"]) joint_nodes.insert(i.get<size_t>());
    std::vector<std::string> clips;
    for (const json& a : g.j["animations"]) {
      clips.push_back(a["name"]);
      for (const json& c : a["channels"]) {
        EXPECT_TRUE(joint_nodes.contains(c["target"]["node"].get<size_t>())) << a["name"];
        EXPECT_TRUE(c["target"]["path"] == "rotation" || c["target"]["path"] == "translation") << a["name"];
      }
      if (a["name"] == "death") {
        // The death ends lying down: the hips come to rest near the ground, where a ragdoll on
        // the same bones starts without a jump.
        for (const json& c : a["channels"])
          if (c["target"]["path"] == "translation") {
            std::vector<float> hips = g.floats(a["samplers"][c["sampler"].get<size_t>()]["output"]);
            EXPECT_NEAR(hips[1], 0.98f, 0.01f);
            EXPECT_LT(hips[hips.size() - 2], 0.2f);
          }
      }
    }
    EXPECT_EQ(clips, k_clips);
  }
}

TEST(GeneratedContent, PicturesAreReadableAndSizedForTheirUse) {
  // Tiling textures are powers of two; skies are 2:1 panoramas; the scope lens is sharp at
  // 2400x1080, where the lens is about 900 pixels across.
  auto pow2 = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
  for (const auto& name : names_in("textures", ".png")) {
    std::vector<std::string> errors;
    auto h = PictureHeader::read(k_content + "/textures/" + name + ".png", name, errors);
    ASSERT_TRUE(h) << name << ": " << (errors.empty() ? "" : errors.front());
    if (name.rfind("sky_", 0) == 0) {
      EXPECT_EQ(h->width, 2 * h->height) << name;
    } else if (name.rfind("fx_", 0) != 0) {
      EXPECT_TRUE(pow2(h->width) && pow2(h->height)) << name;
    }
  }
  auto world = content_world();
  for (const char* name : {"scope_lens", "scope_reticle", "hit_marker", "fx_muzzle_flash", "fx_tracer", "fx_blood_puff",
                           "fx_dust_puff", "fx_sparks", "fx_bullet_hole"}) {
    std::string err;
    EXPECT_TRUE(world->assets().load<Sprite>(name, err)) << name << ": " << err;
  }
  std::vector<std::string> errors;
  auto lens = PictureHeader::read(k_content + "/sprites/scope_lens.png", "scope_lens", errors);
  ASSERT_TRUE(lens);
  EXPECT_GE(lens->width, 1024);
}

TEST(GeneratedContent, NewMaterialsLoadAndNameTexturesThatExist) {
  auto world = content_world();
  int checked = 0;
  for (const auto& name : names_in("materials", ".json")) {
    if (name.rfind("ground_", 0) != 0 && name.rfind("sky_", 0) != 0 && name.rfind("fx_", 0) != 0 && name.rfind("palette", 0) != 0 &&
        name != "vertex_color" && name != "lamp_glow")
      continue;
    ++checked;
    std::string err;
    Asset<Material> m = world->assets().load<Material>(name, err);
    ASSERT_TRUE(m) << err;
    if (!m->texture().empty()) {
      EXPECT_TRUE(fs::exists(k_content + "/textures/" + m->texture() + ".png")) << name << ": " << m->texture();
    }
  }
  EXPECT_GE(checked, 15);
}

}  // namespace
}  // namespace sl::test
