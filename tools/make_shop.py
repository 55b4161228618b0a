#!/usr/bin/env python3
"""Writes the rifle, upgrade and store templates into content/templates/: weapon_selection_panel,
weapon_upgrade_panel, item_store_panel and nec_panel. Plain Python, no tools needed.
  python3 tools/make_shop.py [--out DIR]

The menus place the four panels side by side under one screen canvas; menu_placements() and
gameplay_placements() give those placed objects with the references that leave a template
(loading screen, main panel, the other panels) filled in.

The prices, pack sizes and upgrade steps live in the tables below and nowhere else: the
components read them as data, the labels only show them.
"""
import json
import os
import sys

import make_panels as mp

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# A template's root is reached by the path "/" (an empty path means no object).
SELF = "/"

# Rifles by number (index 0 unused): name, tag line, price, barrel colour, upgrade price factor.
RIFLES = [
    None,
    ("SCOUT", "Light bolt-action. Yours from the start.", 0, "#6f7b62", 1.0),
    ("RANGER", "Steady stock, quicker hands on the bolt.", 500, "#7a6a4e", 1.5),
    ("VIPER", "Long barrel, sharp glass.", 1500, "#4f6470", 2.0),
    ("LONGBOW", "Heavy marksman rifle for the far ridge.", 3000, "#5a4a5e", 3.0),
]

# Upgrade rows: stat key part, title, what a level does. Levels run 1..5 (four purchases); the
# price list is indexed by the level to buy, elements 0 and 1 unused.
LAST_LEVEL = 5
UPGRADES = [
    ("clipsize", "CLIP SIZE", "+1 round per level", [0, 0, 100, 200, 350, 500]),
    ("damage", "RELOAD", "reload pause 1.5 s / level", [0, 0, 150, 300, 450, 650]),
    ("zoom", "ZOOM", "scope reach +5 per level", [0, 0, 80, 160, 260, 400]),
]

# Store packs: tile name, title, glyph, settings key (for the owned count), value_type, pack size,
# price, buy operation.
PACKS = [
    ("Medic", "MEDIC KIT", "+", 2, 3, 100, "buy_medic_pack"),
    ("AirStrike", "AIR STRIKE", "A", 3, 2, 150, "buy_air_strike_pack"),
    ("AutoShoot", "AUTO-SHOT", "@", 4, 3, 120, "buy_auto_shoot"),
    ("Rockets", "ROCKETS", "R", 5, 2, 200, "buy_rocket_pack"),
]

CARD, BAND, SAND, GO, WARN, STOP, INK, MUTED = mp.CARD, mp.BAND, mp.SAND, mp.GO, mp.WARN, mp.STOP, mp.INK, mp.MUTED
TILE = "#2a382d"
obj, rect, centred, stretch, text, image = mp.obj, mp.rect, mp.centred, mp.stretch, mp.text, mp.image


def upgrade_prices(row_prices, factor):
    return [int(round(p * factor / 10.0)) * 10 for p in row_prices]


def call(target, method, component, arg=None):
    c = {"target": target, "method": method, "component": component}
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, label, colour, size, pos, calls, label_size=28, extra=(), active=True, children=()):
    return obj(name, [centred(size, pos), image(colour), {"type": "Button", "fields": {"on_click": calls}}] + list(extra),
               [obj("Label", [stretch(), text(label, label_size)])] + list(children), active=active)


def coins_box(pos):
    # The coin balance in the card's band: a gold coin, then the count.
    return obj("Coins", [rect([1, 1], [1, 1], [1, 1], [230, 64], pos), image("#00000055", False)], [
        obj("Coin", [rect([0, 0.5], [0, 0.5], [0.5, 0.5], [40, 40], [34, 0]), image(SAND, False)], [
            obj("Mark", [stretch(), text("C", 24, "#3a2a08")])]),
        obj("Value", [rect([0, 0], [1, 1], [0.5, 0.5], [-70, 0], [28, 0]), text("0", 32, INK, "middle_right"),
                      {"type": "show_values", "fields": {"type": 0, "text": "Card/Coins/Value"}}]),
    ])


def card(size, title, band=BAND):
    return [obj("Band", [rect([0, 1], [1, 1], [0.5, 1], [0, 90], [0, 0]), image(band, False)]),
            obj("Title", [rect([0, 1], [1, 1], [0.5, 1], [-300, 90], [0, 0]), text(title, 42)])], size


