#include "engine/backends/sdl/gl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/backends/sdl/quality_choice.h"
#include "engine/backends/sdl/text_layout.h"
#include "engine/core/content_reader.h"
#include "engine/core/log.h"
#include "engine/core/picture_header.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/thermal_vision.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/gui_texture.h"
#include "engine/ui/selectables.h"

namespace sl {

namespace {

// Triangles a software renderer is handed at a time (see the flush in the draw loop): small
// enough that its threads start early, large enough that each flush's own cost stays small.
constexpr int k_flush_triangles = 4000;

// Joint matrices sit in a float texture, four texels (columns) a joint, so a skinned draw needs
// no uniform array beyond what every ES 3.0 device offers.
// The mesh shaders come in variants chosen by #defines (KIND, SHADOW_TAPS, FOG_MODE,
// POINT_LIGHTS, SKINNED) rather than by uniforms: a software renderer runs both sides of every
// branch for every pixel, so a general shader pays for every feature on every draw.
const char* k_skin_glsl = R"(
uniform highp sampler2D u_joints;
mat4 joint_matrix(float j) {
  int x = int(j) * 4;
  return mat4(texelFetch(u_joints, ivec2(x, 0), 0), texelFetch(u_joints, ivec2(x + 1, 0), 0),
              texelFetch(u_joints, ivec2(x + 2, 0), 0), texelFetch(u_joints, ivec2(x + 3, 0), 0));
}
mat4 model_matrix(mat4 instance, vec4 joints, vec4 weights) {
#if SKINNED
  return joint_matrix(joints.x) * weights.x + joint_matrix(joints.y) * weights.y +
         joint_matrix(joints.z) * weights.z + joint_matrix(joints.w) * weights.w;
#else
  return instance;
#endif
}
)";

// For both stages of the mesh shaders. LIT_PER_VERTEX: a lit, opaque, palette-coloured draw
// under directional light is coloured, lit and fogged whole at its corners (flat colour, flat
// light, fog slow across a triangle), leaving a pixel only the sun's shadow and, with one,
// the return to sRGB.
const char* k_color_glsl = R"(
#define LIT_PER_VERTEX (KIND == 0 && TEX_PER_VERTEX && VERTEX_LIGHT && !THERMAL)
vec3 to_srgb(vec3 c) {
  vec3 s1 = sqrt(max(c, vec3(0.0))), s2 = sqrt(s1), s3 = sqrt(s2);
  return 0.86218 * s1 + 0.22089 * s2 - 0.02559 * c - 0.05761 * s3;
}
// An sRGB texel's value made linear: a cubic within 0.4 % of the sRGB curve.
vec3 to_linear(vec3 c) { return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878); }
)";

// The heat view (a camera with an enabled ThermalVision): each draw of that camera maps its
// finished sRGB colour by brightness, so the view costs a few instructions a pixel and no extra
// pass, at every quality (multisampled or not).
const char* k_thermal_glsl = R"(
#if THERMAL
uniform vec3 u_heat_cold;
uniform vec3 u_heat_cool;
uniform vec3 u_heat_hot;
uniform float u_heat_threshold;
vec3 thermal(float b) {
  float t = u_heat_threshold;
  vec3 cool = mix(u_heat_cold, u_heat_cool, clamp(b / max(t, 1e-4), 0.0, 1.0));
  vec3 hot = mix(vec3(1.0, 0.45, 0.08), u_heat_hot, clamp((b - t) / max(1.0 - t, 1e-4), 0.0, 1.0));
  return b > t ? hot : cool;
}
float brightness(vec3 srgb) { return dot(clamp(srgb, 0.0, 1.0), vec3(0.299, 0.587, 0.114)); }
#endif
)";

// World textures hold sRGB values and are filtered as they stand; the shaders turn the filtered
// colour linear (a cubic within 0.4 % of the sRGB curve), which a software renderer does once a
// pixel instead of once for each of the texels an sRGB texture would decode.
// TEX_PER_VERTEX: the mesh's texture coordinates are the same at the three corners of every
// triangle (the palette kit), so its texture is read once a vertex instead of once a pixel.
// Fog is worked out a vertex too: it changes slowly across a triangle.
const char* k_mesh_vs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in mat4 a_model;
layout(location = 7) in vec4 a_color;
layout(location = 8) in vec4 a_joints;
layout(location = 9) in vec4 a_weights;
uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
uniform vec3 u_shadow_offset;  // toward the light by the bias, in metres
uniform vec4 u_fog;            // y density, z start, w end
uniform vec3 u_camera_pos;
uniform sampler2D u_tex;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shadow;
out float v_fog;               // share of the surface's own colour left after the fog
#if LIT_PER_VERTEX
uniform vec4 u_color;          // linear
uniform vec3 u_emission;       // linear
uniform vec3 u_fog_color;      // linear
out vec3 v_lit;                // fogged colour under every light but the shadowed one (sRGB without a shadow)
#if SHADOW_TAPS > 0
out vec3 v_sun_lit;            // what the shadowed light adds, fogged
#endif
#endif
#if VERTEX_LIGHT
uniform vec3 u_ambient;        // linear
uniform int u_light_count;
uniform vec4 u_light_dir[4];
uniform vec4 u_light_color[4];
out vec3 v_light;              // ambient and every light but the shadowed one
#if SHADOW_TAPS > 0
uniform int u_shadow_light;
out vec3 v_sun;                // the shadowed light, scaled by its lit share in the pixel
#endif
#endif
void main() {
  mat4 model = model_matrix(a_model, a_joints, a_weights);
  vec4 w = model * vec4(a_pos, 1.0);
  v_world = w.xyz;
  v_normal = mat3(model) * a_normal;
  v_uv = a_uv;
#if TEX_PER_VERTEX
  vec4 tv = textureLod(u_tex, a_uv, 0.0);
  tv.rgb = to_linear(tv.rgb);
  v_color = a_color * tv;
#else
  v_color = a_color;
#endif
#if SHADOW_TAPS > 0
  // The sun's projection is orthographic (w stays 1): the map's coordinates are affine across a
  // triangle, so they are worked out here rather than in every pixel.
  v_shadow = vec4((u_light_view_proj * vec4(w.xyz + u_shadow_offset, 1.0)).xyz * 0.5 + 0.5, 1.0);
#else
  v_shadow = vec4(0.0);
#endif
#if FOG_MODE > 0
  float dist = length(w.xyz - u_camera_pos);
#if FOG_MODE == 1
  v_fog = clamp((u_fog.w - dist) / max(u_fog.w - u_fog.z, 1e-4), 0.0, 1.0);
#elif FOG_MODE == 2
  v_fog = exp(-u_fog.y * dist);
#else
  v_fog = exp(-(u_fog.y * dist) * (u_fog.y * dist));
#endif
#else
  v_fog = 1.0;
#endif
#if VERTEX_LIGHT
  // Only directional lights: their light is constant across a flat facet and changes slowly
  // across a smooth one, so it is worked out at the corners; a pixel only weighs the shadow.
  vec3 n = normalize(v_normal);
  vec3 light = u_ambient;
#if SHADOW_TAPS > 0
  vec3 sun = vec3(0.0);
#endif
  for (int i = 0; i < 4; ++i) {
    if (i >= u_light_count) break;
    vec3 add = u_light_color[i].rgb * max(dot(n, -u_light_dir[i].xyz), 0.0);
#if SHADOW_TAPS > 0
    if (i == u_shadow_light) {
      sun += add;
      continue;
    }
#endif
    light += add;
  }
  v_light = light;
#if SHADOW_TAPS > 0
  v_sun = sun;
#endif
#if LIT_PER_VERTEX
  vec3 base = (u_color * v_color).rgb;
  v_lit = mix(u_fog_color, base * light + u_emission, v_fog);
#if SHADOW_TAPS > 0
  v_sun_lit = v_fog * base * sun;
#else
  v_lit = to_srgb(v_lit);
#endif
#endif
#endif
  gl_Position = u_view_proj * w;
}
)";

// Colours are authored in sRGB; light adds up in linear space and the result goes back to sRGB
// (by a fit of sqrt terms within 0.6/255 of the 1/2.2 power, which costs a software renderer far
// less than pow). KIND: 0 lit, 1 unlit, 2 heat, 3 transparent (lit, blended), 4 cutout (lit), 5 additive.
// SHADOW_TAPS: 0 none, 1 one filtered compare (2x2 texels), 2 four of them. FOG_MODE: 0 off,
// 1 linear, 2 exponential, 3 exponential squared. POINT_LIGHTS: some light is a point or spot.
// VERTEX_LIGHT: lit by the vertex shader (directional lights only); the shadow stays per pixel.
const char* k_mesh_fs = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shadow;
in float v_fog;
out vec4 o_color;
uniform vec4 u_color;          // linear
uniform vec3 u_emission;       // linear
uniform float u_brightness;
uniform float u_cutoff;
uniform sampler2D u_tex;
#if LIT_PER_VERTEX
in vec3 v_lit;
#if SHADOW_TAPS > 0
in vec3 v_sun_lit;
#endif
#endif
#if VERTEX_LIGHT
in vec3 v_light;
#if SHADOW_TAPS > 0
in vec3 v_sun;
#endif
#else
uniform vec3 u_ambient;        // linear
uniform int u_light_count;
uniform vec4 u_light_pos[4];   // xyz position, w type (0 directional, 1 point, 2 spot)
uniform vec4 u_light_dir[4];   // xyz direction of travel, w cos(half cone)
uniform vec4 u_light_color[4]; // linear rgb colour * intensity, w range
#endif
uniform vec3 u_fog_color;      // linear
uniform highp sampler2DShadow u_shadow_map;
#if !VERTEX_LIGHT
uniform int u_shadow_light;    // the light the map belongs to
#endif
uniform float u_shadow_strength;
uniform vec2 u_shadow_texel;
#if SHADOW_TAPS > 0
float lit_share() {
  vec3 p = v_shadow.xyz;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#if SHADOW_TAPS == 1
  float s = texture(u_shadow_map, p);
#else
  // Each sample is itself a bilinear 2x2 comparison: 16 texels over a 2.5-texel footprint.
  float s = 0.0;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) s += texture(u_shadow_map, p + vec3((vec2(x, y) - 0.5) * 1.25 * u_shadow_texel, 0.0));
  s *= 0.25;
