#!/usr/bin/env python3
"""Writes the wave levels' player rig, the template "player_rifle_rig", with the clips of its
rifles and its small pictures. Plain Python, no tools needed. tools/make_content.py runs it with
the rest of the content; on its own:  python3 tools/make_rig.py [--out DIR]

The rig (root tagged "Player") holds the look (MouseLook), the rifle input and the weapon holder
with the four rifles of the store, each a Gun. The view pivot carries the camera motor; under it
the wide view (tagged "MainCamera", drawing every layer but the rig's) and the weapon view that
draws only the rig's layer, where the rifles are, so the scope can hide them. The rig's canvas
has the hold-to-fire button, the zoom toggle, the zoom slider, the scope, the plain crosshair,
the magazine display, the head-shot banner and the hurt overlay. A press on any of its controls
works that control and never swings the look (MouseLook).
"""
import json
import os

import make_panels as mp

RIG = "player_rifle_rig"
RIG_LAYER = 8          # the rig's own layer: the rifle's rays pass it, the wide view skips it
EYE = 1.7              # the view pivot above the rig's feet
GUN_AT = [0.2, -0.27, 0.5]    # the held rifle, right of and below the eye
SCREEN = (1280, 720)   # the canvas' reference size; screen images assume it

# The store's rifles (tools/make_shop.py RIFLES, by number): clip size and zoom come from the
# selected rifle's upgrades (game_data); these set how each handles.
RIFLES = [
    # name, fire rate, bolt cooldown, kick, zoomed look multiplier, barrel colour
    ("Scout", 0.2, 0.8, 8, 0.5, "#6f7b62"),
    ("Ranger", 0.2, 0.6, 8, 0.5, "#7a6a4e"),     # quicker hands on the bolt
    ("Viper", 0.2, 0.75, 9, 0.45, "#4f6470"),    # long barrel, sharp glass
    ("Longbow", 0.25, 0.9, 12, 0.4, "#5a4a5e"),  # heavy marksman rifle
]

# Only the zoom-step list's length counts: it bounds the shared zoom index.
ZOOM_STEPS = [40, 25, 12, 6]
MAGAZINE = 10          # round pictures in the magazine display (entry 0 is its frame)

# The main camera's click and cue players, as on the rail rig: the HUD's buttons click through it.
CAMERA_SOUNDS = {"click": "sfx_click", "air_strike_sound": "sfx_air_strike", "request_air_strike": "voice_request_air_strike",
                 "open_fire": "voice_open_fire", "mission_accomplish": "voice_mission_accomplish",
                 "under_heavy_fire": "voice_under_heavy_fire", "player_killed": "voice_player_killed",
                 "play_sound": "sfx_button", "LockSound": "sfx_lock"}

obj, rect, centred, stretch, text, image = mp.obj, mp.rect, mp.centred, mp.stretch, mp.text, mp.image


def clip(length, tracks, wrap="once", events=None):
    c = {"length": length, "wrap_mode": wrap, "tracks": tracks}
    if events:
        c["events"] = events
    return c


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": [[t, *v] for t, v in keys]}


