#!/usr/bin/env python3
"""Writes the end-of-mission and platform templates into content/templates/ (and their pop-in
clips into content/clips/): the success and failure panels, the house-ad panel and the voice cue
player. Plain Python, no tools needed. tools/make_content.py runs it with the rest of the content
(and places the panels in scene "1"); on its own: python3 tools/make_panels.py [--out DIR]

A template's references stay inside the template, so the result buttons that reach the HUD carry
no clicks here: HUD_CLICKS lists them, and the scene that places a panel wires them to its HUD.
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Palette of the HUD: dark olive cards, sand accents, green go, red stop.
CARD = "#1f2a22f2"
BAND = "#3f5a3a"
SAND = "#e0a53a"
GO = "#2f9e4a"
WARN = "#c08a2a"
STOP = "#c0462f"
INK = "#ffffff"
MUTED = "#c9d2c2"


def rect(amin, amax, pivot, size, pos):
    return {"type": "RectTransform", "fields": {"anchor_min": amin, "anchor_max": amax, "pivot": pivot,
                                                "size_delta": size, "anchored_position": pos}}


def centred(size, pos):
    return rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], size, pos)


def stretch():
    return rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])


def text(s, size, color=INK, align="middle_center"):
    return {"type": "Text", "fields": {"text": s, "font_size": size, "color": color, "alignment": align,
                                       "raycast_target": False}}


def image(color, raycast=True):
    return {"type": "Image", "fields": {"color": color, "raycast_target": raycast}}


def obj(name, components, children=(), active=True):
    o = {"name": name, "components": components}
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    return o


class HudCall:
    """A click on the HUD (InGameGUI), wired by the scene that places the panel."""

    def __init__(self, method, arg=None):
        self.method, self.arg = method, arg


def relay_call(method, arg=None):
    return HudCall(method, arg)


def take_hud_calls(node, path=""):
    """Moves the HudCalls out of the tree's buttons: {button path: [(method, arg)]}."""
    found = {}
    for c in node.get("components", []):
        if c.get("type") == "Button":
            calls = c["fields"]["on_click"]
            hud = [(k.method, k.arg) for k in calls if isinstance(k, HudCall)]
            if hud:
                found[path] = hud
                c["fields"]["on_click"] = [k for k in calls if not isinstance(k, HudCall)]
    for child in node.get("children", []):
        found.update(take_hud_calls(child, f"{path}/{child['name']}" if path else child["name"]))
    return found


def hud_overrides(clicks, hud_path):
    """The scene's override that wires a placed panel's buttons to the HUD object at `hud_path`."""
    out = {}
    for path, calls in clicks.items():
        on_click = []
        for method, arg in calls:
            call = {"target": hud_path, "method": method, "component": "InGameGUI"}
            if arg is not None:
                call["arg"] = arg
            on_click.append(call)
        out[path] = {"components": [{"type": "Button", "fields": {"on_click": on_click}}]}
    return out


def button(name, label, color, size, pos, calls, extra=()):
    return obj(name, [centred(size, pos), image(color), {"type": "Button", "fields": {"on_click": calls}}] + list(extra),
               [obj("Label", [stretch(), text(label, 26)])])


def figure_row(name, label, y, value="0"):
    # One figure of the result: its label on the left, the value on the right.
    return obj(name, [centred([520, 48], [0, y])], [
        obj("Label", [rect([0, 0], [0.6, 1], [0, 0.5], [0, 0], [0, 0]), text(label, 26, MUTED, "middle_left")]),
        obj("Value", [rect([0.6, 0], [1, 1], [1, 0.5], [0, 0], [0, 0]), text(value, 30, INK, "middle_right")]),
    ])


def small_panel(name, title, body, buttons):
    # A confirmation or question over the result card.
    return obj(name, [stretch(), image("#000000a0")], [
        obj("Box", [centred([560, 300], [0, 0]), image("#26322a")], [
            obj("Title", [rect([0, 1], [1, 1], [0.5, 1], [-40, 70], [0, -10]), text(title, 32, SAND)]),
            obj("Body", [centred([500, 90], [0, 20]), text(body, 24, MUTED)]),
        ] + buttons),
    ], active=False)