#endif
  return 1.0 - u_shadow_strength * (1.0 - s);
}
#endif
void main() {
#if LIT_PER_VERTEX && SHADOW_TAPS > 0
  o_color = vec4(to_srgb(v_lit + v_sun_lit * lit_share()), 1.0);
#elif LIT_PER_VERTEX
  o_color = vec4(v_lit, 1.0);
#else
#if TEX_PER_VERTEX
  vec4 tex = vec4(1.0);
#else
  vec4 tex = texture(u_tex, v_uv);
  tex.rgb = to_linear(tex.rgb);
#endif
#if KIND == 2
  // Thermal view: warm bodies glow, the rest is cold blue (judged on the authored colours).
  vec3 srgb = pow(max((u_color * tex).rgb, vec3(0.0)), vec3(1.0 / 2.2));
  float heat = clamp(u_brightness * dot(srgb, vec3(0.3, 0.59, 0.11)), 0.0, 1.0);
  vec3 h = heat < 0.5 ? mix(vec3(0.02, 0.03, 0.25), vec3(0.9, 0.2, 0.1), heat * 2.0)
                      : mix(vec3(0.9, 0.2, 0.1), vec3(1.0, 1.0, 0.8), (heat - 0.5) * 2.0);
#if THERMAL
  h = thermal(heat);  // a heat material seen in the heat view glows by its own heat
#endif
  o_color = vec4(h, 1.0);
#else
  vec4 base = u_color * tex * v_color;
#if KIND == 4
  if (base.a < u_cutoff) discard;
#endif
#if KIND == 1
  vec3 c = base.rgb + u_emission;
#elif KIND == 5
  vec3 c = base.rgb * base.a + u_emission;
#elif VERTEX_LIGHT && SHADOW_TAPS > 0
  vec3 c = base.rgb * (v_light + v_sun * lit_share()) + u_emission;
#elif VERTEX_LIGHT
  vec3 c = base.rgb * v_light + u_emission;
#else
  vec3 n = normalize(v_normal);
  vec3 light = u_ambient;
#if SHADOW_TAPS > 0
  float shade = lit_share();
#endif
  for (int i = 0; i < 4; ++i) {
    if (i >= u_light_count) break;
    vec3 l = -u_light_dir[i].xyz;
    float att = 1.0;
#if POINT_LIGHTS
    if (u_light_pos[i].w > 0.5) {
      vec3 d = u_light_pos[i].xyz - v_world;
      float dist = length(d);
      l = d / max(dist, 1e-4);
      float r = clamp(1.0 - dist / max(u_light_color[i].w, 1e-4), 0.0, 1.0);
      att = r * r;
      if (u_light_pos[i].w > 1.5 && dot(-l, u_light_dir[i].xyz) < u_light_dir[i].w) att = 0.0;
    }
#endif
#if SHADOW_TAPS > 0
    if (i == u_shadow_light) att *= shade;
#endif
    light += u_light_color[i].rgb * max(dot(n, l), 0.0) * att;
  }
  vec3 c = base.rgb * light + u_emission;
#endif
#if FOG_MODE > 0
#if KIND == 5
  c *= v_fog;
#else
  c = mix(u_fog_color, c, v_fog);
#endif
#endif
  c = to_srgb(c);
#if THERMAL && KIND == 5
  c = thermal(brightness(c)) * brightness(c);  // added light adds heat as bright as it is
#elif THERMAL
  c = thermal(brightness(c));
#endif
#if KIND == 3
  o_color = vec4(c, base.a);
#else
  o_color = vec4(c, 1.0);
#endif
#endif
#endif
}
)";

// Post-process anti-aliasing: where the local contrast is high, blend the pixel with its
// neighbours along the edge (across the luma gradient), so a stair step takes in the pixels on
// either side of it while a straight edge keeps its neighbours and stays crisp. A software
// renderer runs both sides of a branch for its whole block of pixels, so the pass has no early
// way out; it takes four plain neighbour fetches and no filtered ones.
const char* k_fxaa_fs = R"(
in vec2 v_ndc;
out vec4 o_color;
uniform sampler2D u_src;
uniform vec2 u_texel;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  // On the picture's border the neighbours are those of the pixel one row or column in.
  ivec2 at = ivec2(gl_FragCoord.xy);
  ivec2 c = clamp(at, ivec2(1), textureSize(u_src, 0) - 2);
  vec3 m = texelFetch(u_src, at, 0).rgb;
  vec3 n = texelFetch(u_src, c + ivec2(0, 1), 0).rgb;
  vec3 s = texelFetch(u_src, c + ivec2(0, -1), 0).rgb;
  vec3 e = texelFetch(u_src, c + ivec2(1, 0), 0).rgb;
  vec3 w = texelFetch(u_src, c + ivec2(-1, 0), 0).rgb;
  float lm = luma(m), ln = luma(n), ls = luma(s), le = luma(e), lw = luma(w);
  float lo = min(lm, min(min(ln, ls), min(le, lw)));
  float hi = max(lm, max(max(ln, ls), max(le, lw)));
  // Along the edge: east and west by how much the luma changes north to south, and so on.
  // A line a pixel thin has no luma change along either axis: it keeps its own colour.
  float along_x = abs(ln - ls), along_y = abs(le - lw), along = along_x + along_y;
  vec3 side = along > 1e-4 ? (along_x * (e + w) + along_y * (n + s)) / (2.0 * along) : m;
  vec3 a = 0.5 * (m + side);
  o_color = vec4(hi - lo < max(0.0312, hi * 0.125) ? m : a, 1.0);
}
)";

// Depth only, from the light; cutout holes are not cut here (leaves cast their whole card).
const char* k_shadow_vs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 3) in mat4 a_model;
layout(location = 8) in vec4 a_joints;
layout(location = 9) in vec4 a_weights;
uniform mat4 u_view_proj;
void main() { gl_Position = u_view_proj * (model_matrix(a_model, a_joints, a_weights) * vec4(a_pos, 1.0)); }
)";

const char* k_shadow_fs = R"(
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

// One triangle over the whole screen, for the passes over the picture.
const char* k_screen_vs = R"(
out vec2 v_ndc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray is worked out at the corners: points on the near and the far plane move linearly
// across the screen, so their difference interpolates exactly and a pixel only normalises it.
const char* k_sky_dir_vs = R"(
uniform mat4 u_inv_view_proj;
out vec3 v_dir;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 a = u_inv_view_proj * vec4(p, -1.0, 1.0);
  vec4 b = u_inv_view_proj * vec4(p, 1.0, 1.0);
  v_dir = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn where the depth is still clear
}
)";

const char* k_sky_fs = R"(
in vec3 v_dir;
out vec4 o_color;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
void main() {
  float up = v_dir.y * inversesqrt(dot(v_dir, v_dir));
  // One power for both halves (a software renderer would work out both).
  vec3 c = mix(u_horizon, up > 0.0 ? u_top : u_bottom, pow(abs(up), up > 0.0 ? 0.6 : 0.4));
#if THERMAL
  c = thermal(brightness(c));
#endif
  o_color = vec4(c, 1.0);
}
)";

const char* k_quad_vs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_proj * vec4(a_pos, 1.0);
}
)";

const char* k_quad_fs = R"(
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
uniform sampler2D u_tex;
uniform int u_coverage;  // 1: the texture is glyph coverage in its red channel
void main() {
  vec4 t = texture(u_tex, v_uv);
  o_color = u_coverage == 1 ? vec4(v_color.rgb, v_color.a * t.r) : v_color * t;
#if THERMAL
  o_color.rgb = thermal(brightness(o_color.rgb));
#endif
}
)";

struct QuadVertex {
  float x, y, z, u, v, r, g, b, a;
};

