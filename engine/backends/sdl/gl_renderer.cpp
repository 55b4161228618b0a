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
#include <unordered_map>
#include <unordered_set>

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
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/gui_texture.h"
#include "engine/ui/selectables.h"

namespace sl {

namespace {

const char* k_mesh_vs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in mat4 a_model;
uniform mat4 u_view_proj;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
void main() {
  vec4 w = a_model * vec4(a_pos, 1.0);
  v_world = w.xyz;
  v_normal = mat3(a_model) * a_normal;
  v_uv = a_uv;
  gl_Position = u_view_proj * w;
}
)";

const char* k_mesh_fs = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
out vec4 o_color;
uniform int u_kind;            // 0 lit, 1 unlit, 2 heat, 3 transparent (lit, blended)
uniform vec4 u_color;
uniform vec3 u_emission;
uniform float u_brightness;
uniform sampler2D u_tex;
uniform vec3 u_ambient;
uniform int u_light_count;
uniform vec4 u_light_pos[4];   // xyz position, w type (0 directional, 1 point, 2 spot)
uniform vec4 u_light_dir[4];   // xyz direction of travel, w cos(half cone)
uniform vec4 u_light_color[4]; // rgb colour * intensity, w range
uniform vec4 u_fog;            // x mode (0 off, 1 linear, 2 exp, 3 exp2), y density, z start, w end
uniform vec3 u_fog_color;
uniform vec3 u_camera_pos;
void main() {
  vec4 base = u_color * texture(u_tex, v_uv);
  vec3 c;
  if (u_kind == 2) {
    // Thermal view: warm bodies glow, the rest is cold blue.
    float heat = clamp(u_brightness * dot(base.rgb, vec3(0.3, 0.59, 0.11)), 0.0, 1.0);
    c = heat < 0.5 ? mix(vec3(0.02, 0.03, 0.25), vec3(0.9, 0.2, 0.1), heat * 2.0)
                   : mix(vec3(0.9, 0.2, 0.1), vec3(1.0, 1.0, 0.8), (heat - 0.5) * 2.0);
    o_color = vec4(c, 1.0);
    return;
  }
  if (u_kind == 1) {
    c = base.rgb + u_emission;
  } else {
    vec3 n = normalize(v_normal);
    vec3 light = u_ambient;
    for (int i = 0; i < 4; ++i) {
      if (i >= u_light_count) break;
      vec3 l;
      float att = 1.0;
      if (u_light_pos[i].w < 0.5) {
        l = -u_light_dir[i].xyz;
      } else {
        vec3 d = u_light_pos[i].xyz - v_world;
        float dist = length(d);
        l = d / max(dist, 1e-4);
        float r = clamp(1.0 - dist / max(u_light_color[i].w, 1e-4), 0.0, 1.0);
        att = r * r;
        if (u_light_pos[i].w > 1.5 && dot(-l, u_light_dir[i].xyz) < u_light_dir[i].w) att = 0.0;
      }
      light += u_light_color[i].rgb * max(dot(n, l), 0.0) * att;
    }
    c = base.rgb * light + u_emission;
  }
  if (u_fog.x > 0.5) {
    float dist = length(v_world - u_camera_pos);
    float f;
    if (u_fog.x < 1.5) f = clamp((u_fog.w - dist) / max(u_fog.w - u_fog.z, 1e-4), 0.0, 1.0);
    else if (u_fog.x < 2.5) f = exp(-u_fog.y * dist);
    else f = exp(-(u_fog.y * dist) * (u_fog.y * dist));
    c = mix(u_fog_color, c, f);
  }
  o_color = vec4(c, u_kind == 3 ? base.a : 1.0);
}
)";

const char* k_sky_vs = R"(
out vec2 v_ndc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_ndc = p;
  gl_Position = vec4(p, 0.9999, 1.0);
}
)";

