#include "mission/scenery_hit.h"

#include <cmath>
#include <string_view>

#include "actors/names.h"
#include "engine/core/reflect_codecs.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPlayer.h"

SL_REGISTER(scenery_hit)

void scenery_hit::reflect(sl::TypeBuilder<scenery_hit>& t) {
  t.field("hit_effect", &scenery_hit::hit_effect);
  t.field("surface", &scenery_hit::surface);
}

namespace {

// Surfaces by the words their material names carry, first match first ("dirt_road" is dirt).
struct SurfaceWord {
  std::string_view word, surface;
};
constexpr SurfaceWord k_words[] = {
    {"sand", "sand"},       {"dirt", "dirt"},         {"grass", "grass"}, {"snow", "snow"},     {"asphalt", "asphalt"},
    {"concrete", "concrete"}, {"plaster", "plaster"}, {"brick", "brick"}, {"wood", "wood"},     {"crate", "wood"},
    {"metal", "metal"},     {"steel", "metal"},       {"barrel", "metal"}, {"rock", "stone"},   {"stone", "stone"},
    {"water", "water"},
};

std::string surface_of(const sl::Material* m) {
  if (!m) return "";
  for (const SurfaceWord& w : k_words)
    if (m->name().find(w.word) != std::string::npos) return std::string(w.surface);
  return "";
}

}  // namespace

bool scenery_hit::dust_color(const std::string& s, sl::Color& out) {
  struct Row {
    std::string_view surface;
    sl::Color color;
  };
  // Lighter than the surfaces themselves: dust is fine grains in the light.
  static const Row rows[] = {
      {"sand", {0.80f, 0.72f, 0.56f, 1}},     {"dirt", {0.55f, 0.44f, 0.32f, 1}},  {"grass", {0.45f, 0.50f, 0.30f, 1}},
      {"snow", {0.95f, 0.97f, 1.00f, 1}},     {"asphalt", {0.42f, 0.42f, 0.43f, 1}}, {"concrete", {0.72f, 0.70f, 0.66f, 1}},
      {"plaster", {0.86f, 0.80f, 0.66f, 1}},  {"brick", {0.66f, 0.40f, 0.30f, 1}}, {"wood", {0.62f, 0.48f, 0.30f, 1}},
      {"metal", {0.60f, 0.60f, 0.62f, 1}},    {"stone", {0.60f, 0.58f, 0.54f, 1}}, {"water", {0.85f, 0.90f, 0.95f, 1}},
  };
  for (const Row& r : rows)
    if (r.surface == s) {
      out = r.color;
      return true;
    }
  return false;
}

std::string scenery_hit::surface_at(const Ambush::HitEvent& hit) const {
  if (!surface.empty()) return surface;
  sl::SceneObject* struck = hit.collider ? hit.collider.get() : &object();
  if (auto* r = struck->get_component<sl::MeshRenderer>()) return surface_of(r->shared_material());
  // A ground of tiles under one collider: the tile whose box holds the point (by x and z; the
  // flattest first, so a road laid over the field wins).
  const sl::MeshRenderer* best = nullptr;
  float best_area = 0;
  for (sl::MeshRenderer* r : struck->get_components_in_children<sl::MeshRenderer>()) {
    const sl::Bounds b = r->bounds();
    const sl::Vec3 d = glm::abs(hit.point - b.center);
    if (d.x > b.extents.x + 1e-3f || d.z > b.extents.z + 1e-3f) continue;
    const float area = b.extents.x * b.extents.z;
    if (!best || area < best_area) {
      best = r;
      best_area = area;
    }
  }
  return best ? surface_of(best->shared_material()) : "";
}

bool scenery_hit::answer_hit(Ambush::HitEvent& hit) {
  Ambush::AMBGameController* gc = hit.controller.get();
  if (!gc) {
    if (sl::SceneObject* env = find_with_tag(tags::env)) gc = env->get_component<Ambush::AMBGameController>();
  }
  if (!gc) return true;  // nobody holds the marks' templates; the round is still spent here
  sl::Vec3 toward_shooter{0};
  if (hit.shooter) toward_shooter = sl::normalized(hit.shooter->transform().position() - hit.point);
  // The hole lies on the struck face (the decal faces its -z); a hit without a normal faces the shooter.
  sl::Vec3 out = glm::length(hit.normal) > 1e-4f ? glm::normalize(hit.normal) : toward_shooter;
  const sl::Vec3 up = std::abs(out.y) > 0.95f ? sl::Vec3(0, 0, 1) : sl::Vec3(0, 1, 0);
  const sl::Quat facing = glm::length(out) > 1e-4f ? sl::look_rotation(-out, up) : sl::quat_identity();
  if (gc->bulletHole) instantiate(*gc->bulletHole, hit.point + out * 0.01f, facing);
  if (hit_effect) {
    instantiate(*hit_effect, hit.point, facing);  // the surface's own burst keeps its colours
    return true;
  }
  if (!gc->bulletHoleParticles) return true;
  sl::SceneObject* dust = instantiate(*gc->bulletHoleParticles, hit.point, facing);
  sl::Color tint;
  if (dust && dust_color(surface_at(hit), tint))
    for (sl::ParticleSystem* ps : dust->get_components_in_children<sl::ParticleSystem>()) {
      tint.a = ps->start_color.a;
      ps->start_color = tint;
    }
  return true;
}