# The held rifle's clips move its model "rifle" (the rifle's own object sways with the view).
CLIPS = {
    "rifle_idle": clip(2.0, [track("rifle", "position", [(0, (0, 0, 0)), (1.0, (0, 0.004, 0)), (2.0, (0, 0, 0))])], "loop"),
    "rifle_shoot": clip(0.3, [track("rifle", "position", [(0, (0, 0, -0.06)), (0.3, (0, 0, 0))]),
                              track("rifle", "rotation", [(0, (-7, 0, 0)), (0.3, (0, 0, 0))]),
                              track("rifle/Flash", "active", [(0, (1,)), (0.05, (0,))])]),
    # The bolt: the rifle rolls over, the hand works the bolt, it comes back.
    "rifle_bolt": clip(1.0, [track("rifle", "rotation", [(0, (0, 0, 0)), (0.3, (4, 0, 22)), (0.7, (4, 0, 22)), (1.0, (0, 0, 0))]),
                             track("rifle", "position", [(0, (0, 0, 0)), (0.35, (0, -0.02, -0.05)), (0.55, (0, -0.02, 0)), (1.0, (0, 0, 0))])]),
    # The reload: down out of sight and back up.
    "rifle_reload": clip(1.6, [track("rifle", "position", [(0, (0, 0, 0)), (0.4, (0, -0.25, -0.05)), (1.2, (0, -0.25, -0.05)), (1.6, (0, 0, 0))]),
                               track("rifle", "rotation", [(0, (0, 0, 0)), (0.4, (35, 0, -10)), (1.2, (35, 0, -10)), (1.6, (0, 0, 0))])]),
    # After each shot the crosshair jumps and settles.
    "cross-hairAnimation": clip(0.25, [track("", "scale", [(0, (1.6, 1.6, 1)), (0.25, (1, 1, 1))])]),
    # The head-shot banner pops in and goes after 1.5 s.
    "rifle_headshot_banner": clip(1.5, [track("", "scale", [(0, (0.6, 0.6, 1)), (0.15, (1.1, 1.1, 1)), (0.3, (1, 1, 1))]),
                                        track("", "active", [(1.5, (0,))])]),
    # A spent round flies off the magazine.
    "rifle_round_spent": clip(0.4, [track("", "position", [(0, (0, 0, 0)), (0.4, (30, 60, 0))]),
                                    track("", "scale", [(0, (1, 1, 1)), (0.4, (0.4, 0.4, 1))]),
                                    track("", "active", [(0.4, (0,))])]),
}


def rifle(name, fire_rate, cooldown, kick, zoom_look, colour, index):
    path = f"Pivot/Rifles/{name}"
    fields = {
        "NormalCamera": "Pivot/Camera", "zoom_panel": "RigCanvas/Scope", "non_zoom_panel": "RigCanvas/Crosshair",
        "zoom_slider": "RigCanvas/Controls/ZoomSlider", "clip_size_panel": "RigCanvas/Controls/Magazine",
        "head_shot_obj": "RigCanvas/Headshot", "crosshair_anim": "RigCanvas/Crosshair",
        "Shell": "template:shell_casing", "ShellSpawn": f"{path}/ShellSpawn", "sparks_particles": "template:bullet_dust",
        "golden_bullet_obj": "template:golden_bullet",
        "golden_bullet_pos": f"{path}/Muzzle",
        "SoundGunFire": "sfx_shot_sniper", "SoundBoltStart": "sfx_reload_bolt", "SoundBoltEnd": "rifle_reload",
        "SoundReloadStart": "sfx_reload_clip", "SoundReloadEnd": "rifle_reload",
        "ZoomFOVLists": ZOOM_STEPS, "FireRate": fire_rate, "CooldownTime": cooldown, "KickPower": kick,
        "MouseSensitiveZoom": zoom_look,
        "IdlePose": "rifle_idle", "ShootPose": "rifle_shoot", "ReloadPose": "rifle_reload", "BoltPose": "rifle_bolt",
    }
    flash = {"template": "muzzle_flash", "name": "Flash", "layer": RIG_LAYER, "active": False, "position": [0, 0.08, 0.97],
             "scale": [0.5, 0.5, 0.5],
             # Kept in the rifle and switched by its shot clip, so it does not remove itself.
             "components": [{"type": "destroy_after", "enabled": False}]}
    model = {"name": "rifle", "layer": RIG_LAYER, "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "player_rifle", "material": "palette", "cast_shadows": False, "receive_shadows": False}}],
        "children": [flash,
                     # The store's barrel colour on a band round the fore stock.
                     {"name": "Band", "layer": RIG_LAYER, "position": [0, 0.05, 0.45], "scale": [0.06, 0.075, 0.03], "components": [
                         {"type": "MeshRenderer", "fields": {"mesh": "box", "material": f"rifle_band_{name.lower()}", "cast_shadows": False}}]}]}
    # Tagged "gun": the x-ray kill camera asks the rifle in hand for its head-shot banner.
    return {"name": name, "tag": "gun", "layer": RIG_LAYER, "active": index == 0, "position": GUN_AT, "components": [
        {"type": "Gun", "fields": fields},
        {"type": "Animation", "fields": {"clip": "rifle_idle", "clips": ["rifle_idle", "rifle_shoot", "rifle_bolt", "rifle_reload"],
                                         "play_automatically": True}},
        {"type": "AudioSource", "fields": {"play_on_awake": False, "volume": 1}},
        {"type": "AudioPause", "fields": {"isMusic": False}}],
        "children": [model,
                     {"name": "ShellSpawn", "position": [0.05, 0.08, 0.05], "rotation": [0, 20, 0]},
                     {"name": "Muzzle", "position": [0, 0.08, 0.97]}]}


