"""The rail levels' world beyond their soldiers, and the three later rail levels (8 to 10 of the
mission): their rails and places, and what lives in the rail levels besides soldiers.
Called from tools/make_content.py, which owns the rail levels' layout, checks and writing.
"""
import math

# The later rail levels, after the wave levels 6 and 7. A waypoint is
# wp(name, x, z, yaw, next, soldiers [(x, z, fire_x, fire_z)], delay) as in make_content.py.


def rail_levels(wp, city_rail):
    return {
        # Level 8: a mountain pass; the road climbs between rock and pines.
        8: {"escape": (-4, 210), "rail": [
            wp("WP1", 0, 0, 0, ["WP2"], [(-8, 26, -10, 29), (5, 30, 7, 33), (13, 25, 15, 28)], delay=0.5),
            wp("WP2", 3, 16, 3, ["WP3"], [(-10, 44, -12, 48), (2, 48, 4, 51), (11, 42, 13, 45)], delay=0.5),
            wp("WP3", -2, 34, -2, ["WP4"], [], delay=0.3),
            wp("WP4", 0, 50, 0, ["WP5"], [(-12, 78, -1, 80), (3, 82, 5, 85), (12, 76, 14, 79)], delay=0.5),
            wp("WP5", 2, 68, 2, [], [(-9, 96, -11, 100), (4, 100, 6, 103), (14, 94, 16, 98), (-2, 108, -2, 112)]),
        ]},
        # Level 9: a depot at night, played through the heat view.
        9: {"escape": (2, 220), "rail": [
            wp("WP1", 0, 0, 0, ["WP2"], [(-7, 27, -9, 30), (6, 29, 8, 32), (14, 24, 15, 28)], delay=0.5),
            wp("WP2", -2, 16, -2, ["WP3"], [(-11, 45, -13, 49), (1, 49, 3, 52), (10, 43, 12, 46)], delay=0.5),
            wp("WP3", 2, 32, 2, ["WP4"], [(-9, 60, -11, 63), (5, 64, 7, 67), (14, 58, 16, 61)], delay=0.5),
            wp("WP4", 0, 48, 0, ["WP5"], [], delay=0.3),
            wp("WP5", -3, 64, -3, [], [(-12, 92, -14, 96), (0, 96, 2, 99), (9, 90, 11, 94), (-4, 104, -4, 108)]),
        ]},
        # Level 10: a farm village at dawn, the longest rail: the city block's rail seen in a
        # mirror, so its fights come from the other side.
        10: {"escape": (0, 250), "rail": [
            wp(w["name"], -w["x"], w["z"], -w["yaw"], w["next"], [(-sx, sz, -fx, fz) for (sx, sz, fx, fz) in w["soldiers"]], w["delay"])
            for w in city_rail]},
    }


# Their places (docs/art.md): the sun's rotation is the sky picture's sun direction turned round.
THEMES = {
    8: {"theme": "mountain pass", "sun": ("#eef2f8", 1.0, (40, -10)), "ambient": "#737a84", "fog": ("#b8c2cc", 0.009),
        "sky": "sky_mountain", "sky_colors": ("#5b7396", "#b8c2cc", "#6e6a62"), "ground": "ground_grass", "road": "ground_dirt",
        "houses": ["rock_large", "tree_pine", "house_small", "tree_pine", "rock_large"], "street": 22,
        "tall": ["tree_pine", "rock_large", "tree_pine", "fence_wood", "tree_pine"],
        "low": ["rock_small", "crate", "rock_flat", "sandbags", "barrel_green", "rock_small"],
        "backdrop": ("hills", "ground_snow")},
    9: {"theme": "depot at night", "sun": ("#9fb4e8", 0.35, (32, -40)), "ambient": "#1e2536", "fog": ("#1c2538", 0.011),
        "sky": "sky_night", "sky_colors": ("#060b18", "#1c2538", "#101318"), "ground": "ground_concrete", "road": "ground_asphalt",
        "houses": ["house_block", "house_small", "house_block", "house_small"], "street": 24,
        "tall": ["lamp_post", "fence_metal", "wall_straight", "lamp_post", "wreck_truck"],
        "low": ["crate", "barrel_red", "crate_small", "wreck_car", "sandbags", "crate"],
        "backdrop": ("towers", None), "lamps": True},
    10: {"theme": "farm village at dawn", "sun": ("#ffd2a0", 0.95, (9, -85)), "ambient": "#6a5e62", "fog": ("#e8c0ac", 0.007),
         "sky": "sky_dawn", "sky_colors": ("#4a5f9a", "#f2b8a0", "#6a5a4e"), "ground": "ground_grass", "road": "ground_dirt",
         "houses": ["house_gable", "house_small", "house_shop", "tree_broadleaf", "house_gable"], "street": 24,
         "tall": ["tree_broadleaf", "fence_wood", "tree_pine", "wall_brick", "tree_broadleaf"],
         "low": ["crate", "rock_small", "sandbags", "barrel_red", "crate_small", "fence_wood"],
         "backdrop": ("hills", "ground_grass")},
}

