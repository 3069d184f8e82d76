"""The conveyor level's machinery and art: the scrolling camera, the field with its belt and the
mask that clips the belt's two pictures, the crusher that follows, level sections that the
culling manager shows, hides and clears, and the level's background motif."""

# The belt's pictures: each is SKIN_STEP long along its local y (the field's fixed step) and
# they scroll under a window no longer than the stretch both of them always cover.
SKIN_STEP = 12.4225
BELT_SCALE = 2.0       # the pictures' parent is scaled so one picture spans 24.8 units
BELT_THICK = 0.6       # drawn height of the belt over the floor's top
STRIP = 0.7            # height of the field's trigger above the floor
STRIP_LENGTH = 24.0    # the trigger reaches this far left of the front
MASK_LENGTH = 22.5     # the belt shows this far left of the front
CARRY = 2.0            # the field carries bodies left at this speed


def moving_camera(L, speed, max_shift):
    L.camera_components.append({"type": "MovingCamera", "speed": speed, "maxShift": max_shift})
    L.manager_components.append({"type": "Conveer.HideUnused"})
    L.background_components.append({"type": "ConveerBg"})


def field(L, front, floor_top, speed):
    """The conveyor field, its front at x = front, its belt on the floor whose top is floor_top.
    speed is the camera's: the pictures scroll so the belt's face moves left at CARRY."""
    strip_y = floor_top + STRIP / 2
    skin_y = floor_top - BELT_THICK / 2 + 0.06 - strip_y  # relative to the field
    # Turned a quarter, the pictures' local y points left; they scroll along it.
    vspeed = round((CARRY + speed) / BELT_SCALE, 4)
    skin_x = round(BELT_THICK / 2 / BELT_SCALE, 4)
    belt_x = -MASK_LENGTH  # the stretch covered at all times starts 0.94 units left of here
    skin = lambda name, y: {"name": name, "position": [0, y], "components": [
        {"type": "SpriteRenderer", "sprite": L.art("belt.svg"), "size": [skin_x, SKIN_STEP],
         "maskInteraction": "VisibleInsideMask", "mask": {"ref": "ConveerField/BeltMask"}}]}
    L.objects.append({
        "name": "ConveerField", "position": [front, round(strip_y, 3), 0],
        "components": [
            {"type": "Rigidbody", "isKinematic": True},
            {"type": "BoxCollider", "isTrigger": True, "size": [STRIP_LENGTH, STRIP], "offset": [-STRIP_LENGTH / 2, 0]},
            {"type": "ConveerField", "skin1": {"ref": "ConveerField/Belt/Skin1"},
             "skin2": {"ref": "ConveerField/Belt/Skin2"}, "vspeed": vspeed},
        ],
        "children": [
            {"name": "BeltMask", "position": [-MASK_LENGTH / 2, round(skin_y, 3)],
             "components": [{"type": "SpriteMask", "size": [MASK_LENGTH, BELT_THICK]}]},
            {"name": "Belt", "position": [belt_x, round(skin_y, 3), -0.2], "rotation": 90, "scale": BELT_SCALE,
             "children": [skin("Skin1", round(-9.0 + SKIN_STEP, 4)), skin("Skin2", -9.0)]},
            # The front: a faint curtain where the field ends and bodies start to fall.
            {"name": "Front", "position": [0, round(-strip_y, 3), 4],
             "components": [{"type": "SpriteRenderer", "sprite": L.art("front.svg"), "size": [0.9, 14]}]},
        ]})


def crusher(L, x):
    """The lethal wall that follows the view, its right face at x."""
    L.objects.append({"template": "objects/MovingWall", "name": "Crusher", "position": [round(x - 0.6, 3), 0, -0.3],
                      "scale": [1.2, 14],
                      "overrides": [{"path": ".", "type": "SpriteRenderer", "sprite": L.art("crusher.svg")}]})


class section:
    """Objects placed inside `with section(L, x):` become children of one object at x that the
    culling manager handles: shown near the view, hidden far ahead, destroyed once behind."""

    def __init__(self, L, x, name=None):
        self.L, self.x, self.name = L, x, name

    def __enter__(self):
        self.start = len(self.L.objects)
        return self

    def __exit__(self, *exc):
        if exc[0]:
            return False
        L = self.L
        kids = L.objects[self.start:]
        del L.objects[self.start:]
        for k in kids:
            p = list(k["position"])
            p[0] = round(p[0] - self.x, 3)
            k["position"] = p
        L.objects.append({"name": self.name or L.name("Section"), "position": [self.x, 0],
                          "components": [{"type": "Conveer.ConveerItem"}], "children": kids})
        return False