def views():
    camera = [
        {"type": "Camera", "fields": {"field_of_view": 60, "clear_flags": "skybox", "far_clip_plane": 900,
                                      "culling_mask": ~(1 << RIG_LAYER)}},
        {"type": "AudioListener"},
        {"type": "AudioSource", "fields": {"play_on_awake": False, "volume": 1}},
        {"type": "AudioPause", "fields": {"isMusic": False}},
        {"type": "play_fxx", "fields": CAMERA_SOUNDS},
        # The zoom toggle's sound ("zoom_pressed").
        {"type": "play_fx", "fields": {"click_sound": "sfx_click", "_Zoom_sound": "sfx_zoom_click", "_slider_sound": "sfx_slider"}},
        # Shaken by the rifle's hits on barrels and the helicopter, and by the player's damage.
        {"type": "camera_shake", "enabled": False},
    ]
    return {"name": "Pivot", "position": [0, EYE, 0], "components": [{"type": "FPSController", "fields": {"gun_camera": "Pivot/GunCamera"}}],
            "children": [
                {"name": "Camera", "tag": "MainCamera", "components": camera},
                # Draws the held rifle over the world at its own fixed field of view.
                {"name": "GunCamera", "components": [{"type": "Camera", "fields": {
                    "field_of_view": 50, "near_clip_plane": 0.05, "far_clip_plane": 5, "depth": 1, "clear_flags": "depth_only",
                    "culling_mask": 1 << RIG_LAYER}}]},
                {"name": "Rifles", "layer": RIG_LAYER, "children": [rifle(*r, index=i) for i, r in enumerate(RIFLES)]},
            ]}


def scope():
    """The scope overlay over the zoomed wide view: the rail rig's lens and reticle, black around."""
    lens = 560
    panel = (2600 - lens) / 2
    half = lens / 2
    black = [("Top", (2600, panel), (0, half + panel / 2)), ("Bottom", (2600, panel), (0, -half - panel / 2)),
             ("Left", (panel, lens), (-half - panel / 2, 0)), ("Right", (panel, lens), (half + panel / 2, 0))]
    # Tagged so the kill camera can hide it during its flight.
    return {**obj("Scope", [centred([2600, 2600], [0, 0])], [
        obj("Lens", [centred([lens, lens], [0, 0]), sprite_image("scope_lens")]),
        obj("Reticle", [centred([lens, lens], [0, 0]), sprite_image("scope_reticle")]),
        *[obj(f"Black{n}", [centred(list(size), list(pos)), image("#000000", False)]) for n, size, pos in black]], active=False),
            "tag": "zoom_panel"}


def sprite_image(sprite, colour="#ffffff", raycast=False, **extra):
    return {"type": "Image", "fields": {"color": colour, "sprite": sprite, "raycast_target": raycast, **extra}}


def push_button(name, label, anchor, pos, size, colour, extra=(), clicks=()):
    return obj(name, [rect(anchor, anchor, [0.5, 0.5], size, pos), image(colour),
                      {"type": "Button", "fields": {"on_click": list(clicks)}}, *extra],
               [obj("Label", [stretch(), text(label, 28)])])


def magazine():
    rounds = [obj(f"Round{i}", [rect([0, 0], [0, 0], [0.5, 0.5], [14, 40], [40 + i * 20, 60]), image("#e0b040", False)])
              for i in range(1, MAGAZINE)]
    frame = obj("Round0", [rect([0, 0], [0, 0], [0, 0.5], [24 + MAGAZINE * 20, 52], [18, 60]), image("#00000066", False)])
    spent = obj("Spent", [rect([0, 0], [0, 0], [0.5, 0.5], [14, 40], [40, 60]), image("#e0b040", False),
                          {"type": "Animation", "fields": {"clip": "rifle_round_spent", "play_automatically": True}}], active=False)
    paths = [f"RigCanvas/Controls/Magazine/Round{i}" for i in range(MAGAZINE)]
    return obj("Magazine", [rect([0, 0], [0, 0], [0, 0], [0, 0], [0, 0]),
                            {"type": "clip_size_manager", "fields": {"bullets": paths, "fired_bullet_anim": "RigCanvas/Controls/Magazine/Spent"}}],
               [frame, *rounds, spent])