def _rgba(hex_colour, alpha):
    h = hex_colour.lstrip("#")
    return [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)] + [alpha]


def pop_clip(rows, buttons, band):
    # Fades and pops in unscaled time, so the panel arrives while the game is frozen behind it.
    # Figures pop by font size (text does not scale with its transform); the values' colours stay
    # free for the code (accuracy below 50 % turns red).
    def fade(path, prop, colour, alpha, t0, t1):
        return {"path": path, "property": prop, "keys": [[0] + _rgba(colour, 0), [t0] + _rgba(colour, 0), [t1] + _rgba(colour, alpha)]}

    tracks = [
        fade("", "Image.color", "#000000", 0.72, 0, 0.25),
        fade("Card", "Image.color", CARD, 0.95, 0.05, 0.25),
        fade("Card/Band", "Image.color", band, 1, 0.1, 0.3),
        {"path": "Card/Title", "property": "Text.font_size", "keys": [[0, 1], [0.12, 1], [0.3, 48], [0.4, 42]]},
    ]
    for i, row in enumerate(rows):
        t0 = 0.35 + 0.12 * i
        tracks.append(fade(f"Card/{row}/Label", "Text.color", MUTED, 1, t0, t0 + 0.15))
        if row == "Accuracy":
            # Its colour belongs to the code (red below 50 %), so this one pops by size instead.
            tracks.append({"path": f"Card/{row}/Value", "property": "Text.font_size",
                           "keys": [[0, 0], [t0, 0], [t0 + 0.14, 38], [t0 + 0.22, 30]]})
        else:
            tracks.append(fade(f"Card/{row}/Value", "Text.color", INK, 1, t0, t0 + 0.15))
    t_buttons = 0.35 + 0.12 * len(rows)
    for j, (path, colour) in enumerate(buttons):
        t0 = t_buttons + 0.05 * j
        tracks.append(fade(f"Card/{path}", "Image.color", colour, 1, t0, t0 + 0.15))
        tracks.append(fade(f"Card/{path}/Label", "Text.color", INK, 1, t0, t0 + 0.15))
    return {"length": t_buttons + 0.05 * len(buttons) + 0.2, "wrap_mode": "once", "tracks": tracks}


def animation(clip):
    return {"type": "Animation", "fields": {"clip": clip, "play_automatically": True, "use_unscaled_time": True}}


def success_panel():
    rows = ["Kills", "Headshots", "Accuracy", "Coins"]
    card = obj("Card", [centred([640, 530], [0, 0]), image(CARD)], [
        obj("Band", [rect([0, 1], [1, 1], [0.5, 1], [0, 90], [0, 0]), image(BAND, False)]),
        obj("Title", [rect([0, 1], [1, 1], [0.5, 1], [-40, 90], [0, 0]), text("MISSION COMPLETE", 42)]),
        figure_row("Kills", "ENEMIES KILLED", 150),
        figure_row("Headshots", "HEAD SHOTS", 95),
        figure_row("Accuracy", "ACCURACY", 40, "0 %"),
        figure_row("Coins", "COINS", -15),
        button("DoubleCoins", "x2 COINS (VIDEO)", SAND, [300, 64], [-160, -95],
               [{"target": "Card/DoubleCoins", "method": "double_coins_pressed", "component": "reward_video_interface"}],
               [{"type": "reward_video_interface", "fields": {"is_double_coins": True}}]),
        button("Share", "SHARE +100", BAND, [300, 64], [160, -95], [relay_call("share_game")]),
        button("Home", "HOME", WARN, [180, 70], [-200, -200], [relay_call("home_btn_pressed")]),
        button("Retry", "RETRY", WARN, [180, 70], [0, -200], [relay_call("restart_btn_pressed")]),
        button("Next", "NEXT", GO, [180, 70], [200, -200], [relay_call("next_button_pressed")]),
    ])
    doubled = small_panel("Doubled", "COINS DOUBLED", "", [
        obj("Amount", [centred([300, 60], [0, 20]), text("0", 44, SAND)]),
        button("Ok", "OK", GO, [200, 64], [0, -100], [relay_call("ok_pressed_doubled")])])
    share = small_panel("ShareAsk", "SHARE THE GAME", "Share Scopeline with a friend and earn 100 coins.", [
        button("Share", "SHARE", GO, [200, 64], [-120, -100], [relay_call("share_game")]),
        button("Close", "LATER", WARN, [200, 64], [120, -100], [relay_call("share_close_btn")])])
    shared = small_panel("ShareAdded", "THANK YOU", "+100 coins for sharing.", [
        button("Ok", "OK", GO, [200, 64], [0, -100], [relay_call("ok_pressed_share_added_coins")])])
    rate_check = small_panel("RateCheck", "ENJOYING SCOPELINE?", "Would you rate the game?", [
        button("Yes", "YES", GO, [200, 64], [-120, -100], [relay_call("yes_or_no", 1)]),
        button("No", "NO", STOP, [200, 64], [120, -100], [relay_call("yes_or_no", 0)])])
    rate = small_panel("RateUs", "RATE US", "A rating helps a small studio a lot.", [
        button("Close", "CLOSE", WARN, [200, 64], [0, -100], [{"target": "RateUs", "method": "SetActive", "arg": False}])])
    root = obj("LevelSuccessPanel", [stretch(), image("#000000b8"), animation("result_success_in"),
                                      {"type": "level_complete_analytics", "fields": {}}],
               [card, doubled, share, shared, rate_check, rate], active=False)
    buttons = [("DoubleCoins", SAND), ("Share", BAND), ("Home", WARN), ("Retry", WARN), ("Next", GO)]
    return root, pop_clip(rows, buttons, BAND)


