#!/usr/bin/env python3
"""Writes the rail mission's content: the gameplay scene "1", the five rail environments (each a
place of its own dressed from the kit of tools/make_models.py, with its light and look), the
soldier, arrow and effect templates, their materials, clips, animator, sprites and sounds,
(through tools/make_panels.py) the result panels, the house-ad panel and the cue player, and
(through tools/make_menus.py) the preloading and main-menu scenes and the language files.
The voice lines, effects and music come from tools/make_sounds.py, which needs its own tools.

The output is committed; run this again after changing a level:  python3 tools/make_content.py
With --out DIR it writes into DIR instead of content/ (the test that the committed content is
what this script makes writes into a temporary folder).
Every level is checked while it is written: each combat waypoint must see its soldiers, their
firing positions and the whole escape run inside the wide view, with no scenery in the way.
"""
import json
import math
import os
import struct
import sys
import zlib

import make_menus
import make_panels
import make_rail
import make_waves

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CONTENT = os.path.join(ROOT, "content")

EYE = 1.7            # height of the player's cameras above the waypoint
HEAD = 1.72          # height of a standing soldier's head centre
VIEW_YAW = 36.0      # half of the usable horizontal view, degrees (the camera shows about 45)
VIEW_PITCH = 22.0    # half of the usable vertical view, degrees (the camera shows 30)
RIG_LAYER = 8        # the player rig's own colliders; the scope's marker ray skips it


def write(rel, data):
    path = os.path.join(CONTENT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if isinstance(data, (bytes, bytearray)):
            f.close()
            with open(path, "wb") as b:
                b.write(data)
            return
        json.dump(data, f, indent=1)
        f.write("\n")


# ---------------------------------------------------------------- materials
MATERIALS = {
    "sand": "#b8a47a", "dirt_road": "#8c7b5c", "concrete": "#a3a09a", "brick": "#9a5b40",
    "roof": "#5d4a3a", "rock": "#77736b", "foliage": "#3f6b35", "trunk": "#5a4030",
    "sandbag": "#a89668", "metal": "#59606a", "gate": "#2f7d4a",
    "soldier_green": "#4b5a32", "soldier_tan": "#9c8456", "officer_grey": "#4a4f5c",
    "helmet_green": "#3b4728", "helmet_tan": "#7d6a45", "beret_red": "#8e1f1f",
    "gun": "#222222", "boots": "#2b2620",
    "arrow": {"shader": "unlit", "color": "#ffcf33"},
    "bullet_hole": {"shader": "unlit", "color": "#141210"},
    # The muzzle flash by its picture alone: an emission colour would light the whole quad.
    "fx_flash": {"shader": "additive", "color": "#ffd890", "texture": "fx_muzzle_flash"},
    # The harbour's water under a dusk sky: dark, a little blue.
    "water_dusk": {"shader": "lit", "color": "#34506e"},
}

# ---------------------------------------------------------------- small builders


def mesh(mesh_name, material, **extra):
    return {"type": "MeshRenderer", "fields": {"mesh": mesh_name, "material": material, **extra}}


def scenery_box(name, pos, size, material, rot_y=0.0):
    """A solid block of scenery that takes bullet holes; `pos` is the centre of its base."""
    return {
        "name": name, "tag": "environment",
        "position": [pos[0], pos[1] + size[1] / 2.0, pos[2]], "rotation": [0, rot_y, 0], "scale": list(size),
        "components": [mesh("box", material), {"type": "BoxCollider"}],
    }


def rect(anchor_min, anchor_max, size, pos=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchor_min": list(anchor_min), "anchor_max": list(anchor_max),
                                                "pivot": list(pivot), "size_delta": list(size),
                                                "anchored_position": list(pos)}}


def image(color, sprite=None, raycast=False, **extra):
    f = {"color": color, "raycast_target": raycast, **extra}
    if sprite:
        f["sprite"] = sprite
    return {"type": "Image", "fields": f}


def text(s, size=28, color="#ffffff", align="middle_center"):
    return {"type": "Text", "fields": {"text": s, "font_size": size, "color": color, "alignment": align,
                                       "raycast_target": False}}


def button(name, anchor, pos, size, label, clicks, color="#2d6cdf", active=True, label_size=26, extra=()):
    return {
        "name": name, "active": active,
        "components": [rect(anchor, anchor, size, pos), image(color, raycast=True),
                       {"type": "Button", "fields": {"on_click": clicks}}, *extra],
        "children": [{"name": "Label", "components": [rect((0, 0), (1, 1), (0, 0)), text(label, label_size)]}],
    }



def hide_button():
    """The cover button: its chevron points down into cover; in cover the controller flips the
    button upside down, so the chevron points up, out of cover."""
    b = button("ButtonHide", (0, 0), (110, 220), (150, 80), "HIDE", [], color="#3a3f4a", active=False)
    b["children"][0]["components"][0] = rect((0, 0), (1, 1), (-44, 0), (22, 0))
    b["children"].append({"name": "Icon", "components": [rect((0, 0.5), (0, 0.5), (40, 40), (28, 0)), image("#ffffff", sprite="cover_arrow")]})
    return b

# ---------------------------------------------------------------- soldier templates


# The humanoid skeleton of content/models (docs/art.md): (bone, parent, rest offset). Every rest
# rotation is the identity, so bone axes are the body's axes.
BONES = [
    ("Hips", None, (0, 0.98, 0)), ("Spine", "Hips", (0, 0.12, 0)), ("Chest", "Spine", (0, 0.20, 0)),
    ("Neck", "Chest", (0, 0.22, 0)), ("Head", "Neck", (0, 0.10, 0)),
    ("UpperArmL", "Chest", (-0.22, 0.17, 0)), ("LowerArmL", "UpperArmL", (0, -0.27, 0)), ("HandL", "LowerArmL", (0, -0.25, 0)),
    ("UpperArmR", "Chest", (0.22, 0.17, 0)), ("LowerArmR", "UpperArmR", (0, -0.27, 0)), ("HandR", "LowerArmR", (0, -0.25, 0)),
    ("UpperLegL", "Hips", (-0.10, -0.05, 0)), ("LowerLegL", "UpperLegL", (0, -0.43, 0)), ("FootL", "LowerLegL", (0, -0.41, 0)),
    ("UpperLegR", "Hips", (0.10, -0.05, 0)), ("LowerLegR", "UpperLegR", (0, -0.43, 0)), ("FootR", "LowerLegR", (0, -0.41, 0)),
]

HEAD_CENTRE = (0, 0.11, 0)  # the head sphere's centre on the Head bone


def capsule(centre, radius, height):
    return {"type": "CapsuleCollider", "fields": {"center": list(centre), "radius": radius, "height": height, "direction": 1}}


def bone_body(name, head_radius):
    """The collider and mass of a bone's ragdoll part (docs/art.md), or None for a bone that has none."""
    side = name[-1] if name[-1] in "LR" else ""
    part = name[:-1] if side else name
    if part == "Hips":
        return {"type": "BoxCollider", "fields": {"size": [0.36, 0.24, 0.24]}}, 10
    if part == "Chest":
        return {"type": "BoxCollider", "fields": {"center": [0, 0.02, 0], "size": [0.44, 0.42, 0.28]}}, 15
    if part == "Head":
        return {"type": "SphereCollider", "fields": {"center": list(HEAD_CENTRE), "radius": head_radius}}, 4
    if part == "UpperArm":
        return capsule((0, -0.12, 0), 0.06, 0.34), 2.5
    if part == "LowerArm":
        return capsule((0, -0.17, 0), 0.05, 0.38), 1.5
    if part == "UpperLeg":
        return capsule((0, -0.2, 0), 0.09, 0.5), 6
    if part == "LowerLeg":
        return capsule((0, -0.22, 0), 0.065, 0.5), 4
    return None


def skeleton(head_radius):
    """The bone objects, listed so the colliders and kinematic ragdoll bodies sit on them."""
    objs = {}
    for name, parent, offset in BONES:
        o = {"name": name, "position": list(offset)}
        body = bone_body(name, head_radius)
        if body:
            collider, mass = body
            o["components"] = [collider, {"type": "Rigidbody", "fields": {"mass": mass, "is_kinematic": True}}]
        if name == "Head":
            o["tag"] = "head"
        objs[name] = o
        if parent:
            objs[parent].setdefault("children", []).append(o)
    return objs["Hips"]


SOLDIER_LOOKS = {"soldier_rifleman": ("Rifleman", 0.15), "soldier_officer": ("Officer", 0.14), "soldier_heavy": ("Heavy", 0.15)}


def soldier_template(model):
    name, head_radius = SOLDIER_LOOKS[model]
    return {
        "name": name, "tag": "enemy_soldier",
        "components": [
            {"type": "SkinnedMeshRenderer", "fields": {"mesh": model, "material": "palette"}},
            {"type": "Animator", "fields": {"controller": model}},
            {"type": "Ragdoll"},
            {"type": "enemy_damage", "fields": {"blood_prefab": "template:blood_burst"}},
            {"type": "enemy_attacking_1", "fields": {"speed": 5, "slowFactor": 10, "anim_controller": "",
                                                      "objToFocusOn": "Hips/Spine/Chest", "objToTarget": "Hips/Spine/Chest",
                                                      "head_obj": "HeadAim"}},
        ],
        "children": [skeleton(head_radius),
                     # Where a shooter aims: the head sphere's centre, the stride's bob smoothed out.
                     {"name": "HeadAim", "position": [0, 1.73, 0], "components": [{"type": "head_aim", "fields": {
                         "follow": "Hips/Spine/Chest/Neck/Head", "offset": list(HEAD_CENTRE), "smoothing": 0.12}}]}],
    }