def zoom_slider():
    path = "RigCanvas/Controls/ZoomSlider"
    # On the right, above the scope toggle: the left edge holds the HUD's slow-motion button.
    return obj("ZoomSlider", [rect([1, 0.5], [1, 0.5], [0.5, 0.5], [44, 280], [-70, 60]), image("#0c100d99"),
                              {"type": "Slider", "fields": {"min_value": 0, "max_value": 1, "value": 0, "direction": "bottom_to_top",
                                                            "fill_rect": f"{path}/Fill", "handle_rect": f"{path}/Handle"}}], [
        obj("Fill", [rect([0, 0], [1, 0], [0.5, 0], [0, 0], [0, 0]), image("#2f9e4a88", False)]),
        obj("Handle", [rect([0, 0], [1, 0], [0.5, 0.5], [8, 22], [0, 0]), image(mp.SAND, False)]),
        obj("Label", [rect([0.5, 1], [0.5, 1], [0.5, 0], [120, 30], [0, 8]), text("ZOOM", 22, mp.MUTED)]),
    ])


def canvas():
    controls = obj("Controls", [stretch()], [
        push_button("Fire", "FIRE", [1, 0], [-110, 110], [150, 150], "#c23b3b", extra=[{"type": "continous_clicked"}]),
        push_button("Zoom", "SCOPE", [1, 0], [-280, 90], [140, 80], "#2d6cdf",
                    clicks=[{"target": "/", "method": "zoom_pressed", "component": "FPSInputController"}]),
        zoom_slider(),
        magazine(),
    ])
    hurt = {"name": "Hurt", "components": [stretch(), {"type": "Image", "enabled": False, "fields": {
        "color": [0.8, 0.05, 0.05, 0.6], "sprite": "hurt_edges", "raycast_target": False}}]}
    return {"name": "RigCanvas", "components": [{"type": "Canvas", "fields": {"reference_resolution": list(SCREEN), "match_width_or_height": 0.5,
                                                                          "sorting_order": 0}},
                                                {"type": "language_texts"}],
            "children": [
                hurt,
                scope(),
                obj("Crosshair", [centred([40, 40], [0, 0]), sprite_image("crosshair"),
                                  {"type": "Animation", "fields": {"clips": ["cross-hairAnimation"], "play_automatically": False}}]),
                controls,
                obj("Headshot", [centred([420, 70], [0, 160]), text("HEADSHOT!", 46, mp.SAND),
                                 {"type": "Animation", "fields": {"clip": "rifle_headshot_banner", "play_automatically": True}}], active=False),
                obj("Scratches", [stretch(), sprite_image("hurt_edges", "#3a0a0acc")], active=False),
            ]}


def rig():
    root = [{"type": "MouseLook"}, {"type": "FPSInputController"},
            {"type": "GunHanddle", "fields": {"FPScamera": "Pivot/Camera", "Guns": [f"Pivot/Rifles/{r[0]}" for r in RIFLES]}},
            {"type": "player_damage_controller", "fields": {
                "damage_shower_texture": "RigCanvas/Hurt", "scraths": "RigCanvas/Scratches", "ingame_panel": "RigCanvas/Controls"}}]
    return {"name": "PlayerRifle", "tag": "Player", "components": root, "children": [
        views(),
        # What enemy rounds and rockets strike: a trigger the size of a crouching man, on the rig's layer.
        {"name": "Hitbox", "layer": RIG_LAYER, "position": [0, 0.9, 0], "components": [
            {"type": "CapsuleCollider", "fields": {"is_trigger": True, "radius": 0.45, "height": 1.8, "direction": 1}}]},
        canvas(),
    ]}


def write_json(content, rel, data):
    path = os.path.join(content, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def write_all(content):
    write_json(content, f"templates/{RIG}.json", rig())
    for name, c in CLIPS.items():
        write_json(content, f"clips/{name}.json", c)
    for name, _, _, _, _, colour in RIFLES:
        write_json(content, f"materials/rifle_band_{name.lower()}.json", {"shader": "lit", "color": colour})


def main():
    write_all(mp.content_dir_from_args("make_rig.py"))


if __name__ == "__main__":
    main()
