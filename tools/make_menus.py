#!/usr/bin/env python3
"""Writes the front-end scenes and the language files: the preloading scene (consent question on
the first start, the timed loading bar), the "main_menu" scene (main, language, settings, level
selection, the rifle, upgrade, store and not-enough-coins panels placed from their templates, the
exit-and-rate flow, share, rate-us, consent, the loading screen) and content/languages/*.xml.
tools/make_content.py runs it with the rest of the content; on its own:
python3 tools/make_menus.py [--out DIR]

Every text a menu, the HUD or a panel template shows is a key of the language files; the check at
the end refuses to write a language file that misses one.
"""
import json
import os
import sys
import textwrap
from xml.sax.saxutils import escape, quoteattr

import make_panels

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The menus' palette (the HUD's): dark olive cards, sand accents, green go, red stop.
BACK = "#141a16"
CARD = "#1f2a22f2"
BAND = "#3f5a3a"
SAND = "#e0a53a"
GO = "#2f9e4a"
WARN = "#c08a2a"
STOP = "#c0462f"
CALM = "#3a4a5a"
INK = "#ffffff"
MUTED = "#c9d2c2"
LOCK = "#2a302c"

LEVELS_MADE = 10        # levels that exist; the rest of a mission's 20 show locked
LEVELS_IN_MISSION = 20

LANGUAGES = {1: ("english.xml", "English"), 2: ("spanish.xml", "Español"), 3: ("french.xml", "Français"),
             4: ("german.xml", "Deutsch"), 5: ("arabic.xml", "العربية")}
CANVAS = "MenuCanvas"


def rect(amin, amax, pivot, size, pos):
    return {"type": "RectTransform", "fields": {"anchor_min": amin, "anchor_max": amax, "pivot": pivot,
                                                "size_delta": size, "anchored_position": pos}}


def centred(size, pos=(0, 0)):
    return rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], list(size), list(pos))


def stretch():
    return rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])


def text(s, size, color=INK, align="middle_center"):
    return {"type": "Text", "fields": {"text": s, "font_size": size, "color": color, "alignment": align,
                                       "raycast_target": False}}


def image(color, raycast=True, **extra):
    return {"type": "Image", "fields": {"color": color, "raycast_target": raycast, **extra}}


def obj(name, components, children=(), active=True, tag=None):
    o = {"name": name, "components": components}
    if tag:
        o["tag"] = tag
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    return o


def call(target, method, component="main_menu_1", arg=None):
    c = {"target": target, "method": method, "component": component}
    if arg is not None:
        c["arg"] = arg
    return c


def menu(method, arg=None):
    return call("Menu", method, arg=arg)


def button(name, label, color, size, pos, calls, label_size=28, extra=(), active=True):
    return obj(name, [centred(size, pos), image(color), {"type": "Button", "fields": {"on_click": calls}}] + list(extra),
               [obj("Label", [stretch(), text(label, label_size)])], active=active)


def card(name, title, size, children, active=False, backdrop=True, band=BAND, pop=True):
    # A full-screen panel with a dark backdrop and a card that pops in (frame-stepped when frozen).
    box = obj("Card", [centred(size), image(CARD)] + ([{"type": "popup_scaling", "fields": {"initial_scale_factor": 0.85, "speed": 4}}] if pop else []), [
        obj("Band", [rect([0, 1], [1, 1], [0.5, 1], [0, 84], [0, 0]), image(band, False)]),
        obj("Title", [rect([0, 1], [1, 1], [0.5, 1], [-40, 84], [0, 0]), text(title, 40)]),
    ] + list(children))
    comps = [stretch()] + ([image("#000000b0")] if backdrop else [])
    return obj(name, comps, [box], active=active)


def slider(name, label, pos, component):
    path = f"{CANVAS}/SettingsPanel/Card/{name}"
    return obj(name, [centred([640, 60], pos), {"type": component, "fields": {"sen_slider": f"{path}/Slider"}}], [
        obj("Label", [rect([0, 0], [0.36, 1], [0, 0.5], [0, 0], [0, 0]), text(label, 26, MUTED, "middle_left")]),
        obj("Slider", [rect([0.38, 0.3], [1, 0.7], [0.5, 0.5], [0, 0], [0, 0]), image("#0c100d", True),
                       {"type": "Slider", "fields": {"min_value": 0, "max_value": 1, "value": 0.5,
                                                     "fill_rect": f"{path}/Slider/Fill", "handle_rect": f"{path}/Slider/Handle",
                                                     "on_value_changed": [call(path, "on_slider_change", component)]}}], [
            obj("Fill", [rect([0, 0], [0.5, 1], [0, 0.5], [0, 0], [0, 0]), image(GO, False)]),
            obj("Handle", [rect([0.5, 0], [0.5, 1], [0.5, 0.5], [36, 20], [0, 0]), image(SAND, False)]),
        ]),
    ])