def clip(length, wrap, tracks, events=None):
    c = {"length": length, "wrap_mode": wrap, "tracks": tracks}
    if events:
        c["events"] = events
    return c


def rot_track(path, keys):
    return {"path": path, "property": "rotation", "keys": [[t, *e] for t, e in keys]}


SOLDIER_CLIPS = {
    # The bullet icons of the ammunition display.
    "AmmoShoot": clip(0.15, "clamp_forever", [{"path": "", "property": "scale", "keys": [[0, 1, 1, 1], [0.15, 0, 0, 1]]}]),
    "AmmoReload": clip(0.25, "clamp_forever", [{"path": "", "property": "scale", "keys": [[0, 0, 0, 1], [0.25, 1, 1, 1]]}]),
    # The scope's kick when a round leaves.
    "scope_fire": clip(0.2, "once", [{"path": "", "property": "scale", "keys": [[0, 1.04, 1.04, 1], [0.2, 1, 1, 1]]}]),
    "scope_still": clip(1.0, "loop", [{"path": "", "property": "scale", "keys": [[0, 1, 1, 1], [1, 1, 1, 1]]}]),
}

def soldier_animator(model):
    """The soldier states on the model's own clips (MODEL@CLIP); "hit" plays the flinch of a round
    that did not kill."""
    c = lambda name: f"{model}@{name}"
    return {
        "parameters": [
            {"name": "run", "type": "bool", "default": False},
            {"name": "start_shoot", "type": "trigger"},
            {"name": "tut", "type": "bool", "default": False},
            {"name": "scared_run", "type": "bool", "default": False},
            {"name": "hit", "type": "trigger"},
        ],
        "default_state": "idle",
        "states": [
            {"name": "idle", "clip": c("idle"), "loop": True},
            {"name": "pacing", "clip": c("walk"), "loop": True},
            {"name": "running", "clip": c("run"), "loop": True},
            {"name": "firing", "clip": c("fire"), "loop": False},
            {"name": "hit", "clip": c("hit"), "loop": False},
        ],
        "transitions": [
            {"from": "any", "to": "running", "conditions": [{"parameter": "start_shoot", "mode": "if"}], "duration": 0.1},
            {"from": "any", "to": "hit", "conditions": [{"parameter": "hit", "mode": "if"}], "duration": 0.05},
            {"from": "hit", "to": "idle", "has_exit_time": True, "exit_time": 1.0, "duration": 0.15},
            {"from": "idle", "to": "pacing", "conditions": [{"parameter": "run", "mode": "if"}], "duration": 0.2},
            {"from": "pacing", "to": "idle", "conditions": [{"parameter": "run", "mode": "if_not"}], "duration": 0.2},
            {"from": "idle", "to": "firing", "has_exit_time": True, "exit_time": 1.0, "duration": 0.15},
            {"from": "firing", "to": "idle", "has_exit_time": True, "exit_time": 1.0, "duration": 0.15},
        ],
    }


SCOPE_ANIMATOR = {
    "parameters": [{"name": "Fire", "type": "trigger"}],
    "default_state": "still",
    "states": [{"name": "still", "clip": "scope_still", "loop": True}, {"name": "fire", "clip": "scope_fire", "loop": False}],
    "transitions": [
        {"from": "any", "to": "fire", "conditions": [{"parameter": "Fire", "mode": "if"}], "duration": 0},
        {"from": "fire", "to": "still", "has_exit_time": True, "exit_time": 1.0, "duration": 0},
    ],
}


def effect_templates():
    return {
        # Left on scenery where a round lands, flat on the struck face; it rolls and sizes itself at
        # random and shrinks away after its delay.
        "bullet_hole": {"name": "BulletHole", "scale": [0.08, 0.08, 0.08], "components": [
            mesh("decal_quad", "fx_bullet_hole", cast_shadows=False, receive_shadows=False),
            {"type": "AMBBulletHole", "fields": {"rotationRange": [0, 360], "scaleRange": [0.9, 1.1], "scaleOutDelay": 8, "scaleOutSpeed": 5}}]},
        # Off metal scenery (barrels, wrecks, lamp posts, metal fences): a fast yellow spray.
        "bullet_sparks": {"name": "BulletSparks", "components": [{"type": "ParticleSystem", "fields": {
            "duration": 0.15, "loop": False, "play_on_awake": True, "burst_count": 16, "emission_rate": 0,
            "start_lifetime": 0.25, "start_speed": 5.0, "start_size": 0.05, "start_color": "#ffd27aff",
            "gravity_modifier": 0.6, "shape_radius": 0.02, "max_particles": 20}},
            {"type": "destroy_after", "fields": {"destroy_time": 0.6}}]},
        # The shot's flash at the muzzle and the light it throws, for two frames or so.
        "muzzle_flash": {"name": "MuzzleFlash", "components": [
            mesh("muzzle_flash", "fx_flash", cast_shadows=False, receive_shadows=False),
            {"type": "Light", "fields": {"type": "point", "intensity": 2.5, "color": "#ffc46a", "range": 6}},
            {"type": "destroy_after", "fields": {"destroy_time": 0.05}}]},
        # The round's streak: the shot scales z to the distance struck.
        "tracer": {"name": "Tracer", "scale": [0.6, 0.6, 1], "components": [
            mesh("tracer", "fx_tracer", cast_shadows=False, receive_shadows=False),
            {"type": "destroy_after", "fields": {"destroy_time": 0.08}}]},
        # The spent case thrown to the right; no collider, so no later round can strike it.
        "shell_casing": {"name": "ShellCasing", "components": [
            mesh("shell_casing", "palette", cast_shadows=False),
            {"type": "Rigidbody", "fields": {"mass": 0.012, "drag": 0.5}},
            {"type": "destroy_after", "fields": {"destroy_time": 1.2}}]},
        # Soft puffs; the struck scenery tints them for its surface (this colour where it knows none).
        "bullet_dust": {"name": "BulletDust", "components": [{"type": "ParticleSystem", "fields": {
            "duration": 0.3, "loop": False, "play_on_awake": True, "burst_count": 12, "emission_rate": 0,
            "start_lifetime": 0.6, "start_speed": 1.4, "start_size": 0.3, "start_color": "#c8b89099",
            "gravity_modifier": 0.3, "shape_radius": 0.05, "max_particles": 20, "texture": "fx_dust_puff"}},
            {"type": "destroy_after", "fields": {"destroy_time": 1.0}}]},
        "blood_burst": {"name": "BloodBurst", "components": [{"type": "ParticleSystem", "fields": {
            # Soft round drops (the blood puff picture on each particle).
            "duration": 0.3, "loop": False, "play_on_awake": True, "burst_count": 24, "emission_rate": 0,
            "start_lifetime": 0.45, "start_speed": 1.6, "start_size": 0.09, "start_color": "#b01010e0",
            "gravity_modifier": 1.0, "shape_radius": 0.06, "max_particles": 32, "texture": "fx_blood_puff"}},
            {"type": "destroy_after", "fields": {"destroy_time": 1.0}}]},
        # Cloned by the mission controller at the player's own waypoint and turned toward its branch;
        # the collider sits on the root beside the arrow, a few units ahead and below eye level.
        "waypoint_arrow": {
            "name": "WaypointArrow",
            "components": [{"type": "AMBWaypointArrow", "fields": {"lookAtCamera": False}},
                           {"type": "BoxCollider", "fields": {"center": [0, 0.7, 5], "size": [1.4, 1.0, 1.8]}}],
            "children": [
                {"name": "Shaft", "position": [0, 0.7, 4.6], "scale": [0.35, 0.12, 1.2], "components": [mesh("box", "arrow", cast_shadows=False)]},
                {"name": "TipL", "position": [-0.25, 0.7, 5.35], "rotation": [0, 45, 0], "scale": [0.16, 0.12, 0.8], "components": [mesh("box", "arrow", cast_shadows=False)]},
                {"name": "TipR", "position": [0.25, 0.7, 5.35], "rotation": [0, -45, 0], "scale": [0.16, 0.12, 0.8], "components": [mesh("box", "arrow", cast_shadows=False)]},
            ],
        },
    }


# ---------------------------------------------------------------- levels
# A waypoint: name, (x, z), yaw facing, next waypoint names, soldiers [(x, z, fire_x, fire_z)], move delay.
# Soldiers stand on the ground; a firing position more than 10 units away makes the soldier pace.

def wp(name, x, z, yaw, nxt, soldiers=(), delay=0.0):
    return {"name": name, "x": x, "z": z, "yaw": yaw, "next": list(nxt), "soldiers": list(soldiers), "delay": delay}