def fail_panel():
    # A defeat fills no figures (nothing is paid or saved), so the card shows none.
    rows = []
    card = obj("Card", [centred([620, 400], [0, 10]), image(CARD)], [
        obj("Band", [rect([0, 1], [1, 1], [0.5, 1], [0, 90], [0, 0]), image("#5a2f2a", False)]),
        obj("Title", [rect([0, 1], [1, 1], [0.5, 1], [-40, 90], [0, 0]), text("MISSION FAILED", 42)]),
        obj("Message", [centred([540, 60], [0, 60])], [obj("Text", [stretch(), text("The enemy held the ground this time.", 26, MUTED)])]),
        button("Store", "ITEM STORE", SAND, [300, 64], [0, -30], [relay_call("buy_button_pressed")]),
        button("Home", "HOME", WARN, [220, 70], [-130, -130], [relay_call("home_btn_pressed")]),
        button("Retry", "RETRY", GO, [220, 70], [130, -130], [relay_call("restart_btn_pressed")]),
    ])
    root = obj("LevelFailPanel", [stretch(), image("#000000b8"), animation("result_fail_in"),
                                   {"type": "Level_Fail_Analytics", "fields": {}}],
               [card], active=False)
    buttons = [("Store", SAND), ("Home", WARN), ("Retry", GO)]
    return root, pop_clip(rows, buttons, "#5a2f2a")


def house_ad():
    # The ad layer's panel: a bottom banner and a full-screen card (interstitial or rewarded countdown).
    panel = {"type": "HouseAdPanel", "fields": {"banner": "Ad/Banner", "full": "Ad/Full", "title": "Ad/Full/Card/Title",
                                                "countdown": "Ad/Full/Card/Countdown",
                                                "close_label": "Ad/Full/Card/Close/Label"}}
    banner = obj("Banner", [rect([0.5, 0], [0.5, 0], [0.5, 0], [728, 84], [0, 6]), image("#1d2a22ee", False)], [
        obj("Accent", [rect([0, 0], [0, 1], [0, 0.5], [10, 0], [0, 0]), image(SAND, False)]),
        obj("Text", [stretch(), text("SCOPELINE  -  new missions every week", 26)])], active=False)
    card = obj("Card", [centred([760, 460], [0, 0]), image("#26322a")], [
        obj("Band", [rect([0, 1], [1, 1], [0.5, 1], [0, 96], [0, 0]), image(BAND, False)]),
        obj("Title", [rect([0, 1], [1, 1], [0.5, 1], [-40, 96], [0, 0]), text("SCOPELINE", 40)]),
        obj("Body", [centred([660, 140], [0, 20]),
                     text("Hold the ridge. Ten new missions, new rifles and night levels are on the way.", 26, "#d8e0d0")]),
        obj("Countdown", [rect([0.5, 0], [0.5, 0], [0.5, 0], [400, 50], [0, 120]), text("", 30, SAND)]),
        obj("Close", [rect([0.5, 0], [0.5, 0], [0.5, 0], [240, 70], [0, 30]), image(STOP),
                      {"type": "Button", "fields": {"on_click": [{"target": "Ad", "method": "close_pressed",
                                                                   "component": "HouseAdPanel"}]}}],
            [obj("Label", [stretch(), text("CLOSE", 28)])])])
    full = obj("Full", [stretch(), image("#000000d9")], [card], active=False)
    # The receiver sits on a child: a template's buttons cannot name the template's root.
    return obj("HouseAd", [{"type": "Canvas", "fields": {"reference_resolution": [1280, 720],
                                                         "match_width_or_height": 0.5, "sorting_order": 90}}],
               [obj("Ad", [stretch(), panel], [banner, full])])


