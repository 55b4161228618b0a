#!/usr/bin/env python3
"""Writes the wave levels 6 and 7 of the mission: their environments (a yard the player holds from
behind sandbags, dressed from the kit of tools/make_models.py; soldier entry points at the far
edge, firing positions with low cover, pillars and open ground, wander points, humvee entries, the
wave spawner and its per-level lists), the cover-seeking wave soldiers with their animators, the
armed humvee and its bullets and rockets.

tools/make_content.py calls write_all() with itself, so the levels share its kit, its writer and
its --out folder. Every level is checked while it is written: the player must see every firing
position, step-out point and entry point along a line no scenery blocks.
"""
import importlib.util
import math
import sys

EYE = 1.7     # the player's eye above the ground at the player's spot
HEAD = 1.72   # a standing soldier's head
LEVELS = (6, 7)

# Per level: the theme whose light and look the place borrows (make_content.THEMES), its
# soldier, the waves and vehicles of the spawner, and its ground.
WAVES = {
    6: {"theme": 1, "soldier": "soldier_rifleman", "waves": 2, "per_wave": 4, "humvees": 1, "min_enemies": 1,
        "ground": "ground_sand", "yard": "ground_dirt",
        "houses": ["house_small", "house_gable", "house_shop"], "tall": ["tree_palm", "wall_broken", "tree_palm"],
        "low": ["barrel_red", "crate", "wreck_car_white", "crate_small"]},
    7: {"theme": 2, "soldier": "soldier_heavy", "waves": 3, "per_wave": 4, "humvees": 2, "min_enemies": 2,
        "ground": "ground_snow", "yard": "ground_concrete",
        "houses": ["house_block", "house_small", "house_block"], "tall": ["tree_pine", "fence_metal", "tree_pine"],
        "low": ["barrel_green", "crate", "barrel_green", "crate_small"]},
}

# The yard, in metres from the player's spot (x right, z ahead). Entry points at the far edge;
# firing positions: (x, z, kind) with kind "blocker" (sandbags in front), "pillar" (a wall in
# front, stepping out to the side named by the sign) or "open".
ENTRIES = [(-24, 92), (-8, 96), (8, 96), (24, 92)]
FIRING = [(-20, 48, "blocker"), (-6, 44, "blocker"), (9, 46, "blocker"), (22, 50, "blocker"),
          (-12, 60, "pillar-"), (12, 62, "pillar+"), (0, 66, "pillar+"),
          (-26, 66, "open"), (26, 70, "open"), (-3, 54, "open"), (6, 74, "open")]
# More wander points than soldiers: a cover-seeking soldier keeps its wander point while it fights.
WANDER = [(-30, 84), (-16, 80), (0, 84), (16, 80), (30, 84), (-10, 76), (10, 76),
          (-24, 78), (24, 78), (-6, 88), (6, 88), (-20, 90), (20, 90), (0, 78)]
HUMVEES = [(-16, 86), (17, 88)]
STEP_OUT = 5.0  # metres beside a pillar's wall where its soldier fires from (it stops up to 2 short)
FAR = 110      # the far edge of the yard
# The rifle rig these levels are played with comes from tools/make_rig.py; until that generator
# exists the levels keep the scene's own rig.
RIG = "player_rifle_rig" if importlib.util.find_spec("make_rig") else None