def rifle_picture(colour, n):
    # A side view from plain bars: stock, body, barrel, scope; later rifles are longer.
    length = 360 + 40 * n
    return obj("Picture", [centred([length + 40, 150], [0, 60])], [
        obj("Stock", [rect([0, 0.5], [0, 0.5], [0, 0.5], [120, 56], [0, -14]), image(colour, False)]),
        obj("Body", [rect([0, 0.5], [0, 0.5], [0, 0.5], [150, 40], [110, -4]), image("#3b3f38", False)]),
        obj("Grip", [rect([0, 0.5], [0, 0.5], [0, 1], [26, 52], [170, -20]), image("#2c2f2a", False)]),
        obj("Barrel", [rect([0, 0.5], [0, 0.5], [0, 0.5], [length - 250, 14], [255, 0]), image("#23261f", False)]),
        obj("Scope", [rect([0, 0.5], [0, 0.5], [0, 0.5], [140, 26], [130, 34]), image("#1a1c18", False)]),
        obj("Lens", [rect([0, 0.5], [0, 0.5], [0, 0.5], [10, 30], [268, 34]), image("#7fc3d8", False)]),
    ])


def rifle_card(n):
    name, line, price, colour, _ = RIFLES[n]
    path = f"Card/Guns/Rifle{n}"
    lock = obj("Lock", [stretch(), image("#0b0f0cc8")], [
        obj("Padlock", [centred([56, 64], [0, 140]), image("#9aa39a", False)], [obj("Mark", [stretch(), text("X", 30, "#22261f")])]),
        obj("Locked", [centred([400, 44], [0, 75]), text("LOCKED", 34, MUTED)]),
        button("Buy", "", GO, [480, 76], [0, -140], [call(SELF, "buy_weapon", "weapon_selection")], children=[
            obj("Price", [stretch(), text(f"BUY   {price}", 30)])]),
    ], active=False)
    return obj(f"Rifle{n}", [stretch(),
                             {"type": "guns", "fields": {"this_weapon_no": n, "locked_obj": f"{path}/Lock"}},
                             {"type": "equip_weapon_buttons", "fields": {"equip_btn_obj": f"{path}/Equip",
                                                                         "equiped_btn_obj": f"{path}/Equipped"}}], [
        rifle_picture(colour, n),
        obj("Name", [centred([600, 50], [0, -40]), text(f"{n}. {name}", 36, SAND)]),
        obj("Line", [centred([680, 36], [0, -80]), text(line, 24, MUTED)]),
        button("Equip", "EQUIP", SAND, [220, 70], [-130, -140], [call(path, "btn_equip", "equip_weapon_buttons")]),
        obj("Equipped", [centred([220, 70], [-130, -140]), image("#2f9e4a66", False)], [
            obj("Label", [stretch(), text("EQUIPPED", 28, "#9fe0a8")])], active=False),
        button("Upgrade", "UPGRADE", BAND, [220, 70], [130, -140], [call(SELF, "upgrade_character", "weapon_selection", n)]),
        lock,
    ], active=n == 1)


def weapon_selection_panel():
    count = len(RIFLES) - 1
    band, size = card([1100, 640], "CHOOSE YOUR RIFLE")
    c = obj("Card", [centred(size, [0, 0]), image(CARD)], band + [
        coins_box([-20, -13]),
        obj("Guns", [centred([820, 400], [0, 0]), image(TILE, False)], [rifle_card(n) for n in range(1, count + 1)]),
        button("Prev", "<", BAND, [90, 130], [-480, 0], [call(SELF, "prev_weapon_btn_click", "weapon_selection")], 56),
        button("Next", ">", BAND, [90, 130], [480, 0], [call(SELF, "next_weapon_btn_click_2", "weapon_selection")], 56),
        button("Back", "BACK", WARN, [240, 76], [-200, -260], [call(SELF, "back_pressed", "weapon_selection")]),
        button("Play", "PLAY", GO, [300, 76], [200, -260], [call(SELF, "next_pressed", "weapon_selection")], 34),
    ])
    ws = {"type": "weapon_selection", "fields": {
        "guns": [None] + [f"Card/Guns/Rifle{n}" for n in range(1, count + 1)],
        "weapon_panel": SELF,
        "weapon_prices": [0] + [RIFLES[n][2] for n in range(1, count + 1)]}}
    return obj("Weapon_Selection", [stretch(), image("#0c110dd0"), ws], [c], active=False)


