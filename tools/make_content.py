#!/usr/bin/env python3
"""Writes the rail mission's content: the gameplay scene "1", the five rail environments, the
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


# ---------------------------------------------------------------- soldier templates


def limb(name, pos, collider, mass, mesh_obj, children=(), tag=None, rot=(0, 0, 0)):
    o = {"name": name, "position": list(pos), "rotation": list(rot),
         "components": [collider, {"type": "Rigidbody", "fields": {"mass": mass, "is_kinematic": True}}],
         "children": [mesh_obj, *children]}
    if tag:
        o["tag"] = tag
    return o


def box_mesh(pos, size, material, name="Mesh"):
    return {"name": name, "position": list(pos), "scale": list(size), "components": [mesh("box", material)]}


def soldier_template(name, cloth, headgear, headgear_mesh):
    head = limb("Head", (0, 0.62, 0), {"type": "SphereCollider", "fields": {"radius": 0.16}}, 4,
                {"name": "Mesh", "scale": [0.3, 0.32, 0.3], "components": [mesh("sphere", "skin")]},
                children=[{"name": "Headgear", "position": [0, 0.1, 0], "scale": list(headgear_mesh),
                           "components": [mesh("sphere", headgear)]}],
                tag="head")
    gun = {"name": "Gun", "position": [0.02, -0.42, 0.28], "scale": [0.06, 0.09, 0.75], "components": [mesh("box", "gun")]}
    arm_r = limb("ArmR", (0.29, 0.45, 0), {"type": "BoxCollider", "fields": {"center": [0, -0.22, 0], "size": [0.12, 0.5, 0.12]}}, 3,
                 box_mesh((0, -0.22, 0), (0.12, 0.5, 0.12), cloth), children=[gun])
    arm_l = limb("ArmL", (-0.29, 0.45, 0), {"type": "BoxCollider", "fields": {"center": [0, -0.22, 0], "size": [0.12, 0.5, 0.12]}}, 3,
                 box_mesh((0, -0.22, 0), (0.12, 0.5, 0.12), cloth))
    chest = limb("Chest", (0, 0.12, 0), {"type": "BoxCollider", "fields": {"center": [0, 0.25, 0], "size": [0.44, 0.5, 0.26]}}, 15,
                 box_mesh((0, 0.25, 0), (0.44, 0.5, 0.26), cloth), children=[head, arm_l, arm_r])
    legs = []
    for side, x in (("LegL", -0.11), ("LegR", 0.11)):
        legs.append(limb(side, (x, -0.1, 0), {"type": "BoxCollider", "fields": {"center": [0, -0.42, 0], "size": [0.16, 0.84, 0.18]}}, 6,
                         box_mesh((0, -0.38, 0), (0.16, 0.76, 0.18), cloth),
                         children=[box_mesh((0, -0.8, 0.04), (0.17, 0.1, 0.26), "boots", name="Boot")]))
    hips = limb("Hips", (0, 0.95, 0), {"type": "BoxCollider", "fields": {"size": [0.38, 0.24, 0.24]}}, 10,
                box_mesh((0, 0, 0), (0.38, 0.24, 0.24), cloth), children=[chest, *legs])
    return {
        "name": name, "tag": "enemy_soldier",
        "components": [
            {"type": "Animator", "fields": {"controller": "soldier"}},
            {"type": "Ragdoll"},
            {"type": "enemy_damage", "fields": {"blood_prefab": "template:blood_burst"}},
            {"type": "enemy_attacking_1", "fields": {"speed": 5, "slowFactor": 10, "anim_controller": "",
                                                      "objToFocusOn": "Hips/Chest", "objToTarget": "Hips/Chest",
                                                      "head_obj": "Hips/Chest/Head"}},
        ],
        "children": [hips],
    }


def clip(length, wrap, tracks, events=None):
    c = {"length": length, "wrap_mode": wrap, "tracks": tracks}
    if events:
        c["events"] = events
    return c


def rot_track(path, keys):
    return {"path": path, "property": "rotation", "keys": [[t, *e] for t, e in keys]}


SOLDIER_CLIPS = {
    # Standing guard: a slow breath, the rifle held low.
    "soldier_idle": clip(2.0, "loop", [
        rot_track("Hips/Chest", [(0, (0, 0, 0)), (1, (2, 0, 0)), (2, (0, 0, 0))]),
        rot_track("Hips/Chest/ArmR", [(0, (-35, 0, 0)), (2, (-35, 0, 0))]),
        rot_track("Hips/Chest/ArmL", [(0, (-30, 0, 0)), (2, (-30, 0, 0))]),
    ]),
    # Walking back and forth between the spawn point and the firing position.
    "soldier_pace": clip(1.0, "loop", [
        rot_track("Hips/LegL", [(0, (25, 0, 0)), (0.5, (-25, 0, 0)), (1, (25, 0, 0))]),
        rot_track("Hips/LegR", [(0, (-25, 0, 0)), (0.5, (25, 0, 0)), (1, (-25, 0, 0))]),
        rot_track("Hips/Chest/ArmR", [(0, (-40, 0, 0)), (1, (-40, 0, 0))]),
        rot_track("Hips/Chest/ArmL", [(0, (-20, 0, 0)), (0.5, (-40, 0, 0)), (1, (-20, 0, 0))]),
    ]),
    # Running for a position or for the escape point.
    "soldier_run": clip(0.6, "loop", [
        rot_track("Hips/LegL", [(0, (45, 0, 0)), (0.3, (-45, 0, 0)), (0.6, (45, 0, 0))]),
        rot_track("Hips/LegR", [(0, (-45, 0, 0)), (0.3, (45, 0, 0)), (0.6, (-45, 0, 0))]),
        rot_track("Hips/Chest/ArmR", [(0, (-60, 0, 0)), (0.6, (-60, 0, 0))]),
        rot_track("Hips/Chest/ArmL", [(0, (-10, 0, 0)), (0.3, (-70, 0, 0)), (0.6, (-10, 0, 0))]),
    ]),
    # Shouldering the rifle and firing two rounds at the player.
    "soldier_fire": clip(1.2, "once", [
        rot_track("Hips/Chest/ArmR", [(0, (-35, 0, 0)), (0.25, (-88, 0, 0)), (0.45, (-80, 0, 0)), (0.6, (-88, 0, 0)),
                                       (0.8, (-80, 0, 0)), (1.0, (-88, 0, 0)), (1.2, (-35, 0, 0))]),
        rot_track("Hips/Chest/ArmL", [(0, (-30, 0, 0)), (0.25, (-80, 0, 0)), (1.0, (-80, 0, 0)), (1.2, (-30, 0, 0))]),
    ]),
    # The bullet icons of the ammunition display.
    "AmmoShoot": clip(0.15, "clamp_forever", [{"path": "", "property": "scale", "keys": [[0, 1, 1, 1], [0.15, 0, 0, 1]]}]),
    "AmmoReload": clip(0.25, "clamp_forever", [{"path": "", "property": "scale", "keys": [[0, 0, 0, 1], [0.25, 1, 1, 1]]}]),
    # The scope's kick when a round leaves.
    "scope_fire": clip(0.2, "once", [{"path": "", "property": "scale", "keys": [[0, 1.04, 1.04, 1], [0.2, 1, 1, 1]]}]),
    "scope_still": clip(1.0, "loop", [{"path": "", "property": "scale", "keys": [[0, 1, 1, 1], [1, 1, 1, 1]]}]),
}

SOLDIER_ANIMATOR = {
    "parameters": [
        {"name": "run", "type": "bool", "default": False},
        {"name": "start_shoot", "type": "trigger"},
        {"name": "tut", "type": "bool", "default": False},
        {"name": "scared_run", "type": "bool", "default": False},
    ],
    "default_state": "idle",
    "states": [
        {"name": "idle", "clip": "soldier_idle", "loop": True},
        {"name": "pacing", "clip": "soldier_pace", "loop": True},
        {"name": "running", "clip": "soldier_run", "loop": True},
        {"name": "firing", "clip": "soldier_fire", "loop": False},
    ],
    "transitions": [
        {"from": "any", "to": "running", "conditions": [{"parameter": "start_shoot", "mode": "if"}], "duration": 0.1},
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
        # Left on scenery where a round lands; a small dark pit reads the same from any side.
        "bullet_hole": {"name": "BulletHole", "scale": [0.09, 0.09, 0.09], "components": [mesh("sphere", "bullet_hole", cast_shadows=False)]},
        "bullet_dust": {"name": "BulletDust", "components": [{"type": "ParticleSystem", "fields": {
            "duration": 0.3, "loop": False, "play_on_awake": True, "burst_count": 14, "emission_rate": 0,
            "start_lifetime": 0.6, "start_speed": 1.6, "start_size": 0.12, "start_color": "#c8b89088",
            "gravity_modifier": 0.3, "shape_radius": 0.05, "max_particles": 20}},
            {"type": "destroy_after", "fields": {"destroy_time": 1.0}}]},
        "blood_burst": {"name": "BloodBurst", "components": [{"type": "ParticleSystem", "fields": {
            "duration": 0.3, "loop": False, "play_on_awake": True, "burst_count": 20, "emission_rate": 0,
            "start_lifetime": 0.5, "start_speed": 2.0, "start_size": 0.1, "start_color": "#9e0c0cdd",
            "gravity_modifier": 1.0, "shape_radius": 0.1, "max_particles": 24}},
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

LOOKS = {1: "sand", 2: "dirt_road", 3: "sand", 4: "dirt_road", 5: "sand"}


def firing_positions(sx, sz, fx, fz):
    """The designer's firing position and its mirror across the soldier's spot; one is picked at random."""
    if math.hypot(fx - sx, fz - sz) > 10:  # a pacer: the other spot lies on the same side
        return [(fx, fz), (sx + (fx - sx) * 0.9, fz + 1.5)]
    return [(fx, fz), (sx - (fx - sx), fz)]


def placeholder_yaw(sx, sz, wx, wz):
    return math.degrees(math.atan2(wx - sx, wz - sz))


def scenery_for(level, rail, escape):
    """Houses, walls and rocks along the rail, away from every sight line; crates and sandbags
    low enough to leave the soldiers' heads in view."""
    objs = []
    zmax = escape[1]
    # Buildings on both flanks, well outside the view cone's soldiers.
    k = 0
    for z in range(10, int(zmax) + 40, 22):
        for side in (-1, 1):
            k += 1
            x = side * (38 + (k * 7) % 13)
            h = 5 + (k * 3) % 6
            objs.append(scenery_box(f"House{k}", (x, 0, z), (10, h, 9), "brick" if k % 2 else "concrete"))
            objs.append(scenery_box(f"House{k}Roof", (x, h, z), (10.6, 0.6, 9.6), "roof"))
    # Low cover in front of each soldier: sandbags (0.8 high) a couple of metres toward the player.
    n = 0
    for w in rail:
        for (sx, sz, fx, fz) in w["soldiers"]:
            n += 1
            dx, dz = w["x"] - sx, w["z"] - sz
            d = math.hypot(dx, dz)
            cx, cz = sx + dx / d * 2.2, sz + dz / d * 2.2
            objs.append(scenery_box(f"Sandbags{n}", (cx, 0, cz), (2.2, 0.8, 0.7), "sandbag", rot_y=placeholder_yaw(sx, sz, w["x"], w["z"])))
    # Rocks and trees on the far flanks and a backdrop ridge beyond the escape point.
    for i in range(12):
        side = -1 if i % 2 else 1
        z = 20 + i * (zmax / 12.0)
        objs.append(scenery_box(f"Rock{i}", (side * (27 + (i * 5) % 7), 0, z), (3 + i % 3, 1.6 + (i % 4) * 0.5, 3), "rock", rot_y=i * 23))
    for i in range(8):
        side = 1 if i % 2 else -1
        z = 30 + i * (zmax / 8.0)
        x = side * (31 + (i * 3) % 5)
        objs.append({"name": f"Tree{i}", "tag": "environment", "position": [x, 0, z], "children": [
            {"name": "Trunk", "tag": "environment", "position": [0, 1.5, 0], "scale": [0.5, 1.5, 0.5],
             "components": [mesh("cylinder", "trunk"), {"type": "CapsuleCollider", "fields": {"radius": 0.5, "height": 2}}]},
            {"name": "Crown", "tag": "environment", "position": [0, 4, 0], "scale": [3, 3, 3],
             "components": [mesh("sphere", "foliage"), {"type": "SphereCollider", "fields": {"radius": 0.5}}]}]})
    objs.append(scenery_box("Ridge", (0, 0, zmax + 45), (220, 18, 12), "rock"))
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
    """Axis-aligned bounds of the box scenery (rotated ones bounded by their diagonal)."""
    out = []
    for o in objs:
        if "scale" not in o or o.get("position") is None or "children" in o:
            continue
        (x, y, z), (sx, sy, sz) = o["position"], o["scale"]
        r = abs(o.get("rotation", [0, 0, 0])[1]) > 1e-6
        hx, hz = (math.hypot(sx, sz) / 2, math.hypot(sx, sz) / 2) if r else (sx / 2, sz / 2)
        out.append((o["name"], (x - hx, y - sy / 2, z - hz), (x + hx, y + sy / 2, z + hz)))
    return out


