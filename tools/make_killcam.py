#!/usr/bin/env python3
"""Writes the golden-bullet kill camera's content: the templates "golden_bullet" (plain) and
"golden_bullet_xray", the camera's orbit clip "cam_anim1", their materials, and the small scene
"killcam_sandbox" (a soldier, the player's stand-in and a golden bullet already on its way) that
the kill camera's end-to-end test and its picture run on. Plain Python, no tools needed.
tools/make_content.py runs it with the rest of the content; on its own:
    python3 tools/make_killcam.py [--out DIR]

The bullet flies along its own +Z (the rifle turns it toward the hit point). The kill camera is a
child of the bullet: its clip orbits the bullet, and its vantage point (a child of the camera) is
where it glides to once the bullet has struck, before it flies back to the player.
"""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SKELETON_LAYER = 9   # engine/core/layers.h: "skeleton"
ALL_LAYERS = -1

MATERIALS = {
    # The bullet glows gold in any light.
    "golden_bullet": {"shader": "lit", "color": "#d9a93a", "colors": {"_EmissionColor": "#ffc23d"},
                      "floats": {"_EmissionIntensity": 1.4}},
    # The trail: added onto what is behind it; fade_in_out brings its tint up from nothing.
    "golden_trail": {"shader": "additive", "color": "#ffcf5a00", "colors": {"_TintColor": "#ffcf5a"}},
    # The x-ray view: a cold blue wash over the kill camera while the skeleton shows.
    "killcam_xray": {"shader": "transparent", "color": "#7fc4ff3a"},
}

# The orbit: radius (m) and height (m) of the camera around the bullet, and (clip time, angle)
# keys. Angle 0 is straight behind the bullet, 90 on its right. The camera looks at a point a
# little ahead of the bullet, so the target stays in the picture. The flight shows the first
# 0.5 s of the clip (its length / 14.5 of scaled time at 2.5 times the speed), so the first half
# second swings across the bullet's tail from left to right; the rest carries on round it.
ORBIT_RADIUS = 0.6
ORBIT_HEIGHT = 0.14
ORBIT_AIM_AHEAD = 1.2
ORBIT_LENGTH = 2.9
ORBIT_KEYS = [(0.0, -50.0), (0.5, 50.0), (1.5, 160.0), (2.9, 300.0)]
ORBIT_STEP = 0.05  # seconds between written keys, so the chords stay on the circle


def r3(v):
    return [round(x, 4) for x in v]


def orbit_pose(angle):
    a = math.radians(angle)
    pos = (ORBIT_RADIUS * math.sin(a), ORBIT_HEIGHT, -ORBIT_RADIUS * math.cos(a))
    # Look ahead of the bullet: Euler x pitches +Z down, y turns +Z toward +X.
    d = [-pos[0], -pos[1], ORBIT_AIM_AHEAD - pos[2]]
    n = math.sqrt(sum(c * c for c in d))
    pitch = math.degrees(math.asin(-d[1] / n))
    yaw = math.degrees(math.atan2(d[0], d[2]))
    return pos, (pitch, yaw, 0.0)


def orbit_angle(t):
    for (t0, a0), (t1, a1) in zip(ORBIT_KEYS, ORBIT_KEYS[1:]):
        if t <= t1:
            return a0 + (a1 - a0) * (t - t0) / (t1 - t0)
    return ORBIT_KEYS[-1][1]


def orbit_clip():
    times = []
    t = 0.0
    while t < ORBIT_LENGTH - 1e-6:
        times.append(round(t, 4))
        t += ORBIT_STEP
    times.append(ORBIT_LENGTH)
    pos_keys, rot_keys = [], []
    for t in times:
        pos, rot = orbit_pose(orbit_angle(t))
        pos_keys.append([t, *r3(pos)])
        rot_keys.append([t, *r3(rot)])
    return {"length": ORBIT_LENGTH, "wrap_mode": "once", "tracks": [
        {"path": "", "property": "position", "keys": pos_keys},
        {"path": "", "property": "rotation", "keys": rot_keys}]}


def mesh(mesh_name, material, **extra):
    return {"type": "MeshRenderer", "fields": {"mesh": mesh_name, "material": material,
                                               "cast_shadows": False, "receive_shadows": False, **extra}}


def kill_camera(culling_mask, extra_children=()):
    start, start_rot = orbit_pose(ORBIT_KEYS[0][1])
    return {
        "name": "KillCam", "position": r3(start), "rotation": r3(start_rot),
        "components": [
            {"type": "Camera", "fields": {"field_of_view": 50, "near_clip_plane": 0.05, "far_clip_plane": 600,
                                          "depth": 20, "culling_mask": culling_mask}},
            {"type": "Animation", "fields": {"clips": ["cam_anim1"], "play_automatically": False}},
            {"type": "goBack_to_player", "fields": {"lerp_pos": "KillCam/Vantage", "speed": 300}},
        ],
        # Behind and above the camera as it ends the orbit, looking down on the struck soldier.
        "children": [{"name": "Vantage", "position": [0.0, 1.4, -3.5], "rotation": [16, 0, 0]}, *extra_children],
    }