def ramp(L, x0, y0, x1, y1, thick=0.4, name=None):
    """A wall from (x0, y0) to (x1, y1), its middle on that line."""
    import math
    L.wall(0, 0, 1, 1, name)
    w = L.objects[-1]
    w["position"] = [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3)]
    w["scale"] = [round(math.hypot(x1 - x0, y1 - y0), 3), thick]
    w["rotation"] = round(math.degrees(math.atan2(y1 - y0, x1 - x0)), 3)


def loose_crate(L, x, y, s=0.8):
    L.crate(x, y, s=s)
    L.objects[-1]["components"].append({"type": "Conveer.ConveerItem"})


# ---- art ----------------------------------------------------------------------------------------

def belt_svg(look):
    """One of the belt's two pictures, drawn upright: its top is the belt's left end. Chevrons
    point the way the belt runs; the pattern repeats exactly, so the two copies join unseen."""
    w, h, n = 60, 2484.5, 24
    pitch = h / n
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="60" height="2485" viewBox="0 0 {w} {h}" preserveAspectRatio="none">',
             f'<rect width="{w}" height="{h}" fill="#24262c"/>',
             f'<rect x="{w - 8}" y="0" width="8" height="{h}" fill="{look.wall_rim}"/>',
             f'<rect x="0" y="0" width="8" height="{h}" fill="#0a0b0d"/>']
    for i in range(n):
        y = i * pitch
        parts.append(f'<path d="M 14 {y + 72:.2f} L 30 {y + 26:.2f} L 46 {y + 72:.2f} L 46 {y + 90:.2f} L 30 {y + 46:.2f} '
                     f'L 14 {y + 90:.2f} Z" fill="{look.accent}"/>')
        parts.append(f'<rect x="8" y="{y:.2f}" width="44" height="5" fill="#000" fill-opacity="0.5"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def front_svg(look):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="60" height="700" viewBox="0 0 60 700" preserveAspectRatio="none">\n'
            '<defs><linearGradient id="f" x1="0" y1="0" x2="1" y2="0">'
            f'<stop offset="0" stop-color="{look.accent}" stop-opacity="0"/>'
            f'<stop offset="0.7" stop-color="{look.accent}" stop-opacity="0.22"/>'
            f'<stop offset="1" stop-color="{look.accent}" stop-opacity="0"/></linearGradient></defs>\n'
            '<rect width="60" height="700" fill="url(#f)"/>\n'
            + "".join(f'<rect x="40" y="{y}" width="4" height="22" fill="{look.accent}" fill-opacity="0.5"/>'
                      for y in range(10, 700, 44))
            + '\n</svg>\n')


def crusher_svg(look):
    teeth = "".join(f'<path d="M 80 {y} L 100 {y + 20} L 80 {y + 40} Z" fill="#c9ced6" stroke="#1a1a1a" stroke-width="3"/>'
                    for y in range(0, 1000, 40))
    stripes = "".join(f'<path d="M 0 {y} L 80 {y - 80} L 80 {y - 40} L 0 {y + 40} Z" fill="#f2c230"/>'
                      for y in range(40, 1120, 120))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="1000" viewBox="0 0 100 1000" preserveAspectRatio="none">\n'
            '<rect width="80" height="1000" fill="#26282c"/>\n' + stripes + '\n'
            '<rect x="72" width="8" height="1000" fill="#111"/>\n' + teeth + '\n</svg>\n')


def background_motif(w, h, accent):
    """Gears and roller belts on the factory wall."""
    import math
    parts = []
    for cx, cy, r in ((260, 300, 150), (1180, 250, 190), (760, 640, 120), (1450, 720, 90)):
        teeth = []
        for k in range(24):
            a0, a1 = 2 * math.pi * k / 24, 2 * math.pi * (k + 0.5) / 24
            teeth += [f"{cx + r * math.cos(a0):.0f},{cy + r * math.sin(a0):.0f}",
                      f"{cx + (r + 22) * math.cos(a1):.0f},{cy + (r + 22) * math.sin(a1):.0f}"]
        parts.append(f'<polygon points="{" ".join(teeth)}" fill="{accent}" fill-opacity="0.045"/>')
        parts.append(f'<circle cx="{cx}" cy="{cy}" r="{r // 3}" fill="none" stroke="{accent}" stroke-opacity="0.12" stroke-width="12"/>')
    for y in (470, 860):
        parts.append(f'<rect x="0" y="{y}" width="{w}" height="34" rx="17" fill="{accent}" fill-opacity="0.06"/>')
        for x in range(20, w, 70):
            parts.append(f'<circle cx="{x}" cy="{y + 17}" r="11" fill="{accent}" fill-opacity="0.10"/>')
    return parts