def soldier_animator(model):
    """The cover-seeking soldier's states, on the model's clips; a state carries the tag that is its
    name (actors/enemy_movement1.h)."""
    c = lambda name: f"{model}@{name}"
    b = lambda name: {"name": name, "type": "bool", "default": False}
    off = lambda *names: [{"parameter": n, "mode": "if_not"} for n in names]
    on = lambda n: [{"parameter": n, "mode": "if"}]
    return {
        "parameters": [b("after_fire_simple_run"), b("look_here_there"), b("idle_look"), b("scared_run"), b("crouch"),
                       b("one_frame"), b("idle_pillar"), b("after_pillar_run"), b("start_fire_for_pillar"),
                       {"name": "hit", "type": "trigger"}],
        "default_state": "walk",
        "states": [
            {"name": "walk", "clip": c("walk"), "loop": True},
            {"name": "run", "clip": c("run"), "loop": True},
            {"name": "look_here_there_tag", "clip": c("look_around"), "loop": False},
            {"name": "idle_look_tag", "clip": c("idle"), "loop": False},
            # Kneeling behind the sandbags, then up into the aim, the shot, and down again.
            {"name": "crouch", "clip": c("crouch"), "speed": 2.0, "loop": False},
            {"name": "firing_stand_tag", "clip": c("aim"), "speed": 2.5, "loop": False},
            {"name": "fire", "clip": c("fire"), "loop": False},
            {"name": "idle_for_pillar", "clip": c("idle"), "loop": True},
            {"name": "hit_tag", "clip": c("hit"), "loop": False},
        ],
        "transitions": [
            {"from": "any", "to": "hit_tag", "conditions": on("hit"), "duration": 0.05},
            {"from": "walk", "to": "run", "conditions": on("scared_run"), "duration": 0.15},
            {"from": "walk", "to": "run", "conditions": on("after_fire_simple_run"), "duration": 0.15},
            {"from": "walk", "to": "crouch", "conditions": on("crouch"), "duration": 0.15},
            {"from": "walk", "to": "look_here_there_tag", "conditions": on("look_here_there"), "has_exit_time": True, "exit_time": 0.5, "duration": 0.2},
            {"from": "walk", "to": "idle_look_tag", "conditions": on("idle_look"), "has_exit_time": True, "exit_time": 0.5, "duration": 0.2},
            {"from": "look_here_there_tag", "to": "walk", "has_exit_time": True, "exit_time": 1.0, "duration": 0.2},
            {"from": "idle_look_tag", "to": "walk", "has_exit_time": True, "exit_time": 1.0, "duration": 0.2},
            {"from": "run", "to": "crouch", "conditions": on("crouch"), "duration": 0.15},
            {"from": "run", "to": "idle_for_pillar", "conditions": on("idle_pillar"), "duration": 0.15},
            {"from": "run", "to": "firing_stand_tag", "conditions": off("scared_run", "after_fire_simple_run", "after_pillar_run", "crouch", "idle_pillar"), "duration": 0.15},
            {"from": "idle_for_pillar", "to": "firing_stand_tag", "conditions": on("start_fire_for_pillar"), "duration": 0.15},
            {"from": "idle_for_pillar", "to": "run", "conditions": on("after_pillar_run"), "duration": 0.15},
            {"from": "crouch", "to": "firing_stand_tag", "conditions": on("one_frame"), "has_exit_time": True, "exit_time": 1.0, "duration": 0.1},
            {"from": "firing_stand_tag", "to": "fire", "has_exit_time": True, "exit_time": 1.0, "duration": 0.05},
            {"from": "crouch", "to": "idle_for_pillar", "conditions": on("idle_pillar"), "duration": 0.15},
            {"from": "fire", "to": "run", "conditions": on("after_fire_simple_run"), "has_exit_time": True, "exit_time": 1.0, "duration": 0.1},
            {"from": "fire", "to": "idle_for_pillar", "conditions": on("idle_pillar"), "has_exit_time": True, "exit_time": 1.0, "duration": 0.1},
            {"from": "fire", "to": "crouch", "conditions": on("crouch"), "has_exit_time": True, "exit_time": 1.0, "duration": 0.1},
            {"from": "fire", "to": "firing_stand_tag", "has_exit_time": True, "exit_time": 1.0, "duration": 0.05},
            {"from": "walk", "to": "idle_for_pillar", "conditions": on("idle_pillar"), "duration": 0.15},
            # A hit ends where the soldier was going: running, down behind cover, at its pillar or, in
            # the open, up in the firing stand (every hit alarms, so no hit soldier wanders).
            {"from": "hit_tag", "to": "run", "conditions": on("scared_run"), "has_exit_time": True, "exit_time": 1.0, "duration": 0.1},
            {"from": "hit_tag", "to": "run", "conditions": on("after_fire_simple_run"), "has_exit_time": True, "exit_time": 1.0, "duration": 0.1},
            {"from": "hit_tag", "to": "run", "conditions": on("after_pillar_run"), "has_exit_time": True, "exit_time": 1.0, "duration": 0.1},
            {"from": "hit_tag", "to": "crouch", "conditions": on("crouch"), "has_exit_time": True, "exit_time": 1.0, "duration": 0.1},
            {"from": "hit_tag", "to": "idle_for_pillar", "conditions": on("idle_pillar"), "has_exit_time": True, "exit_time": 1.0, "duration": 0.1},
            {"from": "hit_tag", "to": "firing_stand_tag", "has_exit_time": True, "exit_time": 1.0, "duration": 0.1},
        ],
    }


