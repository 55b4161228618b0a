#!/usr/bin/env python3
"""Takes preview pictures of the generated models, textures and sprites with the real game.

Copies content/ into a temporary folder, adds small preview scenes there (never into
content/scenes), runs `scopeline --screenshot` on each under xvfb-run and writes
docs/pictures/art_*.png.

  python3 tools/preview_models.py [path/to/scopeline [SHOT...]]   (default: build/asan/app/scopeline, every shot)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def mr(mesh, material="palette"):
    return {"type": "MeshRenderer", "fields": {"mesh": mesh, "material": material}}


def obj(name, mesh, pos, rot_y=0.0, material="palette", scale=None):
    o = {"name": name, "position": list(pos), "rotation": [0, rot_y, 0], "components": [mr(mesh, material)]}
    if scale:
        o["scale"] = list(scale)
    return o


def scene(camera_pos, camera_rot, objects, look, fov=50, canvas=None):
    objs = [
        {"name": "Main Camera", "tag": "MainCamera", "position": list(camera_pos), "rotation": list(camera_rot),
         "components": [{"type": "Camera", "fields": {"field_of_view": fov, "clear_flags": "skybox", "far_clip_plane": 600}}]},
        {"name": "Sun", "rotation": look["sun_rot"], "components": [{"type": "Light", "fields": {"type": "directional", "intensity": look["sun_i"], "color": look["sun"]}}]},
        *objects,
    ]
    if canvas:
        objs.append(canvas)
    return {"render_settings": {"fog": True, "fog_mode": "exponential", "fog_density": look["fog_density"], "fog_color": look["fog"],
                                "ambient_light": look["ambient"], "ambient_intensity": 1,
                                "sky_top": look["sky_top"], "sky_horizon": look["sky_horizon"], "sky_bottom": look["sky_bottom"]},
            "objects": objs}


DESERT = {"sun_rot": [45, -35, 0], "sun_i": 1.15, "sun": "#fff1d8", "fog": "#e2d6bd", "fog_density": 0.006, "ambient": "#8a7f70",
          "sky_top": "#3f78c8", "sky_horizon": "#e6d9bd", "sky_bottom": "#b59f78"}
DUSK = {"sun_rot": [12, -70, 0], "sun_i": 1.0, "sun": "#ffb36b", "fog": "#b9857a", "fog_density": 0.012, "ambient": "#4a4f6e",
        "sky_top": "#2b3a66", "sky_horizon": "#f09a5c", "sky_bottom": "#4a3a3c"}
SNOW = {"sun_rot": [22, -20, 0], "sun_i": 1.0, "sun": "#f4f6ff", "fog": "#d4dce6", "fog_density": 0.014, "ambient": "#8c96a8",
        "sky_top": "#7d97b3", "sky_horizon": "#dfe6ee", "sky_bottom": "#c7ced8"}


def ground(material, size=6):
    return {"name": "Ground", "scale": [size, 1, size], "components": [mr("plane", material)]}


def soldiers():
    looks = ["soldier_rifleman", "soldier_officer", "soldier_heavy", "civilian_man", "civilian_woman", "civilian_worker"]
    objs = [ground("ground_sand")]
    for i, n in enumerate(looks):
        objs.append(obj(n, n, (3.0 - i * 1.2, 0, 0), rot_y=(i - 2.5) * 8))
    return scene((0, 1.4, 4.6), (6, 180, 0), objs, DESERT, fov=55)


def closeup():
    objs = [ground("ground_dirt"), obj("Rifleman", "soldier_rifleman_aim", (0, 0, 0), rot_y=-25),
            obj("Officer", "soldier_officer_look_around", (-1.1, 0, -0.9), rot_y=20), obj("Heavy", "soldier_heavy_crouch", (1.2, 0, -0.5), rot_y=-40)]
    return scene((0.2, 1.45, 3.2), (6, 180, 0), objs, DESERT, fov=40)


def poses():
    """Each clip's telling moment, posed on the CPU (the same sums a GPU skin does)."""
    objs = [ground("ground_sand")]
    shots = ["idle", "walk", "run", "crouch", "aim", "hit", "death"]
    for i, clip in enumerate(shots):
        objs.append(obj(clip, f"soldier_rifleman_{clip}", (4.5 - i * 1.5, 0, 0), rot_y=-60 if clip != "death" else 0))
    objs.append(obj("civ", "civilian_woman_run", (-5.6, 0, -2.5), rot_y=-80))
    return scene((0, 2.6, 7.5), (14, 180, 0), objs, DESERT, fov=60)


