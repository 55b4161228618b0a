#!/usr/bin/env python3
"""Writes the game's look: skinned humanoids with their clips, the player's rifle, the world kits
(ground tiles, buildings, walls, cover, props, trees, rocks, fences, lamp posts), tiling
textures, skies, HUD and effect pictures, and the materials that draw them.

Pure Python 3 standard library; the output is committed, so a build needs neither this script
nor anything it uses. Run it again after changing an asset:  python3 tools/make_models.py
With --out DIR it writes into DIR instead of content/. Same output on every run.

Everything is built in the game's own axes (+X right, +Y up, +Z forward, metres) and mirrored
into glTF's on writing (X negated, winding reversed), which the engine's reader undoes.
docs/art.md is the art direction these assets follow.
"""
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CONTENT = os.path.join(ROOT, "content")
STATS = []  # (file, triangles, bones, clips) for the summary printed at the end


def write(rel, data):
    path = os.path.join(CONTENT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if isinstance(data, (bytes, bytearray)):
        with open(path, "wb") as f:
            f.write(data)
    else:
        with open(path, "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")


# ---------------------------------------------------------------- palette
# One kit palette (sRGB). Every model colours its faces from it; the palette texture holds the
# same swatches so a textured material shows the same colours.
PALETTE = [
    # cloth
    ("olive", "#56603a"), ("olive_dark", "#3b4328"), ("tan", "#a08a5c"), ("tan_dark", "#7a6843"),
    ("slate", "#4c5566"), ("slate_dark", "#333a47"), ("khaki", "#8f8a6a"), ("black", "#1d1d20"),
    ("beret_red", "#98232a"), ("webbing", "#4a4230"), ("boot", "#2c2620"),
    ("shirt_white", "#d9d6cc"), ("jeans", "#3d5378"), ("dress_red", "#b5483e"), ("scarf", "#d9a441"),
    ("vest_orange", "#e0782c"), ("cap_blue", "#2d4f8c"), ("trousers_grey", "#6b6b6b"),
    # skin and hair
    ("skin_light", "#d9a982"), ("skin_mid", "#b07a55"), ("skin_dark", "#6f4a33"),
    ("hair_dark", "#2a211c"), ("hair_brown", "#5a3d28"),
    # metal and weapons
    ("gun_metal", "#2a2d31"), ("gun_wood", "#6e4a2e"), ("steel", "#8a9099"), ("brass", "#c8a04a"),
    ("rust", "#8a4a2a"), ("glass", "#1e2a33"), ("lens", "#3a6f8f"), ("lamp", "#fff2c0"),
    # buildings
    ("plaster", "#d8c7a0"), ("plaster_shade", "#bfae88"), ("brick", "#9a5b40"), ("concrete", "#a3a09a"),
    ("concrete_dark", "#7d7a75"), ("roof_tile", "#a5533a"), ("roof_dark", "#4b4036"), ("wood", "#7a5535"),
    ("wood_dark", "#4f3522"), ("window", "#26323d"), ("door", "#5b3a26"), ("trim", "#ece6d6"),
    ("paint_blue", "#4f7ea8"), ("paint_green", "#5f8a5a"),
    # props
    ("sandbag", "#a89668"), ("crate", "#8f6a3e"), ("barrel_red", "#a33a2c"), ("barrel_green", "#4f6a3a"),
    ("car_white", "#c9c6bd"), ("car_burnt", "#3a3430"), ("tyre", "#1b1b1b"),
    # nature
    ("bark", "#5a4030"), ("bark_light", "#8a6e4e"), ("leaf", "#4a7a3a"), ("leaf_dark", "#2f5a2e"),
    ("palm_leaf", "#5e8a3a"), ("pine", "#2e5a3e"), ("rock", "#7d786f"), ("rock_dark", "#5e5a54"),
    ("snow", "#eef2f6"), ("ground_white", "#ffffff"),
    # birds: a dark raptor with a pale head and a yellow beak
    ("feather_dark", "#3a2f28"), ("feather_light", "#cfc4b0"), ("beak", "#d9a52c"),
]
PAL_INDEX = {n: i for i, (n, _) in enumerate(PALETTE)}
SWATCH = 4          # pixels a swatch side in the palette texture
PAL_COLS = 16       # swatches a row


def hex_rgb(h):
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def palette_uv(name):
    i = PAL_INDEX[name]
    n = PAL_COLS * SWATCH
    col, row = i % PAL_COLS, i // PAL_COLS
    # glTF's v runs down the picture from its top row.
    return ((col * SWATCH + SWATCH / 2) / n, (row * SWATCH + SWATCH / 2) / n)


# ---------------------------------------------------------------- small vector maths

def add(a, b): return (a[0] + b[0], a[1] + b[1], a[2] + b[2])
def sub(a, b): return (a[0] - b[0], a[1] - b[1], a[2] - b[2])
def mul(a, s): return (a[0] * s, a[1] * s, a[2] * s)
def dot(a, b): return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
def cross(a, b): return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    l = math.sqrt(dot(a, a))
    return (a[0] / l, a[1] / l, a[2] / l) if l > 1e-12 else (0.0, 1.0, 0.0)


def q_axis(axis, deg):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def q_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def q_inv(q): return (-q[0], -q[1], -q[2], q[3])


def q_rot(q, v):
    p = q_mul(q_mul(q, (v[0], v[1], v[2], 0.0)), q_inv(q))
    return (p[0], p[1], p[2])


def q_euler(e):
    """The engine's Euler order: about z, then x, then y (degrees)."""
    return q_mul(q_axis((0, 1, 0), e[1]), q_mul(q_axis((1, 0, 0), e[0]), q_axis((0, 0, 1), e[2])))


def rot_y(v, deg):
    return q_rot(q_axis((0, 1, 0), deg), v)


def hash01(*k):
    """A repeatable pseudo-random number in 0..1 from integers."""
    h = 2166136261
    for x in k:
        h = ((h ^ (int(x) & 0xffffffff)) * 16777619) & 0xffffffff
        h ^= h >> 13
        h = (h * 1274126177) & 0xffffffff
    return (h & 0xffffff) / float(0x1000000)


# ---------------------------------------------------------------- mesh building

class MeshBuilder:
    """Flat-shaded triangles with a palette colour, a shade and (for skinned models) bone weights."""

    def __init__(self, shade=None):
        self.tris = []       # (a, b, c, colour name, skins (3), uvs (3) or None, shades (3))
        self.shade = shade   # f(point) -> brightness, the soft gradient over a model
        self.face = 0

    def tri(self, a, b, c, color, skin=((0, 1.0),), skins=None, uvs=None, out=None, facet=None):
        n = cross(sub(b, a), sub(c, a))
        if dot(n, n) < 1e-16:
            return
        if out is not None:
            centroid = mul(add(add(a, b), c), 1 / 3.0)
            if dot(n, sub(centroid, out)) < 0:
                b, c = c, b
                if skins:
                    skins = (skins[0], skins[2], skins[1])
                if uvs:
                    uvs = (uvs[0], uvs[2], uvs[1])
        self.face += 1
        # A small per-face variation keeps the facets readable.
        if facet is None:
            facet = self.facet()
        shades = tuple(facet * (self.shade(p) if self.shade else 1.0) for p in (a, b, c))
        self.tris.append((a, b, c, color, skins or (skin, skin, skin), uvs, shades))

    def facet(self):
        return 0.96 + 0.08 * hash01(self.face, len(self.tris), 7)

    def quad(self, a, b, c, d, color, out=None, **kw):
        # One shade for both halves: their shared corners then match in every attribute and
        # are shaded once.
        f = self.facet()
        self.tri(a, b, c, color, out=out, facet=f, **kw)
        self.tri(a, c, d, color, out=out, facet=f, **kw)

    def box(self, center, size, color, skin=((0, 1.0),), rot=0.0, taper=1.0, pitch=0.0, roll=0.0):
        """A box, optionally narrower at its top (`taper`) and turned (degrees about y, x, z)."""
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        q = q_euler((pitch, rot, roll))
        pts = []
        for y in (-hy, hy):
            t = taper if y > 0 else 1.0
            for x, z in ((-hx, -hz), (hx, -hz), (hx, hz), (-hx, hz)):
                pts.append(add(center, q_rot(q, (x * t, y, z * t))))
        faces = [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
        for f in faces:
            self.quad(*[pts[i] for i in f], color, out=center, skin=skin)

    def tube(self, p0, p1, r0, r1, color, sides=8, skin0=((0, 1.0),), skin1=None, caps=True, flat=1.0, twist=0.0, rings=1):
        """A tube from p0 to p1 (radius r0 to r1, squashed to `flat` across its depth)."""
        skin1 = skin1 or skin0
        axis = norm(sub(p1, p0))
        ref = (0, 0, 1) if abs(axis[2]) < 0.9 else (1, 0, 0)
        u = norm(cross(axis, ref))
        v = cross(axis, u)
        if abs(axis[1]) > 0.9:  # vertical tubes: u across (x), v in depth (z)
            u, v = (1, 0, 0), (0, 0, 1)
        center = mul(add(p0, p1), 0.5)
        ring_pts = []
        for k in range(rings + 1):
            t = k / rings
            c = add(p0, mul(sub(p1, p0), t))
            r = r0 + (r1 - r0) * t
            ring = []
            for i in range(sides):
                a = 2 * math.pi * (i + 0.5) / sides + math.radians(twist)
                ring.append(add(c, add(mul(u, math.cos(a) * r), mul(v, math.sin(a) * r * flat))))
            ring_pts.append((ring, t))

        def blend(t):
            if skin0 == skin1:
                return skin0
            w = {}
            for j, x in skin0:
                w[j] = w.get(j, 0) + x * (1 - t)
            for j, x in skin1:
                w[j] = w.get(j, 0) + x * t
            return tuple(sorted(w.items()))

        for k in range(rings):
            (ra, ta), (rb, tb) = ring_pts[k], ring_pts[k + 1]
            sa, sb = blend(ta), blend(tb)
            cmid = add(p0, mul(sub(p1, p0), (ta + tb) / 2))
            for i in range(sides):
                j = (i + 1) % sides
                self.tri(ra[i], ra[j], rb[j], color, skins=(sa, sa, sb), out=cmid)
                self.tri(ra[i], rb[j], rb[i], color, skins=(sa, sb, sb), out=cmid)
        if caps:
            for ring, t in (ring_pts[0], ring_pts[-1]):
                c = mul(ring[0], 0)
                for p in ring:
                    c = add(c, p)
                c = mul(c, 1.0 / sides)
                s = blend(t)
                outside = sub(c, axis) if t == 0 else add(c, axis)
                for i in range(1, sides - 1):
                    self.tri(ring[0], ring[i], ring[i + 1], color, skins=(s, s, s), out=sub(c, sub(outside, c)))

    def sphere(self, center, radii, color, skin=((0, 1.0),), seg=8, rings=6, top_only=False, jitter=0.0, seed=0, lift=0.0):
        rows = []
        last = rings // 2 if top_only else rings
        for r in range(last + 1):
            phi = math.pi * r / rings
            row = []
            for s in range(seg):
                th = 2 * math.pi * s / seg
                d = (math.sin(phi) * math.cos(th), math.cos(phi), math.sin(phi) * math.sin(th))
                k = 1.0 + (jitter * (hash01(seed, r, s % seg) - 0.5) if 0 < r < rings else 0.0)
                row.append(add(center, (d[0] * radii[0] * k, d[1] * radii[1] * k + lift * (1 - d[1]), d[2] * radii[2] * k)))
            rows.append(row)
        for r in range(last):
            for s in range(seg):
                t = (s + 1) % seg
                a, b, c, d = rows[r][s], rows[r][t], rows[r + 1][t], rows[r + 1][s]
                if r == 0:
                    self.tri(a, c, d, color, skin=skin, out=center)
                elif r == rings - 1:
                    self.tri(a, b, c, color, skin=skin, out=center)
                else:
                    self.quad(a, b, c, d, color, out=center, skin=skin)
        if top_only:
            ring = rows[last]
            c = center
            for i in range(1, seg - 1):
                self.tri(ring[0], ring[i], ring[i + 1], color, skin=skin, out=add(c, (0, 1, 0)))

    def cone(self, base, height, radius, color, sides=8, skin=((0, 1.0),), top_radius=0.0):
        tip = add(base, (0, height, 0))
        self.tube(base, tip, radius, max(top_radius, 1e-4), color, sides=sides, skin0=skin, caps=True)

    def triangle_count(self):
        return len(self.tris)


# ---------------------------------------------------------------- glTF writing

class Gltf:
    def __init__(self):
        self.bin = bytearray()
        self.j = {"asset": {"version": "2.0", "generator": "scopeline tools/make_models.py"},
                  "scene": 0, "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "materials": [
                      {"name": "palette", "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0, "roughnessFactor": 1}}],
                  "accessors": [], "bufferViews": [], "buffers": []}

    def view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        v = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            v["target"] = target
        self.bin.extend(data)
        self.j["bufferViews"].append(v)
        return len(self.j["bufferViews"]) - 1

    def accessor(self, rows, kind, ctype=5126, target=None, minmax=False, normalized=False):
        fmt = {5126: "f", 5121: "B", 5123: "H", 5125: "I"}[ctype]
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        flat = []
        for r in rows:
            if width == 1:
                flat.append(r)
            else:
                flat.extend(r)
        data = struct.pack("<%d%s" % (len(flat), fmt), *flat)
        a = {"bufferView": self.view(data, target), "componentType": ctype, "count": len(rows), "type": kind}
        if normalized:
            a["normalized"] = True
        if minmax:
            cols = [[r[i] for r in rows] for i in range(width)] if width > 1 else [rows]
            a["min"] = [min(c) for c in cols]
            a["max"] = [max(c) for c in cols]
        self.j["accessors"].append(a)
        return len(self.j["accessors"]) - 1

    def node(self, n, root=False):
        self.j["nodes"].append(n)
        i = len(self.j["nodes"]) - 1
        if root:
            self.j["scenes"][0]["nodes"].append(i)
        return i

    def mesh(self, name, mb, skinned=False, uv_fn=None):
        pos, nor, col, uv, joints, weights, idx = [], [], [], [], [], [], []
        for (a, b, c, color, skins, uvs, shades) in mb.tris:
            n = norm(cross(sub(b, a), sub(c, a)))
            base = hex_rgb(dict(PALETTE)[color])
            # Mirror into glTF: X negated and the winding reversed (a, c, b).
            for p, s, t, sh in ((a, skins[0], 0, shades[0]), (c, skins[2], 2, shades[2]), (b, skins[1], 1, shades[1])):
                pos.append((round(-p[0], 5), round(p[1], 5), round(p[2], 5)))
                nor.append((round(-n[0], 5), round(n[1], 5), round(n[2], 5)))
                col.append(tuple(round(min(1.0, srgb_to_linear(ch) * sh), 5) for ch in base) + (1.0,))
                if uvs:
                    uv.append((round(uvs[t][0], 5), round(uvs[t][1], 5)))
                elif uv_fn:
                    uv.append(uv_fn(p, n))
                else:
                    uv.append(palette_uv(color))
                if skinned:
                    js = sorted(s, key=lambda jw: -jw[1])[:4]
                    total = sum(w for _, w in js)
                    js = [(j, w / total) for j, w in js] + [(0, 0.0)] * (4 - len(js))
                    joints.append(tuple(j for j, _ in js))
                    weights.append(tuple(round(w, 5) for _, w in js))
                idx.append(len(idx))
        attrs = {"POSITION": self.accessor(pos, "VEC3", target=34962, minmax=True),
                 "NORMAL": self.accessor(nor, "VEC3", target=34962),
                 "COLOR_0": self.accessor(col, "VEC4", target=34962),
                 "TEXCOORD_0": self.accessor(uv, "VEC2", target=34962)}
        if skinned:
            attrs["JOINTS_0"] = self.accessor(joints, "VEC4", ctype=5121, target=34962)
            attrs["WEIGHTS_0"] = self.accessor(weights, "VEC4", target=34962)
        ictype = 5123 if len(idx) < 65536 else 5125
        prim = {"attributes": attrs, "indices": self.accessor(idx, "SCALAR", ctype=ictype, target=34963), "material": 0, "mode": 4}
        self.j["meshes"].append({"name": name, "primitives": [prim]})
        return len(self.j["meshes"]) - 1

    def glb(self):
        self.j["buffers"] = [{"byteLength": len(self.bin)}]
        js = json.dumps(self.j, separators=(",", ":"), sort_keys=False).encode()
        js += b" " * ((4 - len(js) % 4) % 4)
        b = bytes(self.bin) + b"\0" * ((4 - len(self.bin) % 4) % 4)
        total = 12 + 8 + len(js) + 8 + len(b)
        return struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(js), b"JSON") + js + struct.pack("<I4s", len(b), b"BIN\0") + b


def write_static(name, mb, uv_fn=None):
    g = Gltf()
    m = g.mesh(name, mb, uv_fn=uv_fn)
    g.node({"name": name, "mesh": m}, root=True)
    write(f"models/{name}.glb", g.glb())
    STATS.append((f"models/{name}.glb", mb.triangle_count(), 0, 0))


# ---------------------------------------------------------------- the humanoid skeleton
# (name, parent, offset from the parent in the bind pose). The bind pose stands upright with the
# arms hanging; every bone's rest rotation is the identity, so a clip's rotation is the pose.
BONES = [
    ("Hips", None, (0, 0.98, 0)),
    ("Spine", "Hips", (0, 0.12, 0)),
    ("Chest", "Spine", (0, 0.20, 0)),
    ("Neck", "Chest", (0, 0.22, 0)),
    ("Head", "Neck", (0, 0.10, 0)),
    ("UpperArmL", "Chest", (-0.22, 0.17, 0)),
    ("LowerArmL", "UpperArmL", (0, -0.27, 0)),
    ("HandL", "LowerArmL", (0, -0.25, 0)),
    ("UpperArmR", "Chest", (0.22, 0.17, 0)),
    ("LowerArmR", "UpperArmR", (0, -0.27, 0)),
    ("HandR", "LowerArmR", (0, -0.25, 0)),
    ("UpperLegL", "Hips", (-0.10, -0.05, 0)),
    ("LowerLegL", "UpperLegL", (0, -0.43, 0)),
    ("FootL", "LowerLegL", (0, -0.41, 0)),
    ("UpperLegR", "Hips", (0.10, -0.05, 0)),
    ("LowerLegR", "UpperLegR", (0, -0.43, 0)),
    ("FootR", "LowerLegR", (0, -0.41, 0)),
]
BONE = {n: i for i, (n, _, _) in enumerate(BONES)}
PARENT = {n: p for n, p, _ in BONES}
OFFSET = {n: o for n, _, o in BONES}
CLIP_NAMES = ["idle", "look_around", "walk", "run", "crouch", "aim", "fire", "hit", "death"]


def bind_pos(name):
    p = (0.0, 0.0, 0.0)
    while name:
        p = add(p, OFFSET[name])
        name = PARENT[name]
    return p


def S(*pairs):
    """Skin weights: S("Chest") or S("UpperArmL", 0.5, "LowerArmL", 0.5)."""
    if len(pairs) == 1:
        return ((BONE[pairs[0]], 1.0),)
    return tuple((BONE[pairs[i]], pairs[i + 1]) for i in range(0, len(pairs), 2))


LOOKS = {
    "soldier_rifleman": {"cloth": "olive", "cloth2": "olive_dark", "skin": "skin_mid", "hair": "hair_dark", "headgear": "helmet",
                         "hat": "olive_dark", "weapon": "rifle", "belt": "webbing", "boots": "boot"},
    "soldier_officer": {"cloth": "slate", "cloth2": "slate_dark", "skin": "skin_light", "hair": "hair_brown", "headgear": "beret",
                        "hat": "beret_red", "weapon": "rifle", "belt": "black", "boots": "black", "epaulettes": "brass"},
    "soldier_heavy": {"cloth": "tan", "cloth2": "tan_dark", "skin": "skin_dark", "hair": "hair_dark", "headgear": "helmet",
                      "hat": "tan_dark", "weapon": "machine_gun", "belt": "webbing", "boots": "boot", "vest": "khaki"},
    "civilian_man": {"cloth": "shirt_white", "cloth2": "jeans", "skin": "skin_mid", "hair": "hair_dark", "headgear": None,
                     "weapon": None, "belt": "black", "boots": "boot"},
    "civilian_woman": {"cloth": "dress_red", "cloth2": "dress_red", "skin": "skin_light", "hair": "hair_brown", "headgear": "scarf",
                       "hat": "scarf", "weapon": None, "belt": None, "boots": "wood_dark", "skirt": True},
    "civilian_worker": {"cloth": "vest_orange", "cloth2": "trousers_grey", "skin": "skin_dark", "hair": "hair_dark", "headgear": "cap",
                        "hat": "cap_blue", "weapon": None, "belt": "black", "boots": "boot"},
}


def humanoid_mesh(look):
    L = LOOKS[look]
    mb = MeshBuilder(shade=lambda p: 0.78 + 0.22 * min(1.0, max(0.0, p[1] / 1.8)))
    cloth, cloth2, skin = L["cloth"], L["cloth2"], L["skin"]
    bulk = 1.12 if L.get("vest") else 1.0
    # Pelvis and belly.
    mb.box((0, 0.95, 0), (0.34, 0.20, 0.22), cloth2, skin=S("Hips"), taper=1.05)
    mb.tube((0, 1.03, 0), (0, 1.27, 0), 0.155, 0.17, cloth, sides=8, flat=0.72, skin0=S("Hips", 0.4, "Spine", 0.6), skin1=S("Spine", 0.5, "Chest", 0.5), caps=False)
    # Chest and shoulders.
    mb.tube((0, 1.25, 0), (0, 1.50, 0), 0.19 * bulk, 0.21 * bulk, cloth, sides=8, flat=0.66, skin0=S("Spine", 0.4, "Chest", 0.6), skin1=S("Chest"), rings=2)
    mb.box((0, 1.47, 0), (0.48, 0.08, 0.2), cloth, skin=S("Chest"), taper=0.8)
    if L.get("belt"):
        mb.tube((0, 1.02, 0), (0, 1.08, 0), 0.172, 0.172, L["belt"], sides=8, flat=0.74, skin0=S("Hips"))
    if L.get("vest"):
        mb.box((0, 1.30, 0.0), (0.46, 0.38, 0.33), L["vest"], skin=S("Chest"), taper=0.92)
        for x in (-0.11, 0.0, 0.11):
            mb.box((x, 1.20, 0.17), (0.09, 0.12, 0.05), L["belt"], skin=S("Chest"))
    if L.get("epaulettes"):
        for x in (-0.17, 0.17):
            mb.box((x, 1.515, 0), (0.1, 0.02, 0.12), L["epaulettes"], skin=S("Chest"))
    if look.startswith("civilian_worker"):
        mb.box((0, 1.40, 0.115), (0.30, 0.05, 0.02), "trim", skin=S("Chest"))
        mb.box((0, 1.40, -0.115), (0.30, 0.05, 0.02), "trim", skin=S("Chest"))
    # Neck and head.
    mb.tube((0, 1.49, 0), (0, 1.64, 0), 0.055, 0.05, skin, sides=8, skin0=S("Chest", 0.3, "Neck", 0.7), skin1=S("Neck", 0.5, "Head", 0.5))
    mb.sphere((0, 1.73, 0.0), (0.102, 0.122, 0.112), skin, skin=S("Head"), seg=10, rings=7)
    for x in (-0.1, 0.1):
        mb.box((x, 1.73, -0.005), (0.025, 0.05, 0.035), skin, skin=S("Head"))      # ears
    mb.box((0, 1.72, 0.115), (0.03, 0.05, 0.04), skin, skin=S("Head"))          # nose
    for x in (-0.035, 0.035):
        mb.box((x, 1.75, 0.103), (0.022, 0.012, 0.01), "black", skin=S("Head"))  # eyes
    hg = L.get("headgear")
    if hg == "helmet":
        mb.sphere((0, 1.765, -0.005), (0.128, 0.11, 0.138), L["hat"], skin=S("Head"), seg=10, rings=6, top_only=True)
        mb.tube((0, 1.76, -0.005), (0, 1.775, -0.005), 0.145, 0.14, L["hat"], sides=10, flat=1.05, skin0=S("Head"))
    elif hg == "beret":
        mb.box((0.015, 1.835, -0.01), (0.2, 0.045, 0.22), L["hat"], skin=S("Head"), roll=-8, taper=0.85)
        mb.sphere((0, 1.77, 0.0), (0.106, 0.07, 0.115), L["hair"], skin=S("Head"), seg=8, rings=6, top_only=True)
    elif hg == "cap":
        mb.sphere((0, 1.77, 0.0), (0.108, 0.085, 0.118), L["hat"], skin=S("Head"), seg=8, rings=6, top_only=True)
        mb.box((0, 1.78, 0.14), (0.16, 0.015, 0.09), L["hat"], skin=S("Head"))
    elif hg == "scarf":
        mb.sphere((0, 1.745, -0.01), (0.118, 0.135, 0.125), L["hat"], skin=S("Head"), seg=8, rings=6, top_only=True)
        mb.box((0, 1.64, -0.06), (0.2, 0.16, 0.1), L["hat"], skin=S("Neck", 0.5, "Head", 0.5), taper=0.8)
    else:
        mb.sphere((0, 1.765, -0.005), (0.108, 0.09, 0.12), L["hair"], skin=S("Head"), seg=8, rings=6, top_only=True)
    # Arms (sleeves to the wrist) and hands.
    for side, sx in (("L", -1), ("R", 1)):
        sh, el, wr = bind_pos("UpperArm" + side), bind_pos("LowerArm" + side), bind_pos("Hand" + side)
        up, lo, hand = "UpperArm" + side, "LowerArm" + side, "Hand" + side
        mb.tube(add(sh, (0, 0.04, 0)), el, 0.062 * bulk, 0.052, cloth, sides=8, skin0=S("Chest", 0.25, up, 0.75), skin1=S(up, 0.5, lo, 0.5), rings=2)
        sleeve = skin if look == "civilian_worker" else cloth
        mb.tube(el, add(wr, (0, 0.02, 0)), 0.052, 0.042, sleeve, sides=8, skin0=S(up, 0.5, lo, 0.5), skin1=S(lo), rings=2)
        mb.box(add(wr, (0, -0.06, 0.01)), (0.055, 0.11, 0.085), skin, skin=S(hand), taper=0.85)
    # Legs and boots.
    for side in ("L", "R"):
        hip, knee, ankle = bind_pos("UpperLeg" + side), bind_pos("LowerLeg" + side), bind_pos("Foot" + side)
        up, lo, foot = "UpperLeg" + side, "LowerLeg" + side, "Foot" + side
        mb.tube(add(hip, (0, 0.05, 0)), knee, 0.088, 0.066, cloth2, sides=8, skin0=S("Hips", 0.3, up, 0.7), skin1=S(up, 0.5, lo, 0.5), rings=2)
        lower = skin if L.get("skirt") else cloth2
        mb.tube(knee, add(ankle, (0, 0.06, 0)), 0.066 if not L.get("skirt") else 0.05, 0.05 if not L.get("skirt") else 0.04, lower, sides=8, rings=2,
                skin0=S(up, 0.5, lo, 0.5), skin1=S(lo))
        mb.box(add(ankle, (0, -0.035, 0.045)), (0.1, 0.1, 0.26), L["boots"], skin=S(foot), taper=0.9)
    if L.get("skirt"):
        mb.tube((0, 1.02, 0), (0, 0.55, 0), 0.18, 0.27, cloth, sides=10, flat=0.85,
                skin0=S("Hips"), skin1=S("Hips", 0.4, "UpperLegL", 0.3, "UpperLegR", 0.3), rings=2)
    # The weapon rides rigidly in the right hand, pointing along the hand's +Z.
    w = L.get("weapon")
    if w:
        g = add(bind_pos("HandR"), (0, -0.07, 0.0))
        h = S("HandR")
        long = w == "machine_gun"
        mb.box(add(g, (0, 0.06, 0.12)), (0.055, 0.09, 0.34), "gun_metal", skin=h)                     # receiver
        mb.box(add(g, (0, 0.03, -0.18)), (0.05, 0.12, 0.28), "gun_wood", skin=h, taper=0.9)           # stock
        mb.box(add(g, (0, 0.0, 0.0)), (0.035, 0.1, 0.05), "gun_metal", skin=h, pitch=15)              # grip
        mb.box(add(g, (0, 0.05, 0.36)), (0.05, 0.06, 0.24), "gun_wood", skin=h)                       # fore-end
        mb.tube(add(g, (0, 0.07, 0.3)), add(g, (0, 0.07, 0.95 if long else 0.78)), 0.013, 0.012, "gun_metal", sides=5, skin0=h)
        if long:
            mb.box(add(g, (0, -0.03, 0.16)), (0.1, 0.1, 0.12), "olive_dark", skin=h)                  # ammunition box
            for x in (-0.06, 0.06):
                mb.box(add(g, (x * 0.5, -0.02, 0.85)), (0.012, 0.16, 0.012), "gun_metal", skin=h, roll=x * 250)  # bipod
        else:
            mb.box(add(g, (0, -0.03, 0.17)), (0.03, 0.13, 0.05), "gun_metal", skin=h, pitch=-12)     # magazine
    return mb


# ---------------------------------------------------------------- poses and clips
# A pose: {bone: (x, y, z) Euler degrees}, plus "_hips" for an offset of the hips from the bind
# pose (metres). Armed figures hold the rifle with both hands; civilians let their arms swing.

def aim_hand(pose, yaw=0.0, pitch=0.0):
    """Turns the right hand so the rifle points along the chest's forward (plus yaw/pitch)."""
    def world(b):
        q = (0, 0, 0, 1)
        chain = []
        while b:
            chain.append(b)
            b = PARENT[b]
        for c in reversed(chain):
            if c == "Hips":
                q = q_mul(q, q_euler(pose.get("Hips", (0, 0, 0))))
            else:
                q = q_mul(q, q_euler(pose.get(c, (0, 0, 0))))
        return q
    target = q_mul(world("Chest"), q_euler((pitch, yaw, 0)))
    local = q_mul(q_inv(world("LowerArmR")), target)
    p = dict(pose)
    p["HandR"] = ("q", local)
    return p


def aim_world(pose, target):
    """Turns the right hand so it has the world rotation `target`."""
    q = (0, 0, 0, 1)
    for c in ("Hips", "Spine", "Chest", "UpperArmR", "LowerArmR"):
        q = q_mul(q, q_euler(pose.get(c, (0, 0, 0))))
    p = dict(pose)
    p["HandR"] = ("q", q_mul(q_inv(q), target))
    return p


def merge(*poses):
    out = {}
    for p in poses:
        out.update(p)
    return out


LOW_READY = {"UpperArmR": (-25, 0, 8), "LowerArmR": (-55, 0, 0), "UpperArmL": (-35, 20, -5), "LowerArmL": (-70, 0, 0)}
# Shouldering the rifle: the torso turns right (left shoulder toward the target), the head turns
# back to look along the rifle; the arms are placed by reach() below.
AIM = {"Spine": (4, 12, 0), "Chest": (0, 22, 0), "Neck": (6, -14, 0), "Head": (8, -18, 0)}
AIM_WRIST_R = (0.13, 0.27, 0.22)   # from the chest bone, in the body's axes
AIM_WRIST_L = (0.09, 0.25, 0.48)
RELAXED = {"UpperArmR": (0, 0, 6), "LowerArmR": (-10, 0, 0), "UpperArmL": (0, 0, -6), "LowerArmL": (-10, 0, 0)}
HANDS_UP = {"UpperArmR": (-10, 0, 150), "LowerArmR": (-40, 0, 0), "UpperArmL": (-10, 0, -150), "LowerArmL": (-40, 0, 0), "Head": (-8, 0, 0)}


def world_of(pose, bone):
    """The world rotation and position of a bone in a pose."""
    chain = []
    b = bone
    while b:
        chain.append(b)
        b = PARENT[b]
    q, p = (0.0, 0.0, 0.0, 1.0), (0.0, 0.0, 0.0)
    for c in reversed(chain):
        p = add(OFFSET[c], pose.get("_hips", (0, 0, 0))) if PARENT[c] is None else add(p, q_rot(q, OFFSET[c]))
        q = q_mul(q, pose_rot(pose, c))
    return q, p


_REACH = {}


def reach(pose, side, offset):
    """Upper and lower arm angles that put the wrist at `offset` from the chest bone: a grid
    search, then a finer one, preferring elbows below the wrists and outside the shoulders."""
    key = (side, offset, tuple(sorted((k, v) for k, v in pose.items() if k in ("Hips", "Spine", "Chest", "_hips"))))
    if key in _REACH:
        return _REACH[key]
    cq, cp = world_of(pose, "Chest")
    target = add(cp, offset)
    up, lo, hand = "UpperArm" + side, "LowerArm" + side, "Hand" + side
    shoulder = add(cp, q_rot(cq, OFFSET[up]))
    out = 1.0 if side == "R" else -1.0

    def cost(ex, ey, ez, lx):
        q1 = q_mul(cq, q_euler((ex, ey, ez)))
        el = add(shoulder, q_rot(q1, OFFSET[lo]))
        wr = add(el, q_rot(q_mul(q1, q_axis((1, 0, 0), lx)), OFFSET[hand]))
        d = sub(wr, target)
        return dot(d, d) + 0.5 * max(0.0, el[1] - wr[1] + 0.03) ** 2 + 0.5 * max(0.0, out * (shoulder[0] - el[0]) - 0.02) ** 2

    best = None
    for step, span, centre in ((10, None, None), (2, 10, True)):
        if span is None:
            grid = [(ex, ey, ez) for ex in range(-160, 41, step) for ey in range(-60, 61, 15) for ez in range(-90, 91, 15)]
            lxs = range(-150, 1, step)
        else:
            bx, by, bz, bl = best[1]
            grid = [(bx + i, by + j, bz + k) for i in range(-span, span + 1, step) for j in range(-span, span + 1, 5) for k in range(-span, span + 1, step)]
            lxs = range(bl - span, bl + span + 1, step)
        for ex, ey, ez in grid:
            for lx in lxs:
                c = cost(ex, ey, ez, lx)
                if best is None or c < best[0]:
                    best = (c, (ex, ey, ez, lx))
    ex, ey, ez, lx = best[1]
    _REACH[key] = {up: (ex, ey, ez), lo: (lx, 0, 0)}
    return _REACH[key]


def shouldered(pose):
    """Both hands on the rifle, the rifle level along the body's forward."""
    p = merge(pose, reach(pose, "R", AIM_WRIST_R), reach(pose, "L", AIM_WRIST_L))
    hips_yaw = pose.get("Hips", (0, 0, 0))[1]
    return aim_world(p, q_euler((0, hips_yaw, 0)))


def armed_pose(p, armed, aim=False):
    if not armed:
        return p
    return shouldered(p) if aim else aim_hand(p, yaw=-15, pitch=15)


def clips_for(armed):
    arms = LOW_READY if armed else RELAXED
    aimp = AIM if armed else HANDS_UP

    def P(*parts, aim=False):
        return armed_pose(merge(*parts), armed, aim)

    def swing(a):
        return {} if armed else {"UpperArmL": (a, 0, -6), "UpperArmR": (-a, 0, 6), "LowerArmL": (-15, 0, 0), "LowerArmR": (-15, 0, 0)}

    c = {}
    c["idle"] = ("loop", [(0.0, P(arms, {"Chest": (0, 0, 0)})), (1.0, P(arms, {"Chest": (-2.5, 0, 0), "Head": (-2, 0, 0), "_hips": (0, 0.005, 0)})),
                          (2.0, P(arms, {"Chest": (0, 0, 0)}))])
    look = [(0, 0), (0.8, -45), (1.6, -45), (2.6, 40), (3.3, 40), (4.0, 0)]
    c["look_around"] = ("loop", [(t, P(arms, {"Chest": (0, y * 0.3, 0), "Neck": (0, y * 0.35, 0), "Head": (3, y * 0.4, 0)})) for t, y in look])
    walk = []
    for i in range(5):
        t = i / 4.0
        s = math.sin(2 * math.pi * t)
        k = math.cos(2 * math.pi * t)
        walk.append((t * 1.0, P(arms, swing(22 * s), {
            "UpperLegL": (-24 * s, 0, 0), "UpperLegR": (24 * s, 0, 0),
            "LowerLegL": (10 + 22 * max(0, -k), 0, 0), "LowerLegR": (10 + 22 * max(0, k), 0, 0),
            "FootL": (-6 * s, 0, 0), "FootR": (6 * s, 0, 0), "Spine": (3, 4 * s, 0),
            "_hips": (0, -0.02 + 0.02 * abs(k), 0)})))
    c["walk"] = ("loop", walk)
    run = []
    for i in range(5):
        t = i / 4.0
        s = math.sin(2 * math.pi * t)
        k = math.cos(2 * math.pi * t)
        run.append((t * 0.64, P(arms, swing(45 * s), {
            "UpperLegL": (-10 - 42 * s, 0, 0), "UpperLegR": (-10 + 42 * s, 0, 0),
            "LowerLegL": (25 + 55 * max(0, -k), 0, 0), "LowerLegR": (25 + 55 * max(0, k), 0, 0),
            "FootL": (-10 * s, 0, 0), "FootR": (10 * s, 0, 0), "Spine": (14, 6 * s, 0), "Head": (-10, 0, 0),
            "_hips": (0, -0.06 + 0.05 * abs(k), 0)})))
    c["run"] = ("loop", run)
    crouch_legs = {"Hips": (0, 0, 0), "UpperLegL": (-75, -10, 0), "LowerLegL": (115, 0, 0), "FootL": (-40, 0, 0),
                   "UpperLegR": (-20, 10, 0), "LowerLegR": (110, 0, 0), "FootR": (-30, 0, 0), "Spine": (18, 0, 0), "_hips": (0, -0.36, -0.05)}
    if armed:
        crouch_legs = merge(crouch_legs, {"Spine": (8, 12, 0)})
    cp = merge(aimp, crouch_legs) if armed else merge(crouch_legs, {"UpperArmL": (-50, 0, 0), "UpperArmR": (-50, 0, 0),
                                                                     "LowerArmL": (-90, 0, 0), "LowerArmR": (-90, 0, 0), "Head": (20, 0, 0)})
    c["crouch"] = ("loop", [(0.0, P(cp, aim=armed)), (1.0, P(cp, {"Chest": (-2, 22 if armed else 0, 0)}, aim=armed)), (2.0, P(cp, aim=armed))])
    c["aim"] = ("loop", [(0.0, P(aimp, aim=True)), (1.0, P(aimp, {"Chest": (-1.5, 22 if armed else 0, 0)}, aim=True)), (2.0, P(aimp, aim=True))])
    kick = {"Chest": (-7, 22, 0), "Neck": (2, -14, 0), "_hips": (0, 0, -0.02)} if armed else {"Chest": (-6, 0, 0)}
    c["fire"] = ("once", [(0.0, P(aimp, aim=True)), (0.05, P(aimp, kick, aim=True)), (0.3, P(aimp, aim=True))])
    hit = {"Spine": (-14, 8, 0), "Chest": (-16, -10, 6), "Head": (-18, 0, 0), "_hips": (0, -0.02, -0.06)}
    c["hit"] = ("once", [(0.0, P(arms)), (0.1, P(arms, hit)), (0.5, P(arms))])
    # The death buckles the knees and falls backwards; its last pose lies flat on the back, so a
    # ragdoll on the same bones starts from rest.
    d1 = merge(arms, {"Spine": (-12, 10, 0), "Chest": (-15, 0, 0), "Head": (-20, 0, 0), "_hips": (0, -0.03, -0.05)})
    d2 = merge(arms, {"Hips": (-15, 10, 0), "Spine": (25, 0, 0), "Chest": (10, 0, 0), "Head": (15, 0, 0),
                      "UpperLegL": (-50, 0, 0), "UpperLegR": (-45, 0, 0), "LowerLegL": (95, 0, 0), "LowerLegR": (90, 0, 0),
                      "_hips": (0, -0.29, -0.1)})
    d3 = {"Hips": (-60, 15, 0), "Spine": (-5, 0, 0), "Chest": (-5, 0, 0), "Head": (-10, 20, 0),
          "UpperLegL": (-50, 0, -5), "UpperLegR": (-25, 0, 5), "LowerLegL": (60, 0, 0), "LowerLegR": (30, 0, 0),
          "UpperArmL": (0, 0, -50), "UpperArmR": (0, 0, 50), "LowerArmL": (-20, 0, 0), "LowerArmR": (-20, 0, 0), "_hips": (0, -0.6, -0.45)}
    d4 = {"Hips": (-88, 20, 0), "Spine": (0, 0, 0), "Chest": (0, 0, 0), "Neck": (0, 10, 0), "Head": (0, 25, 0),
          "UpperLegL": (-4, 0, -6), "UpperLegR": (-2, 0, 8), "LowerLegL": (6, 0, 0), "LowerLegR": (3, 0, 0), "FootL": (-50, 0, 0), "FootR": (-55, 0, 0),
          "UpperArmL": (6, 0, -70), "UpperArmR": (8, 0, 62), "LowerArmL": (-15, 0, 0), "LowerArmR": (-10, 0, 0), "_hips": (0, -0.86, -0.55)}
    if armed:
        # The rifle falls with the body and lies flat beside it.
        d3 = aim_world(d3, q_euler((-30, 60, 0)))
        d4 = aim_world(d4, q_euler((0, 100, 0)))
    c["death"] = ("once", [(0.0, P(arms)), (0.15, P(d1)), (0.55, P(d2)), (0.95, d3), (1.3, d4), (1.5, d4)])
    return c


def to_gltf_quat(q):
    # Mirroring X keeps the x part of a rotation and turns the y and z parts.
    x, y, z, w = q
    return (x, -y, -z, w)


def pose_rot(pose, bone):
    r = pose.get(bone)
    if r is None:
        return (0.0, 0.0, 0.0, 1.0)
    if r[0] == "q":
        return r[1]
    return q_euler(r)


def rotation_track(g, t_acc, rotations, node, samplers, channels):
    """A clip's rotation channel for one node: glTF quaternions, each on the same side as the one
    before so the interpolation takes the short way round."""
    qs, prev = [], None
    for r in rotations:
        q = to_gltf_quat(r)
        if prev and sum(a * c for a, c in zip(q, prev)) < 0:
            q = tuple(-v for v in q)
        prev = q
        qs.append(tuple(round(v, 5) for v in q))
    samplers.append({"input": t_acc, "output": g.accessor(qs, "VEC4"), "interpolation": "LINEAR"})
    channels.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": "rotation"}})


def write_humanoid(look):
    mb = humanoid_mesh(look)
    armed = LOOKS[look].get("weapon") is not None
    g = Gltf()
    # Bone nodes first, so a joint's index is its node's index.
    for name, parent, off in BONES:
        g.node({"name": name, "translation": [round(-off[0], 5), round(off[1], 5), round(off[2], 5)]})
    for name, parent, _ in BONES:
        kids = [BONE[n] for n, p, _ in BONES if p == name]
        if kids:
            g.j["nodes"][BONE[name]]["children"] = kids
    ibm = []
    for name, _, _ in BONES:
        p = bind_pos(name)
        # Column-major inverse of a translation by the mirrored bind position.
        ibm.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, round(p[0], 5), round(-p[1], 5), round(-p[2], 5), 1))
    skin = {"name": "skeleton", "joints": list(range(len(BONES))), "skeleton": 0, "inverseBindMatrices": g.accessor(ibm, "MAT4")}
    g.j["skins"] = [skin]
    m = g.mesh(look, mb, skinned=True)
    g.j["scenes"][0]["nodes"].append(0)
    g.node({"name": "Body", "mesh": m, "skin": 0}, root=True)
    anims = []
    for clip, (wrap, keys) in clips_for(armed).items():
        times = [round(t, 4) for t, _ in keys]
        t_acc = g.accessor(times, "SCALAR", minmax=True)
        samplers, channels = [], []
        used = sorted({b for _, p in keys for b in p if b in BONE}, key=lambda b: BONE[b])
        for b in used:
            rotation_track(g, t_acc, [pose_rot(p, b) for _, p in keys], BONE[b], samplers, channels)
        hips = []
        for _, p in keys:
            o = add(OFFSET["Hips"], p.get("_hips", (0, 0, 0)))
            hips.append((round(-o[0], 5), round(o[1], 5), round(o[2], 5)))
        samplers.append({"input": t_acc, "output": g.accessor(hips, "VEC3"), "interpolation": "LINEAR"})
        channels.append({"sampler": len(samplers) - 1, "target": {"node": BONE["Hips"], "path": "translation"}})
        anims.append({"name": clip, "samplers": samplers, "channels": channels, "extras": {"wrap_mode": wrap}})
    g.j["animations"] = anims
    write(f"models/{look}.glb", g.glb())
    STATS.append((f"models/{look}.glb", mb.triangle_count(), len(BONES), len(anims)))