LEVELS = tuple(THEMES)
# The night level: soldiers carry the heat switch and the controller turns it on while zoomed.
NIGHT = 9


# ---------------------------------------------------------------- what lives beside the soldiers
# Each feature is written only once its behaviour is in the game (a scene naming an unknown type
# does not load); the list grows as they land.
FEATURES = {"night", "civilians", "hidemesh", "barrels", "destructibles", "cover", "attackers", "birds"}

# Where each level puts its civilians, cover, framework attackers and birds. Civilians:
# {waypoint: [(x, z, to_x, to_z)]}, placed on the waypoint the player fights from and walking
# across its line of fire. Cover: the waypoints with a cover spot beside the player
# ("hit": a cover that only shows its hits, "destroy": one that can be shot to pieces).
# Attackers: [(waypoint, side)], a launcher that fires at the player while the player stands on
# that waypoint; it stands well off to that side (-1 left, 1 right), a little ahead, so a rocket
# still on its way when the player moves on along the rail flies past behind. Barrels: the waypoints with a barrel beside their soldiers. Birds: how many.
WORLD = {
    # Level 1 stays as it is: the first mission teaches aiming alone.
    2: {"cover": {"WP2": "hit", "WP4": "destroy"}, "attackers": [("WP2", 1), ("WP4", -1)], "barrels": ["WP3"]},
    3: {"civilians": {"WP5": [(-16, 60, 15, 63)]}, "cover": {"WP1": "hit", "WP5": "hit"},
        "attackers": [("WP1", -1), ("WP5", 1)], "barrels": ["WP1", "WP6"]},
    4: {"cover": {"WP1": "destroy", "WP5": "hit"}, "attackers": [("WP1", 1), ("WP5", -1)], "barrels": ["WP2"], "birds": 2},
    5: {"civilians": {"WP4": [(-15, 62, 16, 64)], "WP6": [(15, 94, -14, 96)]}, "cover": {"WP1": "hit", "WP4": "hit"},
        # The first launcher fires seldom: a soldier sent running from there reaches the gate
        # (about 43 s) long before its third rocket (about 95 s) finishes a player who does
        # nothing else, so the escape stays this level's own way to lose.
        "attackers": [("WP1", -1, (30, 32)), ("WP4", 1)], "barrels": ["WP1", "WP5"]},
    8: {"civilians": {"WP2": [(-15, 32, 15, 34)], "WP5": [(14, 84, -14, 86)]}, "cover": {"WP1": "hit", "WP4": "destroy"},
        "attackers": [("WP1", -1), ("WP4", 1)], "barrels": ["WP2", "WP4"], "birds": 2},
    9: {"civilians": {"WP3": [(-15, 48, 15, 50)]}, "cover": {"WP1": "hit", "WP3": "hit", "WP5": "destroy"},
        "attackers": [("WP1", 1), ("WP3", -1), ("WP5", 1)], "barrels": ["WP3", "WP5"]},
    10: {"civilians": {"WP2": [(16, 34, -14, 36)], "WP5": [(-15, 78, 14, 80)], "WP7": [(14, 110, -15, 112)]},
         "cover": {"WP1": "hit", "WP4": "destroy", "WP6": "hit"},
         "attackers": [("WP1", -1), ("WP4", 1), ("WP6", -1)], "barrels": ["WP1", "WP5", "WP7"], "birds": 3},
}