def soldier_template(mc, model):
    """The rail soldier's body, health and head aim, with the cover-seeking movement on the
    navigation mesh in place of the rail attack."""
    t = mc.soldier_template(model)
    t["name"] = t["name"] + "Wave"
    comps = [c for c in t["components"] if c["type"] != "enemy_attacking_1"]
    for c in comps:
        if c["type"] == "Animator":
            c["fields"]["controller"] = f"{model}_wave"
    comps.append({"type": "NavMeshAgent", "fields": {"speed": 4, "acceleration": 16, "angular_speed": 360, "radius": 0.4, "height": 1.8}})
    comps.append({"type": "enemy_movement1"})
    t["components"] = comps
    return t


def projectile_templates(mc):
    return {
        # A bright streak, flying nose first.
        "enemy_bullet": {"name": "EnemyBullet", "scale": [0.5, 0.5, 1.4], "components": [
            mc.mesh("tracer", "fx_tracer", cast_shadows=False, receive_shadows=False),
            {"type": "enemy_bullet_mover", "fields": {"damage": 0.5}}]},
        "enemy_rocket": {"name": "EnemyRocket", "components": [
            {"type": "enemy_bullet_mover", "fields": {"damage": 5, "is_rocket": True}}],
            "children": [
                {"name": "Body", "rotation": [90, 0, 0], "scale": [0.14, 0.4, 0.14], "components": [mc.mesh("cylinder", "metal", cast_shadows=False)]},
                {"name": "Flame", "position": [0, 0, -0.5], "scale": [0.5, 0.5, 0.6], "components": [
                    mc.mesh("muzzle_flash", "fx_flash", cast_shadows=False, receive_shadows=False)]}]},
    }


def humvee_template(mc):
    """A battered truck parked where the spawner lets it in, nose toward the player, with a gun on
    its roof firing bursts of bullets and single rockets."""
    lo, hi = mc.model_bounds("wreck_truck")
    roof = round(hi[1] + 0.35, 3)
    return {
        "name": "Humvee", "tag": "Enemy",
        "components": [{"type": "BoxCollider", "fields": {"size": [round(hi[0] - lo[0], 3), round(hi[1], 3), round(hi[2] - lo[2], 3)],
                                                          "center": [0, round(hi[1] / 2, 3), 0]}}],
        "children": [
            {"name": "Body", "rotation": [0, 180, 0], "components": [mc.mesh("wreck_truck", "palette")]},
            {"name": "Mount", "position": [0, roof - 0.3, 0.6], "scale": [0.5, 0.3, 0.5], "components": [mc.mesh("cylinder", "metal")]},
            {"name": "Gun", "position": [0, roof, 0.6], "components": [
                {"type": "enemy_weapon_controller", "fields": {
                    "fire_rate": 0.25, "has_rocket": True, "is_heli": False, "min_distance": 250,
                    "bullet_prefab": "template:enemy_bullet", "rocket_prefab": "template:enemy_rocket", "bullet_pos": "Gun/Muzzle"}}],
             "children": [
                 {"name": "Barrel", "position": [0, 0, 0.7], "rotation": [90, 0, 0], "scale": [0.1, 0.7, 0.1], "components": [mc.mesh("cylinder", "gun")]},
                 {"name": "Muzzle", "position": [0, 0, 1.45]}]},
        ],
    }


def nav_obstacle(o):
    """A kit piece that stands in the soldiers' way: its collider box carved out of the mesh."""
    box = next((c for c in o["components"] if c["type"] == "BoxCollider"), None)
    if box:
        o["components"].append({"type": "NavMeshSource", "fields": {"size": box["fields"]["size"], "center": box["fields"]["center"], "walkable": False}})
    return o