GLuint compile(GLenum type, const std::string& src, std::string& error) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = fmt::format("shader does not compile: {}", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link(const std::string& header, const char* vs, const char* fs, std::string& error) {
  GLuint v = compile(GL_VERTEX_SHADER, header + vs, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, header + "precision highp float;\n" + fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = fmt::format("shaders do not link: {}", log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Which mesh shader variant a draw takes (see k_skin_glsl).
struct MeshVariant {
  int kind = 0;  // KIND
  int shadow_taps = 0;
  int fog_mode = 0;
  bool point_lights = false;
  bool skinned = false;
  bool tex_per_vertex = false;
  bool thermal = false;
  bool vertex_light = false;
  int key() const {
    return kind | shadow_taps << 3 | fog_mode << 5 | int(point_lights) << 7 | int(skinned) << 8 | int(tex_per_vertex) << 9 | int(thermal) << 10 |
           int(vertex_light) << 11;
  }
  std::string defines() const {
    return fmt::format(
        "#define KIND {}\n#define SHADOW_TAPS {}\n#define FOG_MODE {}\n#define POINT_LIGHTS {}\n#define SKINNED {}\n#define TEX_PER_VERTEX {}\n#define THERMAL {}\n"
        "#define VERTEX_LIGHT {}\n",
        kind, shadow_taps, fog_mode, int(point_lights), int(skinned), int(tex_per_vertex), int(thermal), int(vertex_light));
  }
};

int kind_code(ShaderKind k) {
  switch (k) {
    case ShaderKind::lit: return 0;
    case ShaderKind::unlit: return 1;
    case ShaderKind::heat: return 2;
    case ShaderKind::transparent: return 3;
    case ShaderKind::cutout: return 4;
    case ShaderKind::additive: return 5;
  }
  return 0;
}

Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }
Color mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

struct GlRenderer::Impl {
  bool gles = false;
  std::filesystem::path content;
  std::string header;  // #version line
  GLuint mesh_prog = 0, sky_prog = 0, quad_prog = 0;  // mesh_prog: the plain lit variant
  GLuint heat_sky_prog = 0, heat_quad_prog = 0;        // the same in the heat view
  // The heat view the quads flushed next are drawn in (a camera's particles), or null.
  const ThermalVision* quad_heat = nullptr;
  void set_heat(GLuint prog, const ThermalVision& tv) {
    glUniform3fv(uniform(prog, "u_heat_cold"), 1, &tv.cold_color.r);
    glUniform3fv(uniform(prog, "u_heat_cool"), 1, &tv.cool_color.r);
    glUniform3fv(uniform(prog, "u_heat_hot"), 1, &tv.hot_color.r);
    glUniform1f(uniform(prog, "u_heat_threshold"), tv.hot_threshold);
  }
  // Mesh and shadow programs by variant key, built on first use; 0 where one failed to build.
  std::unordered_map<int, GLuint> mesh_progs, shadow_progs;
  // A fault is logged, or with `error_out` handed back instead.
  GLuint build_variant(std::unordered_map<int, GLuint>& cache, const MeshVariant& v, const char* vs, const char* fs, std::string* error_out = nullptr) {
    if (auto it = cache.find(v.key()); it != cache.end()) return it->second;
    std::string error;
    GLuint p = link(header + v.defines(), (std::string(k_color_glsl) + k_skin_glsl + vs).c_str(), (std::string(k_color_glsl) + k_thermal_glsl + fs).c_str(), error);
    if (!p && error_out) *error_out = error;
    else if (!p) log::errorf("mesh shader variant {:#x} does not build: {}", v.key(), error);
    return cache[v.key()] = p;
  }
  GLuint mesh_program(const MeshVariant& v) {
    GLuint p = build_variant(mesh_progs, v, k_mesh_vs, k_mesh_fs);
    return p ? p : mesh_prog;
  }
  GLuint shadow_program(bool skinned) {
    MeshVariant v;
    v.skinned = skinned;
    return build_variant(shadow_progs, v, k_shadow_vs, k_shadow_fs);
  }
  GLuint instance_vbo = 0, quad_vao = 0, quad_vbo = 0, sky_vao = 0;
  GLuint white = 0, atlas = 0;
  std::unique_ptr<FontSet> fonts;

  struct GpuMesh {
    std::shared_ptr<const Mesh> keep;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    bool skinned = false;
    bool flat_uv = false;  // every triangle has one texture coordinate at its three corners
    // The index buffer holds the triangles of closed parts facing out first, then those facing
    // in, then the rest (Mesh::closed_facing): index counts of the three runs.
    GLsizei runs[3] = {0, 0, 0};
  };
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<std::string, GLuint> textures;
  std::unordered_set<std::string> missing_logged;
  std::vector<QuadVertex> quads;
  // Uniform locations, looked up once per program and name rather than on every draw.
  std::map<std::pair<GLuint, const char*>, GLint> uniforms;
  GLint uniform(GLuint prog, const char* name) {
    auto key = std::make_pair(prog, name);
    if (auto it = uniforms.find(key); it != uniforms.end()) return it->second;
    return uniforms[key] = glGetUniformLocation(prog, name);
  }
  // Shaping is the dear part of text; most labels stay the same from frame to frame.
  std::map<std::tuple<std::string, int, bool>, TextLayout> layouts;
  const TextLayout& layout(const std::string& line, int px, bool rtl) {
    auto key = std::make_tuple(line, px, rtl);
    if (auto it = layouts.find(key); it != layouts.end()) return it->second;
    if (layouts.size() > 2048) layouts.clear();
    return layouts[key] = fonts->layout(line, px, rtl);
  }
  GLuint quad_texture = 0;
  int quad_coverage = 0;
  Stats* stats = nullptr;

  // What one frame draws, gathered in one walk over the scene; the buffers keep their storage
  // from frame to frame so a steady frame allocates nothing.
  struct Item {
    MeshRenderer* renderer;
    Mat4 model;
    Bounds bounds;
    int layer;
  };
  struct Batch {
    const MeshRenderer* renderer;  // whose mesh (or far form) it draws
    const std::shared_ptr<const Mesh>* mesh = nullptr;  // the renderer's mesh or far form
    const Material* material;
    std::vector<Mat4> models;
    float distance;
    bool skinned = false;
  };
  struct BatchKey {
    const Mesh* mesh;
    const Material* material;
    bool operator==(const BatchKey&) const = default;
  };
  struct BatchKeyHash {
    size_t operator()(const BatchKey& k) const noexcept {
      return std::hash<const void*>()(k.mesh) * 31u ^ std::hash<const void*>()(k.material);
    }
  };
  std::vector<Item> items;
  std::vector<Light*> lights;
  std::vector<ParticleSystem*> particle_systems;
  std::vector<GUITexture*> gui_textures;
  std::vector<Camera*> cameras;
  std::unordered_map<const Image*, Color> tints;
  std::unordered_map<BatchKey, size_t, BatchKeyHash> batch_index;
  std::vector<Batch> opaque, transparent, shadow_batches;
  std::unordered_map<const Mesh*, size_t> shadow_index;
  size_t n_shadow = 0;  // the first n_opaque / n_transparent are this camera's
  size_t n_opaque = 0, n_transparent = 0;
  std::vector<size_t> transparent_order;

  RenderQuality quality = RenderQuality::medium;
  bool multisampling = true;  // high may multisample
  GLuint shadow_fbo = 0, shadow_tex = 0, joint_tex = 0;
  int shadow_size = 0;
  // The static casters' depth alone, kept while the map's box, the sun and the scenery stay:
  // most frames copy it into the map and draw only what moves on top.
  GLuint static_shadow_fbo = 0, static_shadow_tex = 0;
  uint64_t static_shadow_key = 0;
  Mat4 shadow_light_view{1.0f};
  Vec3 shadow_lo{0}, shadow_hi{0};  // the box the map covers, in light space
  bool shadow_box_valid = false;
  std::vector<std::shared_ptr<const Mesh>> static_casters;  // this frame's, in their drawn forms
  GLuint msaa_fbo = 0, msaa_color = 0, msaa_depth = 0, resolve_fbo = 0, resolve_color = 0;
  GLuint fxaa_prog = 0, post_fbo = 0, post_color = 0, post_depth = 0;
  bool software = false;  // Mesa's llvmpipe or softpipe, or another CPU renderer
  int flushed_at = 0;     // the frame's triangle count at the last flush
  int post_w = 0, post_h = 0;
  int msaa_w = 0, msaa_h = 0, msaa_samples = 0;
  bool msaa_failed = false;
  std::vector<Mat4> joint_scratch;
  std::vector<Camera*> drawn;
  struct Solid {
    float key;  // distance, ground last
    bool is_static;
    size_t index;  // into statics or opaque
    bool far = false;  // a static cell drawn in its far forms
  };
  std::vector<Solid> solid_order;
  // Which camera's values each mesh program holds (see use_program in render).
  uint64_t camera_stamp = 0;
  std::unordered_map<GLuint, uint64_t> program_stamps;

  // Static scenery merged by material, layer and 64 m ground cell, rebuilt when the set of
  // static renderers changes.
  struct StaticBatch {
    MeshRenderer* renderer;  // a member, for its shadow flags
    std::shared_ptr<Mesh> mesh;
    const Material* material;
    int layer;
    Bounds bounds;
    std::shared_ptr<Mesh> far;  // the members' far forms, or null
    float far_distance = 0;     // the nearest any member switches at
  };
  std::vector<StaticBatch> statics;
  std::vector<Item> static_items;
  uint64_t static_key = 0;
  std::unordered_set<const Mesh*> static_meshes;  // merged meshes, dropped from the GPU cache on rebuild

  void drop_gpu_mesh(const Mesh* mesh) {
    auto it = meshes.find(mesh);
    if (it == meshes.end()) return;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    meshes.erase(it);
  }

  // Appends `src` placed by `model` to a merged mesh; false when the merge is full.
  static bool append(Mesh& out, const Mesh& src, const Mat4& model) {
    if (out.positions.size() + src.positions.size() > (1u << 24)) return false;
    const uint32_t base = uint32_t(out.positions.size());
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
    const bool flip = glm::determinant(glm::mat3(model)) < 0;
    const bool colored = !src.colors.empty() || !out.colors.empty();
    if (colored && out.colors.size() < out.positions.size()) out.colors.resize(out.positions.size(), Vec4(1));
    for (size_t i = 0; i < src.positions.size(); ++i) {
      out.positions.push_back(Vec3(model * Vec4(src.positions[i], 1)));
      out.normals.push_back(i < src.normals.size() ? normalized(nm * src.normals[i]) : Vec3(0, 1, 0));
      out.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : Vec2(0));
      if (colored) out.colors.push_back(i < src.colors.size() ? src.colors[i] : Vec4(1));
    }
    for (size_t t = 0; t + 2 < src.indices.size(); t += 3)
      out.indices.insert(out.indices.end(), {base + src.indices[t], base + src.indices[flip ? t + 2 : t + 1], base + src.indices[flip ? t + 1 : t + 2]});
    return true;
  }

  void rebuild_statics() {
    for (auto& sb : statics) {
      drop_gpu_mesh(sb.mesh.get());
      if (sb.far) drop_gpu_mesh(sb.far.get());
    }
    statics.clear();
    std::map<std::tuple<const Material*, int, int, int, bool>, size_t> index;
    static const Material k_default;
    std::vector<std::vector<const Item*>> members;
    for (const Item& it : static_items) {
      const Material* mat = it.renderer->drawn_material(0);
      if (!mat) mat = &k_default;
      Vec3 c = it.bounds.center;
      auto key = std::make_tuple(mat, it.layer, int(std::floor(c.x / 64)), int(std::floor(c.z / 64)), it.renderer->cast_shadows);
      auto [found, added] = index.try_emplace(key, statics.size());
      if (added) {
        statics.push_back({it.renderer, std::make_shared<Mesh>(), mat, it.layer, it.bounds});
        members.emplace_back();
      }
      StaticBatch& sb = statics[found->second];
      if (!append(*sb.mesh, *it.renderer->mesh.get(), it.model)) continue;
      members[found->second].push_back(&it);
      sb.bounds.encapsulate(it.bounds);
      const MeshRenderer& r = *it.renderer;
      if (r.far_mesh && r.far_distance > 0) sb.far_distance = sb.far_distance > 0 ? std::min(sb.far_distance, r.far_distance) : r.far_distance;
    }
    // A cell with far forms among its members has a second merge, the far forms where given.
    for (size_t i = 0; i < statics.size(); ++i) {
      StaticBatch& sb = statics[i];
      sb.mesh->recalculate_bounds();
      if (sb.far_distance <= 0) continue;
      sb.far = std::make_shared<Mesh>();
      for (const Item* it : members[i]) {
        const MeshRenderer& r = *it->renderer;
        append(*sb.far, r.far_mesh && r.far_distance > 0 ? *r.far_mesh.get() : *r.mesh.get(), it->model);
      }
      sb.far->recalculate_bounds();
    }
  }

  void ensure_shadow_map(int size) {
    if (shadow_size == size) return;
    if (!shadow_tex) glGenTextures(1, &shadow_tex);
    if (!shadow_fbo) glGenFramebuffers(1, &shadow_fbo);
    glBindTexture(GL_TEXTURE_2D, shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
    if (!static_shadow_tex) glGenTextures(1, &static_shadow_tex);
    if (!static_shadow_fbo) glGenFramebuffers(1, &static_shadow_fbo);
    glBindTexture(GL_TEXTURE_2D, static_shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, static_shadow_tex, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadow_size = size;
    static_shadow_key = 0;
    shadow_box_valid = false;
  }

  // The plain target the cameras draw into before the anti-aliasing pass reads it.
  void ensure_post(int w, int h) {
    if (post_fbo && post_w == w && post_h == h) return;
    if (!post_fbo) {
      glGenFramebuffers(1, &post_fbo);
      glGenTextures(1, &post_color);
      glGenRenderbuffers(1, &post_depth);
    }
    glBindTexture(GL_TEXTURE_2D, post_color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, post_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, post_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, post_color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, post_depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    post_w = w;
    post_h = h;
  }

  // The multisampled target the cameras draw into; false when this GL cannot make one.
  bool ensure_msaa(int w, int h, int samples) {
    if (msaa_failed) return false;
    if (msaa_fbo && msaa_w == w && msaa_h == h && msaa_samples == samples) return true;
    if (!msaa_fbo) {
      glGenFramebuffers(1, &msaa_fbo);
      glGenRenderbuffers(1, &msaa_color);
      glGenRenderbuffers(1, &msaa_depth);
      glGenFramebuffers(1, &resolve_fbo);
      glGenRenderbuffers(1, &resolve_color);
    }
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    samples = std::min(samples, int(max_samples));
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaa_depth);
    bool ok = samples > 1 && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // ES resolves only into the same format, which a window's need not be: resolve, then copy.
    glBindRenderbuffer(GL_RENDERBUFFER, resolve_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve_color);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      msaa_failed = true;
      log::warnf("multisampling is not available here; edges are drawn plain");
      return false;
    }
    msaa_w = w;
    msaa_h = h;
    msaa_samples = samples;
    return true;
  }

  // The next pooled batch, emptied and set to draw `mesh` with `material`.
  Batch& next_batch(std::vector<Batch>& pool, size_t& n, const MeshRenderer* renderer, const std::shared_ptr<const Mesh>* mesh,
                    const Material* material = nullptr, float distance = 0, bool skinned = false) {
    if (n == pool.size()) pool.emplace_back();
    Batch& b = pool[n++];
    b.models.clear();
    b.renderer = renderer;
    b.mesh = mesh;
    b.material = material;
    b.distance = distance;
    b.skinned = skinned;
    return b;
  }

  void draw_canvas_tree(const Mat4& ortho, SceneObject& o, float scale) {
    if (!o.active_in_hierarchy()) return;
    for (auto& c : o.components()) {
      if (!c->enabled()) continue;
      if (c->type().is_a(Image::static_type())) {
        auto* img = static_cast<Image*>(c.get());
        auto t = tints.find(img);
        draw_image(ortho, *img, t == tints.end() ? Color{1, 1, 1, 1} : t->second);
      } else if (c->type().is_a(Text::static_type())) {
        draw_text(ortho, *static_cast<Text*>(c.get()), scale);
      }
    }
    for (size_t i = 0; i < o.transform().child_count(); ++i) draw_canvas_tree(ortho, o.transform().child(i)->object(), scale);
  }

  ~Impl() {
    for (auto& [m, g] : meshes) {
      glDeleteVertexArrays(1, &g.vao);
      glDeleteBuffers(1, &g.vbo);
      glDeleteBuffers(1, &g.ibo);
    }
    for (auto& [n, t] : textures) glDeleteTextures(1, &t);
    GLuint bufs[] = {instance_vbo, quad_vbo};
    glDeleteBuffers(2, bufs);
    GLuint vaos[] = {quad_vao, sky_vao};
    glDeleteVertexArrays(2, vaos);
    glDeleteTextures(1, &white);
    glDeleteTextures(1, &atlas);
    for (auto& [k, p] : mesh_progs) glDeleteProgram(p);
    for (auto& [k, p] : shadow_progs) glDeleteProgram(p);
    glDeleteProgram(sky_prog);
    glDeleteProgram(quad_prog);
    glDeleteProgram(heat_sky_prog);
    glDeleteProgram(heat_quad_prog);
    glDeleteProgram(fxaa_prog);
    GLuint fbos[] = {shadow_fbo, static_shadow_fbo, msaa_fbo, resolve_fbo, post_fbo};
    glDeleteFramebuffers(5, fbos);
    GLuint rbs[] = {msaa_color, msaa_depth, resolve_color, post_depth};
    glDeleteRenderbuffers(4, rbs);
    GLuint texs[] = {shadow_tex, static_shadow_tex, joint_tex, post_color};
    glDeleteTextures(4, texs);
  }

  GpuMesh& gpu_mesh(const std::shared_ptr<const Mesh>& mesh) {
    auto it = meshes.find(mesh.get());
    if (it != meshes.end()) return it->second;
    return meshes[mesh.get()] = upload_mesh(mesh);
  }

  // Interleaved: position, normal, uv, then a colour and joints with weights when the mesh has them.
  GpuMesh upload_mesh(const std::shared_ptr<const Mesh>& mesh) {
    GpuMesh g;
    g.keep = mesh;
    const bool colored = mesh->colors.size() == mesh->positions.size();
    const bool skinned = !mesh->joints.empty() && mesh->joint_ids.size() == mesh->positions.size() && mesh->weights.size() == mesh->positions.size();
    const size_t floats = 8 + (colored ? 4 : 0) + (skinned ? 8 : 0);
    std::vector<float> verts;
    verts.reserve(mesh->positions.size() * floats);
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
      Vec3 p = mesh->positions[i];
      Vec3 n = i < mesh->normals.size() ? mesh->normals[i] : Vec3(0, 1, 0);
      Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2(0);
      verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
      if (colored) verts.insert(verts.end(), {mesh->colors[i].x, mesh->colors[i].y, mesh->colors[i].z, mesh->colors[i].w});
      if (skinned) {
        const auto& j = mesh->joint_ids[i];
        const Vec4& w = mesh->weights[i];
        verts.insert(verts.end(), {float(j.x), float(j.y), float(j.z), float(j.w), w.x, w.y, w.z, w.w});
      }
    }
    // Corners that agree in every attribute become one vertex (the two triangles of a flat
    // quad share four): a software renderer shades each distinct index of a draw once.
    std::vector<uint32_t> remap(mesh->positions.size());
    {
      std::unordered_map<std::string_view, uint32_t> seen;
      seen.reserve(mesh->positions.size());
      std::vector<float> unique;
      unique.reserve(verts.size());
      const size_t bytes = floats * sizeof(float);
      for (size_t i = 0; i < mesh->positions.size(); ++i) {
        std::string_view key(reinterpret_cast<const char*>(verts.data() + i * floats), bytes);
        auto [it, added] = seen.try_emplace(key, uint32_t(unique.size() / floats));
        if (added) unique.insert(unique.end(), verts.begin() + long(i * floats), verts.begin() + long((i + 1) * floats));
        remap[i] = it->second;
      }
      // The keys point into `verts`, which stays alive until here.
      verts.swap(unique);
    }
    const GLsizei stride = GLsizei(floats * sizeof(float));
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(float)), verts.data(), GL_STATIC_DRAW);
    auto attrib = [&](GLuint loc, int n, size_t at) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(at * sizeof(float)));
    };
    attrib(0, 3, 0);
    attrib(1, 3, 3);
    attrib(2, 2, 6);
    // Attributes left off read their constant values: white, and joint 0 at weight 0.
    if (colored) attrib(7, 4, 8);
    if (skinned) {
      attrib(8, 4, colored ? 12 : 8);
      attrib(9, 4, colored ? 16 : 12);
    }
    g.skinned = skinned;
    g.flat_uv = !mesh->indices.empty() && mesh->uvs.size() == mesh->positions.size();
    for (size_t t = 0; g.flat_uv && t + 2 < mesh->indices.size(); t += 3) {
      const auto& uv = mesh->uvs;
      const uint32_t a = mesh->indices[t], b = mesh->indices[t + 1], c = mesh->indices[t + 2];
      g.flat_uv = a < uv.size() && b < uv.size() && c < uv.size() && uv[a] == uv[b] && uv[a] == uv[c];
    }
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    // A run too short to be worth its own draw joins the unculled rest.
    const std::vector<int8_t> facing = mesh->closed_facing();
    size_t in_run[3] = {0, 0, 0};
    auto run_of = [](int8_t f) { return f > 0 ? 0 : f < 0 ? 1 : 2; };
    for (int8_t f : facing) ++in_run[run_of(f)];
    constexpr size_t k_min_run = 64;  // triangles
    bool fold[3] = {in_run[0] < k_min_run, in_run[1] < k_min_run, false};
    std::vector<uint32_t> sorted;
    sorted.reserve(mesh->indices.size());
    for (int r = 0; r < 3; ++r) {
      const size_t start = sorted.size();
      for (size_t t = 0; t < facing.size(); ++t) {
        const int run = fold[run_of(facing[t])] ? 2 : run_of(facing[t]);
        if (run == r)
          for (size_t k = 3 * t; k < 3 * t + 3; ++k) sorted.push_back(mesh->indices[k] < remap.size() ? remap[mesh->indices[k]] : 0);
      }
      g.runs[r] = GLsizei(sorted.size() - start);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sorted.size() * 4), sorted.data(), GL_STATIC_DRAW);
    g.count = GLsizei(sorted.size());
    // Per-instance model matrices come from the shared instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    for (int c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(GLuint(3 + c));
      glVertexAttribPointer(GLuint(3 + c), 4, GL_FLOAT, GL_FALSE, 64, reinterpret_cast<void*>(uintptr_t(16 * c)));
      glVertexAttribDivisor(GLuint(3 + c), 1);
    }
    glBindVertexArray(0);
    return g;
  }

  GLuint upload_rgba(int w, int h, const void* pixels, bool linear) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
  }

  // A picture file as a texture with its bottom row first, so uv (0, 0) is its bottom left.
  GLuint texture_file(const std::string& key, const std::filesystem::path& file) {
    if (auto it = textures.find(key); it != textures.end()) return it->second;
    GLuint t = white;
    // Bounded like every content file, and the pixel limit read from the header before decoding.
    std::vector<std::string> errors;
    std::optional<std::string> bytes;
    if (ContentReader::is_inside(content, file)) bytes = ContentReader::read_file(file, file.string(), ContentReader::limits(ContentKind::picture).max_bytes, errors);
    else errors.push_back(fmt::format("{}: leads outside the content folder", ContentReader::quote(file.string())));
    if (bytes && !PictureHeader::parse(*bytes, file.string(), errors)) bytes.reset();
    SDL_Surface* s = bytes ? IMG_Load_RW(SDL_RWFromConstMem(bytes->data(), int(bytes->size())), 1) : nullptr;
    if (!bytes) {
      if (missing_logged.insert(key).second) log::warnf("picture {}; drawn plain", errors.empty() ? file.string() : errors.front());
    } else if (s) {
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
      SDL_FreeSurface(s);
      if (rgba) {
        std::vector<uint8_t> flipped(size_t(rgba->w) * size_t(rgba->h) * 4);
        for (int y = 0; y < rgba->h; ++y)
          std::memcpy(&flipped[size_t(y) * size_t(rgba->w) * 4], static_cast<uint8_t*>(rgba->pixels) + size_t(rgba->h - 1 - y) * size_t(rgba->pitch),
                      size_t(rgba->w) * 4);
        const bool world = key.rfind("tex:", 0) == 0;
        t = upload_rgba(rgba->w, rgba->h, flipped.data(), true);
        if (world) {
          // World textures are seen from 1 to 300 m: mipmaps keep distant ground from shimmering
          // (and are cheaper to sample there).
          glGenerateMipmap(GL_TEXTURE_2D);
          // One mip level a pixel: blending two levels doubles the texels read for a change
          // the fog hides at the distances where it shows.
          glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        }
        SDL_FreeSurface(rgba);
      }
    } else if (missing_logged.insert(key).second) {
      log::warnf("picture '{}' cannot be read ({}); drawn plain", file.string(), IMG_GetError());
    }
    textures[key] = t;
    return t;
  }

  // A world texture (mipmapped), or with `ui` the same picture as the UI draws it.
  GLuint named_texture(const std::string& name, bool ui = false) {
    if (name.empty()) return white;
    return texture_file((ui ? "ui:" : "tex:") + name, content / "textures" / (name + ".png"));
  }

  void upload_atlas() {
    glBindTexture(GL_TEXTURE_2D, atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, fonts->atlas_size(), fonts->atlas_size(), 0, GL_RED, GL_UNSIGNED_BYTE, fonts->atlas_pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    fonts->clear_dirty();
  }

  void flush_quads(const Mat4& proj) {
    if (quads.empty()) return;
    // Glyphs met since the last upload must reach the GPU before the quads that use them.
    if (quad_texture == atlas && fonts && fonts->dirty()) upload_atlas();
    const GLuint qp = quad_heat ? heat_quad_prog : quad_prog;
    glUseProgram(qp);
    glUniformMatrix4fv(uniform(qp, "u_proj"), 1, GL_FALSE, glm::value_ptr(proj));
    glUniform1i(uniform(qp, "u_coverage"), quad_coverage);
    if (quad_heat) set_heat(qp, *quad_heat);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, quad_texture ? quad_texture : white);
    glBindVertexArray(quad_vao);
    glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(QuadVertex)), quads.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads.size()));
    ++stats->draw_calls;
    stats->triangles += int(quads.size() / 3);
    quads.clear();
  }

  void quad(const Mat4& proj, GLuint tex, int coverage, const Vec3 c[4], const Vec2 uv[4], const Color& col) {
    if (tex != quad_texture || coverage != quad_coverage) {
      flush_quads(proj);
      quad_texture = tex;
      quad_coverage = coverage;
    }
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) quads.push_back({c[i].x, c[i].y, c[i].z, uv[i].x, uv[i].y, col.r, col.g, col.b, col.a});
  }

  void screen_quad(const Mat4& proj, GLuint tex, const Rect& r, const Color& col, Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1}, int coverage = 0) {
    Vec3 c[4] = {{r.x, r.y, 0}, {r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0}, {r.x + r.width, r.y, 0}};
    Vec2 uv[4] = {{uv0.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}};
    quad(proj, tex, coverage, c, uv, col);
  }

  void draw_image(const Mat4& proj, Image& img, const Color& tint) {
    RectTransform* rt = img.rect_transform();
    if (!rt) return;
    Color col = mul(img.color, tint);
    if (col.a <= 0) return;
    GLuint tex = white;
    if (img.sprite) tex = texture_file("sprite:" + img.sprite->name, img.sprite->file);
    auto corners = rt->screen_corners();  // bottom left, top left, top right, bottom right
    Rect local = rt->rect();
    Rect draw = img.draw_rect();
    auto at = [&](float lx, float ly) {
      // Local canvas units to pixels by the corners (rotation and scale included).
      float u = local.width != 0 ? (lx - local.x) / local.width : 0;
      float v = local.height != 0 ? (ly - local.y) / local.height : 0;
      Vec2 bottom = corners[0] + (corners[3] - corners[0]) * u;
      Vec2 top = corners[1] + (corners[2] - corners[1]) * u;
      Vec2 p = bottom + (top - bottom) * v;
      return Vec3(p, 0);
    };
    if (img.image_type == ImageType::filled && img.fill_method == FillMethod::radial_360) {
      float amount = img.fill_amount();
      if (amount <= 0) return;
      // A fan of thin wedges from the centre, starting at the fill origin.
      Vec2 centre{draw.x + draw.width / 2, draw.y + draw.height / 2};
      const float start_angles[4] = {-90, 0, 90, 180};  // bottom, right, top, left (degrees from +X)
      float start = start_angles[std::clamp(img.fill_origin, 0, 3)] * k_deg2rad;
      float dir = img.fill_clockwise ? -1.0f : 1.0f;
      int steps = std::max(1, int(std::ceil(amount * 64)));
      auto edge = [&](float a) {
        Vec2 d{std::cos(a), std::sin(a)};
        float s = std::max(std::abs(d.x) / std::max(draw.width / 2, 1e-3f), std::abs(d.y) / std::max(draw.height / 2, 1e-3f));
        return centre + d / s;
      };
      for (int i = 0; i < steps; ++i) {
        float a0 = start + dir * float(i) / float(steps) * amount * 6.2831853f;
        float a1 = start + dir * float(i + 1) / float(steps) * amount * 6.2831853f;
        Vec2 e0 = edge(a0), e1 = edge(a1);
        Vec3 c[4] = {at(centre.x, centre.y), at(e0.x, e0.y), at(e1.x, e1.y), at(e1.x, e1.y)};
        auto uvof = [&](Vec2 p) { return Vec2((p.x - draw.x) / std::max(draw.width, 1e-3f), (p.y - draw.y) / std::max(draw.height, 1e-3f)); };
        Vec2 uv[4] = {uvof(centre), uvof(e0), uvof(e1), uvof(e1)};
        quad(proj, tex, 0, c, uv, col);
      }
      return;
    }
    Rect shown = img.filled_rect();
    if (shown.width <= 0 || shown.height <= 0) return;
    float u0 = draw.width != 0 ? (shown.x - draw.x) / draw.width : 0, u1 = draw.width != 0 ? (shown.x + shown.width - draw.x) / draw.width : 1;
    float v0 = draw.height != 0 ? (shown.y - draw.y) / draw.height : 0, v1 = draw.height != 0 ? (shown.y + shown.height - draw.y) / draw.height : 1;
    Vec3 c[4] = {at(shown.x, shown.y), at(shown.x, shown.y + shown.height), at(shown.x + shown.width, shown.y + shown.height), at(shown.x + shown.width, shown.y)};
    // A plain opaque upright rectangle (a panel, a button, the scope's black) is a scissored
    // clear: the same pixels, without a texture read and a blend for each.
    if (!img.sprite && col.a >= 1.0f && c[0].x == c[1].x && c[2].x == c[3].x && c[0].y == c[3].y && c[1].y == c[2].y) {
      clear_rect(proj, glm::min(Vec2(c[0]), Vec2(c[2])), glm::max(Vec2(c[0]), Vec2(c[2])), col);
      return;
    }
    Vec2 uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    quad(proj, tex, 0, c, uv, col);
  }

  // Fills the pixels whose centres lie in [lo, hi) as a quad would, after the quads so far.
  int ui_width = 0, ui_height = 0;
  void clear_rect(const Mat4& proj, Vec2 lo, Vec2 hi, const Color& col) {
    const GLint x0 = std::clamp(GLint(std::ceil(lo.x - 0.5f)), 0, ui_width), x1 = std::clamp(GLint(std::ceil(hi.x - 0.5f)), 0, ui_width);
    const GLint y0 = std::clamp(GLint(std::ceil(lo.y - 0.5f)), 0, ui_height), y1 = std::clamp(GLint(std::ceil(hi.y - 0.5f)), 0, ui_height);
    if (x1 <= x0 || y1 <= y0) return;
    flush_quads(proj);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glClearColor(col.r, col.g, col.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }

  void draw_text(const Mat4& proj, Text& text, float scale) {
    RectTransform* rt = text.rect_transform();
    if (!rt || text.text.empty() || !fonts || text.color.a <= 0) return;
    Rect box = rt->screen_rect();
    int px = std::max(4, int(std::lround(float(text.font_size) * scale)));
    // Lines split at '\n'; each laid out and aligned on its own.
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
      size_t nl = text.text.find('\n', start);
      lines.push_back(text.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    std::vector<TextLayout> layouts;
    for (auto& l : lines) layouts.push_back(layout(l, px, text.rtl));
    if (text.best_fit) {
      float widest = 0;
      for (auto& l : layouts) widest = std::max(widest, l.width);
      float line_h = float(px) * 1.2f;
      float fit = std::min(widest > 0 ? box.width / widest : 1.0f, box.height / (line_h * float(lines.size())));
      int fitted = std::clamp(int(float(px) * fit), int(float(text.best_fit_min_size) * scale), int(float(text.best_fit_max_size) * scale));
      if (fitted != px) {
        px = std::max(4, fitted);
        layouts.clear();
        for (auto& l : lines) layouts.push_back(layout(l, px, text.rtl));
      }
    }
    float line_h = float(px) * 1.2f;
    int a = int(text.alignment);
    int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float block_h = line_h * float(layouts.size());
    float top = row == 0 ? box.y + box.height : row == 1 ? box.y + (box.height + block_h) / 2 : box.y + block_h;
    for (size_t i = 0; i < layouts.size(); ++i) {
      const TextLayout& l = layouts[i];
      float x = col == 0 ? box.x : col == 1 ? box.x + (box.width - l.width) / 2 : box.x + box.width - l.width;
      if (text.rtl && col == 0) x = box.x + box.width - l.width;  // right-to-left text starts at the right
      float baseline = top - line_h * float(i) - float(px) * 0.95f;
      for (auto& g : l.glyphs) {
        const AtlasGlyph& ag = fonts->glyph(g.font, g.glyph, px);
        if (ag.w == 0 || ag.h == 0) continue;
        float gx = std::round(x + g.x + float(ag.bearing_x));
        float gy = std::round(baseline + g.y + float(ag.bearing_y) - float(ag.h));
        float s = 1.0f / float(fonts->atlas_size());
        Rect r{gx, gy, float(ag.w), float(ag.h)};
        // Atlas rows run top down, so the glyph's top row is at its smaller v.
        screen_quad(proj, atlas, r, text.color, {float(ag.x) * s, float(ag.y + ag.h) * s}, {float(ag.x + ag.w) * s, float(ag.y) * s}, 1);
      }
    }
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::create(bool gles, const std::string& content_dir, std::string& error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  Impl& m = *r->impl_;
  m.gles = gles;
  m.content = content_dir;
  m.stats = &r->stats_;
  std::string header = gles ? "#version 300 es\n" : "#version 330 core\n";
  m.header = header;
  if (const GLubyte* name = glGetString(GL_RENDERER)) {
    const std::string renderer = reinterpret_cast<const char*>(name);
    for (const char* cpu : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
      if (renderer.find(cpu) != std::string::npos) m.software = true;
  }
  // The fullest variants are built now, so a shader fault shows at start, not mid-level.
  for (bool skinned : {false, true}) {
    for (bool per_vertex : {false, true}) {
      MeshVariant full{4, 2, 3, true, skinned, per_vertex, per_vertex};
      MeshVariant vertex_lit{4, 2, 3, false, skinned, per_vertex, per_vertex, true};
      // Lit whole at the corners, with and without the sun's shadow.
      MeshVariant corner_lit{0, per_vertex ? 1 : 0, 3, false, skinned, true, false, true};
      for (const MeshVariant& v : {full, vertex_lit, corner_lit})
        if (!m.build_variant(m.mesh_progs, v, k_mesh_vs, k_mesh_fs, &error)) return nullptr;
    }
    MeshVariant depth;
    depth.skinned = skinned;
    if (!m.build_variant(m.shadow_progs, depth, k_shadow_vs, k_shadow_fs, &error)) return nullptr;
  }
  m.mesh_prog = m.mesh_program(MeshVariant{});
  m.fxaa_prog = link(header, k_screen_vs, k_fxaa_fs, error);
  if (!m.fxaa_prog) return nullptr;
  glVertexAttrib4f(7, 1, 1, 1, 1);
  glVertexAttrib4f(8, 0, 0, 0, 0);
  glVertexAttrib4f(9, 0, 0, 0, 0);
  glGenTextures(1, &m.joint_tex);
  glBindTexture(GL_TEXTURE_2D, m.joint_tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, GLsizei(Mesh::k_max_joints * 4), 1, 0, GL_RGBA, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  for (int heat : {0, 1}) {
    const std::string defines = header + fmt::format("#define THERMAL {}\n", heat);
    (heat ? m.heat_sky_prog : m.sky_prog) = link(defines, k_sky_dir_vs, (std::string(k_thermal_glsl) + k_sky_fs).c_str(), error);
    (heat ? m.heat_quad_prog : m.quad_prog) = link(defines, k_quad_vs, (std::string(k_thermal_glsl) + k_quad_fs).c_str(), error);
    if (!m.sky_prog || !m.quad_prog || (heat && (!m.heat_sky_prog || !m.heat_quad_prog))) return nullptr;
  }
  glGenBuffers(1, &m.instance_vbo);
  glGenVertexArrays(1, &m.sky_vao);
  glGenVertexArrays(1, &m.quad_vao);
  glGenBuffers(1, &m.quad_vbo);
  glBindVertexArray(m.quad_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.quad_vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(20));
  glBindVertexArray(0);
  const uint8_t white_px[4] = {255, 255, 255, 255};
  m.white = m.upload_rgba(1, 1, white_px, false);
  m.fonts = FontSet::open(content_dir, error);
  if (!m.fonts) return nullptr;
  glGenTextures(1, &m.atlas);
  error.clear();
  return r;
}

void GlRenderer::set_quality(RenderQuality q) { impl_->quality = q; }

RenderQuality GlRenderer::choose_quality(const std::string& forced, SettingsStore& settings, bool may_measure, int width, int height) {
  set_quality(sl::choose_quality(forced, settings, may_measure, [&] { return measure_fill_ms(*this, width, height); }));
  return quality();
}
RenderQuality GlRenderer::quality() const { return impl_->quality; }
void GlRenderer::set_multisampling(bool allowed) { impl_->multisampling = allowed; }

namespace {

// A camera that hides every camera drawn before it: it clears its whole screen, or the UI
// hides all but its lens (the content says so with covers_below).
bool covers_screen(const Camera& cam, int width, int height) {
  if (cam.covers_below) return true;
  if (cam.lens && cam.lens->active_in_hierarchy()) return false;
  if (cam.clear_flags != ClearFlags::skybox && cam.clear_flags != ClearFlags::solid_color) return false;
  return cam.pixel_x() <= 0.5f && cam.pixel_y() <= 0.5f && cam.pixel_x() + cam.pixel_width() >= float(width) - 0.5f &&
         cam.pixel_y() + cam.pixel_height() >= float(height) - 0.5f;
}

// The pixels a camera draws: its viewport, cut to its lens when the lens object is active.
struct PixelRect {
  GLint x = 0, y = 0;
  GLsizei w = 0, h = 0;
};
PixelRect drawn_rect(const Camera& cam) {
  float x0 = cam.pixel_x(), y0 = cam.pixel_y(), x1 = x0 + cam.pixel_width(), y1 = y0 + cam.pixel_height();
  if (cam.lens && cam.lens->active_in_hierarchy())
    if (auto* rt = cam.lens->get_component<RectTransform>()) {
      auto c = rt->screen_corners();
      Vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3])), hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
      Vec2 size = hi - lo;
      const Vec4& r = cam.lens_rect;
      x0 = std::max(x0, lo.x + r.x * size.x);
      y0 = std::max(y0, lo.y + r.y * size.y);
      x1 = std::min(x1, lo.x + (r.x + r.z) * size.x);
      y1 = std::min(y1, lo.y + (r.y + r.w) * size.y);
    }
  PixelRect p;
  p.x = GLint(std::floor(x0));
  p.y = GLint(std::floor(y0));
  p.w = std::max<GLsizei>(0, GLsizei(std::ceil(x1)) - p.x);
  p.h = std::max<GLsizei>(0, GLsizei(std::ceil(y1)) - p.y);
  return p;
}

// How much nearer than a 60-degree camera this camera makes things look (1 for 60 degrees or
// an orthographic camera; a scope's narrow view gives a small number).
// A new shadow box is this much wider than the view needs; it is kept until the view needs
// one smaller by more than the slack (texels at most that much coarser).
constexpr float k_shadow_box_room = 1.08f;
constexpr float k_shadow_box_slack = 1.2f;

float zoom_scale(const Camera& c) {
  if (c.orthographic) return 1.0f;
  return std::tan(std::clamp(c.field_of_view, 1.0f, 179.0f) * 0.5f * k_deg2rad) / std::tan(30.0f * k_deg2rad);
}

// The renderer's mesh, or its far form when it stands beyond its far distance as `scale` sees it.
const std::shared_ptr<const Mesh>& drawn_mesh(const MeshRenderer& r, float near, float scale) {
  if (r.far_mesh && r.far_distance > 0 && near * scale > r.far_distance && r.mesh->joints.empty()) return r.far_mesh.ptr;
  return r.mesh.ptr;
}

// From a point to the nearest point of a box (0 inside it).
float nearest_distance(const Bounds& b, const Vec3& p) { return glm::length(glm::max(glm::abs(p - b.center) - b.extents, Vec3(0))); }

Vec3 linear(const Color& c) { return glm::pow(glm::max(Vec3(c.r, c.g, c.b), Vec3(0)), Vec3(2.2f)); }

}  // namespace

void GlRenderer::render(World& world, int width, int height) {
  Impl& m = *impl_;
  stats_ = {};
  m.flushed_at = 0;
  // Smoothing edges costs a two-core software renderer most of a fill even as a pass after
  // drawing, so it is high's: high multisamples, and smooths with the pass where it cannot.
  const bool msaa = m.quality == RenderQuality::high && m.multisampling && m.ensure_msaa(width, height, 4);
  const bool post = !msaa && m.quality == RenderQuality::high;
  if (post) m.ensure_post(width, height);
  const GLuint target = msaa ? m.msaa_fbo : post ? m.post_fbo : 0;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  RenderSettings* rs = world.service<RenderSettings>();
  RenderSettingsValues look = rs ? static_cast<const RenderSettingsValues&>(*rs) : RenderSettingsValues{};

  // Everything drawable, with its world matrix, in one walk over the scene.
  m.items.clear();
  m.static_items.clear();
  m.lights.clear();
  m.particle_systems.clear();
  m.gui_textures.clear();
  m.tints.clear();
  uint64_t static_key = 1469598103934665603ull;
  world.for_each_component([&](Component& c) {
    const TypeInfo& type = c.type();
    if (type.is_a(MeshRenderer::static_type())) {
      auto& r = static_cast<MeshRenderer&>(c);
      if (!r.enabled() || !r.mesh) return;
      const Mat4& model = r.transform().local_to_world();
      Impl::Item item{&r, model, r.mesh->bounds.transformed(model), r.object().layer()};
      if (!r.mesh->joints.empty() && type.is_a(SkinnedMeshRenderer::static_type())) {
        // A skin is where its bones are (a ragdoll may carry it far from its object): their
        // box, padded by half the mesh's size for the flesh around them.
        const auto& bones = static_cast<SkinnedMeshRenderer&>(r).bones();
        const Vec3& e = r.mesh->bounds.extents;
        const float pad = std::max({e.x, e.y, e.z});
        bool first = true;
        for (const auto& b : bones) {
          if (!b) continue;
          Vec3 p = b->transform().position();
          if (first) item.bounds = Bounds::from_min_max(p, p);
          else item.bounds.encapsulate(p);
          first = false;
        }
        item.bounds.extents += Vec3(pad);
      }
      const Material* mat = r.drawn_material(0);
      const bool batchable = r.is_static && r.mesh->joints.empty() && r.material_count() <= 1 &&
                             !(mat && (mat->shader().kind == ShaderKind::transparent || mat->shader().kind == ShaderKind::additive));
      if (batchable) {
        m.static_items.push_back(item);
        uint32_t far_bits = 0;
        std::memcpy(&far_bits, &r.far_distance, sizeof far_bits);
        for (uint64_t v : {uint64_t(uintptr_t(&r)), uint64_t(uintptr_t(r.mesh.get())), uint64_t(uintptr_t(mat)), uint64_t(item.layer),
                           uint64_t(uintptr_t(r.far_mesh.get())), uint64_t(far_bits)})
          static_key = (static_key ^ v) * 1099511628211ull;
      } else {
        m.items.push_back(item);
      }
    } else if (type.is_a(Light::static_type())) {
      if (c.enabled()) m.lights.push_back(static_cast<Light*>(&c));
    } else if (type.is_a(ParticleSystem::static_type())) {
      m.particle_systems.push_back(static_cast<ParticleSystem*>(&c));
    } else if (type.is_a(GUITexture::static_type())) {
      m.gui_textures.push_back(static_cast<GUITexture*>(&c));
    } else if (type.is_a(Button::static_type())) {
      // Button tints apply to their target graphics.
      if (Image* img = static_cast<Button&>(c).graphic()) m.tints[img] = static_cast<Button&>(c).current_color();
    }
  });
  if (static_key != m.static_key) {
    m.static_key = static_key;
    m.rebuild_statics();
  }
  const std::vector<Light*>& lights = m.lights;
  Camera::all(world, m.cameras);

  // Cameras hidden under a later one are not drawn at all.
  size_t first = 0;
  for (size_t i = m.cameras.size(); i-- > 0;)
    if (covers_screen(*m.cameras[i], width, height)) {
      first = i;
      break;
    }
  m.drawn.assign(m.cameras.begin() + long(first), m.cameras.end());
  stats_.skipped_cameras = int(first);

  // One shadow map a frame, from the first directional light that casts, fitted to the top camera's view.
  Light* sun = nullptr;
  int sun_index = -1;
  for (size_t i = 0; i < lights.size() && i < 4; ++i)
    if (lights[i]->light_type == LightType::directional && lights[i]->shadows != LightShadows::none) {
      sun = lights[i];
      sun_index = int(i);
      break;
    }
  if (m.quality == RenderQuality::low) sun = nullptr;
  Camera* shadow_cam = nullptr;
  if (sun)
    for (Camera* c : m.drawn)
      if (!c->orthographic) shadow_cam = c;
  Mat4 light_vp(1.0f);
  Vec3 shadow_offset(0);
  const int map_size = m.quality == RenderQuality::high ? 2048 : 1024;
  if (sun && shadow_cam) {
    m.ensure_shadow_map(map_size);
    // The slice of the view the map covers: a zoomed camera looks further, so it covers further.
    const float reach = std::min(shadow_cam->far_clip_plane, look.shadow_distance * std::max(1.0f, 60.0f / std::max(shadow_cam->field_of_view, 1.0f)));
    const Vec3 dir = normalized(sun->direction());
    const Vec3 up = std::abs(dir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 light_view = glm::lookAtLH(Vec3(0), dir, up);
    Vec3 lo(1e30f), hi(-1e30f);
    const float n = shadow_cam->near_clip_plane;
    for (float d : {n, reach})
      for (float vx : {0.0f, 1.0f})
        for (float vy : {0.0f, 1.0f}) {
          Vec3 p = Vec3(light_view * Vec4(shadow_cam->viewport_to_world_point({vx, vy, d}), 1));
          lo = glm::min(lo, p);
          hi = glm::max(hi, p);
        }
    lo.z -= 200;  // casters between the sun and the view
    // The box is kept while it still holds the view's and is not much larger, so a still or
    // swaying view keeps the cached static depth; a new box leaves a little room all round.
    const float need = std::max(hi.x - lo.x, hi.y - lo.y);
    const bool keep = m.shadow_box_valid && m.shadow_light_view == light_view && glm::all(glm::lessThanEqual(m.shadow_lo, lo)) &&
                      glm::all(glm::greaterThanEqual(m.shadow_hi, hi)) && m.shadow_hi.x - m.shadow_lo.x <= need * k_shadow_box_slack;
    if (keep) {
      lo = m.shadow_lo;
      hi = m.shadow_hi;
    } else {
      const float room = need * (k_shadow_box_room - 1) * 0.5f;
      lo -= Vec3(room);
      hi += Vec3(room, room, room);
      // Steady texels: the box moves in whole texels so edges do not crawl as the camera turns.
      const float texel = std::max(hi.x - lo.x, hi.y - lo.y) / float(map_size);
      lo.x = std::floor(lo.x / texel) * texel;
      lo.y = std::floor(lo.y / texel) * texel;
      hi.x = lo.x + texel * float(map_size);
      hi.y = lo.y + texel * float(map_size);
      m.shadow_lo = lo;
      m.shadow_hi = hi;
      m.shadow_light_view = light_view;
      m.shadow_box_valid = true;
    }
    const Mat4 light_proj = glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
    light_vp = light_proj * light_view;
    shadow_offset = -dir * sun->shadow_bias;

    // Which static cells cast, in which form: with the box and the scenery, the cache's key.
    const int mask = shadow_cam->culling_mask;
    static const Mat4 k_one(1.0f);
    auto in_map = [&](const Bounds& b) {
      Bounds lb = b.transformed(light_view);
      Vec3 bl = lb.center - lb.extents, bh = lb.center + lb.extents;
      return bh.x >= lo.x && bl.x <= hi.x && bh.y >= lo.y && bl.y <= hi.y && bl.z <= hi.z;
    };
    // Far forms as the view they shade sees them.
    const Vec3 eye = shadow_cam->transform().position();
    const float scale = zoom_scale(*shadow_cam);
    m.static_casters.clear();
    uint64_t cache_key = m.static_key ^ 0x9e3779b97f4a7c15ull;
    auto mix = [&](const void* p, size_t n) {
      const unsigned char* b = static_cast<const unsigned char*>(p);
      for (size_t i = 0; i < n; ++i) cache_key = (cache_key ^ b[i]) * 1099511628211ull;
    };
    mix(glm::value_ptr(light_vp), sizeof(Mat4));
    mix(&map_size, sizeof map_size);
    for (size_t i = 0; i < m.statics.size(); ++i) {
      auto& sb = m.statics[i];
      if (!sb.renderer->cast_shadows || !(unsigned(mask) >> sb.layer & 1u) || !in_map(sb.bounds)) continue;
      const bool far = sb.far && nearest_distance(sb.bounds, eye) * scale > sb.far_distance;
      m.static_casters.push_back(far ? sb.far : sb.mesh);
      const uint64_t v = uint64_t(i) << 1 | uint64_t(far);
      mix(&v, sizeof v);
    }
    const bool cached = cache_key == m.static_shadow_key;
    stats_.shadow_cached = cached;

    glViewport(0, 0, map_size, map_size);
    glDisable(GL_SCISSOR_TEST);
    if (cached) {
      // Same-sized depth to depth: a plain copy, far cheaper than drawing the scenery again.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, m.static_shadow_fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.shadow_fbo);
      glBlitFramebuffer(0, 0, map_size, map_size, 0, 0, map_size, map_size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m.shadow_fbo);
    if (!cached) glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    for (bool skinned : {false, true}) {
      GLuint sp = m.shadow_program(skinned);
      glUseProgram(sp);
      glUniformMatrix4fv(m.uniform(sp, "u_view_proj"), 1, GL_FALSE, glm::value_ptr(light_vp));
      glUniform1i(m.uniform(sp, "u_joints"), 2);
    }
    bool skin_prog = true;  // the program in use is the skinned one
    auto caster = [&](const std::shared_ptr<const Mesh>& mesh, const Mat4* models, size_t n, SkinnedMeshRenderer* skin) {
      Impl::GpuMesh& g = m.gpu_mesh(mesh);
      bool skinned = skin && g.skinned && skin->joint_matrices(m.joint_scratch);
      if (skinned) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, m.joint_tex);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(m.joint_scratch.size() * 4), 1, GL_RGBA, GL_FLOAT, m.joint_scratch.data());
        glActiveTexture(GL_TEXTURE0);
      }
      if (skinned != skin_prog) {
        glUseProgram(m.shadow_program(skinned));
        skin_prog = skinned;
      }
      glBindBuffer(GL_ARRAY_BUFFER, m.instance_vbo);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(Mat4)), models, GL_STREAM_DRAW);
      glBindVertexArray(g.vao);
      glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, GLsizei(n));
      ++stats_.draw_calls;
      ++stats_.shadow_draws;
    };
    if (!cached) {
      for (const auto& mesh : m.static_casters) caster(mesh, &k_one, 1, nullptr);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, m.shadow_fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.static_shadow_fbo);
      glBlitFramebuffer(0, 0, map_size, map_size, 0, 0, map_size, map_size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, m.shadow_fbo);
      m.static_shadow_key = cache_key;
    }
    // Rigid casters instanced by mesh (materials do not matter to depth); skinned ones alone.
    m.shadow_index.clear();
    m.n_shadow = 0;
    for (auto& it : m.items) {
      if (!it.renderer->cast_shadows || !(unsigned(mask) >> it.layer & 1u) || !in_map(it.bounds)) continue;
      const Material* mat = it.renderer->drawn_material(0);
      if (mat && (mat->shader().kind == ShaderKind::transparent || mat->shader().kind == ShaderKind::additive || mat->shader().kind == ShaderKind::unlit)) continue;
      auto* skin = it.renderer->type().is_a(SkinnedMeshRenderer::static_type()) && !it.renderer->mesh->joints.empty()
                       ? static_cast<SkinnedMeshRenderer*>(it.renderer) : nullptr;
      if (skin) {
        caster(it.renderer->mesh.ptr, &k_one, 1, skin);
        continue;
      }
      const std::shared_ptr<const Mesh>& mesh = drawn_mesh(*it.renderer, nearest_distance(it.bounds, eye), scale);
      auto [found, added] = m.shadow_index.try_emplace(mesh.get(), m.n_shadow);
      if (added) m.next_batch(m.shadow_batches, m.n_shadow, it.renderer, &mesh);
      m.shadow_batches[found->second].models.push_back(it.model);
    }
    for (size_t i = 0; i < m.n_shadow; ++i) caster(*m.shadow_batches[i].mesh, m.shadow_batches[i].models.data(), m.shadow_batches[i].models.size(), nullptr);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
  } else {
    sun_index = -1;
  }

  // The screen's part any camera drew: the smoothing pass need not cover the rest.
  GLint seen_x0 = width, seen_y0 = height, seen_x1 = 0, seen_y1 = 0;
  for (Camera* cam : m.drawn) {
    ++stats_.cameras;
    GLint vx = GLint(std::lround(cam->pixel_x())), vy = GLint(std::lround(cam->pixel_y()));
    GLsizei vw = GLsizei(std::lround(cam->pixel_width())), vh = GLsizei(std::lround(cam->pixel_height()));
    PixelRect seen = drawn_rect(*cam);
    if (seen.w <= 0 || seen.h <= 0) continue;
    seen_x0 = std::min(seen_x0, seen.x);
    seen_y0 = std::min(seen_y0, seen.y);
    seen_x1 = std::max(seen_x1, seen.x + seen.w);
    seen_y1 = std::max(seen_y1, seen.y + seen.h);
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(seen.x, seen.y, seen.w, seen.h);
    stats_.camera_pixels += int64_t(seen.w) * int64_t(seen.h);
    Mat4 view = cam->view_matrix(), proj = cam->projection_matrix(), vp = proj * view;
    switch (cam->clear_flags) {
      case ClearFlags::solid_color:
        glClearColor(cam->background_color.r, cam->background_color.g, cam->background_color.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case ClearFlags::skybox:
        // The sky is drawn after the solid world, only where nothing stands.
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      case ClearFlags::depth_only: glClear(GL_DEPTH_BUFFER_BIT); break;
      case ClearFlags::nothing: break;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);

    // Batches: one instanced draw per mesh and material; a skinned renderer draws alone.
    using Batch = Impl::Batch;
    m.batch_index.clear();
    m.n_opaque = m.n_transparent = 0;
    Vec3 cam_pos = cam->transform().position();
    const ThermalVision* heat = cam->object().get_component<ThermalVision>();
    if (heat && !heat->enabled()) heat = nullptr;
    static const Material k_default_material;
    // Past this distance the fog leaves less than 1/512 of a surface's colour: not drawn.
    const float fog_reach = !look.fog ? 1e30f
                            : look.fog_mode == FogMode::linear ? std::max(look.fog_end, 0.0f)
                            : look.fog_mode == FogMode::exponential ? 6.24f / std::max(look.fog_density, 1e-6f)
                                                                    : 2.5f / std::max(look.fog_density, 1e-6f);
    auto in_view = [&](const Bounds& b, int layer, float& near) {
      near = nearest_distance(b, cam_pos);
      return cam->sees_layer(layer) && near <= fog_reach && cam->can_see(b);
    };
    float near = 0;
    const float scale = zoom_scale(*cam);
    for (auto& it : m.items) {
      if (!in_view(it.bounds, it.layer, near)) continue;
      const bool skinned = !it.renderer->mesh->joints.empty() && it.renderer->type().is_a(SkinnedMeshRenderer::static_type());
      const std::shared_ptr<const Mesh>& mesh = drawn_mesh(*it.renderer, near, scale);
      size_t slots = std::max<size_t>(1, it.renderer->material_count());
      for (size_t s = 0; s < slots; ++s) {
        const Material* mat = it.renderer->drawn_material(s);
        if (!mat) mat = &k_default_material;
        const ShaderKind kind = mat->shader().kind;
        if (kind == ShaderKind::transparent || kind == ShaderKind::additive) {
          m.next_batch(m.transparent, m.n_transparent, it.renderer, &mesh, mat, glm::length(it.bounds.center - cam_pos), skinned)
              .models.push_back(skinned ? Mat4(1.0f) : it.model);
          continue;
        }
        if (skinned) {
          m.next_batch(m.opaque, m.n_opaque, it.renderer, &mesh, mat, near, true).models.push_back(Mat4(1.0f));
          continue;
        }
        auto [found, added] = m.batch_index.try_emplace(Impl::BatchKey{mesh.get(), mat}, m.n_opaque);
        if (added) m.next_batch(m.opaque, m.n_opaque, it.renderer, &mesh, mat, near);
        m.opaque[found->second].distance = std::min(m.opaque[found->second].distance, near);
        m.opaque[found->second].models.push_back(it.model);
      }
    }
    // Sorted by index so the pooled batches keep their own storage.
    auto far_first = [&](size_t a, size_t b) {
      float da = m.transparent[a].distance, db = m.transparent[b].distance;
      return da != db ? da > db : a < b;
    };
    std::vector<size_t>& order = m.transparent_order;
    order.resize(m.n_transparent);
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), far_first);

    // Per-camera values, given to each variant's program the first time this camera uses it.
    Vec3 ambient = linear(look.ambient_light) * look.ambient_intensity;
    const int fog_mode = !look.fog ? 0 : look.fog_mode == FogMode::linear ? 1 : look.fog_mode == FogMode::exponential ? 2 : 3;
    Vec4 lpos[4], ldir[4], lcol[4];
    int nl = 0;
    bool point_lights = false;
    for (Light* l : lights) {
      if (nl == 4) break;
      float type = l->light_type == LightType::directional ? 0.0f : l->light_type == LightType::point ? 1.0f : 2.0f;
      point_lights = point_lights || type > 0.5f;
      lpos[nl] = Vec4(l->transform().position(), type);
      ldir[nl] = Vec4(l->direction(), std::cos(l->spot_angle * 0.5f * k_deg2rad));
      lcol[nl] = Vec4(linear(l->color) * l->intensity, l->range);
      ++nl;
    }
    // A filtered compare is itself a 2x2 PCF; high takes four of them.
    const int shadow_taps = sun_index < 0 ? 0 : sun->shadows == LightShadows::hard || m.quality != RenderQuality::high ? 1 : 2;
    ++m.camera_stamp;
    GLuint p = 0;
    glUseProgram(0);
    auto use_program = [&](const MeshVariant& v) {
      GLuint want = m.mesh_program(v);
      if (want == p) return;
      p = want;
      glUseProgram(p);
      uint64_t& stamp = m.program_stamps[p];
      if (stamp == m.camera_stamp) return;
      stamp = m.camera_stamp;
      glUniformMatrix4fv(m.uniform(p, "u_view_proj"), 1, GL_FALSE, glm::value_ptr(vp));
      glUniformMatrix4fv(m.uniform(p, "u_light_view_proj"), 1, GL_FALSE, glm::value_ptr(light_vp));
      glUniform3fv(m.uniform(p, "u_shadow_offset"), 1, glm::value_ptr(shadow_offset));
      glUniform3fv(m.uniform(p, "u_camera_pos"), 1, glm::value_ptr(cam_pos));
      glUniform3fv(m.uniform(p, "u_ambient"), 1, glm::value_ptr(ambient));
      glUniform4f(m.uniform(p, "u_fog"), float(fog_mode), look.fog_density, look.fog_start, look.fog_end);
      glUniform3fv(m.uniform(p, "u_fog_color"), 1, glm::value_ptr(linear(look.fog_color)));
      glUniform1i(m.uniform(p, "u_light_count"), nl);
      glUniform4fv(m.uniform(p, "u_light_pos"), 4, glm::value_ptr(lpos[0]));
      glUniform4fv(m.uniform(p, "u_light_dir"), 4, glm::value_ptr(ldir[0]));
      glUniform4fv(m.uniform(p, "u_light_color"), 4, glm::value_ptr(lcol[0]));
      glUniform1i(m.uniform(p, "u_tex"), 0);
      glUniform1i(m.uniform(p, "u_shadow_map"), 1);
      glUniform1i(m.uniform(p, "u_joints"), 2);
      glUniform1i(m.uniform(p, "u_shadow_light"), sun_index);
      glUniform1f(m.uniform(p, "u_shadow_strength"), sun ? sun->shadow_strength : 0.0f);
      glUniform2f(m.uniform(p, "u_shadow_texel"), 1.0f / float(std::max(m.shadow_size, 1)), 1.0f / float(std::max(m.shadow_size, 1)));
      if (heat) m.set_heat(p, *heat);
    };
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m.shadow_tex ? m.shadow_tex : m.white);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m.joint_tex);
    glActiveTexture(GL_TEXTURE0);

    auto set_material = [&](const Material& mat, bool receive, bool skinned, bool flat_uv) {
      MeshVariant v;
      v.kind = kind_code(mat.shader().kind);
      // The thermal view judges the texture alone, without the vertex colours it would ride in.
      v.tex_per_vertex = flat_uv && !mat.texture().empty() && v.kind != 2;
      v.shadow_taps = receive && v.kind != 1 && v.kind != 2 && v.kind != 5 ? shadow_taps : 0;
      v.fog_mode = v.kind == 2 ? 0 : fog_mode;
      v.point_lights = point_lights && v.kind != 1 && v.kind != 2 && v.kind != 5;
      v.vertex_light = (v.kind == 0 || v.kind == 3 || v.kind == 4) && !v.point_lights;
      v.skinned = skinned;
      v.thermal = heat != nullptr;
      use_program(v);
      const Vec3 c = linear(mat.color());
      glUniform4f(m.uniform(p, "u_color"), c.x, c.y, c.z, mat.color().a);
      Vec3 e = linear(mat.get_color("_EmissionColor", {0, 0, 0, 0})) * mat.get_float("_EmissionIntensity", 1.0f);
      glUniform3f(m.uniform(p, "u_emission"), e.x, e.y, e.z);
      glUniform1f(m.uniform(p, "u_brightness"), mat.get_float("_Brightness", 1.0f));
      glUniform1f(m.uniform(p, "u_cutoff"), mat.get_float("_Cutoff", 0.5f));
      glBindTexture(GL_TEXTURE_2D, m.named_texture(mat.texture()));
    };
    // Closed solids drop their back faces before they are set up and filled: the faces a
    // viewer outside can never see are about half of every building, prop and soldier.
    // Culled: 1 the back faces, -1 the front faces (a closed part wound inside out, or one
    // mirrored by its placement), 0 none.
    int culling = 0;
    auto set_culling = [&](int want) {
      if (want == culling) return;
      if (want == 0) glDisable(GL_CULL_FACE);
      else {
        if (culling == 0) glEnable(GL_CULL_FACE);
        // Fronts wind clockwise (mesh.h) and GL counts counter-clockwise as front: GL's front
        // faces are the back faces here.
        glCullFace(want > 0 ? GL_FRONT : GL_BACK);
      }
      culling = want;
    };
    // `solid`: drawn opaque, so its closed parts may lose their hidden faces (unless the
    // instances disagree on being mirrored).
    auto draw_mesh = [&](Impl::GpuMesh& g, const Mat4* models, size_t n, bool solid) {
      glBindBuffer(GL_ARRAY_BUFFER, m.instance_vbo);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(Mat4)), models, GL_STREAM_DRAW);
      glBindVertexArray(g.vao);
      int mirror = 0;
      if (solid && n > 0 && g.runs[2] < g.count) {
        mirror = glm::determinant(glm::mat3(models[0])) < 0 ? -1 : 1;
        for (size_t i = 1; i < n && mirror != 0; ++i)
          if ((glm::determinant(glm::mat3(models[i])) < 0 ? -1 : 1) != mirror) mirror = 0;
      }
      GLsizei first = 0;
      for (int r = 0; r < 3; ++r) {
        // Unculled, the whole mesh goes in one draw.
        const GLsizei count = mirror == 0 ? (r == 0 ? g.count : 0) : g.runs[r];
        if (count == 0) continue;
        set_culling(mirror == 0 || r == 2 ? 0 : r == 0 ? mirror : -mirror);
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(uintptr_t(first) * 4), GLsizei(n));
        first += count;
        ++stats_.draw_calls;
        stats_.triangles += int(count / 3) * int(n);
      }
      // A software renderer fills only what has been flushed to its threads: hand it each few
      // thousand triangles, so it fills them while the next are set up. (A tiling GPU would
      // pay for a flush mid-frame, so only a software renderer gets them.)
      if (m.software && stats_.triangles - m.flushed_at >= k_flush_triangles) {
        glFlush();
        m.flushed_at = stats_.triangles;
      }
    };
    auto draw_batch = [&](const Batch& b, bool solid) {
      Impl::GpuMesh& g = m.gpu_mesh(*b.mesh);
      bool skinned = b.skinned && g.skinned && static_cast<SkinnedMeshRenderer*>(const_cast<MeshRenderer*>(b.renderer))->joint_matrices(m.joint_scratch);
      set_material(*b.material, b.renderer->receive_shadows, skinned, g.flat_uv);
      if (skinned) {
        glActiveTexture(GL_TEXTURE2);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(m.joint_scratch.size() * 4), 1, GL_RGBA, GL_FLOAT, m.joint_scratch.data());
        glActiveTexture(GL_TEXTURE0);
      }
      draw_mesh(g, b.models.data(), b.models.size(), solid);
    };
    glDisable(GL_BLEND);
    static const Mat4 k_identity(1.0f);
    // Near to far, so hidden surfaces fail the depth test before they are shaded; the ground
    // (wide, flat, casting no shadow) after what stands on it, as it hides little.
    m.solid_order.clear();
    for (size_t i = 0; i < m.statics.size(); ++i) {
      const auto& sb = m.statics[i];
      if (!in_view(sb.bounds, sb.layer, near)) continue;
      const Vec3& e = sb.bounds.extents;
      const bool ground = !sb.renderer->cast_shadows && e.y < 0.25f * std::max(e.x, e.z);
      m.solid_order.push_back({near + (ground ? 1e20f : 0.0f), true, i, sb.far && near * scale > sb.far_distance});
    }
    for (size_t i = 0; i < m.n_opaque; ++i) m.solid_order.push_back({m.opaque[i].distance, false, i});
    std::sort(m.solid_order.begin(), m.solid_order.end(),
              [](const Impl::Solid& a, const Impl::Solid& b) { return a.key != b.key ? a.key < b.key : a.is_static != b.is_static ? a.is_static : a.index < b.index; });
    for (const Impl::Solid& d : m.solid_order) {
      if (!d.is_static) {
        draw_batch(m.opaque[d.index], true);
        continue;
      }
      const auto& sb = m.statics[d.index];
      Impl::GpuMesh& g = m.gpu_mesh(d.far ? sb.far : sb.mesh);
      set_material(*sb.material, sb.renderer->receive_shadows, false, g.flat_uv);
      draw_mesh(g, &k_identity, 1, true);
    }
    set_culling(0);
    if (cam->clear_flags == ClearFlags::skybox) {
      // At the far plane behind the depth test: pixels the world covers are never shaded.
      glDepthMask(GL_FALSE);
      const GLuint sp = heat ? m.heat_sky_prog : m.sky_prog;
      glUseProgram(sp);
      Mat4 inv = glm::inverse(vp);
      glUniformMatrix4fv(m.uniform(sp, "u_inv_view_proj"), 1, GL_FALSE, glm::value_ptr(inv));
      Color top = look.skybox ? look.skybox->color() : look.sky_top;
      glUniform3fv(m.uniform(sp, "u_top"), 1, glm::value_ptr(rgb(top)));
      glUniform3fv(m.uniform(sp, "u_horizon"), 1, glm::value_ptr(rgb(look.sky_horizon)));
      glUniform3fv(m.uniform(sp, "u_bottom"), 1, glm::value_ptr(rgb(look.sky_bottom)));
      if (heat) m.set_heat(sp, *heat);
      glBindVertexArray(m.sky_vao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats_.draw_calls;
      glDepthMask(GL_TRUE);
      p = 0;  // the next draw binds its own
    }
    if (m.n_transparent > 0) {
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      for (size_t i : order) {
        const bool add = m.transparent[i].material->shader().kind == ShaderKind::additive;
        if (add) glBlendFunc(GL_ONE, GL_ONE);
        else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw_batch(m.transparent[i], false);
      }
      glDepthMask(GL_TRUE);
    }

    // Particles: camera-facing squares (with the system's picture on them), blended, after the
    // solid world; a change of picture flushes the quads so far, so the blend is set first.
    Vec3 right = cam->transform().right(), up = cam->transform().up();
    bool any = false;
    m.quad_heat = heat;  // a change of picture flushes in the camera's view too
    for (ParticleSystem* ps : m.particle_systems) {
      if (!ps->enabled() || !cam->sees_layer(ps->object().layer()) || ps->particles().empty()) continue;
      if (!any) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        any = true;
      }
      // The picture as the UI draws it: the quad shader blends sRGB colours as they stand.
      const GLuint tex = ps->texture.empty() ? m.white : m.named_texture(ps->texture, true);
      for (const Particle& pt : ps->particles()) {
        float h = pt.size * 0.5f;
        Vec3 c[4] = {pt.position - right * h - up * h, pt.position - right * h + up * h, pt.position + right * h + up * h, pt.position + right * h - up * h};
        Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        m.quad(vp, tex, 0, c, uv, pt.color);
      }
    }
    if (any) {
      m.flush_quads(vp);
      glDepthMask(GL_TRUE);
    }
    m.quad_heat = nullptr;
  }

  glDisable(GL_SCISSOR_TEST);
  if (msaa) {
    // The multisampled picture resolves into the window before the UI, which is drawn plain.
    while (glGetError() != GL_NO_ERROR) {}
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.msaa_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.resolve_fbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    GLenum e1 = glGetError();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.resolve_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    GLenum e2 = glGetError();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if ((e1 != GL_NO_ERROR || e2 != GL_NO_ERROR) && !m.msaa_failed) {
      m.msaa_failed = true;
      log::warnf("the multisampled picture cannot be copied to this window (GL error {:#x}); edges are drawn plain from the next frame",
                 e1 != GL_NO_ERROR ? e1 : e2);
    }
  }

  if (post) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Through the scope the cameras drew only the lens: the rest is as cleared, and a clear
    // costs far less than smoothing it.
    seen_x0 = std::max(seen_x0 - 1, 0);
    seen_y0 = std::max(seen_y0 - 1, 0);
    seen_x1 = std::min(seen_x1 + 1, width);
    seen_y1 = std::min(seen_y1 + 1, height);
    const bool part = seen_x0 > 0 || seen_y0 > 0 || seen_x1 < width || seen_y1 < height;
    if (part) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glEnable(GL_SCISSOR_TEST);
      glScissor(seen_x0, seen_y0, std::max(seen_x1 - seen_x0, 0), std::max(seen_y1 - seen_y0, 0));
    }
    const GLuint fp = m.fxaa_prog;
    glUseProgram(fp);
    glUniform1i(m.uniform(fp, "u_src"), 0);
    glUniform2f(m.uniform(fp, "u_texel"), 1.0f / float(width), 1.0f / float(height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.post_color);
    glBindVertexArray(m.sky_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.draw_calls;
    glDisable(GL_SCISSOR_TEST);
  }

  // The UI on top of every camera.
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  Mat4 ortho = glm::ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
  m.ui_width = width;
  m.ui_height = height;
  for (GUITexture* g : m.gui_textures) {
    if (!g->enabled()) continue;
    m.screen_quad(ortho, m.named_texture(g->texture, true), g->get_screen_rect(), g->color);
  }
  if (EventSystem* es = world.service<EventSystem>())
    for (Canvas* canvas : es->canvases_in_draw_order()) m.draw_canvas_tree(ortho, canvas->object(), canvas->scale_factor());
  m.flush_quads(ortho);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void GlRenderer::draw_full_screen(const Material& material, int width, int height) {
  Impl& m = *impl_;
  static std::shared_ptr<const Mesh> quad = [] {
    auto q = std::make_shared<Mesh>();
    q->positions = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}};
    q->normals.assign(4, Vec3(0, 0, -1));
    q->uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    q->indices = {0, 1, 2, 0, 2, 3};
    q->recalculate_bounds();
    return std::shared_ptr<const Mesh>(q);
  }();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDisable(GL_BLEND);
  // The game's lit ground as a level draws it: one sun, exponential fog, no shadow.
  MeshVariant v;
  v.fog_mode = 2;
  GLuint p = m.mesh_program(v);
  glUseProgram(p);
  const Mat4 identity(1.0f);
  glUniformMatrix4fv(m.uniform(p, "u_view_proj"), 1, GL_FALSE, glm::value_ptr(identity));
  glUniformMatrix4fv(m.uniform(p, "u_light_view_proj"), 1, GL_FALSE, glm::value_ptr(identity));
  const Vec3 c = linear(material.color());
  glUniform4f(m.uniform(p, "u_color"), c.x, c.y, c.z, material.color().a);
  glUniform3f(m.uniform(p, "u_emission"), 0, 0, 0);
  glUniform3f(m.uniform(p, "u_ambient"), 0.2f, 0.2f, 0.2f);
  const Vec4 lpos(0, 0, 0, 0), ldir(0.3f, -0.8f, 0.5f, 0), lcol(1, 1, 1, 10);
  glUniform1i(m.uniform(p, "u_light_count"), 1);
  glUniform4fv(m.uniform(p, "u_light_pos"), 1, glm::value_ptr(lpos));
  glUniform4fv(m.uniform(p, "u_light_dir"), 1, glm::value_ptr(ldir));
  glUniform4fv(m.uniform(p, "u_light_color"), 1, glm::value_ptr(lcol));
  glUniform4f(m.uniform(p, "u_fog"), 2, 0.001f, 0, 300);
  glUniform1i(m.uniform(p, "u_shadow_light"), -1);
  glUniform1i(m.uniform(p, "u_tex"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m.named_texture(material.texture()));
  Impl::GpuMesh& g = m.gpu_mesh(quad);
  glBindBuffer(GL_ARRAY_BUFFER, m.instance_vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(Mat4), &identity, GL_STREAM_DRAW);
  glBindVertexArray(g.vao);
  glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, 1);
  glBindVertexArray(0);
  glDepthFunc(GL_LEQUAL);
}

}  // namespace sl