COVER_SIDE = 1.0     # metres to the right of the waypoint where the player ducks
COVER_DROP = 0.95    # how far the player's eyes drop in cover (the eye comes to about 0.75 m)
ATTACKER_SIDE = 18   # metres off the rail a launcher stands
ATTACKER_AHEAD = 8   # and ahead of its waypoint
BARREL_REACH = 15    # a barrel kills soldiers nearer than this and wounds them out to 25


def attacker_spot(w, side):
    x, z = _rot(w["yaw"], side * ATTACKER_SIDE, ATTACKER_AHEAD)
    return round(w["x"] + x, 2), round(w["z"] + z, 2)


def pick_barrel(w):
    """A barrel spot beside the waypoint's soldiers: the middle of the closest pair, two metres
    nearer the player, so both stand well inside the blast even at their firing positions."""
    s = w["soldiers"]
    best = None
    for i in range(len(s)):
        for j in range(i + 1, len(s)):
            d = ((s[i][0] - s[j][0]) ** 2 + (s[i][1] - s[j][1]) ** 2) ** 0.5
            if best is None or d < best[0]:
                best = (d, i, j)
    if best is None or best[0] > 18:
        return None
    _, i, j = best
    mx, mz = (s[i][0] + s[j][0]) / 2, (s[i][1] + s[j][1]) / 2
    dx, dz = w["x"] - mx, w["z"] - mz
    d = (dx * dx + dz * dz) ** 0.5
    return (round(mx + dx / d * 2, 2), round(mz + dz / d * 2, 2))


def barrels_of(level, rail):
    by_name = {w["name"]: w for w in rail}
    out = []
    for name in WORLD.get(level, {}).get("barrels", []):
        spot = pick_barrel(by_name[name])
        if spot:
            out.append((name, spot))
    return out


def extra_sight_lines(level, rail, eye_height, head):
    """Lines the level's extras need kept open: from a waypoint's eye to its barrel (the bot
    shoots it) and to its attacker (the player sees what fires)."""
    by_name = {w["name"]: w for w in rail}
    out = []
    for name, (bx, bz) in barrels_of(level, rail):
        w = by_name[name]
        out.append((w, (w["x"], eye_height, w["z"]), (bx, 0.55, bz), f"barrel of {name}"))
    for name, side, *_ in WORLD.get(level, {}).get("attackers", []):
        w = by_name[name]
        ax, az = attacker_spot(w, side)
        out.append((w, (w["x"], eye_height, w["z"]), (ax, 2.2, az), f"attacker of {name}"))
    return out


def extra_paths(level):
    """Ground the civilians walk over, kept free of props."""
    out = []
    for spots in WORLD.get(level, {}).get("civilians", {}).values():
        out.extend(((sx, sz), (tx, tz)) for sx, sz, tx, tz in spots)
    return out


# ---------------------------------------------------------------- the extras in a level

def _rot(yaw, x, z):
    """A local offset (x right, z forward) turned by a yaw in degrees."""
    a = math.radians(yaw)
    return x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)