def check_level(level, rail, escape, objs):
    problems = []
    boxes = scenery_boxes(objs)

    def view(w, p, what):
        dx, dy, dz = p[0] - w["x"], p[1] - EYE, p[2] - w["z"]
        yaw = math.degrees(math.atan2(dx, dz)) - w["yaw"]
        pitch = math.degrees(math.atan2(dy, math.hypot(dx, dz)))
        if abs(yaw) > VIEW_YAW or abs(pitch) > VIEW_PITCH:
            problems.append(f"level {level} {w['name']}: {what} outside the view (yaw {yaw:.1f}, pitch {pitch:.1f})")
        eye = (w["x"], EYE, w["z"])
        for name, lo, hi in boxes:
            if seg_box_hit(eye, p, lo, hi):
                problems.append(f"level {level} {w['name']}: {what} hidden by {name}")

    for w in rail:
        for i, (sx, sz, fx, fz) in enumerate(w["soldiers"]):
            view(w, (sx, HEAD, sz), f"soldier {i + 1}")
            spots = firing_positions(sx, sz, fx, fz)
            for (px, pz) in spots:
                view(w, (px, HEAD, pz), f"firing position of soldier {i + 1}")
            for s in range(1, 11):  # the escape run from wherever the soldier stands
                for (ox, oz) in [(sx, sz), *spots]:
                    t = s / 10.0
                    view(w, (ox + (escape[0] - ox) * t, HEAD, oz + (escape[1] - oz) * t), f"escape run of soldier {i + 1}")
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
    ground = LOOKS[level]
    return {
        "name": f"EnvLevel{level}", "tag": "env",
        "components": [
            {"type": "array_start_pos"},
            {"type": "AMBGameController", "fields": {
                "escapePoint": "EscapePoint", "bulletHole": "template:bullet_hole", "bulletHoleParticles": "template:bullet_dust",
                "currentWaypoint": "Waypoints/WP1", "waypointArrow": "template:waypoint_arrow" if has_fork else None,
                "waypoints": [f"Waypoints/{n}" for n in names], "startDelay": 1, "soundSourceTag": "Sound"}},
        ],
        "children": [
            {"name": "Ground", "tag": "environment", "position": [0, 0, 110], "scale": [40, 1, 40],
             "components": [mesh("plane", ground), {"type": "BoxCollider", "fields": {"size": [10, 0.1, 10], "center": [0, -0.05, 0]}}]},
            {"name": "Road", "tag": "environment", "position": [0, 0.01, 110], "scale": [1.2, 1, 30],
             "components": [mesh("plane", "dirt_road", cast_shadows=False)]},
            {"name": "Scenery", "children": objs},
            {"name": "Waypoints", "children": waypoints},
            {"name": "Enemies", "children": enemies},
            {"name": "EscapePoint", "position": [escape[0], 0, escape[1]], "children": [
                {"name": "GatePostL", "tag": "environment", "position": [-3, 2, 0], "scale": [0.6, 4, 0.6], "components": [mesh("box", "gate"), {"type": "BoxCollider"}]},
                {"name": "GatePostR", "tag": "environment", "position": [3, 2, 0], "scale": [0.6, 4, 0.6], "components": [mesh("box", "gate"), {"type": "BoxCollider"}]},
                {"name": "GateBeam", "tag": "environment", "position": [0, 4.2, 0], "scale": [6.6, 0.5, 0.6], "components": [mesh("box", "gate"), {"type": "BoxCollider"}]}]},
        ],
    }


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
                    {"name": "Scope", "active": False, "components": [rect((0.5, 0.5), (0.5, 0.5), (2600, 2600)), image("#ffffff", sprite="scope_overlay")]},
                    {"name": "Unscope", "components": [rect((0.5, 0.5), (0.5, 0.5), (120, 120)), image("#ffffff", sprite="scope_marker")]},
                ]},
                {"name": "PlayerInterface", "components": [rect((0, 0), (1, 1), (0, 0))], "children": [
                    {"name": "Crosshair", "components": [rect((0, 0), (0, 0), (40, 40), (640, 360)), image("#ffffff", sprite="crosshair")]},
                ]},
                {"name": "Targeter", "components": [rect((0.5, 0.5), (0.5, 0.5), (70, 70)), image("#ff4a3a", sprite="targeter")], "children": [
                    {"name": "EscapingText", "active": False, "components": [rect((0.5, 0.5), (0.5, 0.5), (300, 40), (0, 60)), text("ESCAPING!", 30, "#ff4a3a")]}]},
                {"name": "AmmoDisplay", "components": [rect((0, 0), (0, 0), (0, 0)), {"type": "ammo_created", "fields": {
                    "ammo_sprite": [f"Player/GameCanvas/AmmoDisplay/Bullet{i + 1}" for i in range(10)]}}], "children": ammo},
                {"name": "ReloadText", "active": False, "components": [rect((0.5, 0), (0.5, 0), (400, 50), (0, 110)), text("RELOADING", 34, "#ffcf33")]},
                button("ButtonFire", (1, 0), (-110, 110), (150, 150), "FIRE", [{"target": "HUD", "method": "DoShoot", "component": "InGameGUI"}], color="#c23b3b", label_size=32),
                button("ButtonReload", (1, 0), (-280, 90), (140, 80), "RELOAD", [], color="#3a3f4a"),
                button("ButtonHide", (0, 0), (110, 220), (150, 80), "HIDE", [], color="#3a3f4a", active=False),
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
            {"type": "Camera", "enabled": False, "fields": {"field_of_view": 60, "depth": 1, "clear_flags": "skybox", "far_clip_plane": 900, "culling_mask": ~(1 << RIG_LAYER)}}],
         "children": [main_camera]},
    ]
    return {
        "name": "Player", "tag": "Player",
        "components": [
            {"type": "AMBPlayer", "fields": {
                "scopeCamera": "Player/ScopeCamera", "scope": "Player/GameCanvas/ScopeParent/Scope",
                "unscope": "Player/GameCanvas/ScopeParent/Unscope", "targeter": "Player/GameCanvas/Targeter",
                "gameCanvas": "Player/GameCanvas", "health": 10, "hurtEffect": "hurt_edges",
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
    envs = [None] + [f"template:env_level_{n}" for n in range(1, 6)]
    ok = "HUDCanvas/LevelSuccessPanel"
    return {
        "render_settings": {"fog": True, "fog_mode": "exponential", "fog_density": 0.004, "fog_color": "#c9d3dc",
                            "ambient_light": "#6a6f78", "ambient_intensity": 1,
                            "sky_top": "#3c6fc0", "sky_horizon": "#cdd8e2", "sky_bottom": "#7a6a55"},
        "objects": [
            {"name": "Sun", "rotation": [48, -35, 0], "components": [{"type": "Light", "fields": {"type": "directional", "intensity": 1.1, "color": "#fff2dc"}}]},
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
                "env_array": envs, "env_array_pos": [None] + ["EnvPos"] * 5,
                "prefabs_enemy_objs": ["template:soldier_rifleman", "template:soldier_officer"], "civilians": [],
                "cut_scene_player": None, "start_panel": "HUDCanvas/StartPanel",
                "start_objs": ["HUDCanvas/IngamePanel"], "TUT": None, "play_it_is": False}}]},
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


def scope_overlay(x, y, n=512):
    # Black beyond the lens, a thin ring, clear glass with a fine cross and a centre dot.
    cx = cy = (n - 1) / 2.0
    r = math.hypot(x - cx, y - cy) / (n / 2.0)
    lens = 0.2
    if r > lens + 0.006:
        return (0, 0, 0, 255)
    if r > lens - 0.004:
        return (20, 20, 20, 255)
    if abs(x - cx) < 0.8 or abs(y - cy) < 0.8:
        return (0, 0, 0, 230)
    return (0, 0, 0, 0)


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


def scenery_answers(obj):
    """Scenery (tag "environment") answers the rounds that strike it with a hole and dust."""
    if obj.get("tag") == "environment":
        obj.setdefault("components", []).append({"type": "scenery_hit"})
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
    write("animators/soldier.json", SOLDIER_ANIMATOR)
    write("animators/scope.json", SCOPE_ANIMATOR)
    write("templates/soldier_rifleman.json", soldier_template("Rifleman", "soldier_green", "helmet_green", (0.34, 0.2, 0.34)))
    write("templates/soldier_officer.json", soldier_template("Officer", "officer_grey", "beret_red", (0.32, 0.1, 0.32)))
    for name, t in effect_templates().items():
        write(f"templates/{name}.json", t)
    for level in LEVELS:
        write(f"templates/env_level_{level}.json", scenery_answers(environment(level)))
    make_panels.write_all(CONTENT)
    write("scenes/1.json", scene_one())
    make_menus.write_all(CONTENT, extra_trees=[scene_one()])
    write("sprites/scope_overlay.png", png(512, 512, scope_overlay))
    write("sprites/scope_marker.png", png(128, 128, lambda x, y: ring(x, y, 128, 0.78, 0.9)))
    write("sprites/crosshair.png", png(64, 64, lambda x, y: ring(x, y, 64, 0.3, 0.38)))
    write("sprites/targeter.png", png(128, 128, lambda x, y: ring(x, y, 128, 0.8, 0.95, (255, 255, 255))))
    write("sprites/hurt_edges.png", png(128, 72, lambda x, y: (255, 255, 255, int(255 * min(1.0, max(0.0, (max(abs(x - 63.5) / 64, abs(y - 35.5) / 36) - 0.6) / 0.4))))))
    write("sounds/rifle_shot.wav", wav(noise_burst(0.35, 14, 7, tone=90)))
    write("sounds/rifle_empty.wav", wav(noise_burst(0.06, 60, 11, tone=1800)))
    write("sounds/rifle_reload.wav", wav(noise_burst(0.08, 40, 5, tone=700) + [0.0] * 3000 + noise_burst(0.08, 40, 9, tone=500)))


if __name__ == "__main__":
    main()