# ---------------------------------------------------------------- the bird
# A raptor of about 1.7 m wingspan, skinned to three bones so its clips flap the wings: the body
# (root, at the origin: a flying thing is centred on itself), and one bone a wing at the shoulder.
BIRD_BONES = [("Torso", None, (0, 0, 0)), ("WingL", "Torso", (-0.1, 0.04, 0.05)), ("WingR", "Torso", (0.1, 0.04, 0.05))]
BIRD_BONE = {n: i for i, (n, _, _) in enumerate(BIRD_BONES)}


def bird_mesh():
    mb = MeshBuilder(shade=lambda p: 0.8 + 0.4 * min(1.0, max(0.0, p[1] + 0.5)))
    body = ((BIRD_BONE["Torso"], 1.0),)
    mb.sphere((0, 0, 0), (0.11, 0.1, 0.28), "feather_dark", skin=body, seg=8, rings=6)
    mb.sphere((0, 0.06, 0.3), (0.07, 0.07, 0.08), "feather_light", skin=body, seg=8, rings=5)
    beak = q_axis((1, 0, 0), 90)
    tip = (0, 0.05, 0.44)
    base = [add((0, 0.055, 0.37), q_rot(beak, (math.cos(a) * 0.025, 0, math.sin(a) * 0.025))) for a in (0, 2.1, 4.2)]
    for i in range(3):
        mb.tri(base[i], base[(i + 1) % 3], tip, "beak", skin=body, out=(0, 0.055, 0.37))
    # The tail: a fan behind the body.
    mb.quad((-0.05, 0.01, -0.24), (0.05, 0.01, -0.24), (0.14, 0.0, -0.52), (-0.14, 0.0, -0.52), "feather_dark", skin=body, out=(0, 1, -0.4))
    mb.quad((-0.05, 0.01, -0.24), (0.05, 0.01, -0.24), (0.14, 0.0, -0.52), (-0.14, 0.0, -0.52), "feather_dark", skin=body, out=(0, -1, -0.4))
    for side, bone in ((-1, "WingL"), (1, "WingR")):
        w = ((BIRD_BONE[bone], 1.0),)
        root = (side * 0.1, 0.04, 0.05)
        # Inner wing, outer wing and the pale primaries at the tip, both faces.
        pts = [(side * 0.1, 0.04, 0.16), (side * 0.45, 0.05, 0.14), (side * 0.85, 0.03, 0.02), (side * 0.8, 0.03, -0.14),
               (side * 0.45, 0.04, -0.16), (side * 0.1, 0.04, -0.1)]
        for up in (1, -1):
            o = add(root, (side * 0.4, up, 0))
            mb.quad(pts[0], pts[1], pts[4], pts[5], "feather_dark", skin=w, out=o)
            mb.quad(pts[1], pts[2], pts[3], pts[4], "feather_dark", skin=w, out=o)
            mb.tri(pts[2], (side * 0.95, 0.02, -0.06), pts[3], "feather_light", skin=w, out=o)
    return mb