LEVELS = {
    # Level 1: gentle. Four waypoints, two or three soldiers each, standing close in the open.
    1: {"escape": (4, 170), "rail": [
        wp("WP1", 0, 0, 0, ["WP2"], [(-6, 24, -8, 27), (7, 28, 9, 31)], delay=0.5),
        wp("WP2", 4, 18, 5, ["WP3"], [(-2, 44, -4, 47), (12, 46, 13, 50)], delay=0.5),
        wp("WP3", 2, 36, -4, ["WP4"], [(-10, 62, -12, 64), (4, 66, 6, 69)], delay=0.5),
        wp("WP4", 6, 54, 0, [], [(-4, 82, -6, 85), (10, 84, 12, 87), (3, 90, 3, 94)]),
    ]},
    # Level 2: the start waypoint has no soldiers; the first fight waits at the second.
    2: {"escape": (-6, 190), "rail": [
        wp("WP1", 0, 0, 0, ["WP2"], [], delay=3.0),
        wp("WP2", -3, 16, -3, ["WP3"], [(-12, 42, -14, 46), (0, 46, 2, 49), (9, 40, 11, 43)], delay=0.5),
        wp("WP3", 2, 34, 4, ["WP4"], [(-6, 62, -8, 66), (8, 60, 10, 64), (16, 68, 15, 72)], delay=0.5),
        wp("WP4", -2, 52, -2, ["WP5"], [(-10, 80, -12, 83), (6, 84, 8, 88)], delay=0.5),
        wp("WP5", 0, 70, 0, [], [(-8, 100, -10, 104), (5, 98, 7, 102), (14, 106, 16, 110)]),
    ]},
    # Level 3: a fork after the first fight; both branches meet at WP5, where the next fight waits.
    3: {"escape": (0, 200), "rail": [
        wp("WP1", 0, 0, 0, ["WP2"], [(-9, 26, -11, 30), (3, 30, 5, 33), (12, 25, 14, 28)], delay=0.5),
        wp("WP2", 0, 16, 0, ["WP3A", "WP3B"], [], delay=0.3),
        wp("WP3A", -9, 30, 10, ["WP5"], [], delay=0.2),
        wp("WP3B", 9, 30, -10, ["WP5"], [], delay=0.2),
        wp("WP5", 0, 46, 0, ["WP6"], [(-12, 72, -14, 76), (0, 78, 2, 81), (10, 70, 12, 74)], delay=0.5),
        wp("WP6", 3, 64, 3, [], [(-8, 92, -10, 96), (4, 96, 6, 99), (14, 90, 16, 94), (-2, 104, -2, 108)]),
    ]},
    # Level 4: six waypoints; some soldiers pace between their spawn point and a distant position.
    4: {"escape": (8, 220), "rail": [
        wp("WP1", 0, 0, 0, ["WP2"], [(-10, 28, 2, 30), (6, 32, 8, 35), (14, 26, 15, 30)], delay=0.5),
        wp("WP2", 3, 18, 3, ["WP3"], [(-8, 48, 5, 50), (10, 50, 12, 54), (0, 56, 0, 59)], delay=0.5),
        wp("WP3", -2, 36, -3, ["WP4"], [], delay=0.5),
        wp("WP4", 0, 52, 0, ["WP5"], [(-12, 80, -1, 82), (4, 84, 6, 87), (14, 78, 16, 81)], delay=0.5),
        wp("WP5", 4, 70, 4, ["WP6"], [(-6, 98, 7, 100), (10, 102, 12, 105), (18, 96, 19, 100)], delay=0.5),
        wp("WP6", 2, 88, 0, [], [(-10, 116, 1, 119), (4, 120, 6, 123), (14, 114, 15, 118), (-2, 126, -2, 130)]),
    ]},
    # Level 5: the first level where a hit sends a soldier running for the escape point.
    5: {"escape": (0, 240), "rail": [
        wp("WP1", 0, 0, 0, ["WP2"], [(-9, 28, -11, 31), (4, 32, 6, 35), (13, 27, 15, 30)], delay=0.5),
        wp("WP2", -3, 16, -2, ["WP3"], [(-12, 46, -14, 50), (0, 50, 2, 53), (9, 44, 11, 47)], delay=0.5),
        wp("WP3", 0, 32, 0, ["WP4"], [], delay=0.3),
        wp("WP4", 3, 46, 3, ["WP5"], [(-8, 74, -10, 78), (6, 78, 8, 81), (16, 72, 18, 76)], delay=0.5),
        wp("WP5", 0, 62, 0, ["WP6"], [(-10, 90, 1, 92), (4, 94, 6, 98), (12, 88, 14, 91)], delay=0.5),
        wp("WP6", -2, 78, -2, ["WP7"], [(-12, 106, -14, 110), (2, 110, 4, 113), (10, 104, 12, 107)], delay=0.5),
        wp("WP7", 2, 94, 0, [], [(-8, 122, -10, 126), (4, 126, 6, 129), (14, 120, 16, 124), (-1, 132, -1, 136)]),
    ]},
}

# ---------------------------------------------------------------- the five places (docs/art.md)
# Each level is a place with its own light, fog, sky and ground; the kit models draw in the
# palette. "houses" line the flanks, "tall" and "low" props fill the space between them and the
# firing lanes, "backdrop" closes the far end beyond the escape point.
THEMES = {
    1: {"theme": "desert town", "sun": ("#fff1d8", 1.15, (48, 35)), "ambient": "#8a7f70", "fog": ("#e2d6bd", 0.004),
        "sky": "sky_desert", "sky_colors": ("#3f78c8", "#e6d9bd", "#b59f78"), "ground": "ground_sand", "road": "ground_dirt",
        "houses": ["house_small", "house_gable", "house_shop", "house_small", "house_gable"], "street": 24,
        "tall": ["tree_palm", "tree_palm", "wall_broken", "tree_palm", "rock_large"],
        "low": ["barrel_red", "crate", "wreck_car_white", "rock_small", "crate_small", "sandbags"],
        "backdrop": ("hills", "ground_sand")},
    2: {"theme": "snowy base", "sun": ("#f4f6ff", 0.95, (22, 20)), "ambient": "#8c96a8", "fog": ("#d4dce6", 0.010),
        "sky": "sky_snow", "sky_colors": ("#7d97b3", "#dfe6ee", "#c7ced8"), "ground": "ground_snow", "road": "ground_concrete",
        "houses": ["house_block", "house_small", "house_small"], "street": 26,
        "tall": ["tree_pine", "tree_pine", "fence_metal", "wreck_truck", "tree_pine"],
        "low": ["barrel_green", "crate", "barrel_green", "rock_small", "crate_small", "sandbags"],
        "backdrop": ("hills", "ground_snow")},
    3: {"theme": "harbour at dusk", "sun": ("#ffb36b", 1.0, (6, 70)), "ambient": "#4a4f6e", "fog": ("#b9857a", 0.008),
        "sky": "sky_dusk", "sky_colors": ("#2b3a66", "#f09a5c", "#4a3a3c"), "ground": "ground_concrete", "road": "ground_asphalt",
        "houses": ["house_gable", "house_shop", "house_gable", "house_block"], "street": 24,
        "tall": ["lamp_post", "wall_brick", "wreck_truck", "lamp_post"],
        "low": ["crate", "crate_small", "barrel_red", "crate", "barrel_green", "sandbags"],
        "backdrop": ("warehouses", None), "water": -1, "lamps": True},
    4: {"theme": "jungle camp", "sun": ("#fff0cc", 1.05, (60, -30)), "ambient": "#5e6e58", "fog": ("#aebfa4", 0.012),
        "sky": "sky_jungle", "sky_colors": ("#4f86b8", "#cfe0d2", "#4e5e3c"), "ground": "ground_grass", "road": "ground_dirt",
        "houses": ["house_small", "tree_broadleaf", "tree_palm", "house_small", "tree_broadleaf"], "street": 22,
        "tall": ["tree_broadleaf", "tree_palm", "tree_broadleaf", "wreck_truck", "rock_large", "tree_palm"],
        "low": ["sandbags", "crate", "rock_small", "crate_small", "rock_flat", "barrel_green"],
        "backdrop": ("hills", "ground_grass")},
    5: {"theme": "city block", "sun": ("#fff6e6", 1.1, (35, -60)), "ambient": "#6f7480", "fog": ("#c9cfd6", 0.006),
        "sky": "sky_city", "sky_colors": ("#5f7fa6", "#c9cfd6", "#5a5c60"), "ground": "ground_concrete", "road": "ground_asphalt",
        "houses": ["house_block", "house_shop", "house_block", "house_gable", "house_shop"], "street": 24,
        "tall": ["lamp_post", "wall_straight", "wreck_truck", "lamp_post", "wall_broken"],
        "low": ["wreck_car", "barrel_red", "crate", "wreck_car_white", "crate_small", "sandbags"],
        "backdrop": ("towers", None)},
}

# Levels 8 to 10 of the mission, after the wave levels (tools/make_rail.py).
LEVELS.update(make_rail.rail_levels(wp, LEVELS[5]["rail"]))
THEMES.update(make_rail.THEMES)


def model_bounds(name):
    """The box around a kit model's vertices, read from its committed glTF file."""
    if name not in _BOUNDS:
        with open(os.path.join(ROOT, "content", "models", name + ".glb"), "rb") as f:
            data = f.read()
        n = struct.unpack("<I", data[12:16])[0]
        doc = json.loads(data[20:20 + n])
        lo, hi = [1e9] * 3, [-1e9] * 3
        for m in doc["meshes"]:
            for prim in m["primitives"]:
                acc = doc["accessors"][prim["attributes"]["POSITION"]]
                lo = [min(a, b) for a, b in zip(lo, acc["min"])]
                hi = [max(a, b) for a, b in zip(hi, acc["max"])]
        _BOUNDS[name] = (tuple(lo), tuple(hi))
    return _BOUNDS[name]