def golden_bullet(controller, culling_mask, extra_children=()):
    return {
        "name": "GoldenBullet",
        "components": [
            controller,
            {"type": "golden_bullet_starter", "fields": {"barrel_obj": "Barrel", "muzzle": "Muzzle"}},
            {"type": "golden_bullet_sounds", "fields": {
                "bullet_fire_sound": "sfx_shot_sniper", "bullet_moving_sound": "sfx_shot_rocket",
                "bullet_hit_sound": "sfx_hit_flesh", "audio_player": "BulletAudio"}},
            {"type": "fade_in_out", "fields": {"render_to_fade": "Trail"}},
        ],
        "children": [
            # The round itself: a short capsule along +Z.
            {"name": "Round", "rotation": [90, 0, 0], "scale": [0.035, 0.06, 0.035],
             "components": [mesh("capsule", "golden_bullet")]},
            {"name": "Trail", "position": [0, 0, -0.75], "scale": [0.012, 0.012, 1.4],
             "components": [mesh("box", "golden_trail")]},
            # Left behind at the muzzle: the end of the barrel and the flash.
            {"name": "Barrel", "position": [0, 0, -0.2], "rotation": [90, 0, 0], "scale": [0.05, 0.2, 0.05],
             "components": [mesh("cylinder", "gun")]},
            {"name": "Muzzle", "active": False, "position": [0, 0, 0.02], "components": [
                mesh("muzzle_flash", "fx_flash"),
                {"type": "Light", "fields": {"type": "point", "intensity": 2.5, "color": "#ffc46a", "range": 6}}]},
            {"name": "BulletAudio", "components": [{"type": "AudioSource", "fields": {"play_on_awake": False}}]},
            kill_camera(culling_mask, extra_children),
        ],
    }


def templates():
    plain = golden_bullet({"type": "golden_effect_controller", "fields": {"cam_object": "KillCam"}},
                          ALL_LAYERS & ~(1 << SKELETON_LAYER))
    # The x-ray camera starts with the skeleton layer on: the controller hides it at once and
    # shows it again from 95 % of the flight.
    xray_lens = {"name": "XrayLens", "layer": SKELETON_LAYER, "active": False, "position": [0, 0, 0.3],
                 "scale": [0.5, 0.3, 1], "components": [mesh("quad", "killcam_xray")]}
    xray = golden_bullet({"type": "golden_effect_controller_xray", "fields": {
        "cam_object": "KillCam", "xray_mesh": "KillCam/XrayLens", "blood": "template:blood_burst"}},
        ALL_LAYERS, [xray_lens])
    xray["name"] = "GoldenBulletXray"
    return {"golden_bullet": plain, "golden_bullet_xray": xray}


SANDBOX_MUZZLE = (0.35, 1.55, 0.6)
SANDBOX_SOLDIER = (1.2, 0.0, 14.0)
SANDBOX_HIT = (1.2, 1.3, 14.0)


def look_euler(frm, to):
    d = [b - a for a, b in zip(frm, to)]
    n = math.sqrt(sum(c * c for c in d))
    return [round(math.degrees(math.asin(-d[1] / n)), 4), round(math.degrees(math.atan2(d[0], d[2])), 4), 0]


def sandbox():
    """A soldier on open ground and a golden bullet just fired at his chest, as the rifle leaves it."""
    return {
        "render_settings": {"fog": True, "fog_mode": "exponential", "fog_density": 0.01, "fog_color": "#c9c2b0",
                            "ambient_light": "#6a6458", "ambient_intensity": 1,
                            "sky_top": "#4a7cc4", "sky_horizon": "#d8cdb4", "sky_bottom": "#7a6a52"},
        "objects": [
            {"name": "Player", "tag": "Player", "position": [0, 0, 0], "children": [
                {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.7, 0], "rotation": look_euler((0, 1.7, 0), SANDBOX_HIT),
                 "components": [{"type": "Camera", "fields": {"field_of_view": 55, "far_clip_plane": 600}},
                                {"type": "AudioListener"}, {"type": "camera_shake", "enabled": False}]}]},
            {"name": "GoldenBulletSetter", "components": [{"type": "golden_bullet_setter"}]},
            {"name": "Sun", "rotation": [42, -35, 0], "components": [
                {"type": "Light", "fields": {"type": "directional", "intensity": 1.1, "color": "#fff1d6", "shadows": "soft"}}]},
            {"name": "Ground", "tag": "environment", "scale": [12, 1, 12], "components": [
                {"type": "MeshRenderer", "fields": {"mesh": "plane", "material": "ground_sand"}},
                {"type": "BoxCollider", "fields": {"size": [10, 0.1, 10], "center": [0, -0.05, 0]}}]},
            {"name": "Sandbags", "tag": "environment", "position": [1.0, 0, 16.0], "rotation": [0, 180, 0],
             "components": [{"type": "MeshRenderer", "fields": {"mesh": "sandbags", "material": "palette"}}]},
            {"template": "soldier_rifleman", "name": "Soldier", "position": list(SANDBOX_SOLDIER), "rotation": [0, 190, 0]},
            {"template": "golden_bullet", "position": list(SANDBOX_MUZZLE), "rotation": look_euler(SANDBOX_MUZZLE, SANDBOX_HIT),
             "components": [{"type": "golden_effect_controller", "fields": {"final_target": list(SANDBOX_HIT), "final_gb": "Soldier"}}]},
        ],
    }


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".json"), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def write_all(content):
    for name, m in MATERIALS.items():
        write(os.path.join(content, "materials"), name, m)
    write(os.path.join(content, "clips"), "cam_anim1", orbit_clip())
    for name, t in templates().items():
        write(os.path.join(content, "templates"), name, t)
    write(os.path.join(content, "scenes"), "killcam_sandbox", sandbox())


def main():
    args = sys.argv[1:]
    if args[:1] == ["--out"] and len(args) == 2:
        content = args[1]
    elif args:
        sys.exit("usage: make_killcam.py [--out DIR]")
    else:
        content = os.path.join(ROOT, "content")
    write_all(content)


if __name__ == "__main__":
    main()