def dress(env, level, rail, mc):
    """Adds the level's civilians, cover, barrels, attackers, birds and night view to its
    environment `env` (the tree make_content.py wrote)."""
    world = WORLD.get(level, {})
    kids = env["children"]
    by_name = {w["name"]: w for w in rail}
    wps = {o["name"]: o for o in next(c for c in kids if c["name"] == "Waypoints")["children"]}
    fields = lambda o: next(c for c in o["components"] if c["type"] == "AMBWaypoint")["fields"]
    controller = next(c for c in env["components"] if c["type"] == "AMBGameController")["fields"]
    record = next(c for c in env["components"] if c["type"] == "array_start_pos")
    if level == NIGHT and "night" in FEATURES:
        controller["is_night_vision"] = True

    if "civilians" in FEATURES and world.get("civilians"):
        group = []
        for name, spots in world["civilians"].items():
            w = by_name[name]
            slots = []
            for i, (sx, sz, tx, tz) in enumerate(spots):
                yaw = math.degrees(math.atan2(tx - sx, tz - sz))
                lx, lz = _rot(-yaw, tx - sx, tz - sz)
                pname = f"{name}_C{i + 1}"
                group.append({"name": pname, "position": [sx, 0, sz], "rotation": [0, round(yaw, 3), 0],
                              "children": [{"name": "WalkTo", "position": [round(lx, 3), 0, round(lz, 3)]}]})
                slots.append(f"Civilians/{pname}")
            fields(wps[name])["civilians"] = slots
        kids.append({"name": "Civilians", "children": group})

    bars = []  # (waypoint, bar) the screen bars of the destructibles
    if "barrels" in FEATURES:
        group = []
        for n, (name, (bx, bz)) in enumerate(barrels_of(level, rail), 1):
            w = by_name[name]
            barrel = mc.kit(f"Barrel{n}", "barrel_red", (bx, 0, bz), 37.0 * n)
            barrel["tag"] = "explosion_barrel"
            barrel["components"] = [c for c in barrel["components"] if c["type"] != "scenery_hit"]
            barrel["components"][0]["fields"]["static"] = False
            barrel["components"].append({"type": "on_barrel_explode", "fields": {
                "destroy_prefab": "template:barrel_wrecked", "fire_particles": "template:barrel_fire",
                "min_explode_distance": BARREL_REACH, "max_explode_distance": 25}})
            group.append(barrel)
            if "destructibles" in FEATURES:
                # A crate the barrel's fire reaches: it burns (its bar shows how far).
                yaw = math.degrees(math.atan2(w["x"] - bx, w["z"] - bz))
                cx, cz = _rot(yaw, 1.7, 0)
                bars.append((name, health_bar(f"Crate{n}", (640, 640), "CRATE")))
                group.append(destructible_crate(mc, f"Crate{n}", (round(bx + cx, 2), 0, round(bz + cz, 2)), yaw, f"Bars/Crate{n}"))
        if group:
            kids.append({"name": "Barrels", "children": group})

    if "cover" in FEATURES and world.get("cover"):
        # A cover spot must not stand in a barrel's line (the bot shoots along it).
        for bname, (bx, bz) in barrels_of(level, rail):
            bw = by_name[bname]
            for name in world["cover"]:
                w = by_name[name]
                ox, oz = _rot(w["yaw"], COVER_SIDE, 0.55)
                if name != bname and mc.seg_dist((w["x"] + ox, w["z"] + oz), (bw["x"], bw["z"]), (bx, bz)) < 2.0:
                    raise SystemExit(f"level {level}: the cover of {name} stands in the line to the barrel of {bname}")
        group = []
        for name, kind in world["cover"].items():
            w = by_name[name]
            ox, oz = _rot(w["yaw"], COVER_SIDE, -0.2)
            bar = None
            if kind == "destroy":
                bar = f"Bars/Cover_{name}"
                bars.append((name, health_bar(f"Cover_{name}", (110, 290), "COVER")))
            group.append(cover(mc, f"Cover_{name}", (round(w["x"] + ox, 3), -COVER_DROP, round(w["z"] + oz, 3)), w["yaw"], kind, bar))
            fields(wps[name])["hidingObject"] = f"Cover/Cover_{name}"
        kids.append({"name": "Cover", "children": group})
    if bars:
        # Each waypoint shows the bars of its own destructibles and hides the others'.
        kids.append({"name": "Bars", "components": [{"type": "Canvas", "fields": {
            "reference_resolution": [1280, 720], "match_width_or_height": 0.5, "sorting_order": 0}}], "children": [b for _, b in bars]})
        for w in rail:
            fields(wps[w["name"]])["specialFunctions"] = [
                {"target": f"Bars/{b['name']}", "method": "SetActive", "arg": owner == w["name"]} for owner, b in bars]

    if "attackers" in FEATURES and world.get("attackers"):
        group = []
        for n, (name, side, *slow) in enumerate(world["attackers"], 1):
            w = by_name[name]
            ax, az = attacker_spot(w, side)
            yaw = math.degrees(math.atan2(w["x"] - ax, w["z"] - az))
            group.append(attacker(f"Launcher{n}", (ax, 0, az), yaw, f"Waypoints/{name}", slow[0] if slow else (2, 3)))
        kids.append({"name": "Attackers", "children": group})

    if "birds" in FEATURES and world.get("birds"):
        zmid = rail[len(rail) // 2]["z"]
        pts = []
        for i in range(6):
            a = 2 * math.pi * i / 6
            pts.append({"name": f"Point{i + 1}", "position": [round(22 * math.sin(a), 2), round(4 * math.cos(3 * a), 2), round(30 + 26 * math.cos(a), 2)]})
        kids.append({"name": "BirdPath", "tag": "bird_moving_container", "position": [0, 30, zmid], "children": pts})
        kids.append({"name": "Birds", "children": [
            {"template": "bird", "name": f"Bird{i + 1}", "position": [round(-18 + 12 * i, 2), 31 + 2 * i, zmid + 30 + 8 * i],
             "rotation": [0, 90 * i, 0]} for i in range(world["birds"])]})
        record.setdefault("fields", {}).update({"speed_of_bird": [5, 7], "speed_of_chasing": 14})
    return env


def cover(mc, name, pos, yaw, kind, bar=None):
    """Where the player ducks at a waypoint: the object stands where the player's feet go (lower
    than the ground, so the eyes come below the sandbags' top), the sandbags a step ahead."""
    bags = mc.kit("Sandbags", "sandbags", (0, COVER_DROP, 0.75), 0)
    bags["components"][0]["fields"]["static"] = False
    comps = []
    if kind == "destroy":
        comps.append({"type": "AMBDestroyable", "fields": {"health": 120, "flashObject": f"Cover/{name}/Sandbags", "bonus": 0,
                                                            "healthBar": bar}})
    else:
        comps.append({"type": "AMBHittable", "fields": {"flashObject": f"Cover/{name}/Sandbags"}})
    return {"name": name, "position": list(pos), "rotation": [0, yaw, 0], "components": comps, "children": [bags]}


def destructible_crate(mc, name, pos, yaw, bar):
    crate = mc.kit(name, "crate", pos, yaw)
    crate["components"][0]["fields"]["static"] = False
    crate["components"].append({"type": "AMBDestroyable", "fields": {
        "health": 10, "deathEffect": "template:crate_debris", "bonus": 25, "flashObject": f"Barrels/{name}", "healthBar": bar}})
    return crate


def health_bar(name, pos, label):
    """A destructible's bar on the screen (the engine's UI lives on canvases, not in the world):
    shown while the player stands at the destructible's waypoint."""
    rect = lambda amin, amax, size, at=(0, 0), pivot=(0.5, 0.5): {"type": "RectTransform", "fields": {
        "anchor_min": list(amin), "anchor_max": list(amax), "pivot": list(pivot), "size_delta": list(size), "anchored_position": list(at)}}
    return {"name": name, "active": False, "components": [rect((0, 0), (0, 0), (160, 18), pos),
                                                         {"type": "Image", "fields": {"color": [0.1, 0.1, 0.1, 0.7], "raycast_target": False}}],
            "children": [
                {"name": "Label", "components": [rect((0, 1), (1, 1), (0, 24), (0, 14)), {"type": "Text", "fields": {
                    "text": label, "font_size": 18, "color": "#ffe9a8", "alignment": "middle_center", "raycast_target": False}}]},
                {"name": "Empty", "components": [rect((0, 0), (1, 1), (-4, -4))], "children": [
                    {"name": "Full", "components": [rect((0, 0), (1, 1), (0, 0)), {"type": "Image", "fields": {
                        "color": "#e0a030", "raycast_target": False, "type": "filled", "fill_method": "horizontal", "fill_amount": 1}}]}]}]}


def attacker(name, pos, yaw, waypoint, delays):
    """A rocket launcher on a tripod that turns to the player and fires on a timer; the player's
    rounds do not hurt it: it is a hazard to hide from."""
    box = lambda n, p, s, mat, extra=(): {"name": n, "position": list(p), "scale": list(s), "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "box", "material": mat}}, *extra]}
    return {
        "name": name, "tag": "Enemy", "position": list(pos), "rotation": [0, round(yaw, 3), 0],
        "components": [
            {"type": "AMBEnemy", "fields": {"isSpawned": True, "enemyBody": f"Attackers/{name}/Turret", "muzzles": [f"Attackers/{name}/Turret/Muzzle"],
                                            "attackDelayRange": list(delays), "attackTypes": [f"Attackers/{name}/Attack"], "health": 10,
                                            # It fires only while the player stands on this waypoint.
                                            "waypoint": waypoint}},
            {"type": "Animator", "fields": {"controller": "fw_launcher"}},
        ],
        "children": [
            box("Leg1", (0, 0.55, 0.35), (0.08, 1.1, 0.08), "gun"),
            box("Leg2", (-0.3, 0.55, -0.2), (0.08, 1.1, 0.08), "gun"),
            box("Leg3", (0.3, 0.55, -0.2), (0.08, 1.1, 0.08), "gun"),
            {"name": "Turret", "position": [0, 1.25, 0], "children": [
                box("Tube", (0, 0, 0.1), (0.22, 0.22, 1.4), "soldier_green"),
                box("Sight", (0.18, 0.12, 0.1), (0.08, 0.1, 0.3), "gun"),
                {"name": "Muzzle", "position": [0, 0, 0.85]}]},
            {"name": "Attack", "components": [{"type": "AMBAttackType", "fields": {
                "attackAnimation": "Attack", "projectile": "template:fw_rocket", "attackDamage": 4, "attackRange": 1.5,
                "attackSpeed": 12, "hurtEffect": "hurt_edges"}}]},
        ],
    }


# ---------------------------------------------------------------- templates and assets

def civilian_template(mc, model):
    name = "".join(p.title() for p in model.split("_"))
    return {
        "name": name,
        "components": [
            {"type": "Animator", "fields": {"controller": model}},
            {"type": "Ragdoll"},
            {"type": "AudioSource", "fields": {"play_on_awake": False, "volume": 1}},
            {"type": "Civilian", "fields": {"sound": [], "death_sound": "sfx_hit_flesh", "speed": 2.2,
                                             "objToFocusOn": "Hips/Spine/Chest", "objToTarget": "Hips/Spine/Chest/Neck/Head"}},
            # Hidden until it sets off, colliders and all: a round finds it only once it is shown.
            {"type": "HideMesh", "fields": {"meshes": ["Mesh", "Hips"], "heat_mat": "heat_body", "origanl_mat_enemies": "palette",
                                             "origanl_mat_gun": "palette"}},
        ],
        "children": [mc.skeleton(0.13),
                     {"name": "Mesh", "components": [{"type": "SkinnedMeshRenderer", "fields": {"mesh": model, "material": "palette", "root_bone": "/"}}]}],
    }


def civilian_animator(model):
    c = lambda clip: f"{model}@{clip}"
    return {
        "parameters": [{"name": "move", "type": "bool", "default": False}, {"name": "still", "type": "bool", "default": False},
                       {"name": "die", "type": "trigger"}],
        "default_state": "idle",
        "states": [{"name": "idle", "clip": c("idle"), "loop": True}, {"name": "walk", "clip": c("walk"), "loop": True},
                   {"name": "cower", "clip": c("crouch"), "loop": True}, {"name": "death", "clip": c("death"), "loop": False}],
        "transitions": [
            {"from": "any", "to": "death", "conditions": [{"parameter": "die", "mode": "if"}], "duration": 0.1},
            {"from": "idle", "to": "walk", "conditions": [{"parameter": "move", "mode": "if"}], "duration": 0.2},
            {"from": "walk", "to": "idle", "conditions": [{"parameter": "move", "mode": "if_not"}], "duration": 0.2},
            {"from": "idle", "to": "cower", "conditions": [{"parameter": "still", "mode": "if"}], "duration": 0.2},
            {"from": "cower", "to": "idle", "conditions": [{"parameter": "still", "mode": "if_not"}], "duration": 0.3},
        ],
    }


LAUNCHER_ANIMATOR = {
    "parameters": [],
    "default_state": "Idle",
    "states": [{"name": "Idle", "clip": "fw_launcher_idle", "loop": True}, {"name": "Attack", "clip": "fw_launcher_fire", "loop": False}],
    "transitions": [{"from": "Attack", "to": "Idle", "has_exit_time": True, "exit_time": 1.0, "duration": 0.1}],
}

LAUNCHER_CLIPS = {
    "fw_launcher_idle": {"length": 1.0, "wrap_mode": "loop", "tracks": [
        {"path": "Turret/Tube", "property": "position", "keys": [[0, 0, 0, 0.1], [1, 0, 0, 0.1]]}]},
    # The rocket leaves at 0.15 s, when the tube kicks back.
    "fw_launcher_fire": {"length": 0.6, "wrap_mode": "once", "tracks": [
        {"path": "Turret/Tube", "property": "position", "keys": [[0, 0, 0, 0.1], [0.15, 0, 0, 0.1], [0.22, 0, 0, -0.12], [0.6, 0, 0, 0.1]]}],
        "events": [{"time": 0.15, "function": "ExecuteAttack"}]},
}


def templates(mc):
    """The extras' templates, by name, for the features that are in."""
    out = {}
    if "civilians" in FEATURES:
        for model in CIVILIANS:
            out[model] = civilian_template(mc, model)
    if "barrels" in FEATURES:
        out["barrel_wrecked"] = {"name": "BarrelWrecked", "tag": "environment", "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "barrel_burst", "material": "palette"}}]}
        fire = {"name": "BarrelFire", "components": [
            {"type": "ParticleSystem", "fields": {
                "duration": 6, "loop": True, "play_on_awake": True, "burst_count": 30, "emission_rate": 40,
                "start_lifetime": 0.7, "start_speed": 2.2, "start_size": 0.6, "start_color": "#ff9a3ad0",
                "gravity_modifier": -0.4, "shape_radius": 0.35, "max_particles": 60, "texture": "fx_dust_puff"}},
            {"type": "Light", "fields": {"type": "point", "intensity": 3, "color": "#ff9040", "range": 10}},
            {"type": "destroy_after", "fields": {"destroy_time": 6}}]}
        if "destructibles" in FEATURES:
            # What the fire reaches: destructibles within 3 m burn.
            fire["components"] += [{"type": "SphereCollider", "fields": {"radius": 3, "is_trigger": True}},
                                   {"type": "Rigidbody", "fields": {"is_kinematic": True}},
                                   {"type": "AMBAreaOfEffect", "fields": {"damage": 6}}]
            out["crate_debris"] = {"name": "CrateDebris", "children": [
                {"name": f"Plank{i}", "position": [0.4 * math.cos(i * 2.1), 0.08, 0.4 * math.sin(i * 2.1)], "rotation": [0, 50 * i, 0],
                 "scale": [0.9, 0.12, 0.25], "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "crate"}}]}
                for i in range(4)]}
        out["barrel_fire"] = fire
    if "attackers" in FEATURES:
        out["fw_rocket"] = {"name": "Rocket", "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "box", "material": "fw_rocket", "cast_shadows": False}},
            {"type": "Light", "fields": {"type": "point", "intensity": 1.5, "color": "#ffb060", "range": 5}},
            {"type": "AMBProjectile", "fields": {"speedRange": [12, 12], "hitArea": 1.5, "damage": 4, "hurtEffect": "hurt_edges",
                                                  "hitEffect": "template:fw_burst"}}],
            "scale": [0.14, 0.14, 0.55]}
        out["fw_burst"] = {"name": "RocketBurst", "components": [
            {"type": "ParticleSystem", "fields": {
                "duration": 0.3, "loop": False, "play_on_awake": True, "burst_count": 24, "emission_rate": 0,
                "start_lifetime": 0.6, "start_speed": 3, "start_size": 0.5, "start_color": "#ffb060c0",
                "gravity_modifier": 0.2, "shape_radius": 0.2, "max_particles": 30, "texture": "fx_dust_puff"}},
            {"type": "destroy_after", "fields": {"destroy_time": 1.0}}]}
    if "birds" in FEATURES:
        clips = [f"bird_raptor@{c}" for c in ("fly", "fly", "dive", "attack", "soar")]
        out["bird"] = {"name": "Bird", "components": [
            {"type": "SkinnedMeshRenderer", "fields": {"mesh": "bird_raptor", "material": "palette"}},
            {"type": "Animation", "fields": {"clips": clips[1:], "play_automatically": False}},
            # Clip 1 flies, 2 dives, 3 is the kill, 4 flies off after it (entry 0 is never played).
            {"type": "bird_movement_1", "fields": {"animations": clips, "anim": ""}}]}
    return out


CIVILIANS = ("civilian_man", "civilian_woman", "civilian_worker")

MATERIALS = {
    # The heat view's bright body: what the thermal scope shows glowing.
    "heat_body": {"shader": "lit", "color": "#ffffff", "colors": {"_EmissionColor": [1.0, 0.92, 0.8, 1]}, "floats": {"_EmissionIntensity": 2.5}},
    "fw_rocket": {"shader": "unlit", "color": "#ffcf7a", "colors": {"_EmissionColor": [1.0, 0.7, 0.3, 1]}},
}


def write_all(mc):
    for name, m in MATERIALS.items():
        mc.write(f"materials/{name}.json", m)
    if "civilians" in FEATURES:
        for model in CIVILIANS:
            mc.write(f"animators/{model}.json", civilian_animator(model))
    if "attackers" in FEATURES:
        mc.write("animators/fw_launcher.json", LAUNCHER_ANIMATOR)
        for name, c in LAUNCHER_CLIPS.items():
            mc.write(f"clips/{name}.json", c)
    for name, t in templates(mc).items():
        mc.write(f"templates/{name}.json", t)


def soldier_extras(template):
    """The soldiers' heat switch: on a night level the controller gives the soldier in view the
    heat material while the scope is up."""
    if "hidemesh" in FEATURES:
        template["components"].append({"type": "HideMesh", "fields": {
            # "/" is the template's root ("" reads as no object).
            "meshes": ["/"], "heat_mat": "heat_body", "origanl_mat_enemies": "palette", "origanl_mat_gun": "palette"}})
    return template


def scene_extras(scene):
    """Scene "1": the civilians the controller spawns, and the close-up of a bird's attack."""
    objects = scene["objects"]
    starter = next(o for o in objects if o["name"] == "GameStarter")["components"][0]["fields"]
    if "civilians" in FEATURES:
        starter["civilians"] = [f"template:{m}" for m in CIVILIANS]
    if "birds" in FEATURES:
        # The bird's close-up: a red-black veil over the whole screen fades in while time slows.
        hud = next(o for o in objects if o["name"] == "HUDCanvas")
        hud["children"].insert(0, {"name": "BirdVeil", "active": False, "components": [
            {"type": "RectTransform", "fields": {"anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]}},
            {"type": "Image", "fields": {"color": [0.25, 0.02, 0.02, 0], "raycast_target": False}},
            {"type": "fade_in_image", "fields": {"speed": 1.5, "max_alpha": 0.85}}]})
        objects.append({"name": "EnemyEffect", "tag": "enemy_effect_controller", "components": [
            {"type": "enemy_effect_controller", "fields": {"fade_in_object": "HUDCanvas/BirdVeil"}}]})
    return scene