_BOUNDS = {}


# What each kit model is made of, for the dust a round throws off it (the palette material says
# nothing); models not listed take their material's surface.
KIT_SURFACES = (("house_small", "plaster"), ("house_shop", "plaster"), ("house_gable", "brick"), ("house_block", "concrete"),
                ("wall_brick", "brick"), ("wall_", "concrete"), ("sandbags", "sand"), ("crate", "wood"), ("fence_wood", "wood"),
                ("tree_", "wood"), ("rock_", "stone"), ("barrel", "metal"), ("wreck_", "metal"), ("fence_metal", "metal"),
                ("lamp_post", "metal"))


# Kit models with a far form (MODEL_far).
FAR_FORMS = ("house_", "sandbags", "wreck_")


def kit(name, model, pos, rot_y=0.0, scale=(1, 1, 1), collide=True, material="palette"):
    """A kit model standing on `pos`; its box collider (the model's bounds) stops rounds."""
    lo, hi = model_bounds(model)
    o = {"name": name, "tag": "environment", "position": [round(v, 3) for v in pos], "rotation": [0, round(rot_y, 3), 0],
         "components": [mesh(model, material, static=True)]}
    if model.startswith(FAR_FORMS) and not model.endswith("_far"):
        # Beyond 60 m (as the wide view sees it) the far form is drawn: same outline, fewer faces.
        o["components"][0]["fields"].update({"far_mesh": model + "_far", "far_distance": 60})
    surface = next((s for prefix, s in KIT_SURFACES if model.startswith(prefix)), None)
    if collide and surface and material == "palette":
        o["components"].append({"type": "scenery_hit", "fields": {"surface": surface}})
    if tuple(scale) != (1, 1, 1):
        o["scale"] = list(scale)
    if collide:
        size = [round(hi[a] - max(lo[a], 0.0 if a == 1 else lo[a]), 3) for a in range(3)]
        centre = [round((hi[a] + max(lo[a], 0.0 if a == 1 else lo[a])) / 2, 3) for a in range(3)]
        o["components"].append({"type": "BoxCollider", "fields": {"size": size, "center": centre}})
    return o


def world_bounds(o):
    """Axis-aligned world bounds of a scenery object: a kit model's box, turned and scaled."""
    comp = next(c for c in o["components"] if c["type"] == "MeshRenderer")
    name = comp["fields"]["mesh"]
    if name in ("box", "cube"):
        lo, hi = (-0.5, -0.5, -0.5), (0.5, 0.5, 0.5)
    else:
        lo, hi = model_bounds(name)
    s = o.get("scale", [1, 1, 1])
    a = math.radians(o.get("rotation", [0, 0, 0])[1])
    c, sn = math.cos(a), math.sin(a)
    xs, zs = [], []
    for lx in (lo[0] * s[0], hi[0] * s[0]):
        for lz in (lo[2] * s[2], hi[2] * s[2]):
            xs.append(lx * c + lz * sn)
            zs.append(-lx * sn + lz * c)
    p = o["position"]
    return ((p[0] + min(xs), p[1] + lo[1] * s[1], p[2] + min(zs)), (p[0] + max(xs), p[1] + hi[1] * s[1], p[2] + max(zs)))


def hash01(*k):
    h = 2166136261
    for v in k:
        for ch in str(v):
            h = ((h ^ ord(ch)) * 16777619) & 0xffffffff
    return (h >> 8) / float(1 << 24)


def firing_positions(sx, sz, fx, fz):
    """The designer's firing position and its mirror across the soldier's spot; one is picked at random."""
    if math.hypot(fx - sx, fz - sz) > 10:  # a pacer: the other spot lies on the same side
        return [(fx, fz), (sx + (fx - sx) * 0.9, fz + 1.5)]
    return [(fx, fz), (sx - (fx - sx), fz)]


def placeholder_yaw(sx, sz, wx, wz):
    return math.degrees(math.atan2(wx - sx, wz - sz))


def sight_lines(rail, escape):
    """Every line the player must see along: from each waypoint's eye to its soldiers' heads,
    their firing positions and every tenth of their escape runs."""
    out = []
    for w in rail:
        eye = (w["x"], EYE, w["z"])
        for i, (sx, sz, fx, fz) in enumerate(w["soldiers"]):
            spots = firing_positions(sx, sz, fx, fz)
            pts = [((sx, HEAD, sz), f"soldier {i + 1}")] + [((px, HEAD, pz), f"firing position of soldier {i + 1}") for (px, pz) in spots]
            for k in range(1, 11):  # the escape run from wherever the soldier stands
                for (ox, oz) in [(sx, sz), *spots]:
                    t = k / 10.0
                    pts.append(((ox + (escape[0] - ox) * t, HEAD, oz + (escape[1] - oz) * t), f"escape run of soldier {i + 1}"))
            out.extend((w, eye, p, what) for p, what in pts)
    return out


def walk_paths(rail, escape):
    """Ground paths (x, z segments) that must stay free: the rail and the street on to the escape
    gate, and every soldier's walk to its firing positions and its run to the escape point."""
    out = [((a["x"], a["z"]), (escape[0], escape[1])) for a in rail[-1:]]
    for a in rail:
        out.extend(((a["x"], a["z"]), (nb["x"], nb["z"])) for n in a["next"] for nb in rail if nb["name"] == n)
        for (sx, sz, fx, fz) in a["soldiers"]:
            for spot in [(sx, sz), *firing_positions(sx, sz, fx, fz)]:
                out.append(((sx, sz), spot))
                out.append((spot, escape))
    return out


def seg_dist(p, a, b):
    ax, az, bx, bz = a[0], a[1], b[0], b[1]
    dx, dz = bx - ax, bz - az
    L = dx * dx + dz * dz
    t = 0.0 if L < 1e-9 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - az) * dz) / L))
    return math.hypot(p[0] - ax - dx * t, p[1] - az - dz * t)


def scenery_for(level, rail, escape):
    """The place of the level, built from the kit: houses along both flanks, tall props wherever
    they leave every sight line open, low cover (below the eyes) anywhere off the walking paths,
    sandbags in front of each soldier (low enough to leave the head in view) and a backdrop."""
    th = THEMES[level]
    zmax = escape[1]
    lines = sight_lines(rail, escape) + make_rail.extra_sight_lines(level, rail, EYE, HEAD)
    paths = walk_paths(rail, escape) + make_rail.extra_paths(level)
    placed = []   # (lo, hi) footprints already taken
    objs = []

    def fits(o, path_margin=1.6):
        lo, hi = world_bounds(o)
        pad = 0.35
        plo, phi = (lo[0] - pad, lo[1], lo[2] - pad), (hi[0] + pad, hi[1], hi[2] + pad)
        # A line is blocked only by what rises above its lower end (a barrel's line runs low).
        if any(hi[1] > min(eye[1], p[1]) - 0.2 and seg_box_hit(eye, p, plo, phi) for (_, eye, p, _) in lines):
            return False
        for (a, b) in paths:
            cx, cz = (lo[0] + hi[0]) / 2, (lo[2] + hi[2]) / 2
            if seg_dist((cx, cz), a, b) < math.hypot(hi[0] - lo[0], hi[2] - lo[2]) / 2 + path_margin:
                return False
        return not any(lo[0] < q[1][0] + 0.3 and hi[0] > q[0][0] - 0.3 and lo[2] < q[1][2] + 0.3 and hi[2] > q[0][2] - 0.3 for q in placed)

    def put(o):
        objs.append(o)
        placed.append(world_bounds(o))
        return o

    # Cover in front of each soldier: sandbags a couple of metres toward the player.
    n = 0
    for w in rail:
        for (sx, sz, fx, fz) in w["soldiers"]:
            n += 1
            dx, dz = w["x"] - sx, w["z"] - sz
            d = math.hypot(dx, dz)
            put(kit(f"Sandbags{n}", "sandbags", (sx + dx / d * 2.2, 0, sz + dz / d * 2.2), placeholder_yaw(sx, sz, w["x"], w["z"])))
    # Houses on both flanks facing the street; pushed back where a sight line needs the room.
    k = 0
    water = th.get("water")
    for side in (-1, 1):
        if side == water:
            continue  # the quay: open water beyond the street's edge
        z = -10.0
        while z < zmax + 12:
            k += 1
            model = th["houses"][k % len(th["houses"])]
            lo, hi = model_bounds(model)
            width = hi[0] - lo[0]
            done = False
            for back in (0, 5, 10, 15):
                x_in = th["street"] + back + 3 * hash01(level, k, "x")
                o = kit(f"House{k}", model, (side * (x_in + hi[2]), 0, z + width / 2), -side * 90 + (hash01(level, k) - 0.5) * 6)
                if fits(o, 0.5):
                    put(o)
                    done = True
                    break
            z += (width if done else 6) + 2 + 4 * hash01(level, k, "gap")
    # Tall props (above the eyes) where every sight line stays open.
    i = 0
    for zi in range(-2, int(zmax) + 10, 7):
        for side in (-1, 1):
            i += 1
            model = th["tall"][i % len(th["tall"])]
            x = side * (8 + (th["street"] - 10) * hash01(level, i, "tx"))
            o = kit(f"{model.title().replace('_', '')}{i}", model, (x, 0, zi + 4 * hash01(level, i, "tz")), hash01(level, i, "r") * 360
                    if not model.startswith(("wall", "fence", "lamp")) else -side * 90)
            if model.startswith("rock"):
                o["position"][1] = -0.3
            if fits(o):
                put(o)
                if model == "lamp_post":
                    g = kit(f"LampGlass{i}", "lamp_post_glass", o["position"], o["rotation"][1], collide=False, material="lamp_glow")
                    g["tag"] = "Untagged"
                    objs.append(g)
    # Low props (below the eyes) off the walking paths, thicker near the street's edges.
    j = 0
    for zi in range(-4, int(zmax) + 10, 5):
        for side in (-1, 1):
            j += 1
            if hash01(level, j, "keep") < 0.35:
                continue
            model = th["low"][j % len(th["low"])]
            x = side * (4 + (th["street"] - 5) * hash01(level, j, "lx"))
            o = kit(f"{model.title().replace('_', '')}{j}", model, (x, 0, zi + 3 * hash01(level, j, "lz")), hash01(level, j, "r") * 360)
            if model.startswith("rock"):
                o["position"][1] = -0.15
            if fits(o):
                put(o)
    # The far end: hills, a skyline of towers or a row of warehouses beyond the escape point
    # (the far form of the block: it is never seen from nearer than about 40 m).
    kind, ground = th["backdrop"]
    b = 0
    for x in range(-150, 151, 30 if kind == "hills" else 22 if kind == "towers" else 24):
        b += 1
        if kind == "hills":
            o = kit(f"Backdrop{b}", "ground_hills", (x, -1.0, zmax + 62 + 8 * hash01(level, b)), b * 77 % 360,
                    scale=(1.6, 4.5 + 3 * hash01(level, b, "h"), 1.6), collide=False, material=ground)
        elif kind == "towers":
            o = kit(f"Backdrop{b}", "house_block_far", (x, 0, zmax + 48 + 10 * hash01(level, b)), 180, scale=(1.4, 1.6 + 1.6 * hash01(level, b, "h"), 1.3))
        else:
            o = kit(f"Backdrop{b}", "house_block_far", (x, 0, zmax + 44), 180, scale=(2.2, 0.8, 1.6))
        objs.append(o)
    # One wall of the backdrop stops the rounds that fly past everything.
    objs.append({"name": "Ridge", "tag": "environment", "position": [0, 8, zmax + 45], "scale": [300, 16, 4], "components": [{"type": "BoxCollider"}]})
    return objs