def bird_clips():
    """fly (loop), dive (loop: wings swept back), attack (once: the claws-first lunge of the kill)
    and soar (loop: slow beats, flown after the kill)."""
    def flap(deg, sweep=0.0, pitch=0.0):
        return {"WingL": (0, sweep, -deg), "WingR": (0, -sweep, deg), "Torso": (pitch, 0, 0)}
    return {
        "fly": ("loop", [(0.0, flap(35)), (0.25, flap(-30)), (0.5, flap(35))]),
        "dive": ("loop", [(0.0, flap(10, 55, 25)), (0.2, flap(16, 50, 25)), (0.4, flap(10, 55, 25))]),
        "attack": ("once", [(0.0, flap(20, 40, 20)), (0.3, flap(60, -10, -20)), (0.6, flap(-40, -10, -35)), (0.9, flap(50, 0, -30))]),
        "soar": ("loop", [(0.0, flap(18)), (0.6, flap(-12)), (1.2, flap(18))]),
    }


def bird(name):
    mb = bird_mesh()
    g = Gltf()
    for bone, parent, off in BIRD_BONES:
        g.node({"name": bone, "translation": [round(-off[0], 5), round(off[1], 5), round(off[2], 5)]})
    g.j["nodes"][0]["children"] = [1, 2]
    ibm = []
    for bone, parent, off in BIRD_BONES:
        p = off if parent else (0, 0, 0)
        ibm.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, round(p[0], 5), round(-p[1], 5), round(-p[2], 5), 1))
    g.j["skins"] = [{"name": "skeleton", "joints": [0, 1, 2], "skeleton": 0, "inverseBindMatrices": g.accessor(ibm, "MAT4")}]
    m = g.mesh(name, mb, skinned=True)
    g.j["scenes"][0]["nodes"].append(0)
    g.node({"name": "Body", "mesh": m, "skin": 0}, root=True)
    anims = []
    for clip, (wrap, keys) in bird_clips().items():
        t_acc = g.accessor([round(t, 4) for t, _ in keys], "SCALAR", minmax=True)
        samplers, channels = [], []
        for bone in ("Torso", "WingL", "WingR"):
            rotation_track(g, t_acc, [q_euler(pose[bone]) for _, pose in keys], BIRD_BONE[bone], samplers, channels)
        anims.append({"name": clip, "samplers": samplers, "channels": channels, "extras": {"wrap_mode": wrap}})
    g.j["animations"] = anims
    write(f"models/{name}.glb", g.glb())
    STATS.append((f"models/{name}.glb", mb.triangle_count(), len(BIRD_BONES), len(anims)))