def sight_targets():
    """The points the player must see: every firing position, step-out point and entry point."""
    out = []
    for i, (x, z, kind) in enumerate(FIRING):
        if kind.startswith("pillar"):
            side = 1 if kind.endswith("+") else -1
            out.append(((x + side * STEP_OUT, HEAD, z - 1.3), f"step-out point of pillar {i + 1}"))
        else:
            out.append(((x, HEAD, z), f"firing position {i + 1}"))
    for i, (x, z) in enumerate(ENTRIES):
        out.append(((x, HEAD, z), f"entry point {i + 1}"))
    return out


def dress(mc, level, spec):
    """Houses around the yard, tall props at its sides, low clutter off the soldiers' runs, the cover
    of every firing position and the player's own sandbags."""
    eye = (0.0, EYE, 0.0)
    lines = [(eye, p, what) for p, what in sight_targets()]
    runs = [((ex, ez), (fx, fz)) for (ex, ez) in ENTRIES for (fx, fz, _) in FIRING]
    runs += [((fx, fz), (gx, gz)) for (fx, fz, _) in FIRING for (gx, gz, _) in FIRING]
    placed, objs, cover = [], [], []

    def clear_of_lines(o):
        lo, hi = mc.world_bounds(o)
        return hi[1] <= EYE - 0.3 or not any(mc.seg_box_hit(a, b, lo, hi) for (a, b, _) in lines)

    def free(o, margin=1.2):
        lo, hi = mc.world_bounds(o)
        cx, cz = (lo[0] + hi[0]) / 2, (lo[2] + hi[2]) / 2
        r = math.hypot(hi[0] - lo[0], hi[2] - lo[2]) / 2
        if any(mc.seg_dist((cx, cz), a, b) < r + margin for (a, b) in runs):
            return False
        return not any(lo[0] < q[1][0] + 0.4 and hi[0] > q[0][0] - 0.4 and lo[2] < q[1][2] + 0.4 and hi[2] > q[0][2] - 0.4 for q in placed)

    def put(o, into=objs):
        into.append(nav_obstacle(o))
        placed.append(mc.world_bounds(o))

    # The player's post: sandbags just below the eyes, a crate at each side.
    for k, x in enumerate((-2.4, 0.0, 2.4)):
        put(mc.kit(f"PostSandbags{k + 1}", "sandbags", (x, 0, 3.6)), cover)
    put(mc.kit("PostCrateL", "crate", (-4.2, 0, 0.6), 12), cover)
    put(mc.kit("PostCrateR", "crate", (4.2, 0, 0.4), -8), cover)
    # Cover of the firing positions: sandbags toward the player, a wall in front of a pillar.
    for i, (x, z, kind) in enumerate(FIRING):
        yaw = math.degrees(math.atan2(-x, -z))  # facing the player
        if kind == "blocker":
            d = math.hypot(x, z)
            put(mc.kit(f"CoverSandbags{i + 1}", "sandbags", (x - x / d * 1.3, 0, z - z / d * 1.3), yaw + 180), cover)
        elif kind.startswith("pillar"):
            put(mc.kit(f"CoverWall{i + 1}", "wall_straight", (x, 0, z - 1.3)), cover)
    # Houses closing the yard's sides and far end.
    k = 0
    for side in (-1, 1):
        z = -6.0
        while z < FAR:
            k += 1
            model = spec["houses"][k % len(spec["houses"])]
            lo, hi = mc.model_bounds(model)
            width = hi[0] - lo[0]
            o = mc.kit(f"House{k}", model, (side * (38 + hi[2] + 4 * mc.hash01(level, k)), 0, z + width / 2),
                       -side * 90 + (mc.hash01(level, k, "r") - 0.5) * 8)
            if clear_of_lines(o) and free(o, 0.5):
                put(o)
            z += width + 3 + 5 * mc.hash01(level, k, "gap")
    x = -44.0
    while x < 44:
        k += 1
        model = spec["houses"][k % len(spec["houses"])]
        lo, hi = mc.model_bounds(model)
        o = mc.kit(f"House{k}", model, (x + (hi[0] - lo[0]) / 2, 0, FAR + 4 + 3 * mc.hash01(level, k)), 180)
        if free(o, 0.5):
            put(o)
        x += hi[0] - lo[0] + 2 + 3 * mc.hash01(level, k, "gap")
    # Tall props along the sides, low clutter wherever nobody runs and nothing hides.
    for i, zi in enumerate(range(10, FAR, 9)):
        for side in (-1, 1):
            model = spec["tall"][(i + side) % len(spec["tall"])]
            o = mc.kit(f"Tall{i}_{side + 1}", model, (side * (31 + 4 * mc.hash01(level, i, side)), 0, zi + 3 * mc.hash01(level, i, "z")),
                       -side * 90 if model.startswith(("wall", "fence")) else mc.hash01(level, i, side, "r") * 360)
            if clear_of_lines(o) and free(o):
                put(o)
    j = 0
    for zi in range(12, FAR - 8, 6):
        for xi in range(-30, 31, 10):
            j += 1
            if mc.hash01(level, j, "keep") < 0.55:
                continue
            model = spec["low"][j % len(spec["low"])]
            o = mc.kit(f"Clutter{j}", model, (xi + 6 * mc.hash01(level, j, "x") - 3, 0, zi + 4 * mc.hash01(level, j, "z")), mc.hash01(level, j, "r") * 360)
            if clear_of_lines(o) and free(o, 1.6):
                put(o)
    return objs, cover