def seg_box_hit(p0, p1, bmin, bmax):
    """Whether the segment p0-p1 passes through the box (slab test)."""
    t0, t1 = 0.0, 1.0
    for a in range(3):
        d = p1[a] - p0[a]
        if abs(d) < 1e-9:
            if p0[a] < bmin[a] or p0[a] > bmax[a]:
                return False
            continue
        ta, tb = (bmin[a] - p0[a]) / d, (bmax[a] - p0[a]) / d
        if ta > tb:
            ta, tb = tb, ta
        t0, t1 = max(t0, ta), min(t1, tb)
        if t0 > t1:
            return False
    return True


def scenery_boxes(objs):
    """Axis-aligned world bounds of the scenery that can stand in a line of sight."""
    out = []
    for o in objs:
        if not any(c["type"] == "MeshRenderer" for c in o.get("components", [])):
            (x, y, z), (sx, sy, sz) = o["position"], o.get("scale", [1, 1, 1])
            out.append((o["name"], (x - sx / 2, y - sy / 2, z - sz / 2), (x + sx / 2, y + sy / 2, z + sz / 2)))
            continue
        lo, hi = world_bounds(o)
        out.append((o["name"], lo, hi))
    return out


def check_level(level, rail, escape, objs):
    problems = []
    boxes = scenery_boxes(objs)
    for (w, eye, p, what) in sight_lines(rail, escape) + make_rail.extra_sight_lines(level, rail, EYE, HEAD):
        dx, dy, dz = p[0] - w["x"], p[1] - EYE, p[2] - w["z"]
        yaw = math.degrees(math.atan2(dx, dz)) - w["yaw"]
        pitch = math.degrees(math.atan2(dy, math.hypot(dx, dz)))
        # A launcher stands off to the side on purpose: only its line must stay open.
        if (abs(yaw) > VIEW_YAW or abs(pitch) > VIEW_PITCH) and not what.startswith("attacker"):
            problems.append(f"level {level} {w['name']}: {what} outside the view (yaw {yaw:.1f}, pitch {pitch:.1f})")
        for name, lo, hi in boxes:
            if seg_box_hit(eye, p, lo, hi):
                problems.append(f"level {level} {w['name']}: {what} hidden by {name}")
    return problems


def environment(level):
    spec = LEVELS[level]
    rail, escape = spec["rail"], spec["escape"]
    names = [w["name"] for w in rail]
    objs = scenery_for(level, rail, escape)
    problems = check_level(level, rail, escape, objs)
    if problems:
        sys.exit("\n".join(sorted(set(problems))))
    if not 4 <= len(rail) <= 7:
        sys.exit(f"level {level}: {len(rail)} waypoints")

    waypoints, enemies = [], []
    for w in rail:
        slots = []
        for i, (sx, sz, fx, fz) in enumerate(w["soldiers"]):
            pname = f"{w['name']}_E{i + 1}"
            slots.append(f"Enemies/{pname}")
            yaw = placeholder_yaw(sx, sz, w["x"], w["z"])
            # The firing position is a child marker, placed in world terms.
            c, s = math.cos(math.radians(-yaw)), math.sin(math.radians(-yaw))
            markers = []
            for k, (px, pz) in enumerate(firing_positions(sx, sz, fx, fz)):
                lx, lz = (px - sx) * c + (pz - sz) * -s, (px - sx) * s + (pz - sz) * c
                markers.append({"name": f"FirePos{k + 1}", "position": [round(lx, 3), 0, round(lz, 3)]})
            enemies.append({"name": pname, "position": [sx, 0, sz], "rotation": [0, yaw, 0], "children": markers})
        nxt = [f"Waypoints/{n}" for n in w["next"]] or [None]
        waypoints.append({
            "name": w["name"], "position": [w["x"], 0, w["z"]], "rotation": [0, w["yaw"], 0],
            "components": [
                {"type": "AMBWaypoint", "fields": {"nextWaypoint": nxt, "enemies": slots, "waitForEnemies": True,
                                                   "lookAtEnemies": True, "removeEnemiesDelay": 0, "moveDelay": w["delay"],
                                                   "turnSpeed": 100}},
                # The designer's preview camera; the waypoint switches it off when the level starts.
                {"type": "Camera", "enabled": False, "fields": {"field_of_view": 60}},
            ],
            "children": [{"name": "Marker", "position": [0, 0.02, 0], "scale": [0.8, 0.02, 0.8], "components": [mesh("cylinder", "dirt_road", cast_shadows=False)]}],
        })
    has_fork = any(len(w["next"]) > 1 for w in rail)
    th = THEMES[level]
    sun_color, sun_intensity, (sun_x, sun_y) = th["sun"]
    top, horizon, bottom = th["sky_colors"]
    look = {"fog": True, "fog_mode": "exponential", "fog_color": th["fog"][0], "fog_density": th["fog"][1],
            "ambient_light": th["ambient"], "ambient_intensity": 1, "skybox": th["sky"],
            "sky_top": top, "sky_horizon": horizon, "sky_bottom": bottom}
    lights = [{"name": "Sun", "rotation": [sun_x, sun_y, 0], "components": [
        {"type": "Light", "fields": {"type": "directional", "intensity": sun_intensity, "color": sun_color, "shadows": "soft"}}]}]
    if th.get("lamps"):
        # The first lamps along the quay are lit (the renderer takes the sun and three more lights).
        lamps = sorted((o for o in objs if o["name"].startswith("LampPost")), key=lambda o: o["position"][2])[:3]
        for n, o in enumerate(lamps):
            a = math.radians(o["rotation"][1])
            x, z = o["position"][0] + 1.15 * math.sin(a), o["position"][2] + 1.15 * math.cos(a)
            lights.append({"name": f"LampLight{n + 1}", "position": [round(x, 3), 4.6, round(z, 3)], "components": [
                {"type": "Light", "fields": {"type": "point", "intensity": 1.6, "color": "#ffc870", "range": 14}}]})
    # The ground: 20 m tiles, flat around the firing lanes, rolling and hilly toward the flanks,
    # the road's surface down the middle, water on a harbour's quay side.
    tiles = []
    zmax = escape[1]
    for cz in range(-30, int(zmax) + 91, 20):
        for cx in (0, -15, 15, -35, 35, -55, 55, -75, 75):
            ax = abs(cx)
            model = "ground_flat" if ax <= 35 else "ground_rolling" if ax <= 55 else "ground_hills"
            material = th["road"] if cx == 0 else th["ground"]
            y = 0
            if th.get("water") and cx * th["water"] >= 35:
                model, material, y = "ground_flat", "water_dusk", -0.6
            rot = (cx * 7 + cz * 13) % 4 * 90
            tile = {"name": f"Tile{len(tiles) + 1}", "position": [cx, y, cz], "rotation": [0, 0 if cx == 0 else rot, 0],
                    "components": [mesh(model, material, cast_shadows=False, static=True)]}
            if cx == 0:
                tile["scale"] = [0.5, 1, 1]  # the road: 10 m wide
            tiles.append(tile)
    env = {
        "name": f"EnvLevel{level}", "tag": "env",
        "components": [
            {"type": "array_start_pos"},
            {"type": "RenderSettingsOverride", "fields": {"values": look}},
            {"type": "AMBGameController", "fields": {
                "escapePoint": "EscapePoint", "bulletHole": "template:bullet_hole", "bulletHoleParticles": "template:bullet_dust",
                "currentWaypoint": "Waypoints/WP1", "waypointArrow": "template:waypoint_arrow" if has_fork else None,
                "waypoints": [f"Waypoints/{n}" for n in names], "startDelay": 1, "soundSourceTag": "Sound"}},
        ],
        "children": [
            *lights,
            {"name": "Ground", "tag": "environment", "position": [0, 0, 0],
             "components": [{"type": "BoxCollider", "fields": {"size": [220, 0.1, zmax + 130], "center": [0, -0.05, (zmax + 50) / 2]}}],
             "children": tiles},
            {"name": "Scenery", "children": objs},
            {"name": "Waypoints", "children": waypoints},
            {"name": "Enemies", "children": enemies},
            {"name": "EscapePoint", "position": [escape[0], 0, escape[1]], "children": [
                {"name": "GatePostL", "tag": "environment", "position": [-3, 2, 0], "scale": [0.6, 4, 0.6], "components": [mesh("box", "gate"), {"type": "BoxCollider"}]},
                {"name": "GatePostR", "tag": "environment", "position": [3, 2, 0], "scale": [0.6, 4, 0.6], "components": [mesh("box", "gate"), {"type": "BoxCollider"}]},
                {"name": "GateBeam", "tag": "environment", "position": [0, 4.2, 0], "scale": [6.6, 0.5, 0.6], "components": [mesh("box", "gate"), {"type": "BoxCollider"}]}]},
        ],
    }
    return make_rail.dress(env, level, rail, sys.modules[__name__])


