/*
 * Fills the engine's global tables so that a World can be built from them. register_engine_types()
 * registers component types, then asset loaders and model readers, then the service table and a
 * dump section, and last checks that the type list is complete. Nothing here creates a service:
 * the table holds factories that take the World they will serve. A new component, asset type or
 * service has to be added to its list here, and for services the place in the list matters.
 */
#include "engine/register_engine_types.h"

#include <cstdlib>

#include "engine/anim/animation.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/camera_shake.h"
#include "engine/anim/clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/backends/headless/headless_share.h"
#include "engine/core/behaviour.h"
#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_codecs.h"
#include "engine/input/input_script.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/house_ads.h"
#include "engine/platform/json_lines_analytics.h"
#include "engine/platform/open_address.h"
#include "engine/platform/share.h"
#include "engine/render/camera.h"
#include "engine/render/gltf/gltf_reader.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_settings_override.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/thermal_vision.h"
#include "engine/settings/settings_dump.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/gui_texture.h"
#include "engine/ui/selectables.h"

namespace sl {

namespace {

// Makes a table entry for a service that can be constructed from a World& alone. The factory
// captures nothing, so one entry can serve several worlds, each call giving its caller a new
// instance to own.
template <class S>
ServiceEntry service(const char* type) {
  return {type, [](World& w) -> std::unique_ptr<Service> { return std::make_unique<S>(w); }};
}

// Each type's base has to be listed as well: HouseAdPanel, for one, derives from Component and
// relies on that entry. Leaving a base out stops the program in the check at the end of
// register_engine_types().
void register_types() {
  // core
  register_type<Component>();
  register_type<Behaviour>();
  // physics
  register_type<Collider>();
  register_type<BoxCollider>();
  register_type<SphereCollider>();
  register_type<CapsuleCollider>();
  register_type<MeshCollider>();
  register_type<Rigidbody>();
  register_type<Ragdoll>();
  // nav
  register_type<NavMeshSource>();
  register_type<NavMeshAgent>();
  // anim
  register_type<Animation>();
  register_type<Animator>();
  register_type<camera_shake>();
  // audio
  register_type<AudioSource>();
  register_type<AudioListener>();
  // render
  register_type<Camera>();
  register_type<Light>();
  register_type<MeshRenderer>();
  register_type<SkinnedMeshRenderer>();
  register_type<RenderSettingsOverride>();
  register_type<ParticleSystem>();
  register_type<ThermalVision>();
  // ui
  register_type<Canvas>();
  register_type<RectTransform>();
  register_type<Graphic>();
  register_type<Image>();
  register_type<Text>();
  register_type<GUITexture>();
  register_type<Selectable>();
  register_type<Button>();
  register_type<Slider>();
  register_type<ScrollRect>();
  // platform
  register_type<HouseAdPanel>();
}

// Ties each asset type to the function that loads it. The two calls at the end are different: they
// plug the glTF readers into the mesh and clip code, for models and for their animation clips.
void register_assets() {
  Assets::register_loader<Mesh>(&Mesh::load);
  Assets::register_loader<Material>(&Material::load);
  Assets::register_loader<AnimationClip>(&load_animation_clip);
  Assets::register_loader<AnimatorController>(&load_animator_controller);
  Assets::register_loader<AudioClip>(&load_audio_clip_asset);
  Assets::register_loader<Sprite>(&load_sprite_asset);
  Mesh::set_model_reader(gltf_model_reader());
  set_model_clip_reader(gltf_clip_reader());
}

// The frame runs each service hook (see service.h) down this list, so the order is the frame's.
std::vector<ServiceEntry> services_in_frame_order() {
  // Order is behaviour here, so moving an entry changes what a service sees within a frame. Being
  // listed matters too: find_ads(), find_analytics(), find_address_opener() and find_share() look
  // these services up in the World by type, and the cameras keep their list in RenderSettings,
  // without which Camera::main() finds none. ShareSheet has its own factory because its
  // constructor also takes the fallback layer, which service<S>() cannot supply.
  return {
      service<EventSystem>("EventSystem"),              // on_input: UI presses before any fixed step
      service<Physics>("Physics"),                      // colliders follow objects, then the step and contacts
      service<RenderSettings>("RenderSettings"),        // the scene's fog, ambient and skybox
      service<ParticleSimulation>("ParticleSimulation"),
      service<Navigation>("Navigation"),                // agents move after update
      service<AnimationSystem>("AnimationSystem"),      // animation after agents moved
      service<AudioSystem>("AudioSystem"),
      service<HouseAds>("HouseAds"),
      service<JsonLinesAnalytics>("JsonLinesAnalytics"),
      service<AddressOpener>("AddressOpener"),        // allow-listed addresses to the system
      {"ShareSheet", [](World& w) -> std::unique_ptr<Service> { return std::make_unique<ShareSheet>(w, std::make_unique<HeadlessShare>()); }},
      service<ScriptPlayer>("ScriptPlayer"),            // last, so it sees the messages of the whole frame
  };
}

}  // namespace

void register_engine_types() {
  register_types();
  register_assets();
  set_service_table(services_in_frame_order());
  add_dump_section("settings", &dump_settings);
  // A component type listed without its base would load but could not be found as its base.
  if (auto missing = TypeRegistry::get().missing_bases(); !missing.empty()) {
    // Logs each missing base before stopping, so one run shows the whole list of entries to add.
    for (auto& m : missing) log::errorf("register_engine_types: {}", m);
    // Stops at startup, since a lookup by the missing base would otherwise fail quietly much
    // later.
    std::abort();
  }
}

}  // namespace sl
