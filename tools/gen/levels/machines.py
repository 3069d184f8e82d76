"""Aids and machines for the levels (jump pads, magnet bombs, floor buttons, doors, blinkers,
drag zones) and the background motifs of the levels that first use them. Each function places
one object on a Level; the templates live in templates/objects/."""


def _at(x, y, z=None):
    return [x, y] if z is None else [x, y, z]


def jump_pad(L, x, y, rot=0, width=1.0, force=None, name=None):
    """A jump pad whose face sits on (x, y) turned by rot; width scales it along its face."""
    o = {"template": "objects/JumpZone", "name": name or L.name("JumpPad"), "position": _at(x, y), "rotation": rot}
    if width != 1:
        o["scale"] = [width, 1]
    if force is not None:
        o["overrides"] = [{"path": ".", "type": "JumpZone", "jumpForce": force}]
    L.objects.append(o)


def magnet_bomb(L, x, y, force, law="LikeGForce", mass=None, name=None):
    overrides = [{"path": ".", "type": "MagnetBomb", "magnitForce": force, "attractLaw": law}]
    if mass is not None:
        overrides.append({"path": ".", "type": "Rigidbody", "mass": mass})
    L.objects.append({"template": "objects/MagnetBomb", "name": name or L.name("MagnetBomb"),
                      "position": _at(x, y), "overrides": overrides})


def button(L, x, y, events, rot=0, name=None, push=None):
    """A floor button standing on the surface at (x, y) (its housing's foot), turned by rot.
    events: (target name, message down, message up) each. push: the force that lifts the head
    (the template's when None); a lighter push lets a weaker pull hold it down."""
    evs = []
    for target, down, up in events:
        e = {"obj": {"ref": target}}
        if down:
            e["messageDown"] = down
        if up:
            e["messageUp"] = up
        evs.append(e)
    overrides = [{"path": ".", "type": "ButtonObject", "events": evs}]
    if push is not None:
        overrides.append({"path": "Head", "type": "SliderJoint", "motor": {"motorSpeed": 2, "maxMotorTorque": push}})
    L.objects.append({"template": "objects/Button", "name": name or L.name("Button"),
                      "position": _at(x, y + 0.4), "rotation": rot, "overrides": overrides})


def door(L, x, y, name, stroke=1.0, state=None, scale=1.0, rot=0):
    """A door centred on (x, y); it closes a gap 2.2 x scale high."""
    comp = {"path": ".", "type": "Door", "changeStateTime": stroke}
    if state:
        comp["state"] = state
    o = {"template": "objects/Door", "name": name, "position": _at(x, y), "rotation": rot, "overrides": [comp]}
    if scale != 1:
        o["scale"] = scale
    L.objects.append(o)


def blinker(L, x, y, speed=1.0, name=None):
    o = {"template": "objects/Blinker", "name": name or L.name("Blinker"), "position": _at(x, y, 0.5)}
    if speed != 1:
        o["overrides"] = [{"path": ".", "type": "SkeletonAnimation", "timeScale": speed}]
    L.objects.append(o)


def drag_zone(L, x0, y0, x1, y1, friction=4, objects=True):
    L.objects.append({"template": "objects/DragZone", "name": L.name("DragZone"),
                      "position": [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3), 0.6],
                      "scale": [round(abs(x1 - x0), 3), round(abs(y1 - y0), 3)],
                      "overrides": [{"path": ".", "type": "Niwl", "friction": friction, "grabObjects": objects}]})


# ---- background motifs --------------------------------------------------------------------------

def background_motif(motif, w, h, accent):
    """SVG elements of the motifs below; none for a name it does not know."""
    parts = []
    if motif == "springs":
        for i, x in enumerate(range(60, w, 180)):
            y0 = 1000 - 140 - (i % 3) * 90
            pts = " ".join(f"{x + (24 if k % 2 else -24)},{y0 - k * 40}" for k in range(9))
            parts.append(f'<polyline points="{pts}" fill="none" stroke="{accent}" stroke-opacity="0.10" stroke-width="10" stroke-linejoin="round"/>')
            parts.append(f'<circle cx="{x}" cy="{y0 - 9 * 40 - 30}" r="26" fill="{accent}" fill-opacity="0.12"/>')
        for x in range(0, w, 120):
            parts.append(f'<path d="M {x} 120 q 60 -70 120 0" fill="none" stroke="{accent}" stroke-opacity="0.08" stroke-width="6"/>')
    elif motif == "field":
        for k in range(1, 9):
            parts.append(f'<ellipse cx="800" cy="500" rx="{110 * k}" ry="{70 * k}" fill="none" stroke="{accent}" '
                         f'stroke-opacity="{0.14 - k * 0.012:.3f}" stroke-width="8"/>')
        for x in (300, 1300):
            parts.append(f'<path d="M {x - 60} 420 L {x - 60} 560 A 60 60 0 0 0 {x + 60} 560 L {x + 60} 420" '
                         f'fill="none" stroke="{accent}" stroke-opacity="0.16" stroke-width="34"/>')
    elif motif == "circuit":
        import random
        rnd = random.Random(7)
        for _ in range(26):
            x, y = rnd.randrange(0, w, 40), rnd.randrange(0, h, 40)
            dx, dy = rnd.choice([(1, 0), (0, 1)])
            L1, L2 = rnd.randrange(80, 320, 40), rnd.randrange(40, 200, 40)
            x2, y2 = x + dx * L1, y + dy * L1
            x3, y3 = x2 + dy * L2, y2 + dx * L2
            parts.append(f'<polyline points="{x},{y} {x2},{y2} {x3},{y3}" fill="none" stroke="{accent}" stroke-opacity="0.12" stroke-width="6"/>')
            parts.append(f'<circle cx="{x3}" cy="{y3}" r="11" fill="none" stroke="{accent}" stroke-opacity="0.2" stroke-width="5"/>')
        parts.append(f'<rect x="0" y="930" width="{w}" height="70" fill="#000" fill-opacity="0.22"/>')
    return parts