# ---------------------------------------------------------------- the gameplay scene "1"

def hud_canvas():
    gui = "HUD"
    panel = "HUDCanvas/IngamePanel"

    def click(method, target=gui, component="InGameGUI", arg=None):
        c = {"target": target, "method": method, "component": component}
        if arg is not None:
            c["arg"] = arg
        return c

    ingame = {"name": "IngamePanel", "components": [rect((0, 0), (1, 1), (0, 0))], "children": [
        button("ButtonPause", (1, 1), (-60, -50), (90, 70), "II", [click("paused_btn_pressed")], color="#3a3f4a"),
        button("ButtonZoom", (1, 0.5), (-80, 40), (130, 90), "ZOOM", [{"target": f"{panel}/ButtonZoom", "method": "IsPressed", "component": "ContinuesZoomPressed"}], color="#2d6cdf",
               extra=[{"type": "ContinuesZoomPressed"}]),
        button("ButtonSlowmo", (0, 0.5), (80, 40), (130, 80), "SLOW", [click("use_slowmo")], color="#7b4fc4"),
        {"name": "ClipCount", "components": [rect((0, 0), (0, 0), (200, 40), (130, 110)), text("", 30, "#ffe9a8", "middle_left")]},
        {"name": "HealthBack", "components": [rect((0.5, 1), (0.5, 1), (360, 22), (0, -30)), image([0.1, 0.1, 0.1, 0.7])], "children": [
            {"name": "Health", "components": [rect((0, 0), (1, 1), (0, 0)), image("#2fb84a", type="filled", fill_method="horizontal", fill_amount=1)]}]},
        # The mission's kill figure, top left: it follows every soldier that falls.
        {"name": "Kills", "components": [rect((0, 1), (0, 1), (260, 44), (150, -40))], "children": [
            {"name": "Label", "components": [rect((0, 0), (0.5, 1), (0, 0)), text("KILLS", 26, "#c9d2c2", "middle_left")]},
            {"name": "Value", "components": [rect((0.5, 0), (1, 1), (0, 0)), text("0", 34, "#ffffff", "middle_left")]}]},
        {"name": "Headshot", "active": False, "components": [rect((0.5, 0.5), (0.5, 0.5), (400, 60), (0, 150)), text("HEADSHOT!", 44, "#ffcf33")]},
        {"name": "MissLife", "active": False, "components": [rect((0.5, 0.5), (0.5, 0.5), (400, 60), (0, 210)), text("CIVILIAN HIT", 36, "#ff5a4a")]},
        {"name": "Cross", "active": False, "components": [rect((0.5, 0.5), (0.5, 0.5), (60, 60)), text("X", 48, "#ff3030")]},
    ]}
    ingame["components"][0]["fields"]["size_delta"] = [0, 0]
    start = {"name": "StartPanel", "components": [rect((0, 0), (1, 1), (0, 0)), image([0, 0, 0, 0.55], raycast=True)], "children": [
        {"name": "Title", "components": [rect((0.5, 0.5), (0.5, 0.5), (900, 70), (0, 130)), text("Clear every waypoint. Let none escape.", 40)]},
        {"name": "Hint", "components": [rect((0.5, 0.5), (0.5, 0.5), (900, 50), (0, 70)), text("Drag to aim - ZOOM or Z for the scope - tap to fire", 26, "#d8d8d8")]},
        # A wave level's briefing, shown instead when the level brings the rifle rig (game_starter).
        {"name": "WaveTitle", "active": False, "components": [rect((0.5, 0.5), (0.5, 0.5), (900, 70), (0, 130)), text("Hold the post. Survive every wave.", 40)]},
        {"name": "WaveHint", "active": False, "components": [rect((0.5, 0.5), (0.5, 0.5), (900, 50), (0, 70)), text("Drag to look - SCOPE or Z for the scope - hold FIRE or F", 26, "#d8d8d8")]},
        # The start tap also gives the radio its orders: "open fire", and once that line is over
        # (the cue player queues it) "shoot for the head".
        button("ButtonStart", (0.5, 0.5), (0, -60), (280, 90), "START", [
            {"target": "GameStarter", "method": "start_the_game", "component": "game_starter"},
            {"target": "InteractiveSound", "method": "play_open_fire", "component": "interactive_sound_player"},
            {"target": "InteractiveSound", "method": "play_shoot_for_head", "component": "interactive_sound_player"}],
            color="#2f9e4a", label_size=36),
    ]}
    pause = {"name": "PausePanel", "active": False, "components": [rect((0, 0), (1, 1), (0, 0)), image([0, 0, 0, 0.6], raycast=True)], "children": [
        {"name": "Title", "components": [rect((0.5, 0.5), (0.5, 0.5), (600, 70), (0, 160)), text("PAUSED", 48)]},
        button("ButtonResume", (0.5, 0.5), (0, 50), (300, 80), "RESUME", [click("resume_pressed")], color="#2f9e4a"),
        button("ButtonRestart", (0.5, 0.5), (0, -50), (300, 80), "RESTART", [click("restart_btn_pressed")], color="#c08a2a"),
        button("ButtonHome", (0.5, 0.5), (0, -150), (300, 80), "HOME", [click("home_btn_pressed")], color="#a53a3a"),
    ]}
    loading = {"name": "Loading", "active": False, "components": [
        rect((0, 0), (1, 1), (0, 0)), image([0.05, 0.05, 0.07, 1], raycast=True),
        {"type": "loading_text", "fields": {"percentage_loaded": "HUDCanvas/Loading/Percent", "loading_bar": "HUDCanvas/Loading/BarBack/Bar"}}],
        "children": [
            {"name": "Title", "components": [rect((0.5, 0.5), (0.5, 0.5), (600, 60), (0, 60)), text("LOADING", 40)]},
            {"name": "Percent", "components": [rect((0.5, 0.5), (0.5, 0.5), (300, 40), (0, -70)), text("0 %", 28)]},
            {"name": "BarBack", "components": [rect((0.5, 0.5), (0.5, 0.5), (600, 20), (0, -20)), image([0.2, 0.2, 0.2, 1])], "children": [
                {"name": "Bar", "components": [rect((0, 0), (1, 1), (0, 0)), image("#2fb84a", type="filled", fill_method="horizontal", fill_amount=0)]}]},
        ]}
    success = {"template": "result_success", "name": "LevelSuccessPanel",
               "override": make_panels.hud_overrides(make_panels.HUD_CLICKS["result_success"], gui)}
    fail = {"template": "result_fail", "name": "LevelFailPanel",
            "override": make_panels.hud_overrides(make_panels.HUD_CLICKS["result_fail"], gui)}
    # The item store and its not-enough-coins panel, over the play and result panels; the store
    # freezes time while it is open.
    store = {"template": "item_store_panel", "name": "Store", "override": {"": {"components": [
        {"type": "store_selection", "fields": {"nec_panel": "HUDCanvas/NotEnoughCoins"}}]}}}
    nec = {"template": "nec_panel", "name": "NotEnoughCoins"}
    # The result panels sit above the play panels and below the loading screen their buttons open.
    # A portrait screen covers everything with the request to turn the phone.
    return {"name": "HUDCanvas", "components": [{"type": "Canvas", "fields": {"reference_resolution": [1280, 720], "match_width_or_height": 0.5, "sorting_order": 1}},
                                                {"type": "language_texts"}],
            "children": [ingame, pause, start, success, fail, store, nec, loading, make_menus.turn_phone("HUDCanvas")]}