def upgrade_row(n, i, stat):
    key, title, hint, prices = stat
    path = f"Card/Pages/Rifle{n}/{key.capitalize() if key != 'clipsize' else 'ClipSize'}"
    name = path.rsplit("/", 1)[1]
    y = 95 - 120 * i
    fields = {"inventory_name": key, "weapon_number": n, "initial_value": 1, "final_value": LAST_LEVEL,
              "upgrade_prices": upgrade_prices(prices, RIFLES[n][4]), "upgrade_price_text": f"{path}/Price",
              "upgrade_btn": f"{path}/Upgrade", "bar_image": f"{path}/BarBack/Bar", "percentage_text": f"{path}/Percent",
              "weapon_upgrade": SELF}
    return obj(name, [centred([940, 104], [0, y]), image(TILE, False), {"type": "inventory", "fields": fields}], [
        obj("Name", [rect([0, 0.5], [0, 0.5], [0, 0.5], [260, 44], [24, 18]), text(title, 30, INK, "middle_left")]),
        obj("Hint", [rect([0, 0.5], [0, 0.5], [0, 0.5], [300, 30], [24, -24]), text(hint, 20, MUTED, "middle_left")]),
        obj("BarBack", [rect([0, 0.5], [0, 0.5], [0, 0.5], [260, 24], [300, 0]), image("#141a15", False)], [
            obj("Bar", [stretch(), {"type": "Image", "fields": {"color": SAND, "raycast_target": False, "type": "filled",
                                                                "fill_method": "horizontal", "fill_amount": 0.2}}])]),
        obj("Percent", [rect([0, 0.5], [0, 0.5], [0, 0.5], [90, 40], [570, 0]), text("20 %", 24, MUTED)]),
        obj("Price", [rect([1, 0.5], [1, 0.5], [1, 0.5], [120, 40], [-185, 0]), text("0", 28, SAND, "middle_right")]),
        button("Upgrade", "UP", GO, [150, 70], [385, 0], [call(path, "upgrade_pressed", "inventory")]),
    ])


def weapon_upgrade_panel():
    count = len(RIFLES) - 1
    band, size = card([1100, 640], "UPGRADE RIFLE")
    pages = [obj(f"Rifle{n}", [stretch()], [
        obj("Name", [rect([0, 1], [1, 1], [0.5, 1], [0, 50], [0, -100]), text(f"{n}. {RIFLES[n][0]}", 34, SAND)])]
        + [upgrade_row(n, i, s) for i, s in enumerate(UPGRADES)], active=False) for n in range(1, count + 1)]
    c = obj("Card", [centred(size, [0, 0]), image(CARD)], band + [
        coins_box([-20, -13]),
        obj("Pages", [stretch()], pages),
        button("Back", "BACK", WARN, [240, 76], [0, -260], [call(SELF, "back_pressed", "weapons_upgrade")]),
    ])
    wu = {"type": "weapons_upgrade", "fields": {"guns": [None] + [f"Card/Pages/Rifle{n}" for n in range(1, count + 1)]}}
    return obj("Weapon_Upgrade", [stretch(), image("#0c110dd0"), wu], [c], active=False)


def store_tile(i, pack):
    name, title, glyph, vtype, count, price, method = pack
    path = f"Card/Items/{name}"
    x = -375 + 250 * i
    return obj(name, [centred([230, 360], [x, 10]), image(TILE, False),
                      {"type": "purchase_meta", "fields": {"number_of_items": count, "price": price,
                                                           "text_label": f"{path}/Buy/Price"}}], [
        obj("Title", [rect([0, 1], [1, 1], [0.5, 1], [0, 50], [0, -8]), text(title, 26, INK)]),
        obj("Icon", [centred([110, 110], [0, 55]), image(BAND, False)], [obj("Glyph", [stretch(), text(glyph, 64, SAND)])]),
        obj("Pack", [centred([200, 40], [0, -25]), text(f"x{count}", 34, INK)]),
        obj("Owned", [centred([200, 30], [0, -65])], [
            obj("Label", [rect([0, 0], [0.6, 1], [1, 0.5], [0, 0], [0, 0]), text("OWNED ", 20, MUTED, "middle_right")]),
            obj("Value", [rect([0.6, 0], [1, 1], [0, 0.5], [0, 0], [0, 0]), text("0", 22, INK, "middle_left"),
                          {"type": "show_values", "fields": {"type": vtype, "text": f"{path}/Owned/Value"}}])]),
        button("Buy", "", GO, [190, 70], [0, -130], [call(SELF, method, "store_selection", {"object": path})], children=[
            obj("Coin", [rect([0, 0.5], [0, 0.5], [0.5, 0.5], [30, 30], [34, 0]), image(SAND, False)]),
            obj("Price", [rect([0, 0], [1, 1], [0.5, 0.5], [-50, 0], [18, 0]), text(str(price), 30)])]),
    ])