def check(mc, level, objs):
    problems = []
    boxes = mc.scenery_boxes(objs)
    for p, what in sight_targets():
        yaw = math.degrees(math.atan2(p[0], p[2]))
        if abs(yaw) > 55:
            problems.append(f"level {level}: {what} lies {yaw:.0f} degrees off the player's front")
        for name, lo, hi in boxes:
            if mc.seg_box_hit((0.0, EYE, 0.0), p, lo, hi):
                problems.append(f"level {level}: {what} hidden by {name}")
    return problems


def environment(mc, level):
    spec = WAVES[level]
    th = mc.THEMES[spec["theme"]]
    scenery, cover = dress(mc, level, spec)
    problems = check(mc, level, scenery + cover)
    if problems:
        sys.exit("\n".join(sorted(set(problems))))

    def marker(name, x, z, y=0.0, **extra):
        return {"name": name, "position": [round(x, 3), y, round(z, 3)], **extra}

    firing = []
    for i, (x, z, kind) in enumerate(FIRING):
        name = f"Fire{i + 1}"
        if kind == "blocker":
            firing.append(marker(name, x, z, components=[{"type": "target_properties", "fields": {"is_blocker": True}}]))
        elif kind.startswith("pillar"):
            side = 1 if kind.endswith("+") else -1
            firing.append(marker(name, x, z, components=[{"type": "target_properties", "fields": {
                "is_pillar": True, "pillar_new_destination": f"FiringPositions/{name}/StepOut"}}],
                children=[{"name": "StepOut", "position": [side * STEP_OUT, 0, -1.3]}]))
        else:
            firing.append(marker(name, x, z, components=[{"type": "target_properties"}]))
    sun_color, sun_intensity, (sun_x, sun_y) = th["sun"]
    top, horizon, bottom = th["sky_colors"]
    look = {"fog": True, "fog_mode": "exponential", "fog_color": th["fog"][0], "fog_density": th["fog"][1],
            "ambient_light": th["ambient"], "ambient_intensity": 1, "skybox": th["sky"],
            "sky_top": top, "sky_horizon": horizon, "sky_bottom": bottom}
    tiles = []
    for cz in range(-20, FAR + 41, 20):
        for cx in (-60, -40, -20, 0, 20, 40, 60):
            ax = abs(cx)
            model = "ground_flat" if ax <= 40 else "ground_rolling"
            material = spec["yard"] if ax <= 20 and 20 <= cz <= FAR - 10 else spec["ground"]
            tiles.append({"name": f"Tile{len(tiles) + 1}", "position": [cx, 0, cz], "rotation": [0, (cx * 7 + cz * 13) % 4 * 90, 0],
                          "components": [mc.mesh(model, material, cast_shadows=False, static=True)]})
    n = len(ENTRIES)
    return {
        "name": f"EnvLevel{level}", "tag": "env",
        "components": [
            {"type": "array_start_pos", "fields": {
                "array_enemy_pos": [f"EntryPoints/Entry{i + 1}" for i in range(n)],
                # Turn 60 degrees either way from straight ahead, where the opening pan ends.
                "rot_x_limits": [60, -60, 0],
                "player_rig": f"template:{RIG}" if RIG else None, "player_spot": "PlayerSpot"}},
            {"type": "RenderSettingsOverride", "fields": {"values": look}},
        ],
        "children": [
            {"name": "Sun", "rotation": [sun_x, sun_y, 0], "components": [
                {"type": "Light", "fields": {"type": "directional", "intensity": sun_intensity, "color": sun_color, "shadows": "soft"}}]},
            {"name": "Ground", "tag": "environment", "components": [
                {"type": "BoxCollider", "fields": {"size": [160, 0.1, FAR + 80], "center": [0, -0.05, FAR / 2]}},
                {"type": "NavMeshSource", "fields": {"size": [90, 0.2, FAR + 20], "center": [0, -0.1, FAR / 2 + 4]}}],
             "children": tiles},
            {"name": "Scenery", "children": scenery},
            {"name": "Cover", "children": cover},
            {"name": "PlayerSpot", "position": [0, 0, 0]},
            {"name": "EntryPoints", "children": [marker(f"Entry{i + 1}", x, z) for i, (x, z) in enumerate(ENTRIES)]},
            {"name": "FiringPositions", "tag": "dest_pos", "components": [{"type": "dest_positions", "fields": {
                "dest_pos": [f"FiringPositions/Fire{i + 1}" for i in range(len(FIRING))]}}], "children": firing},
            {"name": "WanderPoints", "tag": "dest_wand", "components": [{"type": "position_distributor", "fields": {
                "wandering_pos": [f"WanderPoints/Wander{i + 1}" for i in range(len(WANDER))]}}],
             "children": [marker(f"Wander{i + 1}", x, z) for i, (x, z) in enumerate(WANDER)]},
            {"name": "HumveeEntries", "tag": "humvee_spawn_pos", "components": [{"type": "class_of_trans", "fields": {
                "trasn": [f"HumveeEntries/Entry{i + 1}" for i in range(len(HUMVEES))]}}],
             "children": [marker(f"Entry{i + 1}", x, z) for i, (x, z) in enumerate(HUMVEES)]},
            # The humvees park where they come in: their destinations are their entries.
            {"name": "HumveeEnds", "tag": "humvee_end_pos", "components": [{"type": "class_of_trans", "fields": {
                "trasn": [f"HumveeEnds/End{i + 1}" for i in range(len(HUMVEES))]}}],
             "children": [marker(f"End{i + 1}", x, z) for i, (x, z) in enumerate(HUMVEES)]},
            {"name": "HeliEntries", "tag": "heli_spawn_pos", "components": [{"type": "class_of_trans"}]},
            {"name": "HeliDestinations", "tag": "heli_dest_pos", "components": [{"type": "class_of_trans"}]},
            {"name": "Spawner", "components": [{"type": "enemy_spawner", "fields": spawner_fields(spec)}]},
        ],
    }