def barrel_burst(name):
    """What an exploded barrel leaves: a torn, blackened drum split open at the top, lying low."""
    mb = MeshBuilder(shade=lambda p: 0.7 + 0.3 * p[1])
    sides = 10
    for i in range(sides):
        a0, a1 = 2 * math.pi * i / sides, 2 * math.pi * (i + 1) / sides
        h0 = 0.35 + 0.25 * hash01(i, 31)
        h1 = 0.35 + 0.25 * hash01((i + 1) % sides, 31)
        flare0, flare1 = 0.3 + 0.12 * hash01(i, 32), 0.3 + 0.12 * hash01((i + 1) % sides, 32)
        p = lambda a, r, y: (math.sin(a) * r, y, math.cos(a) * r)
        mb.quad(p(a0, 0.29, 0), p(a1, 0.29, 0), p(a1, flare1, h1), p(a0, flare0, h0), "car_burnt" if i % 3 else "barrel_red", out=(0, 0.2, 0))
        mb.quad(p(a0, 0.29, 0), p(a1, 0.29, 0), p(a1, flare1, h1), p(a0, flare0, h0), "car_burnt", out=(math.sin((a0 + a1) / 2) * 2, 0.2, math.cos((a0 + a1) / 2) * 2))
    mb.tube((0, 0, 0), (0, 0.03, 0), 0.3, 0.3, "steel", sides=sides)
    write_static(name, mb)