# The scope's lens picture, in canvas units: about 900 pixels across on a 2400x1080 phone. The
# lens picture fills its square (ring, vignette and edge shade drawn in it); black panels cover
# the rest of any screen. SCOPE_GLASS is the clear middle's share of the picture's side, where the
# lens ring's inner edge lies (25 of its 1024 pixels from each side).
SCOPE_LENS = 560
SCOPE_GLASS = (25 / 1024, 1 - 2 * 25 / 1024)


def scope_view():
    half, panel = SCOPE_LENS / 2, (2600 - SCOPE_LENS) / 2
    black = [("Top", (2600, panel), (0, half + panel / 2)), ("Bottom", (2600, panel), (0, -half - panel / 2)),
             ("Left", (panel, SCOPE_LENS), (-half - panel / 2, 0)), ("Right", (panel, SCOPE_LENS), (half + panel / 2, 0))]
    return [{"name": "Lens", "components": [rect((0.5, 0.5), (0.5, 0.5), (SCOPE_LENS, SCOPE_LENS)), image("#ffffff", sprite="scope_lens")]},
            {"name": "Reticle", "components": [rect((0.5, 0.5), (0.5, 0.5), (SCOPE_LENS, SCOPE_LENS)), image("#ffffff", sprite="scope_reticle")]},
            *[{"name": f"Black{n}", "components": [rect((0.5, 0.5), (0.5, 0.5), size, pos), image("#000000")]} for n, size, pos in black]]


def game_canvas():
    ammo = [{"name": f"Bullet{i + 1}", "components": [rect((0, 0), (0, 0), (14, 40), (40 + i * 20, 60)), image("#e0b040"),
                                                       {"type": "Animation", "fields": {"clips": ["AmmoShoot", "AmmoReload"], "play_automatically": False}}]}
            for i in range(10)]
    return {"name": "GameCanvas", "components": [{"type": "Canvas", "fields": {"reference_resolution": [1280, 720], "match_width_or_height": 0.5, "sorting_order": 0}},
                                                 {"type": "language_texts"}],
            "children": [
                {"name": "HurtEffect", "components": [rect((0, 0), (1, 1), (0, 0)), image([0.8, 0.05, 0.05, 0.35], sprite="hurt_edges")]},
                # The scope's recoil animator sits on the scope panel's parent, where the shot looks for it.
                {"name": "ScopeParent", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0)),
                                                       {"type": "Animator", "enabled": False, "fields": {"controller": "scope"}}], "children": [
                    {"name": "Scope", "active": False, "components": [rect((0.5, 0.5), (0.5, 0.5), (2600, 2600))],
                     "children": scope_view()},
                    {"name": "Unscope", "components": [rect((0.5, 0.5), (0.5, 0.5), (120, 120)), image("#ffffff", sprite="scope_marker")]},
                ]},
                {"name": "PlayerInterface", "components": [rect((0, 0), (1, 1), (0, 0))], "children": [
                    {"name": "Crosshair", "components": [rect((0, 0), (0, 0), (40, 40), (640, 360)), image("#ffffff", sprite="crosshair")]},
                ]},
                # Shown briefly when a round strikes a soldier.
                {"name": "HitMarker", "tag": "hit_marker", "components": [rect((0.5, 0.5), (0.5, 0.5), (64, 64)), image("#ffffff", sprite="hit_marker"),
                                                                         {"type": "hit_marker", "fields": {"show_time": 0.3}}]},
                {"name": "Targeter", "components": [rect((0.5, 0.5), (0.5, 0.5), (70, 70)), image("#ff4a3a", sprite="targeter")], "children": [
                    {"name": "EscapingText", "active": False, "components": [rect((0.5, 0.5), (0.5, 0.5), (300, 40), (0, 60)), text("ESCAPING!", 30, "#ff4a3a")]}]},
                {"name": "AmmoDisplay", "components": [rect((0, 0), (0, 0), (0, 0)), {"type": "ammo_created", "fields": {
                    "ammo_sprite": [f"Player/GameCanvas/AmmoDisplay/Bullet{i + 1}" for i in range(10)]}}], "children": ammo},
                {"name": "ReloadText", "active": False, "components": [rect((0.5, 0), (0.5, 0), (400, 50), (0, 110)), text("RELOADING", 34, "#ffcf33")]},
                button("ButtonFire", (1, 0), (-110, 110), (150, 150), "FIRE", [{"target": "HUD", "method": "DoShoot", "component": "InGameGUI"}], color="#c23b3b", label_size=32),
                button("ButtonReload", (1, 0), (-280, 90), (140, 80), "RELOAD", [], color="#3a3f4a"),
                hide_button(),
            ]}


def player_rig():
    # The wide view rides on the scope: both look where the player aims, so the scope's lens and
    # its marker stay at the centre of the screen, where the scope camera's centre ray goes.
    main_camera = {"name": "Main Camera", "tag": "MainCamera", "components": [
        {"type": "Camera", "fields": {"field_of_view": 60, "clear_flags": "skybox", "far_clip_plane": 600, "culling_mask": ~(1 << RIG_LAYER)}},
        {"type": "AudioListener"},
        # The clicks and menu effects of the HUD and the result panels.
        {"type": "AudioSource", "fields": {"play_on_awake": False, "volume": 1}},
        {"type": "AudioPause", "fields": {"isMusic": False}},
        {"type": "play_fxx", "fields": {
            "click": "sfx_click", "air_strike_sound": "sfx_air_strike", "request_air_strike": "voice_request_air_strike",
            "open_fire": "voice_open_fire", "mission_accomplish": "voice_mission_accomplish",
            "under_heavy_fire": "voice_under_heavy_fire", "player_killed": "voice_player_killed",
            "play_sound": "sfx_button", "LockSound": "sfx_lock"}}]}
    cams = [
        {"name": "ScopeCamera", "position": [0, EYE, 0], "components": [
            # Zoomed, only the lens shows the world: the overlay's black hides the rest.
            {"type": "Camera", "enabled": False, "fields": {"field_of_view": 60, "depth": 1, "clear_flags": "skybox", "far_clip_plane": 900, "culling_mask": ~(1 << RIG_LAYER),
                                                          "lens": "Player/GameCanvas/ScopeParent/Scope/Lens",
                                                          "lens_rect": [round(SCOPE_GLASS[0], 4), round(SCOPE_GLASS[0], 4), round(SCOPE_GLASS[1], 4), round(SCOPE_GLASS[1], 4)],
                                                          "covers_below": True}},
            # The heat view of a night level; the controller switches it on with the scope.
            {"type": "ThermalVision", "enabled": False}],
         "children": [main_camera]},
    ]
    return {
        "name": "Player", "tag": "Player",
        "components": [
            {"type": "AMBPlayer", "fields": {
                "scopeCamera": "Player/ScopeCamera", "scope": "Player/GameCanvas/ScopeParent/Scope",
                "unscope": "Player/GameCanvas/ScopeParent/Unscope", "targeter": "Player/GameCanvas/Targeter",
                "gameCanvas": "Player/GameCanvas", "health": 10, "hurtEffect": "hurt_edges",
                # What enemy rockets fly at: the eyes, which drop behind the cover with the player.
                "playerHead": "Player/ScopeCamera",
                "weapons": ["Player/Rifle"], "ammo_sprites_go": "Player/GameCanvas/AmmoDisplay",
                "relaod_text": "Player/GameCanvas/ReloadText", "shoot_btn": ["Player/GameCanvas/ButtonFire"]}},
            {"type": "Animation", "fields": {"play_automatically": False}},
        ],
        "children": [
            *cams,
            # The rig's own body: layer 8, below the eyes, never in front of the cameras.
            {"name": "Body", "layer": RIG_LAYER, "position": [0, 0.75, -0.3], "components": [
                {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.5}}]},
            {"name": "Rifle", "components": [{"type": "AMBWeapon", "fields": {
                "weaponName": "Sniper", "hitRange": 600, "damage": 1, "recoil": [1, 3], "ammo": 5, "fireRate": 0.5,
                "pelletsPerShot": 1, "soundShoot": "rifle_shot", "soundEmpty": "rifle_empty", "soundReload": "rifle_reload",
                "ammoReloadAnimation": "AmmoReload"}}]},
            {"name": "Sound", "tag": "Sound", "position": [0, EYE, 0], "components": [{"type": "AudioSource", "fields": {"volume": 0.8}}]},
            game_canvas(),
        ],
    }