const char* k_sky_fs = R"(
in vec2 v_ndc;
out vec4 o_color;
uniform mat4 u_inv_view_proj;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
void main() {
  vec4 a = u_inv_view_proj * vec4(v_ndc, -1.0, 1.0);
  vec4 b = u_inv_view_proj * vec4(v_ndc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float up = dir.y;
  vec3 c = up > 0.0 ? mix(u_horizon, u_top, pow(up, 0.6)) : mix(u_horizon, u_bottom, pow(-up, 0.4));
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

Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }
Color mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

struct GlRenderer::Impl {
  bool gles = false;
  std::filesystem::path content;
  GLuint mesh_prog = 0, sky_prog = 0, quad_prog = 0;
  GLuint instance_vbo = 0, quad_vao = 0, quad_vbo = 0, sky_vao = 0;
  GLuint white = 0, atlas = 0;
  std::unique_ptr<FontSet> fonts;

  struct GpuMesh {
    std::shared_ptr<const Mesh> keep;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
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
    const MeshRenderer* renderer;  // whose mesh it draws
    const Material* material;
    std::vector<Mat4> models;
    float distance;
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
  std::vector<Batch> opaque, transparent;  // the first n_opaque / n_transparent are this camera's
  size_t n_opaque = 0, n_transparent = 0;
  std::vector<size_t> transparent_order;

  Batch& next_batch(std::vector<Batch>& pool, size_t& n) {
    if (n == pool.size()) pool.emplace_back();
    Batch& b = pool[n++];
    b.models.clear();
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
    glDeleteProgram(mesh_prog);
    glDeleteProgram(sky_prog);
    glDeleteProgram(quad_prog);
  }

  GpuMesh& gpu_mesh(const std::shared_ptr<const Mesh>& mesh) {
    auto it = meshes.find(mesh.get());
    if (it != meshes.end()) return it->second;
    GpuMesh g;
    g.keep = mesh;
    std::vector<float> verts;
    verts.reserve(mesh->positions.size() * 8);
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
      Vec3 p = mesh->positions[i];
      Vec3 n = i < mesh->normals.size() ? mesh->normals[i] : Vec3(0, 1, 0);
      Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2(0);
      verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(float)), verts.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->indices.size() * 4), mesh->indices.data(), GL_STATIC_DRAW);
    g.count = GLsizei(mesh->indices.size());
    // Per-instance model matrices come from the shared instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    for (int c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(GLuint(3 + c));
      glVertexAttribPointer(GLuint(3 + c), 4, GL_FLOAT, GL_FALSE, 64, reinterpret_cast<void*>(uintptr_t(16 * c)));
      glVertexAttribDivisor(GLuint(3 + c), 1);
    }
    glBindVertexArray(0);
    return meshes[mesh.get()] = g;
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
        t = upload_rgba(rgba->w, rgba->h, flipped.data(), true);
        SDL_FreeSurface(rgba);
      }
    } else if (missing_logged.insert(key).second) {
      log::warnf("picture '{}' cannot be read ({}); drawn plain", file.string(), IMG_GetError());
    }
    textures[key] = t;
    return t;
  }

  GLuint named_texture(const std::string& name) {
    if (name.empty()) return white;
    return texture_file("tex:" + name, content / "textures" / (name + ".png"));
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
    glUseProgram(quad_prog);
    glUniformMatrix4fv(uniform(quad_prog, "u_proj"), 1, GL_FALSE, glm::value_ptr(proj));
    glUniform1i(uniform(quad_prog, "u_coverage"), quad_coverage);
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
    Vec2 uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    quad(proj, tex, 0, c, uv, col);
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
  m.mesh_prog = link(header, k_mesh_vs, k_mesh_fs, error);
  if (!m.mesh_prog) return nullptr;
  m.sky_prog = link(header, k_sky_vs, k_sky_fs, error);
  if (!m.sky_prog) return nullptr;
  m.quad_prog = link(header, k_quad_vs, k_quad_fs, error);
  if (!m.quad_prog) return nullptr;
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

void GlRenderer::render(World& world, int width, int height) {
  Impl& m = *impl_;
  stats_ = {};
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  RenderSettings* rs = world.service<RenderSettings>();
  RenderSettingsValues look = rs ? static_cast<const RenderSettingsValues&>(*rs) : RenderSettingsValues{};

  // Everything drawable, with its world matrix, in one walk over the scene.
  m.items.clear();
  m.lights.clear();
  m.particle_systems.clear();
  m.gui_textures.clear();
  m.tints.clear();
  world.for_each_component([&](Component& c) {
    const TypeInfo& type = c.type();
    if (type.is_a(MeshRenderer::static_type())) {
      auto& r = static_cast<MeshRenderer&>(c);
      if (!r.enabled() || !r.mesh) return;
      const Mat4& model = r.transform().local_to_world();
      m.items.push_back({&r, model, r.mesh->bounds.transformed(model), r.object().layer()});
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
  const std::vector<Light*>& lights = m.lights;
  Camera::all(world, m.cameras);

  for (Camera* cam : m.cameras) {
    ++stats_.cameras;
    GLint vx = GLint(std::lround(cam->pixel_x())), vy = GLint(std::lround(cam->pixel_y()));
    GLsizei vw = GLsizei(std::lround(cam->pixel_width())), vh = GLsizei(std::lround(cam->pixel_height()));
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    Mat4 view = cam->view_matrix(), proj = cam->projection_matrix(), vp = proj * view;
    switch (cam->clear_flags) {
      case ClearFlags::solid_color:
        glClearColor(cam->background_color.r, cam->background_color.g, cam->background_color.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case ClearFlags::skybox: {
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(m.sky_prog);
        Mat4 inv = glm::inverse(vp);
        glUniformMatrix4fv(m.uniform(m.sky_prog, "u_inv_view_proj"), 1, GL_FALSE, glm::value_ptr(inv));
        Color top = look.skybox ? look.skybox->color() : look.sky_top;
        glUniform3fv(m.uniform(m.sky_prog, "u_top"), 1, glm::value_ptr(rgb(top)));
        glUniform3fv(m.uniform(m.sky_prog, "u_horizon"), 1, glm::value_ptr(rgb(look.sky_horizon)));
        glUniform3fv(m.uniform(m.sky_prog, "u_bottom"), 1, glm::value_ptr(rgb(look.sky_bottom)));
        glBindVertexArray(m.sky_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.draw_calls;
        break;
      }
      case ClearFlags::depth_only: glClear(GL_DEPTH_BUFFER_BIT); break;
      case ClearFlags::nothing: break;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);

    // Batches: one instanced draw per mesh and material.
    using Batch = Impl::Batch;
    m.batch_index.clear();
    m.n_opaque = m.n_transparent = 0;
    Vec3 cam_pos = cam->transform().position();
    static const Material k_default_material;
    for (auto& it : m.items) {
      if (!cam->sees_layer(it.layer) || !cam->can_see(it.bounds)) continue;
      size_t slots = std::max<size_t>(1, it.renderer->material_count());
      for (size_t s = 0; s < slots; ++s) {
        const Material* mat = it.renderer->drawn_material(s);
        if (!mat) mat = &k_default_material;
        if (mat->shader().kind == ShaderKind::transparent) {
          Batch& b = m.next_batch(m.transparent, m.n_transparent);
          b.renderer = it.renderer;
          b.material = mat;
          b.models.push_back(it.model);
          b.distance = glm::length(it.bounds.center - cam_pos);
          continue;
        }
        auto [found, added] = m.batch_index.try_emplace(Impl::BatchKey{it.renderer->mesh.get(), mat}, m.n_opaque);
        if (added) {
          Batch& b = m.next_batch(m.opaque, m.n_opaque);
          b.renderer = it.renderer;
          b.material = mat;
          b.distance = 0;
        }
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

    GLuint p = m.mesh_prog;
    glUseProgram(p);
    glUniformMatrix4fv(m.uniform(p, "u_view_proj"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3fv(m.uniform(p, "u_camera_pos"), 1, glm::value_ptr(cam_pos));
    Vec3 ambient = rgb(look.ambient_light) * look.ambient_intensity;
    glUniform3fv(m.uniform(p, "u_ambient"), 1, glm::value_ptr(ambient));
    float fog_mode = !look.fog ? 0.0f : look.fog_mode == FogMode::linear ? 1.0f : look.fog_mode == FogMode::exponential ? 2.0f : 3.0f;
    glUniform4f(m.uniform(p, "u_fog"), fog_mode, look.fog_density, look.fog_start, look.fog_end);
    glUniform3fv(m.uniform(p, "u_fog_color"), 1, glm::value_ptr(rgb(look.fog_color)));
    Vec4 lpos[4], ldir[4], lcol[4];
    int nl = 0;
    for (Light* l : lights) {
      if (nl == 4) break;
      float type = l->light_type == LightType::directional ? 0.0f : l->light_type == LightType::point ? 1.0f : 2.0f;
      lpos[nl] = Vec4(l->transform().position(), type);
      ldir[nl] = Vec4(l->direction(), std::cos(l->spot_angle * 0.5f * k_deg2rad));
      lcol[nl] = Vec4(rgb(l->color) * l->intensity, l->range);
      ++nl;
    }
    glUniform1i(m.uniform(p, "u_light_count"), nl);
    glUniform4fv(m.uniform(p, "u_light_pos"), 4, glm::value_ptr(lpos[0]));
    glUniform4fv(m.uniform(p, "u_light_dir"), 4, glm::value_ptr(ldir[0]));
    glUniform4fv(m.uniform(p, "u_light_color"), 4, glm::value_ptr(lcol[0]));
    glUniform1i(m.uniform(p, "u_tex"), 0);
    glActiveTexture(GL_TEXTURE0);

    auto draw_batch = [&](const Batch& b) {
      const Material& mat = *b.material;
      int kind = mat.shader().kind == ShaderKind::lit ? 0 : mat.shader().kind == ShaderKind::unlit ? 1 : mat.shader().kind == ShaderKind::heat ? 2 : 3;
      glUniform1i(m.uniform(p, "u_kind"), kind);
      Color c = mat.color();
      glUniform4f(m.uniform(p, "u_color"), c.r, c.g, c.b, c.a);
      Color e = mat.get_color("_EmissionColor", {0, 0, 0, 0});
      glUniform3f(m.uniform(p, "u_emission"), e.r, e.g, e.b);
      glUniform1f(m.uniform(p, "u_brightness"), mat.get_float("_Brightness", 1.0f));
      glBindTexture(GL_TEXTURE_2D, m.named_texture(mat.texture()));
      Impl::GpuMesh& g = m.gpu_mesh(b.renderer->mesh.ptr);
      glBindBuffer(GL_ARRAY_BUFFER, m.instance_vbo);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.models.size() * sizeof(Mat4)), b.models.data(), GL_STREAM_DRAW);
      glBindVertexArray(g.vao);
      glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, GLsizei(b.models.size()));
      ++stats_.draw_calls;
      stats_.triangles += int(g.count / 3) * int(b.models.size());
    };
    glDisable(GL_BLEND);
    for (size_t i = 0; i < m.n_opaque; ++i) draw_batch(m.opaque[i]);
    if (m.n_transparent > 0) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      for (size_t i : order) draw_batch(m.transparent[i]);
      glDepthMask(GL_TRUE);
    }

    // Particles: camera-facing squares, blended, after the solid world.
    Vec3 right = cam->transform().right(), up = cam->transform().up();
    bool any = false;
    for (ParticleSystem* ps : m.particle_systems) {
      if (!ps->enabled() || !cam->sees_layer(ps->object().layer())) continue;
      for (const Particle& pt : ps->particles()) {
        float h = pt.size * 0.5f;
        Vec3 c[4] = {pt.position - right * h - up * h, pt.position - right * h + up * h, pt.position + right * h + up * h, pt.position + right * h - up * h};
        Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        m.quad(vp, m.white, 0, c, uv, pt.color);
        any = true;
      }
    }
    if (any) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      m.flush_quads(vp);
      glDepthMask(GL_TRUE);
    }
  }

  // The UI on top of every camera.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  Mat4 ortho = glm::ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
  for (GUITexture* g : m.gui_textures) {
    if (!g->enabled()) continue;
    m.screen_quad(ortho, m.named_texture(g->texture), g->get_screen_rect(), g->color);
  }
  if (EventSystem* es = world.service<EventSystem>())
    for (Canvas* canvas : es->canvases_in_draw_order()) m.draw_canvas_tree(ortho, canvas->object(), canvas->scale_factor());
  m.flush_quads(ortho);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace sl
