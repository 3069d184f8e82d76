"""What every level is made of: its art (background, wall skin, crate, signs) drawn from a
Look, and the Level builder that places walls, hazards, the hero and the exit and writes the
scene. The levels themselves are the L??_*.py files beside this one."""
import json
import random
from collections import namedtuple

from ..walls import PACK_ORDER, pack_lists

# Playfield: inner faces of the frame walls.
XMAX, YMAX = 8.4, 4.5
T = 0.6  # frame wall thickness

# A level's colours and background motif (a name background_svg knows).
Look = namedtuple("Look", "top bottom accent wall_fill wall_rim crate motif")

# ---- art -------------------------------------------------------------------------------------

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
    else:
        from .machines import background_motif
        from .mechanisms import background_motif as mechanism_motif
        from .bosses import background_motif as boss_motif
        parts += (background_motif(motif, w, h, accent) or mechanism_motif(motif, w, h, accent) + extra_motif(w, h, accent, motif)
                  or boss_motif(motif, w, h, accent))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def extra_motif(w, h, accent, motif):
    """Background motifs of the later levels."""
    parts = []
    if motif == "heartbeat":
        # Slow rings from the well, and a pulse trace across the middle.
        for i, r in enumerate(range(90, 1000, 120)):
            parts.append(f'<circle cx="{w * 0.65:.0f}" cy="{h / 2:.0f}" r="{r}" fill="none" stroke="{accent}" '
                         f'stroke-opacity="{max(0.02, 0.14 - i * 0.015):.3f}" stroke-width="{14 - i}"/>')
        pts, x = [], 0
        while x <= w:
            beat = (x // 40) % 12
            dy = {5: -90, 6: 120, 7: -40}.get(beat, 0)
            pts.append(f"{x},{h * 0.22 + dy:.0f}")
            x += 40
        parts.append(f'<polyline points="{" ".join(pts)}" fill="none" stroke="{accent}" stroke-opacity="0.18" stroke-width="6"/>')
    elif motif == "elsewhere":
        # Two swirls, one in each half, and scattered sparks between them.
        rnd = random.Random(9)
        for cx in (w * 0.25, w * 0.75):
            for k in range(6):
                r = 60 + k * 55
                parts.append(f'<path d="M {cx - r:.0f} {h / 2:.0f} A {r} {r} 0 0 1 {cx + r:.0f} {h / 2:.0f}" fill="none" '
                             f'stroke="{accent}" stroke-opacity="{0.16 - k * 0.02:.3f}" stroke-width="10" '
                             f'transform="rotate({k * 37} {cx:.0f} {h / 2:.0f})"/>')
        for _ in range(50):
            parts.append(f'<circle cx="{rnd.randint(0, w)}" cy="{rnd.randint(0, h)}" r="{rnd.randint(2, 6)}" '
                         f'fill="{accent}" fill-opacity="{rnd.uniform(0.1, 0.35):.3f}"/>')
    elif motif == "sawmill":
        from .sawmill_parts import sawmill_motif
        parts += sawmill_motif(w, h, accent)
    elif motif == "flood":
        # A waterline across the lower third, ripples under it, drips from the top.
        rnd = random.Random(15)
        wave = " ".join(f"T {x} {h * 0.62:.0f}" for x in range(200, w + 201, 200))
        parts.append(f'<path d="M 0 {h * 0.62:.0f} Q 100 {h * 0.58:.0f} 200 {h * 0.62:.0f} {wave} L {w} {h} L 0 {h} Z" '
                     f'fill="{accent}" fill-opacity="0.07"/>')
        for k in range(5):
            y = h * 0.7 + k * 60
            parts.append(f'<path d="M 0 {y:.0f} Q 80 {y - 14:.0f} 160 {y:.0f} ' +
                         " ".join(f"T {x} {y:.0f}" for x in range(320, w + 161, 160)) +
                         f'" fill="none" stroke="{accent}" stroke-opacity="{0.12 - k * 0.018:.3f}" stroke-width="5"/>')
        for _ in range(24):
            x, y, l = rnd.randint(0, w), rnd.randint(0, int(h * 0.5)), rnd.randint(20, 70)
            parts.append(f'<path d="M {x} {y} l 0 {l}" stroke="{accent}" stroke-opacity="{rnd.uniform(0.06, 0.16):.3f}" '
                         'stroke-width="4" stroke-linecap="round"/>')
    elif motif == "conveyor":
        from .conveyor_parts import background_motif as conveyor_motif
        parts += conveyor_motif(w, h, accent)
    elif motif == "eye":
        from .boss2_parts import eye_motif
        parts += eye_motif(w, h, accent)
    return parts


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


def pit_svg(stripe, glow, deep):
    """One tile of a pit of dead space, twice as wide as high and seamless side to side: a
    warning rim of stripe-and-black bars along its open top, a hot glow under the rim fading
    in bands to deep, and embers sinking into it. (Bands, not a gradient: the tile is drawn
    small, and a gradient squeezes into its first pixels there.)"""
    w, h, rim = 200, 100, 22
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">',
             f'<rect width="{w}" height="{h}" fill="{deep}"/>']
    bands = 6
    for i in range(bands):
        y = rim + (h - rim) * i / bands
        parts.append(f'<rect y="{y:.1f}" width="{w}" height="{(h - rim) / bands + 0.5:.1f}" fill="{glow}" '
                     f'fill-opacity="{0.95 - i * 0.15:.2f}"/>')
    parts.append(f'<rect width="{w}" height="{rim}" fill="#120606"/>')
    for k in range(-1, w // 25 + 1):
        x = k * 25
        parts.append(f'<path d="M {x} {rim} L {x + 12} {rim} L {x + 12 + rim} 0 L {x + rim} 0 Z" fill="{stripe}"/>')
    parts.append(f'<rect y="{rim}" width="{w}" height="5" fill="#fff2c0" fill-opacity="0.8"/>')
    for cx, cy, r in ((30, 52, 6), (95, 74, 4), (150, 44, 5), (185, 86, 3.5), (60, 90, 3)):
        parts.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#fff0b0" fill-opacity="0.85"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def write_art(out, entry, look):
    d = f"sprites/levels/{entry}"
    out.write(f"{d}/background.svg", background_svg(look.top, look.bottom, look.accent, look.motif))
    out.write(f"{d}/wall.svg", wall_svg(look.wall_fill, look.wall_rim, look.accent))
    out.write(f"{d}/crate.svg", crate_svg(look.crate))
    out.write(f"{d}/sign_arrow.svg", sign_svg(look.accent, "arrow"))
    out.write(f"{d}/sign_warning.svg", sign_svg("#ffcc33", "warning"))


# ---- scene building --------------------------------------------------------------------------

FRAME = ("Ceiling", "Floor", "LeftWall", "RightWall")


def wall_kind(w, h):
    """The wall manager's shape for a block of w x h: thick ones are big blocks (drawn as square
    tiles), squarish small ones single blocks, the rest bars."""
    lo, hi = min(w, h), max(w, h)
    if lo > 1.2:
        return "BigBlock"
    if hi < 1.6 * lo:
        return "OneBlock"
    return "HBlock" if w >= h else "VBlock"


class Level:
    def __init__(self, entry, bg_color, start="Down", music="audio/game_tune.wav"):
        self.entry = entry
        self.music = music
        self.objects = []
        self.start = start
        self.bg_color = bg_color
        self.tutors = []
        self.n = 0
        # Extra components for the camera, the level manager's object and the background.
        self.camera_components = []
        self.manager_components = []
        self.background_components = []
        self.walls = 0
        self.wall_pack = "steel"
        self.smoke_puffs = 0
        self.star_field = None
        # Gravity markers moved off the level's hazards: {"Top"|"Bottom"|"Left"|"Right": (x, y)}.
        self.ground_marks = {}

    def art(self, name):
        return f"sprites/levels/{self.entry}/{name}"

    def name(self, base):
        self.n += 1
        return f"{base}{self.n}"

    def wall(self, x0, y0, x1, y1, name=None, kind=None, light=None, outline=None):
        """A wall filling the box (x0, y0)-(x1, y1): a placeholder the wall manager swaps for a
        decorated piece of its shape (kind, light and outline chosen from its size and its place
        among the level's walls unless given)."""
        w, h = abs(x1 - x0), abs(y1 - y0)
        auto = wall_kind(w, h)
        kind = kind or auto
        i = self.walls
        self.walls += 1
        if light is None:
            light = kind == "VBlock" or (name not in FRAME and i % 3 == 1)
        if outline is None:
            outline = not light and kind in ("OneBlock", "HBlock") and name not in FRAME and i % 3 == 2
        skin = {"type": "WallSkinObj", "kind": kind}
        if light:
            skin["hasLight"] = True
        if outline:
            skin["isOutLine"] = True
        self.objects.append({
            "name": name or self.name("Wall"), "tag": "Wall",
            "position": [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3)],
            "scale": [round(w, 3), round(h, 3)],
            "components": [
                {"type": "BoxCollider", "size": [1, 1]},
                {"type": "SpriteRenderer", "sprite": self.art("wall.svg"), "size": [1, 1]},
                skin],
        })

    def rim_wall(self, x0, y0, x1, y1, name=None, border=0.3, mode="BigRect", art="bigBlock_quads"):
        """A wall with a curved rim of cylinders and spheres (Wall3DAdder), its face a piece of the
        level's wall pack; mode is the rim's collider layout (BigRect keeps the plain box)."""
        w, h = abs(x1 - x0), abs(y1 - y0)
        self.objects.append({
            "name": name or self.name("RimWall"), "tag": "Wall",
            "position": [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3)],
            "scale": [round(w, 3), round(h, 3)],
            "components": [
                {"type": "BoxCollider", "size": [1, 1]},
                {"type": "TiledSprite", "sprite": f"sprites/walls/{self.wall_pack}/{art}.svg", "size": [1, 1]},
                {"type": "Wall3DAdder", "borderSize": border, "colliderMode": mode}],
        })

    def smoke(self, x, y, size=2.0, kind="LeftTop"):
        """A smoke puff drifting up and right around (x, y), fading in and out."""
        self.smoke_puffs += 1
        self.objects.append({
            "name": f"Smoke{self.smoke_puffs}", "position": [x, y, 3], "scale": size,
            "components": [{"type": "SpriteRenderer", "sprite": "sprites/effects/smoke_puff.svg", "size": [1.6, 1.2]},
                           {"type": "SmokeCloud", "moveKind": kind}]})

    def stars(self, points, density=2.0, scale=(0.12, 0.3), blink=1.0, stable=(1.5, 6.0)):
        """A patch of the backdrop, the polygon `points`, filled with stars (about `density` a
        square unit of its bounding box), which blink now and then unless blink is 0. The star
        field drifts with the background."""
        self.star_field = {"blinkChance": blink, "stableMinTime": stable[0], "stableMaxTime": stable[1]}
        self.objects.append({
            "name": self.name("StarArea"), "position": [0, 0],
            "components": [{"type": "PolygonCollider", "isTrigger": True, "points": [list(p) for p in points]},
                           {"type": "StarSpawner", "minScale": scale[0], "maxScale": scale[1], "starDensity": density}]})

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

    def dead(self, x0, y0, x1, y1, art=None, tile_aspect=2):
        """Dead space filling the box; art, a level picture, is tiled along it (tile_aspect: the
        picture's long side over its short one) in place of the shared stretched void."""
        pos = [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3), 0.5]
        scale = [round(abs(x1 - x0), 3), round(abs(y1 - y0), 3)]
        if art is None:
            self.objects.append({"template": "objects/DeadSpace", "name": self.name("DeadSpace"),
                                 "position": pos, "scale": scale})
            return
        self.objects.append({
            "name": self.name("DeadSpace"), "position": pos, "scale": scale,
            "components": [
                {"type": "BoxCollider", "isTrigger": True, "size": [1, 1]},
                {"type": "DeadSpace"},
                {"type": "TiledSprite", "sprite": self.art(art), "size": [1, 1], "tileAspect": tile_aspect}]})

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

    def disk(self, x, y, name="DataDisk"):
        """A data disk: touching it keeps a checkpoint through the level's saver."""
        self.objects.append({"template": "objects/DataDisk", "name": name, "position": [x, y]})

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
             "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": self.bg_color}]
             + self.camera_components},
            {"name": "LevelManager", "components": [
                lm, {"type": "PhysicsController"}, {"type": "UserInput"},
                {"type": "WallManager", "zoneType": PACK_ORDER.index(self.wall_pack),
                 "packs": [pack_lists(p) for p in PACK_ORDER]},
                {"type": "LevelSounds", "inGame": self.music, "inPause": "audio/pause_tune.wav",
                 "playOnLoad": True}] + self.manager_components},
            {"name": "Background", "position": [0, 0, 20],
             "components": [{"type": "SpriteRenderer", "sprite": self.art("background.svg"), "size": [21, 13.2]}]
             + self.background_components},
            {"template": "core/GroundIndicator", "name": "GroundIndicator"},
        ]
        if self.ground_marks:
            objs[-1]["overrides"] = [{"path": side, "position": [x, y, 0]}
                                     for side, (x, y) in sorted(self.ground_marks.items())]
        if self.smoke_puffs:
            objs[1]["components"].append({"type": "SmokeManager"})
        objs[1]["components"].append({"type": "ScreenShotTool"})
        if self.star_field:
            # Under the background, so the stars drift with it.
            objs[2]["children"] = [{"name": "StarField", "position": [0, 0, -1], "components": [
                {"type": "StarManager", "StarTemplate": "effects/Star", **self.star_field}]}]
        objs += self.objects
        objs += [{"template": f"ui/{n}", "name": n} for n in
                 ("LevelUI", "PauseMenu", "WinMenu", "PersAndShine", "ChangePersMenu")]
        return {"version": 1, "objects": objs}

    def save(self, out):
        out.write(f"scenes/LevelsProduction/{self.entry}.json", json.dumps(self.scene(), indent=1) + "\n")