def kit():
    objs = [ground("ground_grass", 10)]
    for k, (m, x, z, r) in enumerate((("house_small", -14, 18, 200), ("house_gable", -4, 24, 180), ("house_block", 9, 26, 170), ("house_shop", 20, 18, 150))):
        objs.append(obj(f"B{k}", m, (x, 0, z), rot_y=r))
    for k, (m, x, z, r) in enumerate((("wall_straight", -6, 10, 0), ("wall_broken", -2, 10, 0), ("wall_brick", 2, 10, 0),
                                      ("fence_wood", 6, 9, 0), ("fence_metal", 9.2, 9, 0), ("lamp_post", 12, 8, 180),
                                      ("tree_palm", -12, 8, 0), ("tree_pine", 17, 10, 0), ("tree_broadleaf", -17, 12, 0),
                                      ("rock_large", 14, 4, 30), ("rock_small", -9, 3, 0), ("rock_flat", -14, 2, 60))):
        objs.append(obj(f"K{k}", m, (x, 0, z), rot_y=r))
    for k, (m, x, z) in enumerate((("ground_flat", -20, 40), ("ground_rolling", 0, 42), ("ground_hills", 20, 40))):
        objs.append(obj(f"G{k}", m, (x, 0, z), material=["ground_sand", "ground_snow", "ground_asphalt"][k]))
    return scene((0, 4.0, -8), (9, 0, 0), objs, DUSK, fov=60)


def props():
    objs = [ground("ground_concrete")]
    for k, (m, x, z, r) in enumerate((("sandbags", -3.5, 3, 10), ("crate", -1.6, 3.5, 20), ("crate_small", -0.9, 2.6, -10),
                                      ("barrel_red", 0.2, 3.2, 0), ("barrel_green", 0.9, 3.6, 0), ("wreck_car", 3.5, 6, 60),
                                      ("wreck_car_white", -3, 8, -30), ("wreck_truck", 8, 11, 20))):
        objs.append(obj(f"P{k}", m, (x, 0, z), rot_y=r))
    objs.append(obj("Rifle", "player_rifle", (-0.5, 1.0, 1.0), rot_y=70, scale=(1.5, 1.5, 1.5)))
    objs.append(obj("Casing", "shell_casing", (0.2, 0.95, 0.9), rot_y=30, scale=(6, 6, 6)))
    return scene((0, 1.8, -2.5), (14, 0, 0), objs, SNOW, fov=60)


def scope_canvas():
    def rect(amin, amax, size, pos=(0, 0)):
        return {"type": "RectTransform", "fields": {"anchor_min": list(amin), "anchor_max": list(amax), "pivot": [0.5, 0.5],
                                                    "size_delta": list(size), "anchored_position": list(pos)}}

    def img(sprite=None, color="#ffffff"):
        f = {"color": color, "raycast_target": False}
        if sprite:
            f["sprite"] = sprite
        return {"type": "Image", "fields": f}
    lens = 560
    side = (1280 - lens) / 2 + 400
    return {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"reference_resolution": [1280, 720], "match_width_or_height": 0.5}}],
            "children": [
                {"name": "Lens", "components": [rect((0.5, 0.5), (0.5, 0.5), (lens, lens)), img("scope_lens")]},
                {"name": "Reticle", "components": [rect((0.5, 0.5), (0.5, 0.5), (lens, lens)), img("scope_reticle")]},
                {"name": "Left", "components": [rect((0.5, 0.5), (0.5, 0.5), (side, 2000), (-(lens + side) / 2, 0)), img(color="#000000")]},
                {"name": "Right", "components": [rect((0.5, 0.5), (0.5, 0.5), (side, 2000), ((lens + side) / 2, 0)), img(color="#000000")]},
                {"name": "Top", "components": [rect((0.5, 0.5), (0.5, 0.5), (2000, 400), (0, (lens + 400) / 2)), img(color="#000000")]},
                {"name": "Bottom", "components": [rect((0.5, 0.5), (0.5, 0.5), (2000, 400), (0, -(lens + 400) / 2)), img(color="#000000")]},
                {"name": "Hit", "components": [rect((0.5, 0.5), (0.5, 0.5), (48, 48)), img("hit_marker")]},
            ]}


def scope():
    objs = [ground("ground_sand", 20)]
    objs.append(obj("Soldier", "soldier_rifleman", (0.0, 0, 120), rot_y=180))
    objs.append(obj("Bags", "sandbags", (0, 0, 117.8), rot_y=0))
    objs.append(obj("House", "house_small", (7, 0, 128), rot_y=200))
    return scene((0, 1.7, 0), (0, 0, 0), objs, DESERT, fov=4, canvas=scope_canvas())


