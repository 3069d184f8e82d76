"""Mechanisms for the levels (turrets, moving platforms) and the background motifs of the levels
that first use them. Each function places one object on a Level; the templates live in
templates/mechanisms/ and templates/objects/."""


def cannon(L, x, y, rot=0, reload=None, speed=None, limit=None, name=None):
    """A turret mounted with its back to a wall, its pivot at (x, y) and its barrel at rest along
    rot (0: pointing right); limit bounds the aim to rot ± limit degrees."""
    o = {"template": "mechanisms/Cannon", "name": name or L.name("Cannon"), "position": [x, y], "rotation": rot}
    comp = {"path": ".", "type": "Cannon"}
    if reload is not None:
        comp["reloadTime"] = reload
    if speed is not None:
        comp["bulletSpeed"] = speed
    overrides = [comp] if len(comp) > 2 else []
    if limit is not None:
        overrides.append({"path": "Barrel", "type": "HingeJoint", "limits": {"min": -limit, "max": limit}})
    if overrides:
        o["overrides"] = overrides
    L.objects.append(o)


def platform(L, x0, y0, x1, y1, speed=1.0, stay=1.0, left=0, right=0, up=0, down=0, way=(0, 0), name=None):
    """A moving platform filling the box (x0, y0)-(x1, y1) at its start; it shuttles `left`..`right`
    and `down`..`up` units around it, first along `way` (x, y signs)."""
    comp = {"path": ".", "type": "MovingPlatform", "active": True, "speed": speed, "stayTime": stay,
            "left": left, "right": right, "up": up, "down": down, "wayX": way[0], "wayY": way[1]}
    L.objects.append({"template": "objects/MovingPlatform", "name": name or L.name("Lift"),
                      "position": [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3)],
                      "scale": [round(abs(x1 - x0), 3), round(abs(y1 - y0), 3)], "overrides": [comp]})


# ---- background motifs --------------------------------------------------------------------------

def background_motif(motif, w, h, accent):
    """SVG elements of the motifs below; none for a name it does not know."""
    parts = []
    if motif == "crosshair":
        for cx, cy, r in ((420, 380, 230), (1180, 620, 300)):
            parts.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="{accent}" stroke-opacity="0.12" stroke-width="10"/>')
            parts.append(f'<circle cx="{cx}" cy="{cy}" r="{r // 2}" fill="none" stroke="{accent}" stroke-opacity="0.09" stroke-width="6"/>')
            parts.append(f'<path d="M {cx - r - 40} {cy} H {cx + r + 40} M {cx} {cy - r - 40} V {cy + r + 40}" '
                         f'stroke="{accent}" stroke-opacity="0.10" stroke-width="6"/>')
        for x in range(0, w, 64):
            parts.append(f'<rect x="{x}" y="{h - 60}" width="32" height="60" fill="{accent}" fill-opacity="0.06"/>')
    elif motif == "fog":
        import random
        rnd = random.Random(12)
        for row in range(6):
            y = 120 + row * 150
            pts = " ".join(f"q 80 {-30 if k % 2 else 30} 160 0" for k in range(11))
            parts.append(f'<path d="M -40 {y} {pts}" fill="none" stroke="{accent}" stroke-opacity="{0.06 + 0.02 * (row % 3):.2f}" stroke-width="{24 + 8 * (row % 2)}" stroke-linecap="round"/>')
        for _ in range(6):
            x = rnd.randrange(100, w - 100)
            parts.append(f'<rect x="{x}" y="0" width="10" height="{h}" fill="{accent}" fill-opacity="0.07"/>')
            parts.append(f'<rect x="{x - 40}" y="{rnd.randrange(200, h - 200)}" width="90" height="18" rx="4" fill="{accent}" fill-opacity="0.12"/>')
    return parts