# ---------------------------------------------------------------- weapons and effects

def player_rifle():
    """The bolt-action rifle of the wide view: origin at the grip, muzzle along +Z."""
    mb = MeshBuilder(shade=lambda p: 0.85 + 0.15 * min(1.0, max(0.0, (p[1] + 0.1) / 0.25)))
    mb.box((0, 0.03, -0.28), (0.05, 0.11, 0.36), "gun_wood", taper=0.92)       # butt stock
    mb.box((0, -0.01, -0.47), (0.055, 0.15, 0.04), "black")                    # butt pad
    mb.box((0, 0.0, 0.0), (0.04, 0.11, 0.06), "gun_wood", pitch=18)            # grip
    mb.box((0, 0.05, 0.28), (0.055, 0.07, 0.5), "gun_wood", taper=0.9)         # fore stock
    mb.tube((0, 0.075, -0.06), (0, 0.075, 0.22), 0.02, 0.02, "gun_metal", sides=8)   # receiver
    mb.tube((0, 0.08, 0.2), (0, 0.08, 0.9), 0.011, 0.009, "gun_metal", sides=8)      # barrel
    mb.tube((0, 0.08, 0.86), (0, 0.08, 0.95), 0.016, 0.016, "gun_metal", sides=8)    # muzzle brake
    mb.tube((0.0, 0.075, 0.02), (0.06, 0.07, 0.02), 0.007, 0.007, "steel", sides=6)  # bolt handle
    mb.sphere((0.065, 0.07, 0.02), (0.012, 0.012, 0.012), "steel", seg=6, rings=4)
    mb.box((0, 0.03, 0.05), (0.012, 0.04, 0.07), "gun_metal")                  # trigger guard
    # The scope: tube, bells and turrets.
    mb.tube((0, 0.135, -0.08), (0, 0.135, 0.26), 0.016, 0.016, "black", sides=10, rings=2)
    mb.tube((0, 0.135, 0.24), (0, 0.135, 0.36), 0.018, 0.026, "black", sides=10)
    mb.tube((0, 0.135, -0.17), (0, 0.135, -0.07), 0.023, 0.017, "black", sides=10)
    mb.tube((0, 0.135, 0.359), (0, 0.135, 0.362), 0.022, 0.022, "lens", sides=10)
    mb.tube((0, 0.135, -0.172), (0, 0.135, -0.169), 0.019, 0.019, "lens", sides=10)
    mb.tube((0, 0.15, 0.08), (0, 0.17, 0.08), 0.01, 0.01, "black", sides=8)
    mb.tube((0.015, 0.135, 0.08), (0.035, 0.135, 0.08), 0.01, 0.01, "black", sides=8)
    for z in (-0.02, 0.18):
        mb.box((0, 0.105, z), (0.03, 0.03, 0.025), "gun_metal")                # rings
    mb.box((0, 0.005, 0.1), (0.03, 0.05, 0.06), "gun_metal")                   # magazine
    write_static("player_rifle", mb)


def shell_casing():
    mb = MeshBuilder()
    mb.tube((0, 0, 0), (0, 0.0, 0.04), 0.0062, 0.006, "brass", sides=8)
    mb.tube((0, 0, 0.04), (0, 0.0, 0.047), 0.006, 0.0035, "brass", sides=8)
    mb.tube((0, 0, 0.047), (0, 0.0, 0.055), 0.0035, 0.0035, "brass", sides=8)
    mb.tube((0, 0, -0.002), (0, 0, 0.001), 0.0065, 0.0065, "brass", sides=8)
    write_static("shell_casing", mb)


def muzzle_flash_mesh():
    """Three crossed quads for the flash, drawn with an additive material; +Z is the shot."""
    mb = MeshBuilder()
    for ang in (0, 60, 120):
        q = q_axis((0, 0, 1), ang)
        pts = [q_rot(q, p) for p in ((0, -0.09, 0), (0, -0.09, 0.45), (0, 0.09, 0.45), (0, 0.09, 0))]
        uvs = ((0, 1), (1, 1), (1, 0), (0, 0))
        mb.tri(pts[0], pts[1], pts[2], "lamp", uvs=(uvs[0], uvs[1], uvs[2]))
        mb.tri(pts[0], pts[2], pts[3], "lamp", uvs=(uvs[0], uvs[2], uvs[3]))
        mb.tri(pts[0], pts[2], pts[1], "lamp", uvs=(uvs[0], uvs[2], uvs[1]))
        mb.tri(pts[0], pts[3], pts[2], "lamp", uvs=(uvs[0], uvs[3], uvs[2]))
    # The front-on star, facing the camera behind the muzzle.
    s = 0.16
    uvs = ((0, 1), (1, 1), (1, 0), (0, 0))
    pts = [(-s, -s, 0.02), (s, -s, 0.02), (s, s, 0.02), (-s, s, 0.02)]
    mb.tri(pts[0], pts[2], pts[1], "lamp", uvs=(uvs[0], uvs[2], uvs[1]))
    mb.tri(pts[0], pts[3], pts[2], "lamp", uvs=(uvs[0], uvs[3], uvs[2]))
    write_static("muzzle_flash", mb)


def tracer_mesh():
    """A 1 m streak along +Z of two crossed quads; scale z for its length."""
    mb = MeshBuilder()
    for ang in (0, 90):
        q = q_axis((0, 0, 1), ang)
        pts = [q_rot(q, p) for p in ((-0.02, 0, 0), (-0.02, 0, 1), (0.02, 0, 1), (0.02, 0, 0))]
        uvs = ((0, 0), (0, 1), (1, 1), (1, 0))
        for order in ((0, 1, 2), (0, 2, 3), (0, 2, 1), (0, 3, 2)):
            mb.tri(*[pts[i] for i in order], "lamp", uvs=tuple(uvs[i] for i in order))
    write_static("tracer", mb)


def decal_quad():
    """A 1 m square facing -Z (toward a shooter looking along +Z), for bullet holes; scale it down."""
    mb = MeshBuilder()
    pts = [(-0.5, -0.5, 0), (-0.5, 0.5, 0), (0.5, 0.5, 0), (0.5, -0.5, 0)]
    uvs = ((0, 1), (0, 0), (1, 0), (1, 1))
    mb.tri(pts[0], pts[1], pts[2], "black", uvs=(uvs[0], uvs[1], uvs[2]), out=(0, 0, 1))
    mb.tri(pts[0], pts[2], pts[3], "black", uvs=(uvs[0], uvs[2], uvs[3]), out=(0, 0, 1))
    write_static("decal_quad", mb)


# ---------------------------------------------------------------- world kits

def ground_tile(name, hills, seed, size=20.0, cells=10):
    """A square of ground, origin at its centre, flat at its edges so tiles join at any turn."""
    mb = MeshBuilder()
    h = {}
    for i in range(cells + 1):
        for j in range(cells + 1):
            x, z = -size / 2 + size * i / cells, -size / 2 + size * j / cells
            edge = min(i, j, cells - i, cells - j) / (cells / 2.0)
            fall = min(1.0, edge * 1.6)
            n = 0.0
            for o, (f, a) in enumerate(((1.0, 1.0), (2.3, 0.45), (4.7, 0.2))):
                n += a * math.sin(f * x * 0.31 + seed * 1.7 + o) * math.cos(f * z * 0.27 + seed * 0.9 - o)
            n += 0.3 * (hash01(seed, i, j) - 0.5)
            h[(i, j)] = (x, round(hills * fall * n, 4), z)
    for i in range(cells):
        for j in range(cells):
            a, b, c, d = h[(i, j)], h[(i + 1, j)], h[(i + 1, j + 1)], h[(i, j + 1)]
            up = (a[0], max(a[1], b[1], c[1], d[1]) - 10, a[2])
            mb.tri(a, b, c, "ground_white", out=None)
            mb.tri(a, c, d, "ground_white", out=None)
    # Face every triangle up.
    fixed = []
    for (a, b, c, col, sk, uv, sh) in mb.tris:
        n = cross(sub(b, a), sub(c, a))
        fixed.append((a, b, c, col, sk, uv, sh) if n[1] > 0 else (a, c, b, col, sk, uv, (sh[0], sh[2], sh[1])))
    mb.tris = fixed
    # Tiling UVs: one repeat of the texture every 4 m.
    write_static(name, mb, uv_fn=lambda p, n: (round(p[0] / 4.0, 5), round(p[2] / 4.0, 5)))


def window(mb, c, w, h, facing, frame="trim", far=False):
    """A window on a wall whose outward normal is `facing` (unit x or z); c is its centre. The far
    form keeps the front faces of frame, pane and sill only: their depth is under a pixel at 40 m."""
    fx, fz = facing
    depth = 0.06
    if far:
        out = add(c, (fx * 5, 0, fz * 5))
        for (cw, ch, dy, off, col) in ((w + 0.12, h + 0.12, 0.0, 0.015, frame), (w, h, 0.0, 0.025, "window"),
                                       (w + 0.2, 0.06, -h / 2 - 0.08, 0.035, frame)):
            p = add(c, (fx * off, dy, fz * off))
            ax = (0, 0, cw / 2) if fx else (cw / 2, 0, 0)
            up = (0, ch / 2, 0)
            mb.quad(sub(sub(p, ax), up), add(sub(p, up), ax), add(add(p, ax), up), add(sub(p, ax), up), col, out=out)
        return
    if fz:
        mb.box(add(c, (0, 0, fz * 0.01)), (w + 0.12, h + 0.12, depth), frame)
        mb.box(add(c, (0, 0, fz * 0.04)), (w, h, depth), "window")
        mb.box(add(c, (0, -h / 2 - 0.08, fz * 0.07)), (w + 0.2, 0.06, 0.14), frame)
    else:
        mb.box(add(c, (fx * 0.01, 0, 0)), (depth, h + 0.12, w + 0.12), frame)
        mb.box(add(c, (fx * 0.04, 0, 0)), (depth, h, w), "window")
        mb.box(add(c, (fx * 0.07, -h / 2 - 0.08, 0)), (0.14, 0.06, w + 0.2), frame)