def puffs(name, pos, texture, color, n, size, speed, gravity=0.0):
    """A burst frozen a moment after the round: its particles stand still around the point."""
    return {"name": name, "position": list(pos), "components": [{"type": "ParticleSystem", "fields": {
        "duration": 10, "loop": False, "play_on_awake": True, "burst_count": n, "emission_rate": 0, "start_lifetime": 60,
        "start_speed": speed, "start_size": size, "start_color": color, "gravity_modifier": gravity, "shape_radius": 0.25,
        "max_particles": n, "texture": texture}}]}


def effects():
    """Dust off four surfaces, in the colours the struck scenery picks, and a blood burst."""
    objs = []
    surfaces = [("ground_sand", "#ccb88fa0"), ("ground_asphalt", "#6b6b6ea0"), ("ground_snow", "#f2f7ffa0"), ("ground_grass", "#737f4ca0")]
    for i, (mat, dust) in enumerate(surfaces):
        x = 2.25 - i * 1.5
        objs.append({"name": mat, "position": [x, 0, 0], "scale": [0.14, 1, 0.3], "components": [mr("plane", mat)]})
        objs.append(puffs(f"Dust{i}", (x, 0.35, 0), "fx_dust_puff", dust, 12, 0.3, 0.0))
    objs.append(obj("Rifleman", "soldier_rifleman_hit", (0.4, 0, -2.2), rot_y=10))
    objs.append(puffs("Blood", (0.4, 1.72, -1.95), "fx_blood_puff", "#b01010e0", 24, 0.09, 0.0))
    return scene((0, 1.5, 3.4), (14, 180, 0), objs, DESERT, fov=50)


SHOTS = {"art_poses": poses, "art_humanoids": soldiers, "art_closeup": closeup, "art_kit": kit, "art_props": props, "art_scope": scope, "art_effects": effects}


# The pose of a clip at one of its keys: (model, clip, key index).
POSED = [("soldier_rifleman", c, k) for c, k in (("idle", 1), ("walk", 1), ("run", 1), ("crouch", 0), ("aim", 0), ("hit", 1), ("death", -1))] + \
        [("soldier_officer", "look_around", 2), ("soldier_heavy", "crouch", 0), ("civilian_woman", "run", 3)]


def write_posed(content):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import make_models as M
    M.CONTENT = content
    for look, clip, key in POSED:
        armed = M.LOOKS[look].get("weapon") is not None
        pose = M.clips_for(armed)[clip][1][key][1]
        W = {}
        for n, p, o in M.BONES:
            r = M.pose_rot(pose, n)
            if p is None:
                W[n] = (r, M.add(o, pose.get("_hips", (0, 0, 0))))
            else:
                pr, pp = W[p]
                W[n] = (M.q_mul(pr, r), M.add(pp, M.q_rot(pr, o)))
        mb = M.humanoid_mesh(look)

        def skin(v, s):
            acc = (0.0, 0.0, 0.0)
            for j, w in s:
                n = M.BONES[j][0]
                r, t = W[n]
                acc = M.add(acc, M.mul(M.add(t, M.q_rot(r, M.sub(v, M.bind_pos(n)))), w))
            return acc
        mb.tris = [(skin(a, sk[0]), skin(b, sk[1]), skin(c, sk[2]), col, sk, uv, sh) for (a, b, c, col, sk, uv, sh) in mb.tris]
        M.write_static(f"{look}_{clip}", mb)


def main():
    exe = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/asan/app/scopeline"))
    out_dir = os.path.join(ROOT, "docs", "pictures")
    with tempfile.TemporaryDirectory() as tmp:
        content = os.path.join(tmp, "content")
        shutil.copytree(os.path.join(ROOT, "content"), content, ignore=shutil.ignore_patterns("sounds", "scenes"))
        os.makedirs(os.path.join(content, "scenes"))
        write_posed(content)
        only = sys.argv[2:]
        for name, make in SHOTS.items():
            if only and name not in only:
                continue
            with open(os.path.join(content, "scenes", name + ".json"), "w") as f:
                json.dump(make(), f, indent=1)
            png = os.path.join(out_dir, name + ".png")
            env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
            r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", exe, "--content", content, "--scene", name, "--frames", "4",
                                "--size", "1280x720", "--data-dir", os.path.join(tmp, "data"), "--screenshot", png],
                               env=env, capture_output=True, text=True, timeout=300)
            print(name, r.returncode, r.stderr.strip()[-400:])


if __name__ == "__main__":
    main()
