/*
 * Checks that materials load from JSON, that bad files and shader names are reported, and that
 * changing one renderer's material leaves the shared asset as it was. The loading tests go through
 * the World's assets, and errors come back as text that must lead to the file and key. The
 * instance tests rely on the split in MeshRenderer: shared_material() gives the asset, material()
 * makes a private copy on first use, and drawn_material() gives the copy if there is one and
 * otherwise the asset.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "support/test_world.h"

namespace sl::test {

TEST(MaterialFiles, LoadsEveryKey) {
  TestWorld w;
  std::string err;
  Asset<Material> m = w->assets().load<Material>("render_red", err);
  ASSERT_TRUE(m) << err;
  EXPECT_EQ(m->name(), "render_red");
  EXPECT_EQ(m->shader().name, "lit");
  EXPECT_EQ(m->shader().kind, ShaderKind::lit);
  EXPECT_EQ(m->color(), (Color{1, 0, 0, 1}));
  EXPECT_EQ(m->get_color("_Color"), m->color());
  EXPECT_EQ(m->texture(), "brick");
  EXPECT_FLOAT_EQ(m->get_float("_Brightness"), 2);
  EXPECT_FLOAT_EQ(m->get_float("_Missing", 7), 7);
  EXPECT_EQ(m->get_color("_EmissionColor"), (Color{0, 0.5f, 0, 1}));
  // What it writes reads back the same.
  auto again = Material::from_json(m->to_json(), err);
  ASSERT_NE(again, nullptr) << err;
  EXPECT_EQ(again->to_json(), m->to_json());
}

TEST(MaterialFiles, BadFilesNameTheFileAndKey) {
  struct Case {
    const char* name;
    std::vector<const char*> expect;
  } cases[] = {
      {"render_bad_shader", {"materials/render_bad_shader.json: shader:", "unknown shader 'glow'"}},
      {"render_bad_color", {"materials/render_bad_color.json: color:"}},
      {"render_bad_float", {"materials/render_bad_float.json: floats._Brightness:"}},
      {"render_bad_key", {"materials/render_bad_key.json: colour: unknown key"}},
      {"render_broken_json", {"materials/render_broken_json.json: not valid JSON"}},
      {"render_absent", {"materials/render_absent.json: not found"}},
  };
  // A fresh World and error string for each file keep one failure's text from satisfying the next
  // case.
  for (const Case& c : cases) {
    TestWorld w;
    std::string err;
    EXPECT_FALSE(w->assets().load<Material>(c.name, err)) << c.name;
    for (const char* e : c.expect) EXPECT_NE(err.find(e), std::string::npos) << c.name << ": " << err;
  }
}

TEST(MaterialFiles, SceneWithABadMaterialDoesNotCheck) {
  TestWorld w;
  auto errors = w->check_scene("render_bad_material");
  ASSERT_FALSE(errors.empty());
  // The errors are joined into one text, so the test does not depend on which entry holds the
  // scene, object, field or material file.
  std::string all;
  for (auto& e : errors) all += e + "\n";
  for (const char* part : {"scenes/render_bad_material.json", "Wall", "MeshRenderer.material", "materials/render_bad_shader.json: shader"})
    EXPECT_NE(all.find(part), std::string::npos) << part << " in\n" << all;
}

TEST(MaterialShaders, RegistryKnowsKinds) {
  struct Case {
    const char* name;
    ShaderKind kind;
  } cases[] = {{"lit", ShaderKind::lit}, {"unlit", ShaderKind::unlit}, {"heat", ShaderKind::heat}, {"transparent", ShaderKind::transparent}};
  for (const Case& c : cases) {
    const Shader* s = Shader::find(c.name);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->kind, c.kind) << c.name;
  }
  // Shader names are case-sensitive, so "Lit" finds nothing although "lit" exists.
  EXPECT_EQ(Shader::find("Lit"), nullptr);
  Material m;
  EXPECT_FALSE(m.set_shader("glow"));
  EXPECT_EQ(m.shader().name, "lit") << "a failed swap keeps the shader";
}

TEST(MaterialInstances, CopyOnWriteLeavesTheSharedAssetAlone) {
  TestWorld w;
  w.load("render_cameras");
  auto* crate = w->find("Crate")->get_component<MeshRenderer>();
  SceneObject& other_obj = w->create_object("Other");
  auto* other = other_obj.add_component<MeshRenderer>();
  // Both renderers now hold the same asset, so a change that leaked from one into it would show on
  // the other.
  other->set_material(crate->material_asset);

  const Material* shared = crate->shared_material();
  ASSERT_NE(shared, nullptr);
  // Reading the shared or drawn material must not make a copy; the call to material() below is
  // what does.
  EXPECT_EQ(crate->drawn_material(), shared);
  EXPECT_FALSE(crate->has_instance());

  Material& mine = crate->material();
  mine.set_color({0, 0, 1, 1});
  mine.set_float("_Brightness", 5);
  mine.set_shader("heat");
  EXPECT_EQ(&crate->material(), &mine) << "one copy per renderer";
  EXPECT_EQ(crate->drawn_material(), &mine);
  EXPECT_EQ(mine.name(), "render_red (Instance)");

  std::string err;
  const Material& fresh = *w->assets().load<Material>("render_red", err).get();
  // Looks at the asset in three ways: the pointer taken before the edits, a new load by name, and
  // what the other renderer draws. Each must still be red, with brightness 2 and the lit shader.
  for (const Material* m : {shared, &fresh, other->drawn_material()}) {
    EXPECT_EQ(m->color(), (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(m->get_float("_Brightness"), 2);
    EXPECT_EQ(m->shader().name, "lit");
  }

  // Swapping the shared material drops the copy.
  SceneObject& spare = w->create_object("Spare");
  auto* plain = spare.add_component<MeshRenderer>();
  EXPECT_EQ(plain->drawn_material(), nullptr);
  EXPECT_EQ(plain->material().shader().name, "lit") << "an empty slot gives a default material";
  // An empty asset clears the slot and must also drop the private copy, or the crate would go on
  // drawing the blue heat material.
  crate->set_material({});
  EXPECT_FALSE(crate->has_instance());
  EXPECT_EQ(crate->drawn_material(), nullptr);
}

TEST(MaterialInstances, SlotsFromTheMaterialsList) {
  TestWorld w;
  std::string err;
  auto red = w->assets().load<Material>("render_red", err);
  // Puts a material built in code under a name, with no file behind it. Its colour is left at the
  // default white, which the check below relies on.
  auto blue = w->assets().add<Material>("blue", std::make_shared<Material>(*Shader::find("unlit")));
  SceneObject& o = w->create_object("Truck");
  auto* r = o.add_component<MeshRenderer>();
  r->materials = {red, blue};
  EXPECT_EQ(r->material_count(), 2u);
  EXPECT_EQ(r->shared_material(1), blue.get());
  // Copies are kept per slot: only slot 1 gets one and turns green, while the asset `blue` stays
  // white.
  r->material(1).set_color({0, 1, 0, 1});
  EXPECT_EQ(r->drawn_material(0), red.get()) << "the other slot keeps the shared asset";
  EXPECT_EQ(blue->color(), (Color{1, 1, 1, 1}));
  // Setting a slot by index must write through to the `materials` list, so the field and
  // shared_material() agree.
  r->set_material(blue, 0);
  EXPECT_EQ(r->shared_material(0), blue.get());
  EXPECT_EQ(r->materials[0], blue);
}

}  // namespace sl::test