CUE_CLIPS = {
    "zoom_in": "sfx_zoom_in", "zoom_out": "sfx_zoom_out", "pointer": "sfx_pointer", "head_shot": "voice_head_shot",
    "looser": "voice_looser", "open_fire": "voice_open_fire", "random_military_sound": "voice_random_military",
    "request_air_support": "voice_request_air_support", "shoot_for_head": "voice_shoot_for_head",
    "try_again": "voice_try_again", "try_some_time": "voice_try_some_time", "under_heavy_fire": "voice_under_heavy_fire",
    "you_are_notgood": "voice_you_are_notgood", "you_not_forjob": "voice_you_not_forjob", "spotted_sound": "voice_spotted",
    "fire_sound": "sfx_fire_sound", "barrel_blast": "sfx_barrel_blast", "fail_music": "music_fail",
    "success_music": "music_success", "heli_destroy_sound": "sfx_heli_destroy",
    "random_vocals": [f"voice_random_{i}" for i in range(1, 6)],
    "mans_left": [f"voice_mans_left_{i}" for i in range(0, 6)],
    "dont_waste_bullet": [f"voice_dont_waste_{i}" for i in range(1, 4)],
    "golden_bullet": ["voice_golden_1", "voice_golden_2"],
    "kill_them_all": ["voice_kill_them_all_1", "voice_kill_them_all_2"],
    "mission_accom": ["voice_mission_accom_1", "voice_mission_accom_2"],
    "you_are_spotted": ["voice_you_spotted_1"],
    "generic_mission_fail": ["voice_mission_fail_1", "voice_mission_fail_2"],
    "wave_sounds": ["voice_wave_1", "voice_wave_2"],
    "enemy_die_sound": [f"voice_enemy_die_{i}" for i in range(1, 4)],
}


def cue_player():
    # The voice cue player with every clip it names; AudioPause keeps its source at "sound_value".
    return obj("InteractiveSound", [{"type": "AudioSource", "fields": {"play_on_awake": False, "volume": 1}},
                                    {"type": "AudioPause", "fields": {"isMusic": False}},
                                    {"type": "interactive_sound_player", "fields": CUE_CLIPS}])


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".json"), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def panels():
    """{template name: (tree, pop-in clip or None)} and {template name: HUD clicks}."""
    ok, ok_clip = success_panel()
    bad, bad_clip = fail_panel()
    out = {"result_success": (ok, ok_clip), "result_fail": (bad, bad_clip),
           "house_ad": (house_ad(), None), "cue_player": (cue_player(), None)}
    clicks = {name: take_hud_calls(tree) for name, (tree, _) in out.items()}
    return out, clicks


HUD_CLICKS = panels()[1]


def write_all(content):
    made, _ = panels()
    for name, (tree, clip) in made.items():
        write(os.path.join(content, "templates"), name, tree)
        if clip is not None:
            write(os.path.join(content, "clips"), name + "_in", clip)


def content_dir_from_args(tool):
    """The content folder a generator writes: the repository's, or the one after --out."""
    args = sys.argv[1:]
    if args[:1] == ["--out"] and len(args) == 2:
        return args[1]
    if args:
        sys.exit(f"usage: {tool} [--out DIR]")
    return os.path.join(ROOT, "content")


def main():
    write_all(content_dir_from_args("make_panels.py"))


if __name__ == "__main__":
    main()