def building(name, w, d, floors, wall, roof, balcony=False, gable=False, shutters=None, far=False):
    """Origin at the centre of its base; the door on the front (+Z) side. `far`: the same
    outline and colours for 40 m and beyond (flat windows, no railings)."""
    fh = 3.0
    H = floors * fh
    mb = MeshBuilder(shade=lambda p: 0.82 + 0.18 * min(1.0, p[1] / max(H, 1)))
    mb.box((0, H / 2, 0), (w, H, d), wall)
    mb.box((0, 0.15, 0), (w + 0.1, 0.3, d + 0.1), "concrete_dark")     # plinth
    for f in range(1, floors):
        mb.box((0, f * fh, 0), (w + 0.08, 0.14, d + 0.08), "trim")     # floor bands
    # Door.
    mb.box((0, 1.1, d / 2 + 0.02), (1.2, 2.2, 0.08), "door")
    mb.box((0, 2.28, d / 2 + 0.06), (1.5, 0.16, 0.16), "trim")
    mb.box((0, 0.06, d / 2 + 0.35), (1.6, 0.12, 0.7), "concrete")
    # Windows: front and back each floor, sides too.
    nx = max(1, int(w / 2.6))
    for f in range(floors):
        y = f * fh + 1.7
        for i in range(nx):
            x = -w / 2 + w * (i + 0.5) / nx
            if f == 0 and abs(x) < 1.2:
                continue
            window(mb, (x, y, d / 2), 1.0, 1.3, (0, 1), far=far)
            window(mb, (x, y, -d / 2), 1.0, 1.3, (0, -1), far=far)
            if shutters:
                for sx in (-0.72, 0.72):
                    mb.box((x + sx, y, d / 2 + 0.05), (0.38, 1.35, 0.05), shutters)
        nz = max(1, int(d / 3.0))
        for i in range(nz):
            z = -d / 2 + d * (i + 0.5) / nz
            window(mb, (w / 2, y, z), 1.0, 1.3, (1, 0), far=far)
            window(mb, (-w / 2, y, z), 1.0, 1.3, (-1, 0), far=far)
    if balcony and floors > 1:
        for f in range(1, floors):
            y = f * fh + 0.1
            bw = min(w - 1.0, 3.2)
            mb.box((0, y, d / 2 + 0.6), (bw, 0.16, 1.2), "concrete")
            if far:
                mb.box((0, y + 1.15, d / 2 + 0.03), (1.0, 2.1, 0.06), "door")
                continue
            mb.box((0, y + 0.55, d / 2 + 1.17), (bw, 0.06, 0.06), "steel")
            for k in range(7):
                x = -bw / 2 + bw * k / 6
                mb.box((x, y + 0.3, d / 2 + 1.17), (0.04, 0.5, 0.04), "steel")
            for sx in (-bw / 2, bw / 2):
                mb.box((sx, y + 0.55, d / 2 + 0.6), (0.06, 0.06, 1.2), "steel")
            mb.box((0, y + 1.15, d / 2 + 0.03), (1.0, 2.1, 0.06), "door")
    if gable:
        ov = 0.35
        rh = min(w, d) * 0.35
        a, b = (-w / 2 - ov, H, -d / 2 - ov), (w / 2 + ov, H, -d / 2 - ov)
        c, e = (w / 2 + ov, H, d / 2 + ov), (-w / 2 - ov, H, d / 2 + ov)
        ra, rb = (-w / 2 - ov, H + rh, 0), (w / 2 + ov, H + rh, 0)
        cen = (0, H + rh * 0.3, 0)
        mb.quad(a, b, rb, ra, roof, out=cen)
        mb.quad(e, c, rb, ra, roof, out=cen)
        mb.tri((-w / 2, H, -d / 2), (-w / 2, H, d / 2), (-w / 2, H + rh * 0.92, 0), wall, out=cen)
        mb.tri((w / 2, H, -d / 2), (w / 2, H, d / 2), (w / 2, H + rh * 0.92, 0), wall, out=cen)
        # Undersides of the eaves.
        mb.quad(a, b, (w / 2 + ov, H - 0.05, -d / 2 - ov), (-w / 2 - ov, H - 0.05, -d / 2 - ov), "roof_dark", out=(0, H + 5, 0))
        mb.box((w / 4, H + rh * 0.6, 0.5), (0.5, rh * 1.2, 0.5), "brick")  # chimney
    else:
        mb.box((0, H + 0.05, 0), (w - 0.1, 0.1, d - 0.1), roof)
        for sx, sz, lx, lz in ((0, d / 2, w, 0.25), (0, -d / 2, w, 0.25), (w / 2, 0, 0.25, d), (-w / 2, 0, 0.25, d)):
            mb.box((sx, H + 0.4, sz), (lx + 0.05, 0.8, lz + 0.05), wall)   # parapet
        mb.box((w / 4, H + 0.6, -d / 4), (1.2, 1.0, 1.0), "steel")          # roof unit
        mb.tube((-w / 4, H + 0.1, d / 5), (-w / 4, H + 1.2, d / 5), 0.5, 0.5, "concrete", sides=8)  # water tank
    write_static(name, mb)


def wall(name, length=4.0, height=2.4, thick=0.3, broken=False, color="concrete"):
    mb = MeshBuilder(shade=lambda p: 0.85 + 0.15 * min(1.0, p[1] / height))
    if broken:
        mb.box((-length / 4, height / 2, 0), (length / 2, height, thick), color)
        mb.box((length / 4, height * 0.3, 0), (length / 2, height * 0.6, thick), color, taper=0.9)
        mb.box((length * 0.3, 0.12, 0.5), (0.5, 0.24, 0.4), color, rot=20)
        mb.box((length * 0.1, 0.1, -0.4), (0.4, 0.2, 0.3), color, rot=-35)
        mb.box((-length / 4, height + 0.06, 0), (length / 2 + 0.04, 0.12, thick + 0.08), "concrete_dark")
    else:
        mb.box((0, height / 2, 0), (length, height, thick), color)
        mb.box((0, height + 0.06, 0), (length + 0.04, 0.12, thick + 0.08), "concrete_dark")
        for x in (-length / 2, length / 2):
            mb.box((x, height / 2 + 0.05, 0), (0.4, height + 0.1, thick + 0.1), "concrete_dark")
    write_static(name, mb)


def sandbags(name, length=2.2, rows=3, far=False):
    """A sandbag wall 2.2 m long and 0.8 m high, like the old sandbag block it replaces. `far`:
    coarser bags, for 60 m and beyond."""
    mb = MeshBuilder(shade=lambda p: 0.85 + 0.2 * p[1])
    bag_h = 0.8 / rows
    for r in range(rows):
        n = 4 if r % 2 == 0 else 3
        bw = length / 4
        for k in range(n):
            x = -length / 2 + bw * (k + 0.5) + (bw / 2 if r % 2 else 0)
            y = bag_h * (r + 0.5)
            rot = (hash01(r, k, 3) - 0.5) * 10
            # A bag is a squashed, slightly lumpy sphere: a soft outline that reads as cloth.
            q = q_axis((0, 1, 0), rot)
            before = len(mb.tris)
            mb.sphere((0, 0, 0), (bw * 0.64, bag_h * 0.7, 0.36 - r * 0.03), "sandbag", seg=4 if far else 6, rings=2 if far else 3, jitter=0.12, seed=r * 10 + k)
            mb.tris[before:] = [tuple(add((x, y, 0), q_rot(q, v)) for v in t[:3]) + t[3:] for t in mb.tris[before:]]
    write_static(name, mb)


def crate(name, size=1.0):
    mb = MeshBuilder()
    s = size
    mb.box((0, s / 2, 0), (s * 0.96, s * 0.96, s * 0.96), "crate")
    t = 0.06 * s
    for y in (t / 2, s - t / 2):
        for (cx, cz, lx, lz) in ((0, s / 2 - t / 2, s, t), (0, -s / 2 + t / 2, s, t), (s / 2 - t / 2, 0, t, s), (-s / 2 + t / 2, 0, t, s)):
            mb.box((cx, y, cz), (lx, t, lz), "wood_dark")
    for (cx, cz) in ((s / 2 - t / 2, s / 2 - t / 2), (-s / 2 + t / 2, s / 2 - t / 2), (s / 2 - t / 2, -s / 2 + t / 2), (-s / 2 + t / 2, -s / 2 + t / 2)):
        mb.box((cx, s / 2, cz), (t, s, t), "wood_dark")
    mb.box((0, s / 2, s / 2 - 0.01), (s * 0.95, t, 0.03), "wood_dark", roll=45)
    mb.box((0, s / 2, -s / 2 + 0.01), (s * 0.95, t, 0.03), "wood_dark", roll=-45)
    write_static(name, mb)


def barrel(name, color):
    mb = MeshBuilder(shade=lambda p: 0.85 + 0.2 * p[1])
    mb.tube((0, 0, 0), (0, 0.88, 0), 0.29, 0.29, color, sides=12, rings=3)
    for y in (0.02, 0.3, 0.58, 0.86):
        mb.tube((0, y - 0.015, 0), (0, y + 0.015, 0), 0.3, 0.3, "steel" if y in (0.02, 0.86) else color, sides=12)
    mb.tube((0.15, 0.88, 0.05), (0.15, 0.9, 0.05), 0.03, 0.03, "steel", sides=6)
    write_static(name, mb)


def wheel(mb, c, r=0.34, w=0.22, burnt=False, far=False):
    """`far`: fewer sides, for 60 m and beyond, where a wheel is a few pixels across."""
    mb.tube(add(c, (-w / 2, 0, 0)), add(c, (w / 2, 0, 0)), r, r, "tyre" if not burnt else "rust", sides=6 if far else 10)
    mb.tube(add(c, (-w / 2 - 0.01, 0, 0)), add(c, (w / 2 + 0.01, 0, 0)), r * 0.5, r * 0.5, "steel" if not burnt else "car_burnt", sides=4 if far else 8)


def wreck_car(name, body, far=False):
    """A burnt-out car, 4.2 m long, nose along +Z, sitting low on one flat tyre."""
    mb = MeshBuilder(shade=lambda p: 0.8 + 0.2 * min(1.0, p[1] / 1.5))
    mb.box((0, 0.6, 0), (1.7, 0.55, 4.2), body, pitch=1.5, roll=2.5)
    mb.box((0, 1.1, -0.3), (1.5, 0.5, 2.0), body, taper=0.82, roll=2.5)
    mb.box((0, 1.12, 0.72), (1.35, 0.42, 0.04), "glass", pitch=-35, roll=2.5)
    for z in (-0.8, 0.2):
        mb.box((0.77, 1.1, z - 0.1), (0.02, 0.36, 0.8), "glass", roll=2.5)
        mb.box((-0.77, 1.12, z - 0.1), (0.02, 0.36, 0.8), "glass", roll=2.5)
    mb.box((0, 0.88, 1.75), (1.6, 0.05, 1.0), "rust", pitch=-6)   # bonnet, sprung
    mb.box((0, 0.45, 2.12), (1.72, 0.2, 0.08), "steel")
    mb.box((0, 0.45, -2.12), (1.72, 0.2, 0.08), "steel")
    for x, z, r in ((0.8, 1.35, 0.34), (-0.8, 1.35, 0.3), (0.8, -1.35, 0.34), (-0.8, -1.35, 0.34)):
        wheel(mb, (x, r, z), r=r, burnt=body == "car_burnt", far=far)
    write_static(name, mb)


def wreck_truck(name, far=False):
    mb = MeshBuilder(shade=lambda p: 0.8 + 0.2 * min(1.0, p[1] / 2.5))
    mb.box((0, 0.75, 0), (2.1, 0.3, 6.0), "car_burnt")
    mb.box((0, 1.55, 2.2), (2.1, 1.6, 1.6), "olive_dark", taper=0.95)
    mb.box((0, 1.75, 3.0), (1.9, 0.7, 0.04), "glass", pitch=-10)
    mb.box((0, 1.25, -0.9), (2.2, 0.7, 4.0), "olive", roll=-3)
    for k in range(5):
        z = -2.7 + k * 0.9
        mb.box((0, 2.2, z), (2.2, 0.06, 0.06), "rust", roll=-3)
    for z in (2.2, -0.8, -2.2):
        for x in (1.0, -1.0):
            wheel(mb, (x, 0.48, z), r=0.48, w=0.3, burnt=True, far=far)
    write_static(name, mb)


def palm(name, height=7.0, seed=1):
    mb = MeshBuilder(shade=lambda p: 0.75 + 0.25 * min(1.0, p[1] / height))
    segs = 7
    prev = (0, 0, 0)
    for k in range(segs):
        t = (k + 1) / segs
        p = (0.9 * t * t, height * t, 0.2 * t)
        mb.tube(prev, p, 0.19 - 0.06 * t + 0.02, 0.17 - 0.06 * t, "bark_light" if k % 2 else "bark", sides=6, caps=False)
        prev = p
    top = prev
    for i in range(8):
        a = i * 45 + 20 * hash01(seed, i)
        droop = 0.9 + 0.6 * hash01(seed, i, 2)
        length = 2.6 + 0.6 * hash01(seed, i, 3)
        d = rot_y((0, 0, 1), a)
        side = rot_y((1, 0, 0), a)
        pts = [top]
        for s in range(1, 4):
            t = s / 3
            pts.append(add(top, add(mul(d, length * t), (0, 0.5 * t - droop * t * t * 1.3, 0))))
        for s in range(3):
            w0 = 0.45 * math.sin(math.pi * (s + 0.0) / 3.0 + 0.3)
            w1 = 0.45 * math.sin(math.pi * (s + 1.0) / 3.0 + 0.3) if s < 2 else 0.02
            a0, a1 = pts[s], pts[s + 1]
            for sg in (-1, 1):
                q = [a0, a1, add(a1, add(mul(side, sg * w1), (0, -0.12, 0))), add(a0, add(mul(side, sg * w0), (0, -0.12, 0)))]
                col = "palm_leaf" if sg > 0 else "leaf_dark"
                # Both faces, so a frond reads from above and below.
                mb.quad(*q, col)
                mb.quad(q[0], q[3], q[2], q[1], col)
    mb.sphere(top, (0.3, 0.25, 0.3), "bark", seg=6, rings=4)
    write_static(name, mb)