def switch(name, label, pos, is_music):
    path = f"{CANVAS}/SettingsPanel/Card/{name}"
    method = "sprite_swap" if is_music else "sprite_swap2"
    return obj(name, [centred([300, 64], pos), image(GO),
                      {"type": "Button", "fields": {"on_click": [call(path, method, "sprite_switch")]}},
                      {"type": "sprite_switch", "fields": {"is_music": is_music, "image_com": path, "state_text": f"{path}/State"}}], [
        obj("Label", [rect([0, 0], [0.62, 1], [0.5, 0.5], [0, 0], [0, 0]), text(label, 26)]),
        obj("State", [rect([0.62, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), text("ON", 26, INK)]),
    ])


def main_panel():
    p = f"{CANVAS}/MainPanel"
    return obj("MainPanel", [stretch()], [
        obj("Title", [rect([0.5, 1], [0.5, 1], [0.5, 1], [900, 110], [0, -30]), text("SCOPELINE", 80, SAND)]),
        obj("Subtitle", [rect([0.5, 1], [0.5, 1], [0.5, 1], [900, 40], [0, -132]), text("Hold the ridge. Let none escape.", 28, MUTED)]),
        button("Play", "PLAY", GO, [340, 92], [0, 66], [menu("play_btn_presssed")], 44),
        button("Rifles", "RIFLES", BAND, [260, 72], [-280, -45], [menu("weapon_btn_presssed")]),
        button("Store", "ITEM STORE", BAND, [260, 72], [0, -45], [menu("open_store_panel")]),
        button("Settings", "SETTINGS", BAND, [260, 72], [280, -45], [menu("setting_btn_pressed")]),
        button("Language", "LANGUAGE", CALM, [220, 64], [-360, -135], [menu("language_change")], 24),
        button("Rate", "RATE US", CALM, [220, 64], [-120, -135], [call(f"{p}/Rate", "call_listner", "rate_us_check")], 24,
               extra=[{"type": "rate_us_check", "fields": {"text": f"{p}/Rate/Label"}}]),
        button("MoreGames", "MORE GAMES", CALM, [220, 64], [120, -135], [menu("more_game_pressed")], 24),
        button("Share", "SHARE", CALM, [220, 64], [360, -135], [menu("exit")], 24),
        button("Privacy", "PRIVACY", "#2a3540", [200, 52], [-120, -212], [menu("privacy_btn")], 22),
        button("Exit", "EXIT", STOP, [200, 52], [120, -212], [menu("exit_rate")], 22),
    ], active=False)


def language_panel():
    rows = []
    for i, (lang_id, (_, name)) in enumerate(sorted(LANGUAGES.items())):
        rows.append(button(f"Lang{lang_id}", name, GO if lang_id == 1 else BAND, [420, 60], [0, 150 - i * 74],
                           [menu("language_selection_panel", lang_id)], 30))
    return card("LanguagePanel", "CHOOSE LANGUAGE", [560, 560], rows, backdrop=False)


def settings_panel():
    return card("SettingsPanel", "SETTINGS", [760, 600], [
        slider("Sensitivity", "AIM SENSITIVITY", [0, 160], "sensitivity_value"),
        slider("Music", "MUSIC", [0, 90], "music_senstivity_value"),
        slider("Sound", "EFFECTS", [0, 20], "sound_senstivity_value"),
        switch("MusicSwitch", "MUSIC", [-170, -70], True),
        switch("SoundSwitch", "SOUND", [170, -70], False),
        button("Consent", "PRIVACY CHOICES", CALM, [340, 60], [0, -160], [menu("open_consent_panel")], 24),
        button("Back", "BACK", WARN, [220, 64], [0, -245], [menu("back_of_setting_pressed")]),
    ], backdrop=False)


def level_button(n):
    """Level n of mission 1: its open face (a button that starts it) and its locked face."""
    path = f"{CANVAS}/LevelSelection/Card/Scroll/Viewport/Content/Level{n}"
    # Two rows of ten: the UI draws no clip masks, so the page holds the whole mission in view.
    x, y = 50 + ((n - 1) % 10) * 100, 56 - ((n - 1) // 10) * 112
    return obj(f"Level{n}", [rect([0, 0.5], [0, 0.5], [0.5, 0.5], [92, 100], [x, y])], [
        obj("Unlocked", [stretch(), image(GO), {"type": "Button", "fields": {"on_click": [menu("level_btn_pressed", n)]}}], [
            obj("Number", [stretch(), text(str(n), 44)])], active=False),
        obj("Locked", [stretch(), image(LOCK), {"type": "Button", "fields": {"on_click": [menu("LockedButtonPressed")]}}], [
            obj("Number", [rect([0, 0.35], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), text(str(n), 34, "#6d756f")]),
            obj("Lock", [rect([0, 0], [1, 0.4], [0.5, 0.5], [0, 0], [0, 0]), text("LOCKED", 14, "#8d958f")]),
        ]),
    ])


def level_selection():
    base = f"{CANVAS}/LevelSelection/Card/Scroll"
    content = f"{base}/Viewport/Content"
    width = 1000
    scroll = obj("Scroll", [centred([1000, 230], [0, 20]), image("#10161200", True),
                            {"type": "ScrollRect", "fields": {"content": content, "viewport": f"{base}/Viewport",
                                                              "horizontal": True, "vertical": False}},
                            {"type": "LevelSelectionScroll", "fields": {"scroll": base, "frames": 20}}], [
        obj("Viewport", [stretch()], [
            obj("Content", [rect([0, 0], [0, 1], [0, 0.5], [width, 0], [0, 0])],
                [level_button(n) for n in range(1, LEVELS_IN_MISSION + 1)])])])
    lock = {"type": "level_selection_locking", "fields": {
        "unlocked_levels": [None] + [f"{content}/Level{n}/Unlocked" for n in range(1, LEVELS_IN_MISSION + 1)],
        "locked_levels": [None] + [f"{content}/Level{n}/Locked" for n in range(1, LEVELS_IN_MISSION + 1)],
        "title": f"{CANVAS}/LevelSelection/Card/Mission"}}
    panel = card("LevelSelection", "SELECT LEVEL", [1120, 500], [
        obj("Mission", [centred([400, 40], [0, 166]), text("MISSION 1", 28, SAND)]),
        scroll,
        obj("Hint", [centred([900, 36], [0, -122]), text("Win a level to open the next one.", 24, MUTED)]),
        button("Back", "BACK", WARN, [220, 64], [0, -190], [menu("back_of_level_selection_pressed")]),
    ], backdrop=False)
    panel["components"].append(lock)
    return panel


def question(name, title, body, buttons, size=(620, 320)):
    return card(name, title, list(size), [obj("Body", [centred([size[0] - 60, 110], [0, 20]), text(body, 24, MUTED)])] + buttons)


WRAP = 56  # characters a line of a long text holds (the renderer breaks lines only at "\n")


def consent_body():
    return textwrap.fill("Scopeline is free and shows ads. May we use your data for ads that suit you and to count, "
            "without your name, how levels are played? The game is the same either way; "
            "you can change this in Settings at any time.", WRAP)


def menu_overlays():
    return [
        question("WantToRate", "ENJOYING SCOPELINE?", "Would you rate the game?", [
            button("Yes", "YES", GO, [220, 64], [-130, -100], [menu("yes_or_no", 1)]),
            button("No", "NO", STOP, [220, 64], [130, -100], [menu("yes_or_no", 0)])]),
        obj("RateUs", [stretch(), image("#000000b0"), {"type": "rate_us_panel"}], [
            obj("Card", [centred([620, 320]), image(CARD), {"type": "popup_scaling", "fields": {"initial_scale_factor": 0.85, "speed": 4}}], [
                obj("Band", [rect([0, 1], [1, 1], [0.5, 1], [0, 84], [0, 0]), image(BAND, False)]),
                obj("Title", [rect([0, 1], [1, 1], [0.5, 1], [-40, 84], [0, 0]), text("RATE US", 40)]),
                obj("Body", [centred([560, 110], [0, 20]), text("A rating helps a small studio a lot.", 24, MUTED)]),
                button("Rate", "RATE US", GO, [220, 64], [-130, -100], [call(f"{CANVAS}/RateUs", "rate_us_pressed", "rate_us_panel")]),
                button("Close", "CLOSE", WARN, [220, 64], [130, -100], [call(f"{CANVAS}/RateUs", "close_main_menu_pressed", "rate_us_panel")]),
            ])], active=False),
        question("SharePanel", "SHARE THE GAME", "Tell a friend about Scopeline.", [
            button("Share", "SHARE", GO, [220, 64], [-130, -100], [menu("share_game")]),
            button("Close", "CLOSE", WARN, [220, 64], [130, -100], [{"target": f"{CANVAS}/SharePanel", "method": "SetActive", "arg": False}])]),
        question("ConsentPanel", "ADS AND STATISTICS", consent_body(), [
            button("Yes", "YES, ALLOW", BAND, [260, 64], [-150, -100], [menu("change_consent", 1)]),
            button("No", "NO, THANKS", BAND, [260, 64], [150, -100], [menu("change_consent", 0)])], size=(760, 360)),
    ]


def loading_screen(canvas):
    path = f"{canvas}/Loading"
    return obj("Loading", [stretch(), image([0.05, 0.06, 0.05, 1], True),
                           {"type": "loading_text", "fields": {"percentage_loaded": f"{path}/Percent", "loading_bar": f"{path}/BarBack/Bar"}}], [
        obj("Title", [centred([600, 60], [0, 60]), text("LOADING", 40)]),
        obj("Percent", [centred([300, 40], [0, -70]), text("0%", 28)]),
        obj("BarBack", [centred([600, 20], [0, -20]), image([0.2, 0.2, 0.2, 1], False)], [
            obj("Bar", [stretch(), image(GO, False, type="filled", fill_method="horizontal", fill_amount=0)])]),
    ], active=False)


def turn_phone(canvas):
    return obj("TurnPhone", [stretch(), image([0.03, 0.04, 0.03, 1], True)], [
        obj("Text", [centred([640, 200]), text("Turn your phone sideways to play.", 40)])], active=False)


def shop_placements():
    """The rifle, upgrade, store and not-enough-coins panels from their templates, wired to this scene."""
    c = CANVAS
    nec = f"{c}/NotEnoughCoins"
    rows = {}
    for n in range(1, 5):
        for row in ("ClipSize", "Damage", "Zoom"):
            rows[f"Card/Pages/Rifle{n}/{row}"] = {"components": [{"type": "inventory", "fields": {"not_enough_coinobj": nec}}]}
    return [
        {"template": "weapon_selection_panel", "name": "Weapon_Selection", "override": {"": {"components": [
            {"type": "weapon_selection", "fields": {
                "loading_panel": f"{c}/Loading", "main_menu": f"{c}/MainPanel", "not_enough_coinobj": nec,
                "weapon_upgrade_panel": f"{c}/Weapon_Upgrade",
                "upgrade_guns": [None] + [f"{c}/Weapon_Upgrade/Card/Pages/Rifle{n}" for n in range(1, 5)]}}]}}},
        {"template": "weapon_upgrade_panel", "name": "Weapon_Upgrade", "override": dict(
            {"": {"components": [{"type": "weapons_upgrade", "fields": {"weapons_selection_panel": f"{c}/Weapon_Selection"}}]}}, **rows)},
        {"template": "item_store_panel", "name": "Store", "override": {"": {"components": [
            {"type": "store_selection", "fields": {"nec_panel": nec, "prev_panel": f"{c}/MainPanel"}}]}}},
        {"template": "nec_panel", "name": "NotEnoughCoins"},
    ]


def click_player():
    return {"type": "play_fxx", "fields": {"click": "sfx_click", "play_sound": "sfx_button", "LockSound": "sfx_lock"}}


def camera():
    return obj("Main Camera", [{"type": "Camera", "fields": {"clear_flags": "solid_color", "background_color": BACK}},
                               {"type": "AudioListener"}, {"type": "AudioSource", "fields": {"play_on_awake": False, "volume": 1}},
                               {"type": "AudioPause", "fields": {"isMusic": False}}, click_player()], tag="MainCamera")


def store_links():
    return obj("Links", [{"type": "links", "fields": {
        "plate_form": "android", "android_app_link": "https://play.google.com/store/apps/details?id=com.scopeline.sniper",
        "android_more_games": "https://play.google.com/store/apps/developer?id=Scopeline+Games",
        "amazon_app_link": "amzn://apps/android?p=com.scopeline.sniper",
        "amazon_more_games": "amzn://apps/android?p=com.scopeline.sniper&showAll=1",
        "ios_rate_app": "1700000001", "ios_more_app": "1700000000"}}])


def localiser():
    files = [None] * 6
    for lang_id, (f, _) in LANGUAGES.items():
        files[lang_id] = f
    return obj("Localiser", [{"type": "Language_Changer_Manager", "fields": {"languageFiles": [f or "" for f in files]}}])


def canvas(name, children, order=0):
    return obj(name, [{"type": "Canvas", "fields": {"reference_resolution": [1280, 720], "match_width_or_height": 0.5, "sorting_order": order}},
                      {"type": "language_texts"}], children)


def main_menu_scene():
    c = CANVAS
    fields = {"main_menu_panel": f"{c}/MainPanel", "languages_panel": f"{c}/LanguagePanel", "setting_menu_panel": f"{c}/SettingsPanel",
              "level_selection_panel": f"{c}/LevelSelection", "Weapon_Selection": f"{c}/Weapon_Selection",
              "Weapon_upgarde": f"{c}/Weapon_Upgrade", "mstore": f"{c}/Store", "nec_panel": f"{c}/NotEnoughCoins",
              "share_panel": f"{c}/SharePanel", "want_to_rate": f"{c}/WantToRate", "rate_us_panel": f"{c}/RateUs",
              "consent_panel": f"{c}/ConsentPanel", "last_level": LEVELS_MADE}
    backdrop = obj("Backdrop", [stretch(), image(BACK, False)], [
        obj("Ridge", [rect([0, 0], [1, 0], [0.5, 0], [0, 220], [0, 0]), image("#1c2620", False)]),
    ])
    return {"objects": [
        camera(),
        localiser(),
        store_links(),
        obj("Menu", [{"type": "main_menu_1", "fields": fields}]),
        obj("MenuMusic", [{"type": "AudioSource", "fields": {"clip": "music_menu", "loop": True, "play_on_awake": True, "volume": 1}},
                          {"type": "AudioPause", "fields": {"isMusic": True}}]),
        obj("Orientation", [{"type": "turn_phone_notice", "fields": {"panel": f"{c}/TurnPhone"}}]),
        canvas(c, [backdrop, main_panel(), language_panel(), settings_panel(), level_selection()] + shop_placements()[:2]
               + menu_overlays() + shop_placements()[2:] + [loading_screen(c), turn_phone(c)]),
    ]}


def preloading_scene():
    c = "PreloadCanvas"
    dialog = card("ConsentDialog", "ADS AND STATISTICS", [760, 380], [
        obj("Body", [centred([700, 150], [0, 30]), text(consent_body(), 24, MUTED)]),
        # Two equal choices: the same size, colour and weight.
        button("Yes", "YES, ALLOW", BAND, [280, 68], [-160, -120], [call("Preloading", "yes_consent", "preloadingscene", 1)]),
        button("No", "NO, THANKS", BAND, [280, 68], [160, -120], [call("Preloading", "yes_consent", "preloadingscene", 0)]),
    ], backdrop=True)
    loading = obj("LoadingPanel", [stretch(), {"type": "fake_loading", "fields": {
        "timeToLoad": 2.5, "buttonToLoad": f"{c}/LoadingPanel/BarBack/Bar", "preloadingscene_script": "Preloading",
        "percent_text": f"{c}/LoadingPanel/Percent"}}], [
        obj("BarBack", [centred([640, 22], [0, -220]), image([0.2, 0.2, 0.2, 1], False)], [
            obj("Bar", [stretch(), image(SAND, False, type="filled", fill_method="horizontal", fill_amount=0)])]),
        obj("Percent", [centred([300, 40], [0, -260]), text("0%", 26, MUTED)]),
        obj("Label", [centred([600, 40], [0, -180]), text("LOADING", 28)]),
    ], active=False)
    return {"objects": [
        camera(),
        localiser(),
        store_links(),
        obj("Preloading", [{"type": "preloadingscene", "fields": {"dialog": f"{c}/ConsentDialog", "loading_panel": f"{c}/LoadingPanel"}}]),
        obj("Orientation", [{"type": "turn_phone_notice", "fields": {"panel": f"{c}/TurnPhone"}}]),
        canvas(c, [obj("Backdrop", [stretch(), image(BACK, False)]),
                   obj("Title", [centred([900, 140], [0, 120]), text("SCOPELINE", 96, SAND)]),
                   obj("Subtitle", [centred([900, 40], [0, 30]), text("Hold the ridge. Let none escape.", 28, MUTED)]),
                   loading, dialog, turn_phone(c)]),
    ]}


# ---------------------------------------------------------------- language files
# English key -> (Spanish, French, German, Arabic). A key is the text as the UI shows it in English.
T = {
    "SCOPELINE": ("SCOPELINE", "SCOPELINE", "SCOPELINE", "سكوب لاين"),
    "Hold the ridge. Let none escape.": ("Defiende la cresta. Que nadie escape.", "Tenez la crête. Que personne ne s'échappe.",
                                         "Haltet den Kamm. Keiner entkommt.", "احمِ التلّ. لا تدع أحدًا يهرب."),
    "PLAY": ("JUGAR", "JOUER", "SPIELEN", "العب"),
    "RIFLES": ("RIFLES", "FUSILS", "GEWEHRE", "البنادق"),
    "ITEM STORE": ("TIENDA", "BOUTIQUE", "LADEN", "المتجر"),
    "SETTINGS": ("AJUSTES", "RÉGLAGES", "EINSTELLUNGEN", "الإعدادات"),
    "LANGUAGE": ("IDIOMA", "LANGUE", "SPRACHE", "اللغة"),
    "RATE US": ("VALÓRANOS", "NOTEZ-NOUS", "BEWERTEN", "قيّمنا"),
    "MORE GAMES": ("MÁS JUEGOS", "PLUS DE JEUX", "MEHR SPIELE", "ألعاب أخرى"),
    "SHARE": ("COMPARTIR", "PARTAGER", "TEILEN", "شارك"),
    "PRIVACY": ("PRIVACIDAD", "CONFIDENTIALITÉ", "DATENSCHUTZ", "الخصوصية"),
    "EXIT": ("SALIR", "QUITTER", "BEENDEN", "خروج"),
    "CHOOSE LANGUAGE": ("ELIGE IDIOMA", "CHOISIR LA LANGUE", "SPRACHE WÄHLEN", "اختر اللغة"),
    "AIM SENSITIVITY": ("SENSIBILIDAD", "SENSIBILITÉ", "ZIELEMPFINDLICHKEIT", "حساسية التصويب"),
    "MUSIC": ("MÚSICA", "MUSIQUE", "MUSIK", "الموسيقى"),
    "EFFECTS": ("EFECTOS", "EFFETS", "EFFEKTE", "المؤثرات"),
    "SOUND": ("SONIDO", "SON", "TON", "الصوت"),
    "ON": ("SÍ", "OUI", "AN", "تشغيل"),
    "OFF": ("NO", "NON", "AUS", "إيقاف"),
    "PRIVACY CHOICES": ("OPCIONES DE PRIVACIDAD", "CHOIX DE CONFIDENTIALITÉ", "DATENSCHUTZ-WAHL", "خيارات الخصوصية"),
    "BACK": ("ATRÁS", "RETOUR", "ZURÜCK", "رجوع"),
    "SELECT LEVEL": ("ELIGE NIVEL", "CHOISIR LE NIVEAU", "LEVEL WÄHLEN", "اختر المستوى"),
    "MISSION 1": ("MISIÓN 1", "MISSION 1", "MISSION 1", "المهمة 1"),
    "Win a level to open the next one.": ("Gana un nivel para abrir el siguiente.", "Gagnez un niveau pour ouvrir le suivant.",
                                          "Gewinne ein Level, um das nächste zu öffnen.", "اربح مستوى لتفتح التالي."),
    "LOCKED": ("BLOQUEADO", "VERROUILLÉ", "GESPERRT", "مقفل"),
    "ENJOYING SCOPELINE?": ("¿TE GUSTA SCOPELINE?", "SCOPELINE VOUS PLAÎT ?", "GEFÄLLT DIR SCOPELINE?", "هل تستمتع باللعبة؟"),
    "Would you rate the game?": ("¿Valorarías el juego?", "Voulez-vous noter le jeu ?", "Möchtest du das Spiel bewerten?", "هل تقيّم اللعبة؟"),
    "YES": ("SÍ", "OUI", "JA", "نعم"),
    "NO": ("NO", "NON", "NEIN", "لا"),
    "A rating helps a small studio a lot.": ("Una valoración ayuda mucho a un estudio pequeño.", "Une note aide beaucoup un petit studio.",
                                             "Eine Bewertung hilft einem kleinen Studio sehr.", "تقييمك يساعد استوديو صغيرًا كثيرًا."),
    "CLOSE": ("CERRAR", "FERMER", "SCHLIESSEN", "إغلاق"),
    "SHARE THE GAME": ("COMPARTE EL JUEGO", "PARTAGEZ LE JEU", "TEILE DAS SPIEL", "شارك اللعبة"),
    "Tell a friend about Scopeline.": ("Cuéntale a un amigo sobre Scopeline.", "Parlez de Scopeline à un ami.",
                                       "Erzähl einem Freund von Scopeline.", "أخبر صديقًا عن اللعبة."),
    "ADS AND STATISTICS": ("ANUNCIOS Y ESTADÍSTICAS", "PUBLICITÉS ET STATISTIQUES", "WERBUNG UND STATISTIK", "الإعلانات والإحصاءات"),
    consent_body(): ("Scopeline es gratis y muestra anuncios. ¿Podemos usar tus datos para anuncios a tu medida y para contar, "
                     "sin tu nombre, cómo se juegan los niveles? El juego es el mismo en ambos casos; puedes cambiarlo en Ajustes cuando quieras.",
                     "Scopeline est gratuit et affiche des publicités. Pouvons-nous utiliser vos données pour des publicités adaptées et pour "
                     "compter, sans votre nom, comment les niveaux sont joués ? Le jeu est le même dans les deux cas ; vous pouvez changer "
                     "cela à tout moment dans les Réglages.",
                     "Scopeline ist kostenlos und zeigt Werbung. Dürfen wir deine Daten für passende Werbung nutzen und ohne deinen Namen "
                     "zählen, wie die Level gespielt werden? Das Spiel bleibt in beiden Fällen gleich; du kannst das jederzeit in den "
                     "Einstellungen ändern.",
                     "سكوب لاين مجانية وتعرض إعلانات. هل نستخدم بياناتك لإعلانات تناسبك ولإحصاء طريقة لعب المستويات دون اسمك؟ "
                     "اللعبة هي نفسها في الحالتين، ويمكنك تغيير ذلك في الإعدادات متى شئت."),
    "YES, ALLOW": ("SÍ, PERMITIR", "OUI, AUTORISER", "JA, ERLAUBEN", "نعم، اسمح"),
    "NO, THANKS": ("NO, GRACIAS", "NON, MERCI", "NEIN, DANKE", "لا، شكرًا"),
    "LOADING": ("CARGANDO", "CHARGEMENT", "LÄDT", "جارٍ التحميل"),
    "Turn your phone sideways to play.": ("Gira el teléfono para jugar.", "Tournez votre téléphone pour jouer.",
                                          "Dreh dein Handy quer, um zu spielen.", "أدر هاتفك أفقيًا لتلعب."),
    # the HUD of scene "1"
    "KILLS": ("BAJAS", "ÉLIMINÉS", "ABSCHÜSSE", "القتلى"),
    "ZOOM": ("ZOOM", "ZOOM", "ZOOM", "تقريب"),
    "SCOPE": ("MIRA", "LUNETTE", "VISIER", "المنظار"),
    "SLOW": ("LENTO", "RALENTI", "ZEITLUPE", "إبطاء"),
    "FIRE": ("FUEGO", "FEU", "FEUER", "أطلق"),
    "RELOAD": ("RECARGAR", "RECHARGER", "NACHLADEN", "تلقيم"),
    "HIDE": ("CUBRIRSE", "SE CACHER", "DECKUNG", "اختبئ"),
    "RELOADING": ("RECARGANDO", "RECHARGEMENT", "LÄDT NACH", "جارٍ التلقيم"),
    "ESCAPING!": ("¡ESCAPA!", "IL S'ÉCHAPPE !", "FLÜCHTET!", "يهرب!"),
    "HEADSHOT!": ("¡A LA CABEZA!", "EN PLEINE TÊTE !", "KOPFTREFFER!", "طلقة في الرأس!"),
    "CIVILIAN HIT": ("CIVIL ALCANZADO", "CIVIL TOUCHÉ", "ZIVILIST GETROFFEN", "أصبت مدنيًا"),
    "PAUSED": ("PAUSA", "PAUSE", "PAUSE", "متوقف مؤقتًا"),
    "RESUME": ("SEGUIR", "REPRENDRE", "WEITER", "استئناف"),
    "RESTART": ("REINICIAR", "RECOMMENCER", "NEUSTART", "إعادة"),
    "HOME": ("INICIO", "ACCUEIL", "MENÜ", "الرئيسية"),
    "START": ("EMPEZAR", "COMMENCER", "START", "ابدأ"),
    "Clear every waypoint. Let none escape.": ("Despeja cada punto. Que nadie escape.", "Nettoyez chaque point. Que personne ne s'échappe.",
                                               "Räume jeden Punkt. Keiner entkommt.", "نظّف كل نقطة. لا تدع أحدًا يهرب."),
    "Hold the post. Survive every wave.": ("Defiende el puesto. Resiste cada oleada.", "Tenez la position. Survivez à chaque vague.",
                                           "Halte den Posten. Überstehe jede Welle.", "احمِ الموقع. اصمد أمام كل موجة."),
    "Drag to look - SCOPE or Z for the scope - hold FIRE or F": ("Arrastra para mirar - MIRA o Z para la mira - mantén FUEGO o F",
                                                                 "Glissez pour regarder - LUNETTE ou Z pour la lunette - maintenez FEU ou F",
                                                                 "Ziehen zum Umsehen - VISIER oder Z fürs Zielfernrohr - FEUER oder F halten",
                                                                 "اسحب للنظر - المنظار أو Z للمنظار - اضغط مطولًا على أطلق أو F"),
    "Drag to aim - ZOOM or Z for the scope - tap to fire": ("Arrastra para apuntar - ZOOM o Z para la mira - toca para disparar",
                                                            "Glissez pour viser - ZOOM ou Z pour la lunette - touchez pour tirer",
                                                            "Ziehen zum Zielen - ZOOM oder Z fürs Zielfernrohr - tippen zum Feuern",
                                                            "اسحب للتصويب - تقريب أو Z للمنظار - انقر لتطلق"),
    # the result panels
    "MISSION COMPLETE": ("MISIÓN CUMPLIDA", "MISSION ACCOMPLIE", "MISSION ERFÜLLT", "اكتملت المهمة"),
    "MISSION FAILED": ("MISIÓN FALLIDA", "MISSION ÉCHOUÉE", "MISSION GESCHEITERT", "فشلت المهمة"),
    "ENEMIES KILLED": ("ENEMIGOS ABATIDOS", "ENNEMIS ÉLIMINÉS", "FEINDE ERLEDIGT", "الأعداء القتلى"),
    "HEAD SHOTS": ("DISPAROS A LA CABEZA", "TIRS À LA TÊTE", "KOPFTREFFER", "طلقات الرأس"),
    "ACCURACY": ("PRECISIÓN", "PRÉCISION", "TREFFSICHERHEIT", "الدقة"),
    "COINS": ("MONEDAS", "PIÈCES", "MÜNZEN", "العملات"),
    "x2 COINS (VIDEO)": ("x2 MONEDAS (VÍDEO)", "x2 PIÈCES (VIDÉO)", "x2 MÜNZEN (VIDEO)", "x2 عملات (فيديو)"),
    "SHARE +100": ("COMPARTIR +100", "PARTAGER +100", "TEILEN +100", "شارك +100"),
    "RETRY": ("REINTENTAR", "REJOUER", "NOCHMAL", "أعد المحاولة"),
    "NEXT": ("SIGUIENTE", "SUIVANT", "WEITER", "التالي"),
    "COINS DOUBLED": ("MONEDAS DOBLADAS", "PIÈCES DOUBLÉES", "MÜNZEN VERDOPPELT", "تضاعفت العملات"),
    "OK": ("OK", "OK", "OK", "حسنًا"),
    "LATER": ("LUEGO", "PLUS TARD", "SPÄTER", "لاحقًا"),
    "THANK YOU": ("GRACIAS", "MERCI", "DANKE", "شكرًا"),
    "+100 coins for sharing.": ("+100 monedas por compartir.", "+100 pièces pour le partage.", "+100 Münzen fürs Teilen.",
                                "+100 عملة للمشاركة."),
    "Share Scopeline with a friend and earn 100 coins.": ("Comparte Scopeline con un amigo y gana 100 monedas.",
                                                          "Partagez Scopeline avec un ami et gagnez 100 pièces.",
                                                          "Teile Scopeline mit einem Freund und erhalte 100 Münzen.",
                                                          "شارك اللعبة مع صديق واربح 100 عملة."),
    "The enemy held the ground this time.": ("El enemigo resistió esta vez.", "L'ennemi a tenu cette fois.",
                                             "Der Feind hat diesmal gehalten.", "صمد العدو هذه المرة."),
    # the rifle, upgrade, store and not-enough-coins panels
    "CHOOSE YOUR RIFLE": ("ELIGE TU RIFLE", "CHOISISSEZ VOTRE FUSIL", "WÄHLE DEIN GEWEHR", "اختر بندقيتك"),
    "EQUIP": ("EQUIPAR", "ÉQUIPER", "AUSRÜSTEN", "جهّز"),
    "EQUIPPED": ("EQUIPADO", "ÉQUIPÉ", "AUSGERÜSTET", "مجهّزة"),
    "UPGRADE": ("MEJORAR", "AMÉLIORER", "VERBESSERN", "طوّر"),
    "UPGRADE RIFLE": ("MEJORAR RIFLE", "AMÉLIORER LE FUSIL", "GEWEHR VERBESSERN", "طوّر البندقية"),
    "UPGRADED": ("MEJORADO", "AMÉLIORÉ", "VERBESSERT", "مطوّرة"),
    "CLIP SIZE": ("CARGADOR", "CHARGEUR", "MAGAZIN", "سعة المخزن"),
    "MEDIC KIT": ("BOTIQUÍN", "TROUSSE DE SOINS", "MEDIKIT", "حقيبة إسعاف"),
    "AIR STRIKE": ("ATAQUE AÉREO", "FRAPPE AÉRIENNE", "LUFTANGRIFF", "غارة جوية"),
    "AUTO-SHOT": ("AUTODISPARO", "TIR AUTO", "AUTO-SCHUSS", "طلقة آلية"),
    "ROCKETS": ("COHETES", "ROQUETTES", "RAKETEN", "صواريخ"),
    "NOT ENOUGH COINS": ("MONEDAS INSUFICIENTES", "PAS ASSEZ DE PIÈCES", "NICHT GENUG MÜNZEN", "العملات لا تكفي"),
    "Win missions and hit head shots to earn more coins.": ("Gana misiones y acierta a la cabeza para ganar más monedas.",
                                                            "Gagnez des missions et visez la tête pour plus de pièces.",
                                                            "Gewinne Missionen und triff Köpfe für mehr Münzen.",
                                                            "اربح المهمات وأصب الرؤوس لتكسب عملات أكثر."),
    "Light bolt-action. Yours from the start.": ("Cerrojo ligero. Tuyo desde el principio.", "Verrou léger. À vous dès le départ.",
                                                 "Leichter Repetierer. Von Anfang an deins.", "بندقية خفيفة. لك منذ البداية."),
    "Steady stock, quicker hands on the bolt.": ("Culata firme, cerrojo más rápido.", "Crosse stable, culasse plus rapide.",
                                                 "Fester Schaft, schnellerer Verschluss.", "أخمص ثابت ومغلاق أسرع."),
    "Long barrel, sharp glass.": ("Cañón largo, mira nítida.", "Canon long, optique nette.", "Langer Lauf, scharfe Optik.",
                                  "سبطانة طويلة ومنظار حاد."),
    "Heavy marksman rifle for the far ridge.": ("Rifle pesado para la cresta lejana.", "Fusil lourd pour la crête lointaine.",
                                                "Schweres Gewehr für den fernen Kamm.", "بندقية ثقيلة للتل البعيد."),
    "+1 round per level": ("+1 bala por nivel", "+1 balle par niveau", "+1 Schuss pro Stufe", "+1 طلقة لكل مستوى"),
    "reload pause 1.5 s / level": ("recarga 1.5 s / nivel", "rechargement 1.5 s / niveau", "Nachladen 1.5 s / Stufe",
                                   "التلقيم 1.5 ث / المستوى"),
    "scope reach +5 per level": ("alcance de mira +5 por nivel", "portée +5 par niveau", "Reichweite +5 pro Stufe",
                                 "مدى المنظار +5 لكل مستوى"),
    "1. SCOUT": ("1. EXPLORADOR", "1. ÉCLAIREUR", "1. SPÄHER", "1. الكشّاف"),
    "2. RANGER": ("2. GUARDABOSQUES", "2. RANGER", "2. RANGER", "2. الحارس"),
    "3. VIPER": ("3. VÍBORA", "3. VIPÈRE", "3. VIPER", "3. الأفعى"),
    "4. LONGBOW": ("4. ARCO LARGO", "4. ARC LONG", "4. LANGBOGEN", "4. القوس الطويل"),
    "MISSION": ("MISIÓN", "MISSION", "MISSION", "المهمة"),
    "OWNED ": ("TUYO ", "ACQUIS ", "GEKAUFT ", "مملوكة "),
    "UP": ("SUBIR", "AMÉLIORER", "AUFWERTEN", "طوّر"),
}
LANG_NAMES = {1: "English", 2: "Español", 3: "Français", 4: "Deutsch", 5: "العربية"}
for _id, _name in LANG_NAMES.items():
    T.setdefault(_name, (_name,) * 4)


def language_xml(lang_id):
    _, name = LANGUAGES[lang_id]
    lines = ['<?xml version="1.0" encoding="utf-8"?>', f'<Language ID="{lang_id}" LANG={quoteattr(name)}>']
    for key in T:
        value = key if lang_id == 1 else T[key][lang_id - 2]
        if "\n" in key:
            value = textwrap.fill(value, WRAP)
        lines.append(f'  <Text key={quoteattr(key)}>{escape(value)}</Text>')
    lines.append("</Language>")
    return "\n".join(lines) + "\n"


SYMBOLS = {"II", "x2", "x3"}  # the pause button's bars, pack sizes


def is_price(s):
    # "BUY   500": a rifle card's price, read back by the card itself, so it stays as it is.
    parts = s.split()
    return len(parts) == 2 and parts[0] == "BUY" and parts[1].isdigit()


def shown_texts(node, out):
    """Every fixed text a tree shows (numbers and symbols need no translation)."""
    if isinstance(node, dict):
        if node.get("type") == "Text":
            s = node.get("fields", {}).get("text", "")
            if any(ch.isalpha() for ch in s) and len(s.strip()) > 1 and s not in SYMBOLS and not is_price(s):
                out.add(s)
        for v in node.values():
            shown_texts(v, out)
    elif isinstance(node, list):
        for v in node:
            shown_texts(v, out)
    return out


def check_coverage(trees):
    texts = set()
    for t in trees:
        shown_texts(t, texts)
    missing = sorted(s for s in texts if s not in T)
    if missing:
        sys.exit("make_menus: texts without a translation:\n  " + "\n  ".join(missing))


def write_json(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def write_all(content, extra_trees=()):
    """Writes the two scenes and the language files under `content`; `extra_trees` are other
    scenes and templates whose texts the language files must cover too."""
    pre, mm = preloading_scene(), main_menu_scene()
    templates = []
    for name in ("weapon_selection_panel", "weapon_upgrade_panel", "item_store_panel", "nec_panel", "result_success", "result_fail"):
        p = os.path.join(content, "templates", name + ".json")
        if os.path.exists(p):
            with open(p) as f:
                templates.append(json.load(f))
    check_coverage([pre, mm, *templates, *extra_trees])
    write_json(os.path.join(content, "scenes", "preloading.json"), pre)
    write_json(os.path.join(content, "scenes", "main_menu.json"), mm)
    os.makedirs(os.path.join(content, "languages"), exist_ok=True)
    for lang_id, (f, _) in LANGUAGES.items():
        with open(os.path.join(content, "languages", f), "w", encoding="utf-8") as out:
            out.write(language_xml(lang_id))


def main():
    write_all(make_panels.content_dir_from_args("make_menus.py"))


if __name__ == "__main__":
    main()