def scene_one():
    # Levels 1-5 and 8-10 are rail levels, 6 and 7 wave levels (tools/make_waves.py); each environment
    # names the player rig it is played with (docs/content.md).
    envs = [None] + [f"template:env_level_{n}" for n in range(1, 6)] + [f"template:env_level_{n}" for n in make_waves.LEVELS] + \
        [f"template:env_level_{n}" for n in make_rail.LEVELS]
    ok = "HUDCanvas/LevelSuccessPanel"
    return {
        "render_settings": {"fog": True, "fog_mode": "exponential", "fog_density": 0.004, "fog_color": "#c9d3dc",
                            "ambient_light": "#6a6f78", "ambient_intensity": 1,
                            "sky_top": "#3c6fc0", "sky_horizon": "#cdd8e2", "sky_bottom": "#7a6a55"},
        "objects": [
            # No light here: each level's environment brings its own sun and look (RenderSettingsOverride).
            {"name": "EnvPos"},
            # The localiser comes from the menus; opened directly, the level brings its own.
            make_menus.localiser(),
            make_menus.obj("Orientation", [{"type": "turn_phone_notice", "fields": {"panel": "HUDCanvas/TurnPhone"}}]),
            {"name": "HUD", "tag": "ingamegui", "components": [
                {"type": "InGameGUI", "fields": {
                    "StarterScript": "GameStarter", "ingame_penel": "HUDCanvas/IngamePanel", "pause_panel": "HUDCanvas/PausePanel",
                    "loading_obj": "HUDCanvas/Loading", "store_panel": "HUDCanvas/Store", "slowmo_button": "HUDCanvas/IngamePanel/ButtonSlowmo",
                    "zoom_btn": "HUDCanvas/IngamePanel/ButtonZoom", "headshot_obj": "HUDCanvas/IngamePanel/Headshot",
                    "misslife_obj": "HUDCanvas/IngamePanel/MissLife", "cross_obj": "HUDCanvas/IngamePanel/Cross",
                    "clipsize_count": "HUDCanvas/IngamePanel/ClipCount", "health_value_count": "HUDCanvas/IngamePanel/HealthBack/Health",
                    "kills_count": "HUDCanvas/IngamePanel/Kills/Value",
                    "level_success_panel": f"{ok}", "level_fail_panel": "HUDCanvas/LevelFailPanel",
                    "rate_us_check_panel": f"{ok}/RateCheck", "rate_us_panel": f"{ok}/RateUs",
                    "share_us_panel": f"{ok}/ShareAsk", "share_added_coins": f"{ok}/ShareAdded", "doubled_panel": f"{ok}/Doubled",
                    "game_end_total_coins": f"{ok}/Card/Coins/Value", "game_end_accuracy_count": f"{ok}/Card/Accuracy/Value",
                    "game_end_enimies_killed_count": f"{ok}/Card/Kills/Value", "headshot_count": f"{ok}/Card/Headshots/Value",
                    "double_coins_text": f"{ok}/Doubled/Box/Amount"}},
                {"type": "GameManager", "fields": {"max_humvee": 0, "max_heli": 0}}]},
            {"name": "GameStarter", "components": [{"type": "game_starter", "fields": {
                "env_array": envs, "env_array_pos": [None] + ["EnvPos"] * (len(envs) - 1),
                "prefabs_enemy_objs": ["template:soldier_rifleman", "template:soldier_officer", "template:soldier_heavy"], "civilians": [],
                "cut_scene_player": None, "start_panel": "HUDCanvas/StartPanel",
                "start_objs": ["HUDCanvas/IngamePanel"], "TUT": None, "play_it_is": False,
                "scene_rig_objs": ["HUDCanvas/IngamePanel/ButtonZoom", "HUDCanvas/StartPanel/Title", "HUDCanvas/StartPanel/Hint"],
                "level_rig_objs": ["HUDCanvas/StartPanel/WaveTitle", "HUDCanvas/StartPanel/WaveHint"]}}]},
            player_rig(),
            hud_canvas(),
            # The radio voice and cue player (it tags itself "interactive_sound").
            {"template": "cue_player", "name": "InteractiveSound"},
            # Play, pre-start/pause and result music; AudioPause keeps it at "music_value".
            {"name": "IngameMusic", "tag": "ingame_music", "components": [
                {"type": "AudioSource", "fields": {"clip": "music_menu", "loop": True, "play_on_awake": False, "volume": 1}},
                {"type": "AudioPause", "fields": {"isMusic": True}},
                {"type": "ingame_music", "fields": {"clip1": "music_play", "clip2": "music_menu", "clip3": "music_result"}}]},
            {"name": "Sharing", "components": [{"type": "Share"}]},
            {"name": "Analytics", "components": [{"type": "level_Start_analytics"}]},
        ],
    }


# ---------------------------------------------------------------- sprites and sounds (generated)

def png(w, h, pixel):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw.extend(pixel(x, h - 1 - y))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def seg_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def chevron_down(x, y):
    """A chevron pointing down onto a low wall: take cover (flipped: leave it)."""
    d = min(seg_distance(x, y, 12, 50, 32, 28), seg_distance(x, y, 52, 50, 32, 28), seg_distance(x, y, 10, 12, 54, 12))
    a = max(0.0, min(1.0, 5.0 - d))  # 4 px strokes with a 1 px soft edge
    return (255, 255, 255, int(255 * a))


def ring(x, y, n, inner, outer, rgb=(255, 255, 255)):
    c = (n - 1) / 2.0
    r = math.hypot(x - c, y - c) / (n / 2.0)
    if inner <= r <= outer:
        return (*rgb, 255)
    if (abs(x - c) < 1.0 and r < inner * 0.8) or (abs(y - c) < 1.0 and r < inner * 0.8):
        return (*rgb, 200)
    return (0, 0, 0, 0)


def wav(samples, rate=22050):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples)
    return b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + \
        b"data" + struct.pack("<I", len(data)) + data


def noise_burst(seconds, decay, seed, tone=0.0, rate=22050):
    out, s = [], seed
    for i in range(int(seconds * rate)):
        s = (s * 1103515245 + 12345) & 0x7fffffff
        t = i / rate
        v = ((s >> 8) / float(1 << 22) - 1.0) * math.exp(-t * decay)
        if tone:
            v = 0.6 * v + 0.4 * math.sin(2 * math.pi * tone * t) * math.exp(-t * decay)
        out.append(v * 0.8)
    return out


METAL_MODELS = ("barrel_", "wreck_", "lamp_post", "fence_metal")


def scenery_answers(obj):
    """Scenery (tag "environment") answers the rounds that strike it with a hole and dust, or
    sparks off metal."""
    if obj.get("tag") == "environment":
        meshes = [c["fields"].get("mesh", "") for c in obj.get("components", []) if c.get("type") == "MeshRenderer"]
        metal = any(m.startswith(METAL_MODELS) for m in meshes)
        comps = obj.setdefault("components", [])
        answer = next((c for c in comps if c.get("type") == "scenery_hit"), None)
        if answer is None:
            answer = {"type": "scenery_hit"}
            comps.append(answer)
        if metal:
            answer.setdefault("fields", {})["hit_effect"] = "template:bullet_sparks"
    for child in obj.get("children", []):
        scenery_answers(child)
    return obj


def main():
    global CONTENT
    args = sys.argv[1:]
    if args[:1] == ["--out"] and len(args) == 2:
        CONTENT = args[1]
    elif args:
        sys.exit("usage: make_content.py [--out DIR]")
    for name, m in MATERIALS.items():
        write(f"materials/{name}.json", m if isinstance(m, dict) else {"shader": "lit", "color": m})
    for name, c in SOLDIER_CLIPS.items():
        write(f"clips/{name}.json", c)
    write("animators/scope.json", SCOPE_ANIMATOR)
    for model in SOLDIER_LOOKS:
        write(f"animators/{model}.json", soldier_animator(model))
        write(f"templates/{model}.json", make_rail.soldier_extras(soldier_template(model)))
    for name, t in effect_templates().items():
        write(f"templates/{name}.json", t)
    for level in LEVELS:
        write(f"templates/env_level_{level}.json", scenery_answers(environment(level)))
    make_panels.write_all(CONTENT)
    make_waves.write_all(sys.modules[__name__])
    make_rail.write_all(sys.modules[__name__])
    # The wave levels' player rig with its rifles.
    import make_rig
    make_rig.write_all(CONTENT)
    import make_killcam  # the kill camera's templates, orbit clip, materials and sandbox scene
    make_killcam.write_all(CONTENT)
    write("scenes/1.json", make_rail.scene_extras(scene_one()))
    make_menus.write_all(CONTENT, extra_trees=[make_rail.scene_extras(scene_one()), make_rig.rig()])
    write("sprites/scope_marker.png", png(128, 128, lambda x, y: ring(x, y, 128, 0.78, 0.9)))
    write("sprites/crosshair.png", png(64, 64, lambda x, y: ring(x, y, 64, 0.3, 0.38)))
    write("sprites/cover_arrow.png", png(64, 64, chevron_down))
    write("sprites/targeter.png", png(128, 128, lambda x, y: ring(x, y, 128, 0.8, 0.95, (255, 255, 255))))
    write("sprites/hurt_edges.png", png(128, 72, lambda x, y: (255, 255, 255, int(255 * min(1.0, max(0.0, (max(abs(x - 63.5) / 64, abs(y - 35.5) / 36) - 0.6) / 0.4))))))
    write("sounds/rifle_shot.wav", wav(noise_burst(0.35, 14, 7, tone=90)))
    write("sounds/rifle_empty.wav", wav(noise_burst(0.06, 60, 11, tone=1800)))
    write("sounds/rifle_reload.wav", wav(noise_burst(0.08, 40, 5, tone=700) + [0.0] * 3000 + noise_burst(0.08, 40, 9, tone=500)))


if __name__ == "__main__":
    main()