def pine(name, height=8.0, seed=2):
    mb = MeshBuilder(shade=lambda p: 0.7 + 0.3 * min(1.0, p[1] / height))
    mb.tube((0, 0, 0), (0, height * 0.35, 0), 0.22, 0.16, "bark", sides=6)
    tiers = 4
    for k in range(tiers):
        t = k / tiers
        base_y = height * (0.2 + 0.72 * t)
        r = 2.1 * (1 - t * 0.7)
        h = height * 0.34
        mb.cone((0, base_y, 0), h, r, "pine" if k % 2 == 0 else "leaf_dark", sides=8)
    write_static(name, mb)


def broadleaf(name, height=6.5, seed=3):
    mb = MeshBuilder(shade=lambda p: 0.7 + 0.3 * min(1.0, p[1] / height))
    mb.tube((0, 0, 0), (0.1, height * 0.55, 0), 0.26, 0.18, "bark", sides=7)
    mb.tube((0.1, height * 0.45, 0), (1.0, height * 0.7, 0.2), 0.12, 0.08, "bark", sides=5)
    mb.tube((0.1, height * 0.45, 0), (-0.9, height * 0.68, -0.3), 0.12, 0.08, "bark", sides=5)
    for i, (x, y, z, r) in enumerate(((0.1, 0.74, 0, 2.0), (1.2, 0.7, 0.3, 1.4), (-1.0, 0.68, -0.4, 1.5), (0.2, 0.9, -0.5, 1.3), (-0.3, 0.8, 0.9, 1.2))):
        mb.sphere((x, height * y, z), (r, r * 0.82, r), "leaf" if i % 2 == 0 else "leaf_dark", seg=7, rings=5, jitter=0.25, seed=seed * 10 + i)
    write_static(name, mb)


def rock(name, size, seed):
    mb = MeshBuilder(shade=lambda p: 0.8 + 0.2 * min(1.0, p[1] / size[1]))
    mb.sphere((0, size[1] * 0.35, 0), (size[0] / 2, size[1] * 0.65, size[2] / 2), "rock", seg=8, rings=5, jitter=0.35, seed=seed)
    mb.sphere((size[0] * 0.3, size[1] * 0.2, size[2] * 0.2), (size[0] * 0.25, size[1] * 0.3, size[2] * 0.25), "rock_dark", seg=6, rings=4, jitter=0.3, seed=seed + 50)
    write_static(name, mb)


def fence(name, length=3.0, kind="wood"):
    mb = MeshBuilder()
    if kind == "wood":
        for x in (-length / 2, 0, length / 2):
            mb.box((x, 0.6, 0), (0.1, 1.2, 0.1), "wood_dark")
        for y in (0.4, 0.9):
            mb.box((0, y, 0.06), (length + 0.1, 0.12, 0.03), "wood")
    else:  # metal rails on concrete posts
        for x in (-length / 2, length / 2):
            mb.box((x, 0.75, 0), (0.16, 1.5, 0.16), "concrete")
        for y in (0.35, 0.8, 1.25):
            mb.tube((-length / 2, y, 0), (length / 2, y, 0), 0.025, 0.025, "steel", sides=6)
        for k in range(1, 12):
            x = -length / 2 + length * k / 12
            mb.box((x, 0.8, 0), (0.015, 0.95, 0.015), "steel")
    write_static(name, mb)


def lamp_post(name):
    """A street lamp 5 m high; the lamp head's glass is its last part, under the arm at +Z."""
    mb = MeshBuilder()
    mb.tube((0, 0, 0), (0, 0.5, 0), 0.14, 0.12, "concrete_dark", sides=8)
    mb.tube((0, 0.5, 0), (0, 5.0, 0), 0.07, 0.05, "gun_metal", sides=8)
    mb.tube((0, 4.9, 0), (0, 5.05, 1.1), 0.04, 0.035, "gun_metal", sides=6)
    mb.box((0, 4.95, 1.15), (0.3, 0.12, 0.5), "gun_metal", taper=0.8)
    mb.box((0, 4.87, 1.15), (0.24, 0.04, 0.42), "lamp")
    write_static(name, mb)
    # The glass alone, at the same place, for an emissive material over the post.
    glass = MeshBuilder()
    glass.box((0, 4.865, 1.15), (0.25, 0.045, 0.43), "lamp")
    write_static(name + "_glass", glass)


# ---------------------------------------------------------------- pictures

def png(w, h, pixel, alpha=True):
    """A PNG from pixel(x, y) -> (r, g, b[, a]) with y = 0 on the top row."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            p = pixel(x, y)
            raw.extend(bytes((int(p[0]), int(p[1]), int(p[2]))))
            if alpha:
                raw.append(int(p[3]) if len(p) > 3 else 255)
    return png_bytes(w, h, raw, alpha)


def png_bytes(w, h, raw, alpha=True):
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6 if alpha else 2, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smooth(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def value_noise(x, y, period, seed):
    """Tileable value noise over a lattice of `period` cells."""
    xi, yi = math.floor(x), math.floor(y)
    fx, fy = x - xi, y - yi
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def v(i, j):
        return hash01(seed, i % period, j % period)
    a, b = v(xi, yi), v(xi + 1, yi)
    c, d = v(xi, yi + 1), v(xi + 1, yi + 1)
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy


def fbm(x, y, period, seed, octaves=4):
    s, amp, tot = 0.0, 1.0, 0.0
    for o in range(octaves):
        s += amp * value_noise(x, y, period, seed + o * 31)
        tot += amp
        x, y, period, amp = x * 2, y * 2, period * 2, amp * 0.5
    return s / tot


def palette_png():
    n = PAL_COLS * SWATCH
    cols = [hex_rgb(h) for _, h in PALETTE]

    def px(x, y):
        i = (y // SWATCH) * PAL_COLS + x // SWATCH
        c = cols[i] if i < len(cols) else (1, 0, 1)
        return (round(c[0] * 255), round(c[1] * 255), round(c[2] * 255), 255)
    return png(n, n, px, alpha=False)


# Ground textures: a base colour, a second colour, grain and feature scale. 256 px, tiling.
SURFACES = {
    "sand": ("#c9b183", "#a98f62", 0.10, 4),
    "dirt": ("#8c7152", "#6b5440", 0.14, 6),
    "grass": ("#5f8a3e", "#3f6a2c", 0.16, 8),
    "asphalt": ("#45474b", "#2e3033", 0.10, 16),
    "concrete": ("#a9a59c", "#8b877f", 0.07, 4),
    "snow": ("#eef2f6", "#c8d3e0", 0.05, 4),
}


def surface_png(name):
    a, b, grain, scale = SURFACES[name]
    ca, cb = hex_rgb(a), hex_rgb(b)
    n = 256
    seed = sum(map(ord, name))

    def px(x, y):
        u, v = x / n * scale, y / n * scale
        f = fbm(u, v, scale, seed, 4)
        g = hash01(seed, x, y) - 0.5
        t = smooth(0.35, 0.7, f)
        if name == "asphalt":
            t = 0.5 + 0.4 * (f - 0.5)
            if hash01(seed + 5, x, y) > 0.985:
                t = 0.0  # pale aggregate
        elif name == "concrete":
            joint = (x % 128 < 2) or (y % 128 < 2)
            if joint:
                t = 1.2
        elif name == "grass":
            t = clamp(t + 0.6 * g)
        elif name == "sand":
            t = clamp(t + 0.25 * math.sin((u * 2.0 + 0.8 * f) * math.pi * 2) * 0.5)
        c = tuple(ca[i] + (cb[i] - ca[i]) * clamp(t, 0, 1.2) + grain * g for i in range(3))
        return tuple(int(clamp(ch) * 255) for ch in c)
    return png(n, n, px, alpha=False)


# Level themes: the sky and light each one wants (docs/art.md has the whole table).
THEMES = {
    "desert": {"zenith": "#3f78c8", "horizon": "#e6d9bd", "ground": "#b59f78", "sun": "#fff4dc", "sun_az": 215, "sun_el": 48, "clouds": 0.25, "cloud": "#ffffff"},
    "snow": {"zenith": "#7d97b3", "horizon": "#dfe6ee", "ground": "#c7ced8", "sun": "#f4f6ff", "sun_az": 200, "sun_el": 22, "clouds": 0.6, "cloud": "#eef2f7"},
    "dusk": {"zenith": "#2b3a66", "horizon": "#f09a5c", "ground": "#4a3a3c", "sun": "#ffc27a", "sun_az": 250, "sun_el": 6, "clouds": 0.45, "cloud": "#d98a7a"},
    "jungle": {"zenith": "#4f86b8", "horizon": "#cfe0d2", "ground": "#4e5e3c", "sun": "#fff0cc", "sun_az": 150, "sun_el": 60, "clouds": 0.55, "cloud": "#f6f8f4"},
    "city": {"zenith": "#5f7fa6", "horizon": "#c9cfd6", "ground": "#5a5c60", "sun": "#fff6e6", "sun_az": 120, "sun_el": 35, "clouds": 0.4, "cloud": "#e8eaee"},
    "mountain": {"zenith": "#5b7396", "horizon": "#b8c2cc", "ground": "#6e6a62", "sun": "#eef2f8", "sun_az": 170, "sun_el": 40, "clouds": 0.7, "cloud": "#dfe3e8"},
    # The moon stands in for the sun; the heat view does the seeing.
    "night": {"zenith": "#060b18", "horizon": "#1c2538", "ground": "#101318", "sun": "#c9d6ff", "sun_az": 140, "sun_el": 32, "clouds": 0.3, "cloud": "#2a3346"},
    "dawn": {"zenith": "#4a5f9a", "horizon": "#f2b8a0", "ground": "#6a5a4e", "sun": "#ffd2a0", "sun_az": 95, "sun_el": 9, "clouds": 0.5, "cloud": "#f0c4b4"},
}


def sky_png(theme):
    """An equirectangular sky (u: azimuth from +Z turning toward +X, v: elevation from +90 at the
    top row to -90 at the bottom) with the sun disc and glow at the theme's sun direction."""
    T = THEMES[theme]
    zen, hor, gnd, sun, cloud = (hex_rgb(T[k]) for k in ("zenith", "horizon", "ground", "sun", "cloud"))
    w, h = 512, 256
    saz, sel = math.radians(T["sun_az"]), math.radians(T["sun_el"])
    sdir = (math.cos(sel) * math.sin(saz), math.sin(sel), math.cos(sel) * math.cos(saz))
    seed = sum(map(ord, theme))

    def px(x, y):
        az = (x + 0.5) / w * 2 * math.pi
        el = math.pi / 2 - (y + 0.5) / h * math.pi
        d = (math.cos(el) * math.sin(az), math.sin(el), math.cos(el) * math.cos(az))
        up = d[1]
        if up >= 0:
            t = up ** 0.55
            c = [hor[i] + (zen[i] - hor[i]) * t for i in range(3)]
        else:
            t = min(1.0, (-up) ** 0.4)
            c = [hor[i] + (gnd[i] - hor[i]) * t for i in range(3)]
        cs = dot(d, sdir)
        glow = max(0.0, cs) ** 24 * 0.55 + max(0.0, cs) ** 4 * 0.12
        if up > 0.01:
            # Clouds on a flat layer: the noise is read where the view ray meets it.
            k = 1.0 / max(up, 0.08)
            u, v = d[0] * k * 1.6, d[2] * k * 1.6
            f = fbm(u + 16, v + 16, 64, seed, 4)
            cover = smooth(0.64 - T["clouds"] * 0.28, 0.76 - T["clouds"] * 0.22, f) * smooth(0.02, 0.25, up) * (1 - smooth(0.7, 0.95, up))
            lit = 0.85 + 0.15 * max(0.0, cs)
            c = [c[i] + (cloud[i] * lit - c[i]) * cover * 0.9 for i in range(3)]
        c = [c[i] + sun[i] * glow for i in range(3)]
        disc = smooth(0.99935, 0.99965, cs)
        c = [c[i] + (1.0 - c[i]) * disc for i in range(3)]
        return tuple(int(clamp(ch) * 255) for ch in c)
    return png(w, h, px, alpha=False)


