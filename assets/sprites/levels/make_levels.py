#!/usr/bin/env python3
"""Writes the art (backgrounds, wall skins, crates) of levels 0-4 and their scene files.

Run from anywhere: python3 assets/sprites/levels/make_levels.py
Scenes go to assets/scenes/LevelsProduction/<entry>.json; art to assets/sprites/levels/.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", ".."))
SCENES = os.path.join(ASSETS, "scenes", "LevelsProduction")

# Playfield: inner faces of the frame walls.
XMAX, YMAX = 8.4, 4.5
T = 0.6  # frame wall thickness

# ---- art --------------------------------------------------------------------------------------

LOOKS = {
    # entry: (background top, background bottom, accent, wall fill, wall rim, crate, motif)
    "L00_FirstFall": ("#1d2b4a", "#0f1626", "#5ec8ff", "#33415c", "#6d84b0", "#b7793a", "grid"),
    "L01_Upside":    ("#0f2a2a", "#0a1616", "#5effc8", "#2c4a46", "#66a89c", "#a8763e", "rings"),
    "L02_LooseEnds": ("#2e2216", "#140e08", "#ffb45e", "#4f3d2c", "#a98358", "#c98d4c", "stripes"),
    "L03_Sticky":    ("#16301a", "#0a150c", "#9dff5e", "#2f4a2c", "#7fb062", "#9c7a48", "bubbles"),
    "L04_Needles":   ("#33131c", "#15080c", "#ff5e7a", "#4d2a33", "#b0606f", "#a0703a", "zigzag"),
}


def background_svg(top, bottom, accent, motif):
    w, h = 1600, 1000
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">',
        '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
        f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
        '</linearGradient></defs>',
        f'<rect width="{w}" height="{h}" fill="url(#g)"/>',
    ]
    if motif == "grid":
        for x in range(0, w + 1, 80):
            parts.append(f'<line x1="{x}" y1="0" x2="{x}" y2="{h}" stroke="{accent}" stroke-opacity="0.08" stroke-width="2"/>')
        for y in range(0, h + 1, 80):
            parts.append(f'<line x1="0" y1="{y}" x2="{w}" y2="{y}" stroke="{accent}" stroke-opacity="0.08" stroke-width="2"/>')
        for i, (cx, cy) in enumerate([(240, 200), (1300, 260), (800, 760), (420, 820), (1180, 640)]):
            parts.append(f'<circle cx="{cx}" cy="{cy}" r="{14 + 6 * (i % 3)}" fill="{accent}" fill-opacity="0.18"/>')
        parts.append(f'<path d="M 120 560 L 360 560 L 420 500 L 700 500" stroke="{accent}" stroke-opacity="0.2" stroke-width="6" fill="none"/>')
        parts.append(f'<path d="M 1500 380 L 1200 380 L 1140 440 L 900 440" stroke="{accent}" stroke-opacity="0.2" stroke-width="6" fill="none"/>')
    elif motif == "rings":
        for i, r in enumerate(range(120, 900, 110)):
            parts.append(f'<circle cx="800" cy="-120" r="{r}" fill="none" stroke="{accent}" stroke-opacity="{0.16 - i * 0.015:.3f}" stroke-width="10"/>')
        for x in range(100, w, 200):
            parts.append(f'<path d="M {x} 980 l 30 -60 l 30 60 z" fill="{accent}" fill-opacity="0.1"/>')
    elif motif == "stripes":
        for i, x in enumerate(range(-800, w, 90)):
            parts.append(f'<path d="M {x} {h} L {x + 800} 0 L {x + 840} 0 L {x + 40} {h} Z" fill="{accent}" fill-opacity="{0.05 if i % 2 else 0.09}"/>')
        parts.append(f'<rect x="0" y="900" width="{w}" height="100" fill="#000" fill-opacity="0.25"/>')
    elif motif == "bubbles":
        import random
        rnd = random.Random(3)
        for _ in range(40):
            cx, cy, r = rnd.randint(0, w), rnd.randint(0, h), rnd.randint(8, 60)
            parts.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{accent}" fill-opacity="{rnd.uniform(0.04, 0.14):.3f}"/>')
        parts.append(f'<path d="M 0 120 Q 200 180 400 120 T 800 120 T 1200 120 T 1600 120 L 1600 0 L 0 0 Z" fill="{accent}" fill-opacity="0.12"/>')
    elif motif == "zigzag":
        for row in range(0, h, 140):
            pts = " ".join(f"{x},{row + (0 if (x // 100) % 2 else 60)}" for x in range(0, w + 100, 100))
            parts.append(f'<polyline points="{pts}" fill="none" stroke="{accent}" stroke-opacity="0.1" stroke-width="8"/>')
        parts.append(f'<rect x="0" y="0" width="{w}" height="{h}" fill="none" stroke="{accent}" stroke-opacity="0.2" stroke-width="30" stroke-dasharray="60 40"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def wall_svg(fill, rim, accent):
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100" preserveAspectRatio="none">\n'
        f'  <rect x="0" y="0" width="100" height="100" fill="{rim}"/>\n'
        f'  <rect x="4" y="4" width="92" height="92" fill="{fill}"/>\n'
        f'  <rect x="4" y="4" width="92" height="10" fill="{accent}" fill-opacity="0.35"/>\n'
        f'  <rect x="4" y="86" width="92" height="10" fill="#000" fill-opacity="0.25"/>\n'
        '</svg>\n')


def crate_svg(wood):
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">\n'
        f'  <rect x="2" y="2" width="96" height="96" rx="5" fill="{wood}" stroke="#3d2410" stroke-width="4"/>\n'
        '  <rect x="14" y="14" width="72" height="72" fill="none" stroke="#3d2410" stroke-width="4" opacity="0.7"/>\n'
        '  <path d="M16 30 L70 84 M30 16 L84 70" stroke="#3d2410" stroke-width="7" opacity="0.55"/>\n'
        '  <circle cx="10" cy="10" r="3" fill="#2a1a0c"/><circle cx="90" cy="10" r="3" fill="#2a1a0c"/>\n'
        '  <circle cx="10" cy="90" r="3" fill="#2a1a0c"/><circle cx="90" cy="90" r="3" fill="#2a1a0c"/>\n'
        '</svg>\n')


def sign_svg(accent, kind):
    """Small wall signs: an arrow or a warning triangle."""
    if kind == "arrow":
        body = f'<path d="M 20 50 L 62 50 L 62 30 L 88 55 L 62 80 L 62 60 L 20 60 Z" fill="{accent}"/>'
    else:
        body = (f'<path d="M 50 10 L 92 88 L 8 88 Z" fill="{accent}" stroke="#1a0a0a" stroke-width="5"/>'
                '<rect x="45" y="35" width="10" height="30" fill="#1a0a0a"/><rect x="45" y="72" width="10" height="9" fill="#1a0a0a"/>')
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">\n'
            '  <rect x="4" y="4" width="92" height="92" rx="12" fill="#000" fill-opacity="0.35"/>\n'
            f'  {body}\n</svg>\n')


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def make_art():
    for entry, (top, bottom, accent, fill, rim, wood, motif) in LOOKS.items():
        d = os.path.join(HERE, entry)
        write(os.path.join(d, "background.svg"), background_svg(top, bottom, accent, motif))
        write(os.path.join(d, "wall.svg"), wall_svg(fill, rim, accent))
        write(os.path.join(d, "crate.svg"), crate_svg(wood))
        write(os.path.join(d, "sign_arrow.svg"), sign_svg(accent, "arrow"))
        write(os.path.join(d, "sign_warning.svg"), sign_svg("#ffcc33", "warning"))


# ---- scene building ---------------------------------------------------------------------------

class Level:
    def __init__(self, entry, bg_color, start="Down"):
        self.entry = entry
        self.objects = []
        self.start = start
        self.bg_color = bg_color
        self.tutors = []
        self.n = 0

    def art(self, name):
        return f"sprites/levels/{self.entry}/{name}"

    def name(self, base):
        self.n += 1
        return f"{base}{self.n}"

    def wall(self, x0, y0, x1, y1, name=None):
        """A wall filling the box (x0, y0)-(x1, y1)."""
        self.objects.append({
            "template": "walls/Wall", "name": name or self.name("Wall"),
            "position": [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3)],
            "scale": [round(abs(x1 - x0), 3), round(abs(y1 - y0), 3)],
            "overrides": [{"path": ".", "type": "SpriteRenderer", "sprite": self.art("wall.svg")}],
        })

    def frame(self):
        self.wall(-XMAX - T, YMAX, XMAX + T, YMAX + T, "Ceiling")
        self.wall(-XMAX - T, -YMAX - T, XMAX + T, -YMAX, "Floor")
        self.wall(-XMAX - T, -YMAX, -XMAX, YMAX, "LeftWall")
        self.wall(XMAX, -YMAX, XMAX + T, YMAX, "RightWall")

    def crate(self, x, y, s=0.9, mass=1.0):
        self.objects.append({
            "name": self.name("Crate"), "position": [x, y],
            "components": [
                {"type": "SpriteRenderer", "sprite": self.art("crate.svg"), "size": [s, s]},
                {"type": "Rigidbody", "mass": mass},
                {"type": "BoxCollider", "size": [s, s]},
                {"type": "GraviObject"},
            ]})

    def goo(self, x, y, name=None, break_force=None, **rb):
        o = {"template": "objects/Goo", "name": name or self.name("Goo"), "position": [x, y]}
        overrides = []
        if rb:
            overrides.append({"path": ".", "type": "Rigidbody", **rb})
        if break_force is not None:
            overrides.append({"path": ".", "type": "Goo", "breakForce": break_force})
        if overrides:
            o["overrides"] = overrides
        self.objects.append(o)

    def dead(self, x0, y0, x1, y1):
        self.objects.append({
            "template": "objects/DeadSpace", "name": self.name("DeadSpace"),
            "position": [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3), 0.5],
            "scale": [round(abs(x1 - x0), 3), round(abs(y1 - y0), 3)]})

    def damage(self, x0, y0, x1, y1, eats_boxes=False):
        o = {"template": "objects/DamageZone", "name": self.name("DamageZone"),
             "position": [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3), 0.5],
             "scale": [round(abs(x1 - x0), 3), round(abs(y1 - y0), 3)]}
        if eats_boxes:
            o["overrides"] = [{"path": ".", "type": "DamageZone", "destroyNonPlayerObj": True}]
        self.objects.append(o)

    def spikes(self, x, y, rot=0):
        self.objects.append({"template": "objects/Spikes", "name": self.name("Spikes"),
                             "position": [x, y], "rotation": rot})

    def spike_row(self, x0, x1, y, rot=0):
        x = x0 + 0.5
        while x <= x1 - 0.5 + 1e-6:
            self.spikes(round(x, 3), y, rot)
            x += 1.0

    def spike_col(self, x, y0, y1, rot=0):
        y = y0 + 0.5
        while y <= y1 - 0.5 + 1e-6:
            self.spikes(x, round(y, 3), rot)
            y += 1.0

    def exit(self, x, y, rot=0, scale=1):
        o = {"template": "objects/Exit", "name": "Exit", "position": [x, y], "rotation": rot}
        if scale != 1:
            o["scale"] = scale
        self.objects.append(o)

    def hero(self, x, y, rot=0):
        self.objects.append({"template": "heroes/Man", "name": "Hero", "position": [x, y], "rotation": rot})

    def sign(self, x, y, kind="arrow", rot=0, size=0.8):
        self.objects.append({"name": self.name("Sign"), "position": [x, y, 1], "rotation": rot,
                             "components": [{"type": "SpriteRenderer", "sprite": self.art(f"sign_{kind}.svg"),
                                             "size": [size, size], "sortingOrder": -1}]})

    def tutor(self, head, body, pic1, pic2=None):
        p = {"pic1": f"sprites/tutorial/{pic1}.svg", "headKey": head, "bodyKey": body}
        if pic2:
            p["pic2"] = f"sprites/tutorial/{pic2}.svg"
        self.tutors.append(p)

    def hand(self, template, name, x, y, active=True, then=None):
        comp = {"path": ".", "type": "HandTutor", "Active": active}
        if then:
            comp["OnCompleteObj"] = {"ref": then}
            comp["OnCompleteMess"] = "run"
        self.objects.append({"template": f"tutorial/{template}", "name": name, "position": [x, y, -5],
                             "overrides": [comp]})

    def scene(self):
        lm = {
            "type": "LevelManager",
            "playerPrefs": ["heroes/Man", "heroes/Girl", "heroes/Fat", "heroes/Captain"],
            "levelMap": "data/levels.json",
            "startGravityDirection": self.start,
            "movableBg": {"ref": "Background"},
            "maxBgShift": [0.6, 0.35],
            "succMenu": {"ref": "WinMenu"},
            "failMenu": {"ref": "ChangePersMenu"},
            "persAndShine": {"ref": "PersAndShine"},
            "pauseMenu": {"ref": "PauseMenu"},
            "levelUI": {"ref": "LevelUI"},
            # pauseBtn stays unset: the button is pinned to the top corner of the in-level UI,
            # and the 4:3 move up would push it off the screen.
            "tutorPref": "tutorial/Window",
            "gRadiusIndicator": "core/GravityRadius",
        }
        if self.tutors:
            lm["tutors"] = self.tutors
        objs = [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
             "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": self.bg_color}]},
            {"name": "LevelManager", "components": [
                lm, {"type": "PhysicsController"}, {"type": "UserInput"},
                {"type": "LevelSounds", "inGame": "audio/game_tune.wav", "inPause": "audio/pause_tune.wav",
                 "playOnLoad": True}]},
            {"name": "Background", "position": [0, 0, 20],
             "components": [{"type": "SpriteRenderer", "sprite": self.art("background.svg"), "size": [21, 13.2]}]},
            {"template": "core/GroundIndicator", "name": "GroundIndicator"},
        ]
        objs += self.objects
        objs += [{"template": f"ui/{n}", "name": n} for n in
                 ("LevelUI", "PauseMenu", "WinMenu", "PersAndShine", "ChangePersMenu")]
        return {"version": 1, "objects": objs}

    def save(self):
        write(os.path.join(SCENES, self.entry + ".json"), json.dumps(self.scene(), indent=1) + "\n")


# ---- the levels -------------------------------------------------------------------------------

def level0():
    # First Fall: the dummy wakes up on the ceiling. Down, then right along the floor, under
    # the partition that hangs from the ceiling, to the exit in the far corner.
    L = Level("L00_FirstFall", "#0f1626", start="Up")
    L.frame()
    L.wall(-0.3, -1.2, 0.3, YMAX, "Partition")
    L.hero(-5.0, 3.4, 180)
    L.exit(7.3, -3.25)
    L.crate(-7.6, -4.05, 0.9)
    L.sign(-2.5, -1.0, "arrow")
    L.tutor("tutor_swipe_head", "tutor_swipe_body", "pic_swipe_down", "pic_keys")
    L.tutor("tutor_exit_head", "tutor_exit_body", "pic_exit")
    L.hand("HandHintDown", "HintDown", -3.0, 2.5, True, then="HintRight")
    L.hand("HandHint", "HintRight", -3.5, -2.0, False)
    return L


def level1():
    # Upside: the exit hangs under the ceiling on the far side of a low wall. Up, then right
    # along the ceiling.
    L = Level("L01_Upside", "#0a1616")
    L.frame()
    L.wall(-1.3, -YMAX, -0.7, 0.6, "LowWall")
    L.wall(2.0, 2.2, 6.2, 2.5, "Lintel")
    L.wall(6.2, 2.2, XMAX, YMAX, "Corner")
    L.hero(-6.0, -3.4)
    L.exit(5.35, 3.25, 180)
    L.sign(-4.0, 0.5, "arrow", 90)
    L.sign(4.5, 3.5, "arrow")
    L.tutor("tutor_up_head", "tutor_up_body", "pic_swipe_up")
    L.hand("HandHintUp", "HintUp", -4.0, -2.5, True, then="HintRight")
    L.hand("HandHint", "HintRight", -3.5, 2.0, False)
    return L


def level2():
    # Loose Ends: a stack of crates sits on the exit in the far corner, over a pit of dead space.
    # Straight over (right, down) the hero lands on the crates. The way: left first, so the crates
    # fly across the pit against the hero's block while he stays on top of it; down, and the pit
    # eats them; then right and down to the exit.
    L = Level("L02_LooseEnds", "#140e08")
    L.frame()
    L.wall(-XMAX, -YMAX, -5.0, -0.6, "HeroBlock")
    L.wall(4.5, -YMAX, XMAX, -3.5, "RightStep")
    L.dead(-5.0, -YMAX, 4.5, -3.9)
    L.hero(-6.8, 0.45)
    for cx in (6.6, 7.8):
        for cy in (-2.9, -1.7):
            L.crate(cx, cy, 1.2, mass=2.0)
    L.exit(7.5, -2.25)
    L.sign(0, -2.5, "warning")
    L.sign(-6.8, 2.5, "arrow", 180)
    return L


def level3():
    # Sticky: the crates sit on the exit on the far step, and the floor is a pool of dead space.
    # Left sends the hero off his ledge across to the pillar, where the goo in its notches
    # catches him, and the crates after him, lower down. Down: the crates slide into the pool
    # while the goo holds him limp above it (without it he would follow them). Left again to
    # lie flat, right: the blobs leave their notches with him; and down, the long fall to the exit.
    L = Level("L03_Sticky", "#0a150c")
    L.frame()
    face = -7.4
    notches = (1.2, 2.2, 3.2)
    y = -YMAX
    h = 0.32  # half the notch's height: the blob just fits, nothing else gets in beside it
    for k, c in enumerate(notches):
        L.wall(-XMAX, y, face, c - h, f"Pillar{k}")
        L.wall(-XMAX, c - h, face - 0.4, c + h, f"NotchBack{k}")
        # Heavy and unable to roll, a blob leaves its notch only when pulled straight out.
        L.goo(face - 0.1, c - h + 0.3, f"NotchGoo{k}", break_force=1500, freezeRotation=True, mass=6.0)
        y = c + h
    L.wall(-XMAX, y, face, YMAX, "PillarTop")
    L.wall(4.0, -YMAX, XMAX, -2.2, "BlockLow")
    L.wall(0.5, 0.5, 3.5, 0.9, "Ledge")
    L.dead(face, -YMAX, 4.0, -3.9)
    L.hero(2.0, 1.95)
    for cx in (6.6, 7.8):
        for cy in (-1.6, -0.4):
            L.crate(cx, cy, 1.2, mass=0.5)
    L.exit(7.4, -0.95)
    L.sign(-2.0, -2.8, "warning")
    return L


def level4():
    # Needles: spikes under the ceiling and on the right wall, a red field in the middle.
    # The way round: up, right to the pillar, down to the floor, right under the field.
    L = Level("L04_Needles", "#15080c")
    L.frame()
    L.wall(-XMAX, -0.9, -5.4, -0.3, "Shelf")
    L.wall(-3.0, 2.2, -2.4, YMAX, "Pillar")
    L.spike_row(-2.4, 3.6, 4.0, 180)
    L.spike_col(7.9, -0.5, 2.5, 90)
    L.damage(-1.0, -1.4, 1.0, 1.2, eats_boxes=True)
    L.hero(-6.5, 0.65)
    L.crate(0.0, 2.5)
    L.exit(7.2, -3.0, scale=1.2)
    L.sign(-6.5, -2.0, "warning")
    return L


LEVELS = [level0, level1, level2, level3, level4]

if __name__ == "__main__":
    make_art()
    for make in LEVELS:
        make().save()
