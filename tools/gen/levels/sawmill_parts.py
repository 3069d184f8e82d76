"""Chains and saws for the levels (templates in templates/objects/: Saw, ShuttleSaw, ChainLink),
and the background motif of the level that first uses them."""
import math


def chain(L, x, y, links, name=None, green="Hinge", red="None", connect_green=None, connect_red=None,
          breakable=False, break_force=0, mass=0.3, anchor=True):
    """A chain hanging straight down from (x, y): `links` cells 0.4 long, the first (green) at the
    top. With anchor, a ceiling plate is drawn where it hangs from."""
    name = name or L.name("Chain")
    comp = {"type": "Chain", "greenType": green, "redType": red, "chainItemMass": mass}
    if connect_green:
        comp["connectGreen"] = {"ref": connect_green}
    if connect_red:
        comp["connectRed"] = {"ref": connect_red}
    if breakable:
        comp["breakable"] = True
        comp["breakForce"] = break_force
    cells = [{"template": "objects/ChainLink", "name": f"Link{i}", "position": [0, round(-0.2 - 0.4 * i, 3)]}
             for i in range(links)]
    L.objects.append({"name": name, "position": [x, y, 0.2],
                      "components": [comp, {"type": "AudioSource", "clip": "audio/hit.wav"}],
                      "children": cells})
    if anchor:
        L.objects.append({"name": L.name("ChainPlate"), "position": [x, y + 0.05, 0.1],
                          "components": [{"type": "SpriteRenderer", "sprite": "sprites/objects/chain_anchor.svg",
                                          "size": [0.6, 0.36]}]})


def saw(L, x, y, speed=None, name=None):
    """A spinning saw whose disc turns about (x, y)."""
    o = {"template": "objects/Saw", "name": name or L.name("Saw"), "position": [x, y]}
    if speed is not None:
        o["overrides"] = [{"path": ".", "type": "Saw", "angleSpeed": speed}]
    L.objects.append(o)


def shuttle_saw(L, a, b, start=None, speed=None, spin=None, name=None):
    """A shuttling saw on a rail from a to b (world points); its blade starts at `start` (the rail's
    middle unless set) and heads for b first."""
    (ax, ay), (bx, by) = a, b
    mx, my = (ax + bx) / 2, (ay + by) / 2
    sx, sy = start if start else (mx, my)
    length = math.hypot(bx - ax, by - ay)
    angle = math.degrees(math.atan2(by - ay, bx - ax))
    overrides = [
        {"path": "A", "position": [round(ax - mx, 3), round(ay - my, 3)]},
        {"path": "B", "position": [round(bx - mx, 3), round(by - my, 3)]},
        {"path": "Rail", "position": [0, 0, 0.05], "rotation": round(angle, 3), "scale": [round((length + 0.4) / 4.4, 4), 1]},
        {"path": "Hook", "position": [round(sx - mx, 3), round(sy - my, 3)]},
        {"path": "Blade", "position": [round(sx - mx, 3), round(sy - my, 3)]},
    ]
    fields = {}
    if speed is not None:
        fields["speed"] = speed
    if spin is not None:
        fields["rotationSpeed"] = spin
    if fields:
        overrides.append({"path": ".", "type": "SawOld", **fields})
    L.objects.append({"template": "objects/ShuttleSaw", "name": name or L.name("ShuttleSaw"),
                      "position": [mx, my, -0.3], "overrides": overrides})


def sawmill_motif(w, h, accent):
    """Planks, a big faded blade and sawdust."""
    import random
    parts = []
    for i, y in enumerate(range(0, h, 90)):
        parts.append(f'<rect x="0" y="{y}" width="{w}" height="86" fill="{accent}" fill-opacity="{0.035 if i % 2 else 0.06}"/>')
        for x in range((i * 170) % 400, w, 400):
            parts.append(f'<line x1="{x}" y1="{y}" x2="{x}" y2="{y + 86}" stroke="#000" stroke-opacity="0.18" stroke-width="4"/>')
    cx, cy, r, n = 1220, 300, 230, 30
    pts = []
    for k in range(n):
        a0, a1 = 2 * math.pi * k / n, 2 * math.pi * (k + 0.5) / n
        pts.append(f"{cx + r * math.cos(a0):.0f},{cy + r * math.sin(a0):.0f}")
        pts.append(f"{cx + (r + 34) * math.cos(a1):.0f},{cy + (r + 34) * math.sin(a1):.0f}")
    parts.append(f'<polygon points="{" ".join(pts)}" fill="{accent}" fill-opacity="0.08"/>')
    parts.append(f'<circle cx="{cx}" cy="{cy}" r="60" fill="#000" fill-opacity="0.15"/>')
    rnd = random.Random(11)
    for _ in range(70):
        parts.append(f'<circle cx="{rnd.randint(0, w)}" cy="{rnd.randint(h // 2, h)}" r="{rnd.randint(2, 5)}" '
                     f'fill="{accent}" fill-opacity="{rnd.uniform(0.1, 0.3):.3f}"/>')
    return parts