def aa_ring(r, r0, r1, px=1.0):
    """Coverage of a ring between radii r0 and r1, with a one-pixel soft edge."""
    return clamp((r - r0) / px + 0.5) * clamp((r1 - r) / px + 0.5)


def scope_lens_png(n=1024):
    """The lens rim: black outside the circle, a metal ring with a soft, anti-aliased edge, a
    darker vignette toward the rim and a slight shade at its top edge. The lens fills the
    picture: draw it over the lens area and black beyond it."""
    c = n / 2.0
    R = n / 2.0 - 2

    def px(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - c
        r = math.hypot(dx, dy)
        rim_in = R * 0.955
        if r >= R + 1:
            return (0, 0, 0, 255)
        outside = clamp(r - R + 0.5)
        ring = aa_ring(r, rim_in, R + 1)
        rn = r / R
        vign = smooth(0.72, 0.98, rn) * 0.6
        shade = smooth(0.3, 1.0, rn) * clamp(-dy / R) * 0.25   # the top of the lens a little darker
        a = max(vign + shade, 0)
        col = 0
        # The ring: dark metal with a thin bright bevel on its inner edge.
        bevel = aa_ring(r, rim_in - 1.5, rim_in + 1.5) * 0.5
        ring_rgb = 18 + 40 * bevel
        rgb = col * (1 - ring) + ring_rgb * ring
        alpha = clamp(a * (1 - ring) + ring + outside)
        return (int(rgb), int(rgb), int(rgb), int(alpha * 255))
    return png(n, n, px)


def scope_reticle_png(n=1024):
    """A fine cross with thick outer posts, hash marks and a centre dot, all anti-aliased."""
    c = n / 2.0
    R = n / 2.0 - 2
    thin, thick = 1.3, 6.0

    def line_cov(d, half):
        return clamp(half - abs(d) + 0.5)

    def px(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - c
        r = math.hypot(dx, dy)
        cov = 0.0
        for along, across in ((dx, dy), (dy, dx)):
            if abs(along) > R * 0.5:
                cov = max(cov, line_cov(across, thick / 2) * clamp(R - abs(along)))
            elif abs(along) > 10:
                cov = max(cov, line_cov(across, thin / 2))
            # hash marks every tenth of the radius on the inner half
            m = abs(along) / (R * 0.1)
            k = round(m)
            if 1 <= k <= 4 and abs(m - k) * R * 0.1 < 1.0:
                cov = max(cov, line_cov(across, (10 if k % 2 == 0 else 6)) * clamp(1.0 - abs(m - k) * R * 0.1 + 0.5))
        cov = max(cov, clamp(3.2 - r + 0.5))
        if r > R:
            cov = 0
        return (8, 8, 8, int(cov * 235))
    return png(n, n, px)


def hit_marker_png(n=128):
    """Four short diagonal strokes around an open centre; white, tinted by the HUD."""
    c = n / 2.0

    def px(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - c
        a = (dx + dy) / math.sqrt(2)
        b = (dx - dy) / math.sqrt(2)
        cov = 0.0
        for along, across in ((a, b), (b, a)):
            t = abs(along)
            if 18 <= t <= 56:
                cov = max(cov, clamp(3.5 - abs(across) + 0.5) * clamp(t - 18 + 0.5) * clamp(56 - t + 0.5))
        # a dark outline so the mark reads on snow and sky
        out = 0.0
        for along, across in ((a, b), (b, a)):
            t = abs(along)
            if 16 <= t <= 58:
                out = max(out, clamp(5.5 - abs(across) + 0.5) * clamp(t - 16 + 0.5) * clamp(58 - t + 0.5))
        v = 255 * cov
        return (int(v), int(v), int(v), int(255 * max(cov, out * 0.6)))
    return png(n, n, px)


def radial_png(n, color, fn):
    c = n / 2.0

    def px(x, y):
        dx, dy = (x + 0.5 - c) / c, (y + 0.5 - c) / c
        r = math.hypot(dx, dy)
        a = clamp(fn(dx, dy, r))
        k = color(dx, dy, r) if callable(color) else color
        return (k[0], k[1], k[2], int(a * 255))
    return png(n, n, px)


def muzzle_flash_png():
    def a(dx, dy, r):
        ang = math.atan2(dy, dx)
        star = 0.55 + 0.45 * abs(math.cos(ang * 3)) ** 6
        return smooth(1.0, 0.0, r / star) ** 1.5
    return radial_png(256, lambda dx, dy, r: (255, int(255 - 80 * r), int(200 - 160 * clamp(r))), a)


def tracer_png():
    w, h = 32, 256

    def px(x, y):
        u = abs((x + 0.5) / w * 2 - 1)
        v = (y + 0.5) / h
        a = smooth(1.0, 0.0, u) ** 2 * smooth(0.0, 0.15, v) * smooth(1.0, 0.6, v)
        core = smooth(0.4, 0.0, u)
        return (255, int(220 + 35 * core), int(150 + 105 * core), int(255 * a))
    return png(w, h, px)


def puff_png(n, seed, rgb):
    c = n / 2.0

    def px(x, y):
        dx, dy = (x + 0.5 - c) / c, (y + 0.5 - c) / c
        r = math.hypot(dx, dy)
        f = fbm(x / n * 4, y / n * 4, 4, seed, 3)
        a = smooth(1.0, 0.2, r + (f - 0.5) * 0.6)
        k = 0.8 + 0.4 * f
        return (int(clamp(rgb[0] * k / 255) * 255), int(clamp(rgb[1] * k / 255) * 255), int(clamp(rgb[2] * k / 255) * 255), int(255 * a * 0.9))
    return png(n, n, px)


def sparks_png(n=64):
    c = n / 2.0

    def px(x, y):
        dx, dy = (x + 0.5 - c) / c, (y + 0.5 - c) / c
        r = math.hypot(dx, dy)
        core = smooth(0.35, 0.0, r)
        rays = max(smooth(0.12, 0.0, abs(dx)) * smooth(1.0, 0.2, abs(dy)), smooth(0.12, 0.0, abs(dy)) * smooth(1.0, 0.2, abs(dx)))
        a = clamp(core + rays * 0.8)
        return (255, int(200 + 55 * core), int(120 + 120 * core), int(255 * a))
    return png(n, n, px)


def bullet_hole_png(n=64):
    c = n / 2.0

    def px(x, y):
        dx, dy = (x + 0.5 - c) / c, (y + 0.5 - c) / c
        r = math.hypot(dx, dy)
        ang = math.atan2(dy, dx)
        crack = 0.55 + 0.25 * abs(math.sin(ang * 5 + 1.3)) ** 8 + 0.1 * hash01(int(ang * 20) + 40, 9)
        hole = smooth(0.26, 0.2, r)
        scorch = smooth(crack, crack * 0.4, r) * 0.7
        a = clamp(max(hole, scorch))
        v = int(20 + 40 * (1 - hole) * smooth(0.2, 0.6, r))
        return (v, int(v * 0.95), int(v * 0.9), int(255 * a))
    return png(n, n, px)


# ---------------------------------------------------------------- materials
# New material files only. "lit" + the palette texture draws every vertex-coloured model today;
# see docs/art.md for the material each kind of asset takes.
def materials():
    m = {"palette": {"shader": "lit", "color": "#ffffff", "texture": "palette"},
         # For a renderer that reads COLOR_0 and multiplies it with the texture, like glTF.
         "vertex_color": {"shader": "lit", "color": "#ffffff"},
         "palette_unlit": {"shader": "unlit", "color": "#ffffff", "texture": "palette"},
         "lamp_glow": {"shader": "unlit", "color": "#fff2c0", "colors": {"_EmissionColor": [1.0, 0.9, 0.6, 1]}},
         "fx_muzzle_flash": {"shader": "additive", "color": "#ffffff", "texture": "fx_muzzle_flash", "colors": {"_EmissionColor": [1.0, 0.8, 0.4, 1]}},
         "fx_tracer": {"shader": "additive", "color": "#ffe6b0", "texture": "fx_tracer"},
         "fx_sparks": {"shader": "additive", "color": "#ffffff", "texture": "fx_sparks"},
         "fx_blood": {"shader": "particle", "color": "#ffffff", "texture": "fx_blood_puff"},
         "fx_dust": {"shader": "particle", "color": "#ffffff", "texture": "fx_dust_puff"},
         "fx_bullet_hole": {"shader": "transparent", "color": "#ffffff", "texture": "fx_bullet_hole", "floats": {"_Cutoff": 0.35}}}
    for s in SURFACES:
        m[f"ground_{s}"] = {"shader": "lit", "color": "#ffffff", "texture": s}
    for t in THEMES:
        top = THEMES[t]["zenith"]
        m[f"sky_{t}"] = {"shader": "skybox", "color": top, "texture": f"sky_{t}"}
    return m


def main():
    global CONTENT
    args = sys.argv[1:]
    if args[:1] == ["--out"] and len(args) == 2:
        CONTENT = args[1]
    elif args:
        sys.exit("usage: make_models.py [--out DIR]")
    for look in LOOKS:
        write_humanoid(look)
    player_rifle()
    shell_casing()
    muzzle_flash_mesh()
    tracer_mesh()
    decal_quad()
    # Coarse grids: every ground vertex is shaded on the one thread that feeds a software
    # renderer, and the flat tiles' bumps only need a few facets to catch the light.
    ground_tile("ground_flat", 0.15, 1, cells=4)
    ground_tile("ground_rolling", 0.7, 2, cells=6)
    ground_tile("ground_hills", 1.6, 3, cells=6)
    for far in (False, True):
        suffix = "_far" if far else ""
        building("house_small" + suffix, 6, 5, 1, "plaster", "roof_tile", shutters="paint_blue", far=far)
        building("house_gable" + suffix, 8, 6, 2, "brick", "roof_tile", balcony=True, gable=True, far=far)
        building("house_block" + suffix, 10, 8, 3, "concrete", "roof_dark", balcony=True, far=far)
        building("house_shop" + suffix, 8, 7, 2, "plaster_shade", "roof_dark", balcony=True, shutters="paint_green", far=far)
    wall("wall_straight")
    wall("wall_broken", broken=True)
    wall("wall_brick", color="brick")
    sandbags("sandbags")
    sandbags("sandbags_far", far=True)
    crate("crate")
    crate("crate_small", 0.6)
    barrel("barrel_red", "barrel_red")
    barrel("barrel_green", "barrel_green")
    barrel_burst("barrel_burst")
    bird("bird_raptor")
    for far in (False, True):
        suffix = "_far" if far else ""
        wreck_car("wreck_car" + suffix, "car_burnt", far=far)
        wreck_car("wreck_car_white" + suffix, "car_white", far=far)
        wreck_truck("wreck_truck" + suffix, far=far)
    palm("tree_palm")
    pine("tree_pine")
    broadleaf("tree_broadleaf")
    rock("rock_small", (1.2, 0.8, 1.0), 11)
    rock("rock_large", (3.5, 2.2, 3.0), 12)
    rock("rock_flat", (4.0, 1.0, 3.0), 13)
    fence("fence_wood", kind="wood")
    fence("fence_metal", kind="metal")
    lamp_post("lamp_post")
    write("textures/palette.png", palette_png())
    for s in SURFACES:
        write(f"textures/{s}.png", surface_png(s))
    for t in THEMES:
        write(f"textures/sky_{t}.png", sky_png(t))
    fx = {"fx_muzzle_flash": muzzle_flash_png(), "fx_tracer": tracer_png(), "fx_sparks": sparks_png(),
          "fx_blood_puff": puff_png(128, 5, (150, 18, 18)), "fx_dust_puff": puff_png(128, 9, (235, 228, 215)),
          "fx_bullet_hole": bullet_hole_png()}
    for name, data in fx.items():
        # World effects read textures/, the HUD and particles read sprites/: the same picture in both.
        write(f"textures/{name}.png", data)
        write(f"sprites/{name}.png", data)
    write("sprites/scope_lens.png", scope_lens_png())
    write("sprites/scope_reticle.png", scope_reticle_png())
    write("sprites/hit_marker.png", hit_marker_png())
    for name, mat in materials().items():
        write(f"materials/{name}.json", mat)
    for f, t, b, c in STATS:
        print(f"{f}: {t} triangles" + (f", {b} bones, {c} clips" if b else ""))


if __name__ == "__main__":
    main()