def item_store_panel():
    band, size = card([1100, 640], "ITEM STORE")
    c = obj("Card", [centred(size, [0, 0]), image(CARD)], band + [
        coins_box([-20, -13]),
        obj("Items", [stretch()], [store_tile(i, p) for i, p in enumerate(PACKS)]),
        button("Back", "BACK", WARN, [240, 76], [0, -260], [call(SELF, "back_pressed", "store_selection")]),
    ])
    root = obj("Store", [stretch(), image("#0c110dd8"), {"type": "store_selection", "fields": {}}], [c], active=False)
    root["tag"] = "store"
    return root


def nec_panel():
    box = obj("Box", [centred([600, 330], [0, 0]), image("#26322a")], [
        obj("Band", [rect([0, 1], [1, 1], [0.5, 1], [0, 80], [0, 0]), image("#5a2f2a", False)]),
        obj("Title", [rect([0, 1], [1, 1], [0.5, 1], [-40, 80], [0, 0]), text("NOT ENOUGH COINS", 36)]),
        obj("Body", [centred([520, 90], [0, 20]), text("Win missions and hit head shots to earn more coins.", 26, MUTED)]),
        button("Ok", "OK", GO, [220, 76], [0, -100], [call(SELF, "ok_pressed", "nec_selection")]),
    ])
    root = obj("NotEnoughCoins", [stretch(), image("#000000b0"), {"type": "nec_selection", "fields": {}}], [box], active=False)
    root["tag"] = "nec"
    return root


TEMPLATES = {"weapon_selection_panel": weapon_selection_panel, "weapon_upgrade_panel": weapon_upgrade_panel,
             "item_store_panel": item_store_panel, "nec_panel": nec_panel}


def _place(template, name, component, fields, override=None):
    placed = {"template": template, "name": name, "components": [{"type": component, "fields": fields}]}
    if override:
        placed["override"] = override
    return placed


def menu_placements(canvas, loading_panel, main_menu):
    """The four panels placed under `canvas` of the main menu, with their outside references."""
    count = len(RIFLES) - 1
    nec = f"{canvas}/NotEnoughCoins"
    up = f"{canvas}/Weapon_Upgrade"
    ws = _place("weapon_selection_panel", "Weapon_Selection", "weapon_selection", {
        "loading_panel": loading_panel, "main_menu": main_menu, "not_enough_coinobj": nec,
        "weapon_upgrade_panel": up,
        "upgrade_guns": [None] + [f"{up}/Card/Pages/Rifle{n}" for n in range(1, count + 1)]})
    rows = {f"Card/Pages/Rifle{n}/{name}": {"components": [{"type": "inventory", "fields": {"not_enough_coinobj": nec}}]}
            for n in range(1, count + 1) for name in ("ClipSize", "Damage", "Zoom")}
    wu = _place("weapon_upgrade_panel", "Weapon_Upgrade", "weapons_upgrade",
                {"weapons_selection_panel": f"{canvas}/Weapon_Selection"}, rows)
    store = _place("item_store_panel", "Store", "store_selection", {"nec_panel": nec, "prev_panel": main_menu})
    return [ws, wu, store, {"template": "nec_panel", "name": "NotEnoughCoins"}]


def gameplay_placements(canvas, prev_panel=None):
    """The store and the not-enough-coins panel placed under `canvas` of the gameplay scene."""
    fields = {"nec_panel": f"{canvas}/NotEnoughCoins"}
    if prev_panel:
        fields["prev_panel"] = prev_panel
    return [_place("item_store_panel", "Store", "store_selection", fields), {"template": "nec_panel", "name": "NotEnoughCoins"}]


def write_all(content):
    for name, make in TEMPLATES.items():
        mp.write(os.path.join(content, "templates"), name, make())


def main():
    write_all(mp.content_dir_from_args("make_shop.py"))


if __name__ == "__main__":
    main()