def spawner_fields(spec):
    """The spawner's per-level lists, indexed by the level number; the levels before 6 have no waves."""
    table = lambda key: [0] + [WAVES[lv][key] if lv in WAVES else 0 for lv in range(1, max(WAVES) + 1)]
    return {"number_of_waves": table("waves"), "max_number_of_waves": table("per_wave"),
            "number_of_humvees": table("humvees"), "number_of_helis": [0] * (max(WAVES) + 1),
            "enemy_soldier_prefab": f"template:{spec['soldier']}_wave", "humvee_prefab": "template:humvee_armed", "heli_prefab": None,
            "min_enemies": spec["min_enemies"]}


def write_all(mc):
    """Writes the wave levels' templates and animators through make_content's writer."""
    for model in sorted({WAVES[lv]["soldier"] for lv in LEVELS}):
        mc.write(f"animators/{model}_wave.json", soldier_animator(model))
        mc.write(f"templates/{model}_wave.json", soldier_template(mc, model))
    for name, t in projectile_templates(mc).items():
        mc.write(f"templates/{name}.json", t)
    mc.write("templates/humvee_armed.json", humvee_template(mc))
    for level in LEVELS:
        mc.write(f"templates/env_level_{level}.json", mc.scenery_answers(environment(mc, level)))
