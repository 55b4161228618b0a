#include <gtest/gtest.h>

#include <set>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "support/test_world.h"

namespace sl::test {

TEST(MeshPrimitives, SizesNormalsAndWinding) {
  struct Case {
    const char* name;
    Vec3 min, max;
  } cases[] = {
      {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"plane", {-5, 0, -5}, {5, 0, 5}},
      {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Mesh::primitive(c.name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->validate(), "");
    ASSERT_GT(m->triangle_count(), 0u);
    ASSERT_EQ(m->normals.size(), m->positions.size());
    ASSERT_EQ(m->uvs.size(), m->positions.size());
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(m->bounds.min()[a], c.min[a], 1e-4f);
      EXPECT_NEAR(m->bounds.max()[a], c.max[a], 1e-4f);
    }
    for (const Vec3& n : m->normals) EXPECT_NEAR(glm::length(n), 1, 1e-4f);
    int bad = 0;
    for (size_t t = 0; t < m->triangle_count(); ++t) {
      uint32_t i0 = m->indices[t * 3], i1 = m->indices[t * 3 + 1], i2 = m->indices[t * 3 + 2];
      const Vec3 face = glm::cross(m->positions[i1] - m->positions[i0], m->positions[i2] - m->positions[i0]);
      const Vec3 n = m->normals[i0] + m->normals[i1] + m->normals[i2];
      // Every triangle has area and winds clockwise seen from where its normals point.
      if (glm::length(face) < 1e-7f || glm::dot(face, n) <= 0) ++bad;
    }
    EXPECT_EQ(bad, 0) << "degenerate or inside-out triangles";
  }
  EXPECT_EQ(Mesh::primitive("teapot"), nullptr);
}

TEST(MeshPrimitives, QuadFacesBackAlongMinusZAndPlaneFacesUp) {
  auto quad = Mesh::primitive("quad");
  for (const Vec3& n : quad->normals) EXPECT_EQ(n, Vec3(0, 0, -1));
  auto plane = Mesh::primitive("plane");
  for (const Vec3& n : plane->normals) EXPECT_EQ(n, Vec3(0, 1, 0));
}

TEST(MeshBounds, TransformedBoxCoversTheTurnedMesh) {
  const Bounds unit{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  const Mat4 m = glm::translate(Mat4(1), Vec3(1, 2, 3)) * glm::mat4_cast(quat_from_euler({0, 45, 0})) *
                 glm::scale(Mat4(1), Vec3(2, 1, 1));
  const Bounds b = unit.transformed(m);
  // Every corner of the turned box is inside, and the box is tight on X.
  for (int i = 0; i < 8; ++i) {
    Vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    EXPECT_TRUE(b.contains(Vec3(m * Vec4(corner, 1)) * 0.99999f + b.center * 0.00001f)) << i;
  }
  EXPECT_NEAR(b.extents.x, (1.0f + 0.5f) * std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(b.extents.y, 0.5f, 1e-5f);
  EXPECT_EQ(b.center, Vec3(1, 2, 3));
}

TEST(MeshBounds, RendererBoundsFollowTheObject) {
  TestWorld w;
  SceneObject& o = w->create_object("Crate");
  o.transform().set_position({0, 0, 10});
  o.transform().set_local_scale({2, 2, 2});
  auto* r = o.add_component<MeshRenderer>();
  EXPECT_EQ(r->bounds(), (Bounds{{0, 0, 10}, {0, 0, 0}})) << "no mesh: an empty box at the object";
  std::string err;
  r->mesh = w->assets().load<Mesh>("cube", err);
  ASSERT_TRUE(r->mesh) << err;
  EXPECT_EQ(r->bounds().min(), Vec3(-1, -1, 9));
  EXPECT_EQ(r->bounds().max(), Vec3(1, 1, 11));
}

TEST(MeshAssets, UnknownNamesAndModelFilesReportClearly) {
  TestWorld w;
  struct Case {
    const char* name;
    const char* expect;
  } cases[] = {
      {"teapot", "models/teapot.gltf"},
      {"../cube", "not a mesh name"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(w->assets().load<Mesh>(c.name, err));
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.name << ": " << err;
  }
  if (!Mesh::has_model_reader()) {
    std::string err;
    EXPECT_FALSE(w->assets().load<Mesh>("render_tri", err));
    EXPECT_NE(err.find("models/render_tri.gltf: this build has no glTF reader"), std::string::npos) << err;
  }
}

}  // namespace sl::test

namespace sl::test {

TEST(MeshAssets, GltfTriangleKeepsItsFrontFace) {
  if (!Mesh::has_model_reader()) GTEST_SKIP() << "built without engine/render/gltf/gltf_reader.cpp";
  TestWorld w;
  std::string err;
  Asset<Mesh> m = w->assets().load<Mesh>("render_tri", err);
  ASSERT_TRUE(m) << err;
  ASSERT_EQ(m->triangle_count(), 1u);
  // The file's triangle faces -Z; glTF's -X right becomes our +X right.
  const Vec3 a = m->positions[m->indices[0]], b = m->positions[m->indices[1]], c = m->positions[m->indices[2]];
  EXPECT_LT(glm::cross(b - a, c - a).z, 0);
  EXPECT_EQ(m->normals[0], Vec3(0, 0, -1));
  EXPECT_EQ(m->bounds.min(), Vec3(-1, 0, 0));
}

}  // namespace sl::test

namespace sl::test {
namespace {

TEST(MeshAssets, GltfSkinKeepsItsBonesWeightsAndColours) {
  if (!Mesh::has_model_reader()) GTEST_SKIP() << "built without engine/render/gltf/gltf_reader.cpp";
  TestWorld w;
  std::string err;
  Asset<Mesh> m = w->assets().load<Mesh>("skin_bar", err);
  ASSERT_TRUE(m) << err;
  EXPECT_EQ(m->validate(), "");
  ASSERT_EQ(m->joints.size(), 2u);
  EXPECT_EQ(m->joints[0].name, "root");
  EXPECT_EQ(m->joints[0].parent, -1);
  EXPECT_EQ(m->joints[1].name, "tip");
  EXPECT_EQ(m->joints[1].parent, 0);
  EXPECT_NEAR(m->joints[1].position.y, 1, 1e-5);
  // Rest pose times inverse bind is the identity for every joint.
  Mat4 tip_rest = glm::translate(Mat4(1.0f), m->joints[1].position);
  Mat4 id = tip_rest * m->joints[1].inverse_bind;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(id[c][r], c == r ? 1 : 0, 1e-5);
  ASSERT_EQ(m->weights.size(), m->positions.size());
  ASSERT_EQ(m->colors.size(), m->positions.size());
  EXPECT_EQ(m->colors[0], Vec4(1, 0, 0, 1));
  // The top two vertices hang on the tip, the rest on the root.
  for (size_t i = 0; i < m->positions.size(); ++i) EXPECT_EQ(m->joint_ids[i].x, m->positions[i].y > 1.5f ? 1 : 0) << i;

  EXPECT_FALSE(w->assets().load<Mesh>("skin_bad_joint", err));
  EXPECT_NE(err.find("a vertex names joint 5 of 2"), std::string::npos) << err;
}

}  // namespace

namespace {

// `src` placed by `shift` and, with `inside_out`, wound the other way, appended to `out`.
void add_part(Mesh& out, const Mesh& src, Vec3 shift, bool inside_out = false) {
  const uint32_t base = uint32_t(out.positions.size());
  for (const Vec3& p : src.positions) out.positions.push_back(p + shift);
  for (size_t t = 0; t + 2 < src.indices.size(); t += 3) {
    out.indices.push_back(base + src.indices[t]);
    out.indices.push_back(base + src.indices[t + (inside_out ? 2 : 1)]);
    out.indices.push_back(base + src.indices[t + (inside_out ? 1 : 2)]);
  }
}

}  // namespace

// Each part of a mesh tells its facing by itself: a renderer culls the hidden faces of closed
// parts only, and the wrong way round it would show their insides.
TEST(MeshClosedFacing, ClosedPartsFaceOutOrInOpenAndFlatOnesNeither) {
  const auto box = Mesh::primitive("box"), sphere = Mesh::primitive("sphere"), plane = Mesh::primitive("plane");
  auto facings = [](const Mesh& m) {
    std::set<int> seen;
    for (int8_t f : m.closed_facing()) seen.insert(f);
    return seen;
  };
  // Built-in solids: their facet corners are split, and the sphere's seam is worked out twice.
  for (const char* name : {"box", "sphere", "cylinder", "capsule"}) EXPECT_EQ(facings(*Mesh::primitive(name)), std::set<int>{1}) << name;
  EXPECT_EQ(facings(*plane), std::set<int>{0});

  Mesh inverted;
  add_part(inverted, *box, Vec3(0), true);
  EXPECT_EQ(facings(inverted), std::set<int>{-1});

  Mesh holed = *box;
  holed.indices.resize(holed.indices.size() - 3);  // one triangle short of closed
  EXPECT_EQ(facings(holed), std::set<int>{0});

  // A two-sided card closes no volume.
  Mesh card;
  add_part(card, *Mesh::primitive("quad"), Vec3(0));
  add_part(card, *Mesh::primitive("quad"), Vec3(0), true);
  EXPECT_EQ(facings(card), std::set<int>{0});

  // A merge far from the origin: a box, an inside-out sphere and a plane keep their own answers.
  Mesh merged;
  const Vec3 far(800, 3, -650);
  add_part(merged, *box, far);
  add_part(merged, *sphere, far + Vec3(3, 0, 0), true);
  add_part(merged, *plane, far + Vec3(0, -2, 0));
  const auto f = merged.closed_facing();
  ASSERT_EQ(f.size(), merged.triangle_count());
  const size_t nb = box->triangle_count(), ns = sphere->triangle_count();
  for (size_t t = 0; t < f.size(); ++t) {
    const int want = t < nb ? 1 : t < nb + ns ? -1 : 0;
    ASSERT_EQ(f[t], want) << "triangle " << t;
  }

  // Indices out of range leave every triangle unculled.
  Mesh broken = *box;
  broken.indices[0] = 9999;
  EXPECT_EQ(facings(broken), std::set<int>{0});
}

}  // namespace sl::test
