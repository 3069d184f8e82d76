"""Builds the four hero templates and their art from one bone table.

Writes templates/heroes/{Man,Girl,Fat,Captain}.json, the SVG parts under
sprites/heroes/<character>/, the menus' portraits (sprites/ui/pers_<character>[_gray].svg, drawn
from the same parts so a hero looks alike in the level and on its card) and the exit flash.
Edit the tables here, not the generated files.

Each bone is a child of the hero's root with its own rigid body and collider. A bone with a
parent carries a hinge joint to it; `anchor` is the joint point in the bone's own space (the
joint angle is parent - bone, so a positive motor speed turns the bone clockwise). Limits set in
the table are the template's own; the hero sets the legs' and helmet's limits itself at start-up.
"""
import json
import math
import re
PX = 100  # SVG units per world unit

# ---- builds ---------------------------------------------------------------------------------
# Sizes in world units. torso (w, h); head radius; arm (w, h); leg (w, h); hip spread;
# helmet collider (w, h) sitting `helmetLift` above the head's centre.
BUILDS = {
    "Man": dict(torso=(0.50, 0.70), head=0.25, arm=(0.16, 0.56), leg=(0.20, 0.56), hip=0.13,
                helmet=(0.52, 0.22), helmetLift=0.17,
                mass=dict(head=0.45, helmet=0.12, arm=0.35, leg=0.5),
                torque=dict(head=6, helmet=2, arm=12, leg=10)),
    "Girl": dict(torso=(0.42, 0.62), head=0.24, arm=(0.13, 0.52), leg=(0.16, 0.54), hip=0.11,
                 helmet=(0.30, 0.18), helmetLift=0.22,
                 mass=dict(head=0.35, helmet=0.06, arm=0.25, leg=0.35),
                 torque=dict(head=5, helmet=1.2, arm=9, leg=8)),
    "Fat": dict(torso=(0.78, 0.78), shoulderIn=0.1, shoulderDrop=0.06, roundTorso=True, head=0.27, arm=(0.20, 0.50), leg=(0.25, 0.44), hip=0.19,
                helmet=(0.50, 0.22), helmetLift=0.17,
                mass=dict(head=0.6, helmet=0.15, arm=0.5, leg=0.7),
                torque=dict(head=8, helmet=2, arm=16, leg=14)),
    "Captain": dict(torso=(0.56, 0.72), head=0.25, arm=(0.19, 0.56), leg=(0.22, 0.56), hip=0.14,
                    helmet=(0.56, 0.26), helmetLift=0.20,
                    mass=dict(head=0.45, helmet=0.2, arm=0.4, leg=0.55),
                    torque=dict(head=6, helmet=3, arm=12, leg=11)),
}

# Righting settings per character (PlayerDoll fields).
SETTINGS = {
    "Man": dict(persName="man", bodyMass=3.0, rotForce=400, maxRotForce=700, rotHandForce=200,
                forwardRotationCompensator=10, canFlipOnSpeed=0),
    "Girl": dict(persName="girl", bodyMass=2.2, rotForce=520, maxRotForce=850, rotHandForce=260,
                 forwardRotationCompensator=8, canFlipOnSpeed=0),
    "Fat": dict(persName="fat", bodyMass=5.5, rotForce=180, maxRotForce=420, rotHandForce=140,
                forwardRotationCompensator=16, canFlipOnSpeed=0),
    "Captain": dict(persName="captain", bodyMass=3.4, rotForce=600, maxRotForce=650, rotHandForce=180,
                    forwardRotationCompensator=10, canFlipOnSpeed=0),
}

# ---- looks ----------------------------------------------------------------------------------
LOOKS = {
    "Man": dict(skin="#f1c7a0", skinDark="#c99772", shirt="#3d7cc9", shirtDark="#2a5a96",
                pants="#3b3f4a", shoe="#2a211c", hair="#5a3a22", helmet="#f4c01e",
                helmetDark="#c9940d", eye="#3a2a1e"),
    "Girl": dict(skin="#f6d2b4", skinDark="#d6a988", shirt="#e2506e", shirtDark="#b23550",
                 pants="#f0e6f2", shoe="#7a2942", hair="#b5552a", helmet="#ff8fb8",
                 helmetDark="#d45f8c", eye="#2d6a3a"),
    "Fat": dict(skin="#e9b48c", skinDark="#bf865f", shirt="#f2f2ea", shirtDark="#c8c8be",
                pants="#6b4a2e", shoe="#1e1a18", hair="#2b2b2b", helmet="#4a3a2c",
                helmetDark="#2c2218", eye="#2a2a2a"),
    "Captain": dict(skin="#e8c29e", skinDark="#bf946e", shirt="#eef1f4", shirtDark="#b3bcc6",
                    pants="#dfe4ea", shoe="#59626e", hair="#8a8f96", helmet="#bfe6ff",
                    helmetDark="#6d8aa3", eye="#254a7a"),
}


def svg(w, h, body, comment):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w:g}" height="{h:g}" '
            f'viewBox="0 0 {w:g} {h:g}">\n  <!-- {comment} -->\n{body}</svg>\n')


def torso_svg(name, L, w, h):
    W, H = w * PX, h * PX
    o = 'stroke="#1d2330" stroke-width="3"'
    if name == "Man":
        body = (f'  <rect x="2" y="2" width="{W-4:g}" height="{H-4:g}" rx="14" fill="{L["shirt"]}" {o}/>\n'
                f'  <path d="M{W/2-14:g} 2 L{W/2:g} 22 L{W/2+14:g} 2 Z" fill="{L["skin"]}"/>\n'
                f'  <line x1="{W/2:g}" y1="22" x2="{W/2:g}" y2="{H-22:g}" stroke="{L["shirtDark"]}" stroke-width="3"/>\n'
                + "".join(f'  <circle cx="{W/2+6:g}" cy="{y:g}" r="3" fill="#e8eef5"/>\n' for y in (34, 52, 70))
                + f'  <rect x="2" y="{H-22:g}" width="{W-4:g}" height="12" fill="#2b2b2b"/>\n'
                f'  <rect x="{W/2-8:g}" y="{H-23:g}" width="16" height="14" fill="#d7b24a"/>\n'
                f'  <rect x="8" y="30" width="16" height="12" rx="2" fill="{L["shirtDark"]}"/>\n')
    elif name == "Girl":
        body = (f'  <path d="M{W*0.2:g} 2 L{W*0.8:g} 2 L{W-2:g} {H-2:g} L2 {H-2:g} Z" fill="{L["shirt"]}" {o}/>\n'
                f'  <path d="M{W*0.35:g} 2 Q{W/2:g} 18 {W*0.65:g} 2" fill="{L["skin"]}"/>\n'
                f'  <rect x="{W*0.12:g}" y="{H*0.45:g}" width="{W*0.76:g}" height="7" fill="{L["shirtDark"]}"/>\n'
                + "".join(f'  <circle cx="{x:g}" cy="{H*0.72:g}" r="4" fill="#ffffff" opacity="0.8"/>\n'
                          for x in (W * 0.25, W * 0.5, W * 0.75)))
    elif name == "Fat":
        body = (f'  <ellipse cx="{W/2:g}" cy="{H/2:g}" rx="{W/2-2:g}" ry="{H/2-2:g}" fill="{L["shirt"]}" {o}/>\n'
                + "".join(f'  <path d="M{W*0.08:g} {y:g} Q{W/2:g} {y+6:g} {W*0.92:g} {y:g}" fill="none" '
                          f'stroke="#d9534f" stroke-width="5"/>\n' for y in (H * 0.3, H * 0.5, H * 0.7))
                + f'  <ellipse cx="{W/2:g}" cy="{H*0.62:g}" rx="5" ry="3" fill="{L["skinDark"]}"/>\n'
                f'  <rect x="{W*0.3:g}" y="2" width="{W*0.4:g}" height="10" rx="4" fill="{L["skin"]}"/>\n')
    else:  # Captain: space suit
        body = (f'  <rect x="2" y="2" width="{W-4:g}" height="{H-4:g}" rx="18" fill="{L["shirt"]}" {o}/>\n'
                f'  <rect x="{W*0.22:g}" y="{H*0.22:g}" width="{W*0.56:g}" height="{H*0.3:g}" rx="6" fill="#39414d"/>\n'
                f'  <circle cx="{W*0.34:g}" cy="{H*0.32:g}" r="5" fill="#ff5a4e"/>\n'
                f'  <circle cx="{W*0.5:g}" cy="{H*0.32:g}" r="5" fill="#ffd34e"/>\n'
                f'  <circle cx="{W*0.66:g}" cy="{H*0.32:g}" r="5" fill="#57d36b"/>\n'
                f'  <rect x="{W*0.3:g}" y="{H*0.42:g}" width="{W*0.4:g}" height="5" fill="#7ad0ff"/>\n'
                f'  <rect x="2" y="{H*0.66:g}" width="{W-4:g}" height="10" fill="{L["shirtDark"]}"/>\n'
                f'  <path d="M10 {H*0.12:g} L{W-10:g} {H*0.12:g}" stroke="{L["shirtDark"]}" stroke-width="4"/>\n'
                f'  <rect x="{W*0.08:g}" y="{H*0.78:g}" width="14" height="10" rx="2" fill="#f29c38"/>\n')
    return svg(W, H, body, f"{name}: torso")


def head_svg(name, L, r):
    D = 2 * r * PX
    c = D / 2
    o = 'stroke="#1d2330" stroke-width="3"'
    ears = (f'  <circle cx="4" cy="{c+4:g}" r="8" fill="{L["skinDark"]}"/>\n'
            f'  <circle cx="{D-4:g}" cy="{c+4:g}" r="8" fill="{L["skinDark"]}"/>\n')
    face = f'  <circle cx="{c:g}" cy="{c:g}" r="{c-3:g}" fill="{L["skin"]}" {o}/>\n'
    if name == "Man":
        hair = f'  <path d="M6 {c-2:g} Q{c:g} -10 {D-6:g} {c-2:g} Q{c:g} {c-22:g} 6 {c-2:g} Z" fill="{L["hair"]}"/>\n'
    elif name == "Girl":
        hair = (f'  <path d="M4 {c+18:g} Q-4 -6 {c:g} 4 Q{D+4:g} -6 {D-4:g} {c+18:g} Q{D-12:g} {c-16:g} {c:g} {c-18:g} '
                f'Q14 {c-16:g} 4 {c+18:g} Z" fill="{L["hair"]}"/>\n')
    elif name == "Fat":
        hair = (f'  <path d="M8 {c-6:g} Q{c:g} {c-30:g} {D-8:g} {c-6:g}" fill="none" stroke="{L["hair"]}" stroke-width="5"/>\n'
                f'  <circle cx="{c-20:g}" cy="{c+16:g}" r="8" fill="#f08a8a" opacity="0.6"/>\n'
                f'  <circle cx="{c+20:g}" cy="{c+16:g}" r="8" fill="#f08a8a" opacity="0.6"/>\n')
    else:
        hair = f'  <path d="M8 {c-4:g} Q{c:g} -2 {D-8:g} {c-4:g} Q{c:g} {c-18:g} 8 {c-4:g} Z" fill="{L["hair"]}"/>\n'
    return svg(D, D, ears + face + hair, f"{name}: head, the face is drawn on top")


def face_svg(name, L, r, mood):
    D = 2 * r * PX
    c = D / 2
    ey = c - 2
    ex = 12
    e = L["eye"]
    lashes = ""
    if name == "Girl":
        lashes = "".join(f'  <path d="M{c+s*ex-5:g} {ey-7:g} l-3 -4 M{c+s*ex+5:g} {ey-7:g} l3 -4" stroke="#1d2330" '
                         f'stroke-width="2"/>\n' for s in (-1, 1))
    extra = ""
    if name == "Fat":
        extra = f'  <path d="M{c-14:g} {c+10:g} Q{c:g} {c+4:g} {c+14:g} {c+10:g}" fill="none" stroke="{L["hair"]}" stroke-width="5"/>\n'
    if name == "Captain":
        extra = f'  <path d="M{c-16:g} {c+20:g} Q{c:g} {c+34:g} {c+16:g} {c+20:g}" fill="{L["hair"]}" opacity="0.7"/>\n'
    if mood == "happy":
        eyes = "".join(f'  <path d="M{c+s*ex-6:g} {ey+2:g} Q{c+s*ex:g} {ey-8:g} {c+s*ex+6:g} {ey+2:g}" fill="none" '
                       f'stroke="{e}" stroke-width="3"/>\n' for s in (-1, 1))
        mouth = f'  <path d="M{c-13:g} {c+13:g} Q{c:g} {c+28:g} {c+13:g} {c+13:g} Z" fill="#8c2b2b"/>\n'
    elif mood == "afraid":
        eyes = "".join(f'  <circle cx="{c+s*ex:g}" cy="{ey:g}" r="7" fill="#ffffff" stroke="#1d2330" stroke-width="1.5"/>\n'
                       f'  <circle cx="{c+s*ex:g}" cy="{ey+1:g}" r="3.5" fill="{e}"/>\n'
                       f'  <path d="M{c+s*ex-6:g} {ey-12:g} L{c+s*ex+6:g} {ey-14 + (4 if s < 0 else 0):g}" '
                       f'stroke="#1d2330" stroke-width="2.5"/>\n' for s in (-1, 1))
        mouth = f'  <ellipse cx="{c:g}" cy="{c+18:g}" rx="6" ry="8" fill="#5a1e1e"/>\n'
    elif mood == "angry":
        eyes = "".join(f'  <circle cx="{c+s*ex:g}" cy="{ey+1:g}" r="4" fill="{e}"/>\n'
                       f'  <path d="M{c+s*(ex+8):g} {ey-10:g} L{c+s*(ex-6):g} {ey-4:g}" stroke="#1d2330" stroke-width="3.5"/>\n'
                       for s in (-1, 1))
        mouth = f'  <path d="M{c-12:g} {c+20:g} Q{c:g} {c+10:g} {c+12:g} {c+20:g}" fill="none" stroke="#5a1e1e" stroke-width="3.5"/>\n'
    elif mood == "smile":  # the portraits' calm face: bright eyes and a small smile
        eyes = "".join(f'  <circle cx="{c+s*ex:g}" cy="{ey:g}" r="4.5" fill="{e}"/>\n'
                       f'  <circle cx="{c+s*ex+1.5:g}" cy="{ey-1.5:g}" r="1.5" fill="#ffffff"/>\n' for s in (-1, 1))
        mouth = (f'  <path d="M{c-10:g} {c+13:g} Q{c:g} {c+22:g} {c+10:g} {c+13:g}" fill="none" stroke="#5a1e1e" '
                 f'stroke-width="3.5" stroke-linecap="round"/>\n')
    else:  # disorient: spiral eyes, wobbly mouth
        eyes = "".join(f'  <path d="M{c+s*ex:g} {ey:g} m-1 0 a2 2 0 1 1 2 2 a4 4 0 1 1 -4 -4 a6 6 0 1 1 6 6" '
                       f'fill="none" stroke="{e}" stroke-width="2"/>\n' for s in (-1, 1))
        mouth = (f'  <path d="M{c-12:g} {c+18:g} q3 -5 6 0 t6 0 t6 0 t6 0" fill="none" stroke="#5a1e1e" '
                 f'stroke-width="3"/>\n')
    return svg(D, D, eyes + lashes + extra + mouth, f"{name}: {mood} face")


def helmet_svg(name, L, w, h, r):
    o = 'stroke="#1d2330" stroke-width="3"'
    if name == "Man":  # hard hat
        W, H = w * PX, h * PX
        body = (f'  <path d="M{W*0.12:g} {H-10:g} Q{W*0.14:g} 4 {W/2:g} 4 Q{W*0.86:g} 4 {W*0.88:g} {H-10:g} Z" '
                f'fill="{L["helmet"]}" {o}/>\n'
                f'  <rect x="2" y="{H-12:g}" width="{W-4:g}" height="10" rx="4" fill="{L["helmetDark"]}" {o}/>\n'
                f'  <rect x="{W/2-5:g}" y="6" width="10" height="{H-18:g}" fill="{L["helmetDark"]}"/>\n')
    elif name == "Girl":  # hair bun with a bow
        W, H = w * PX, h * PX
        body = (f'  <circle cx="{W/2:g}" cy="{H*0.55:g}" r="{H*0.42:g}" fill="{L["hair"]}" {o}/>\n'
                f'  <path d="M{W/2:g} {H*0.7:g} L4 {H*0.45:g} L4 {H-2:g} Z M{W/2:g} {H*0.7:g} L{W-4:g} {H*0.45:g} '
                f'L{W-4:g} {H-2:g} Z" fill="{L["helmet"]}" {o}/>\n'
                f'  <circle cx="{W/2:g}" cy="{H*0.7:g}" r="5" fill="{L["helmetDark"]}"/>\n')
    elif name == "Fat":  # bowler hat
        W, H = w * PX, h * PX
        body = (f'  <path d="M{W*0.2:g} {H-8:g} Q{W*0.2:g} 2 {W/2:g} 2 Q{W*0.8:g} 2 {W*0.8:g} {H-8:g} Z" '
                f'fill="{L["helmet"]}" {o}/>\n'
                f'  <rect x="{W*0.2:g}" y="{H-16:g}" width="{W*0.6:g}" height="6" fill="#a33"/>\n'
                f'  <ellipse cx="{W/2:g}" cy="{H-6:g}" rx="{W/2-2:g}" ry="5" fill="{L["helmetDark"]}" {o}/>\n')
    else:  # space helmet: a glass bubble drawn around the head
        D = 2 * r * PX
        c = D / 2
        body = (f'  <circle cx="{c:g}" cy="{c:g}" r="{c-4:g}" fill="{L["helmet"]}" fill-opacity="0.28" '
                f'stroke="#dfe6ee" stroke-width="7"/>\n'
                f'  <path d="M{c*0.45:g} {c*0.55:g} Q{c*0.7:g} {c*0.28:g} {c*1.05:g} {c*0.3:g}" fill="none" '
                f'stroke="#ffffff" stroke-width="6" stroke-linecap="round" opacity="0.8"/>\n'
                f'  <rect x="{c*0.55:g}" y="{D-16:g}" width="{c*0.9:g}" height="14" rx="5" fill="{L["helmetDark"]}"/>\n')
        W = H = D
    return svg(W, H, body, f"{name}: helmet")


def arm_svg(name, L, w, h):
    W, H = w * PX, h * PX
    o = 'stroke="#1d2330" stroke-width="3"'
    hand = L["skin"] if name != "Captain" else "#f29c38"
    sleeve = L["shirt"] if name != "Girl" else L["skin"]
    body = (f'  <rect x="2" y="2" width="{W-4:g}" height="{H-W+2:g}" rx="{W/2-2:g}" fill="{sleeve}" {o}/>\n'
            f'  <circle cx="{W/2:g}" cy="{H-W/2-1:g}" r="{W/2-1.5:g}" fill="{hand}" {o}/>\n')
    if name == "Girl":
        body = f'  <rect x="0" y="0" width="{W:g}" height="{H*0.25:g}" rx="6" fill="{L["shirt"]}"/>\n' + body
    if name == "Captain":
        body += f'  <rect x="2" y="{H*0.45:g}" width="{W-4:g}" height="6" fill="{L["shirtDark"]}"/>\n'
    return svg(W, H, body, f"{name}: arm with hand, shoulder at the top")


def leg_svg(name, L, w, h):
    W, H = w * PX, h * PX
    o = 'stroke="#1d2330" stroke-width="3"'
    pants = L["pants"] if name != "Girl" else L["skin"]
    body = (f'  <rect x="2" y="2" width="{W-4:g}" height="{H-14:g}" rx="6" fill="{pants}" {o}/>\n'
            f'  <path d="M2 {H-16:g} L{W-2:g} {H-16:g} Q{W+0:g} {H-2:g} {W-6:g} {H-2:g} L2 {H-2:g} Z" '
            f'fill="{L["shoe"]}" {o}/>\n')
    if name == "Girl":
        body += f'  <rect x="2" y="{H*0.55:g}" width="{W-4:g}" height="{H*0.25:g}" fill="#ffffff" opacity="0.85"/>\n'
    if name == "Captain":
        body += f'  <rect x="2" y="{H*0.4:g}" width="{W-4:g}" height="6" fill="{L["shirtDark"]}"/>\n'
    return svg(W, H, body, f"{name}: leg with shoe, hip at the top")


# ---- template ---------------------------------------------------------------------------------

def bones(b):
    tw, th = b["torso"]
    r = b["head"]
    aw, ah = b["arm"]
    lw, lh = b["leg"]
    neck = th / 2
    head_y = neck + r * 0.8
    shoulder_y = th / 2 - 0.08 - b.get("shoulderDrop", 0)
    hip_y = -th / 2 + 0.03
    shoulder_x = tw / 2 + aw * 0.1 - b.get("shoulderIn", 0)  # the arm overlaps the torso's edge
    # part, parent, centre (relative to the root), anchor (own space), collider, limits, depth
    return [
        dict(part="Torso", parent=None, pos=(0, 0), col=("oval" if b.get("roundTorso") else "box", (tw, th)), z=0.0),
        dict(part="Head", parent="Torso", pos=(0, head_y), anchor=(0, neck - head_y),
             col=("circle", r), limits=(-40, 40), z=-0.02, mass="head"),
        dict(part="Helmet", parent="Head", pos=(0, head_y + b["helmetLift"]), anchor=(0, -b["helmetLift"]),
             col=("box", b["helmet"]), z=-0.04, mass="helmet"),
        dict(part="HandFront", parent="Torso", pos=(shoulder_x, shoulder_y - ah / 2 + aw / 2),
             anchor=(0, ah / 2 - aw / 2), col=("box", (aw, ah)), z=-0.05, mass="arm"),
        dict(part="HandBack", parent="Torso", pos=(-shoulder_x, shoulder_y - ah / 2 + aw / 2),
             anchor=(0, ah / 2 - aw / 2), col=("box", (aw, ah)), z=0.05, mass="arm"),
        dict(part="LegFront", parent="Torso", pos=(b["hip"], hip_y - lh / 2 + lw / 2),
             anchor=(0, lh / 2 - lw / 2), col=("box", (lw, lh)), z=0.03, mass="leg"),
        dict(part="LegBack", parent="Torso", pos=(-b["hip"], hip_y - lh / 2 + lw / 2),
             anchor=(0, lh / 2 - lw / 2), col=("box", (lw, lh)), z=0.04, mass="leg"),
    ]


def dump(v, ind=0):
    """JSON with one line per object that holds nested objects, everything else inline."""
    flat = lambda x: json.dumps(x, separators=(", ", ": "))
    pad = " " * ind
    if isinstance(v, dict) and any(isinstance(x, (dict, list)) and "children" in flat(x) or
                                   isinstance(x, list) and any(isinstance(e, dict) and len(flat(e)) > 60 for e in x)
                                   for x in v.values()):
        items = [f'{pad}  {json.dumps(k)}: {dump(x, ind + 2)}' for k, x in v.items()]
        return "{\n" + ",\n".join(items) + f"\n{pad}}}"
    if isinstance(v, list) and any(isinstance(e, dict) for e in v) and len(flat(v)) > 100:
        return "[\n" + ",\n".join(f"{pad}  {dump(e, ind + 2)}" for e in v) + f"\n{pad}]"
    return flat(v)


def rnd(v):
    return [round(x, 4) for x in v] if isinstance(v, (list, tuple)) else round(v, 4)


def part_object(name, bone, b, sprite, sprite_size, extra_children=()):
    comps = [{"type": "SpriteRenderer", "sprite": sprite, "size": rnd(sprite_size)}]
    rb = {"type": "Rigidbody", "mass": 1.0 if bone["parent"] is None else b["mass"][bone["mass"]],
          "angularDamping": 0.05}
    comps.append(rb)
    kind, size = bone["col"]
    mat = {"hasMaterial": True, "material": {"friction": 0.6, "bounciness": 0.05}}
    if kind == "box":
        comps.append({"type": "BoxCollider", "size": rnd(size), **mat})
    elif kind == "oval":  # an octagon inside the ellipse
        pts = [rnd([size[0] / 2 * math.cos(a), size[1] / 2 * math.sin(a)])
               for a in (math.pi / 8 + i * math.pi / 4 for i in range(8))]
        comps.append({"type": "PolygonCollider", "points": pts, **mat})
    else:
        comps.append({"type": "CircleCollider", "radius": rnd(size), **mat})
    if bone["parent"]:
        j = {"type": "HingeJoint", "connectedBody": {"ref": bone["parent"]}, "anchor": rnd(bone["anchor"]),
             "useMotor": False, "motor": {"motorSpeed": 0, "maxMotorTorque": b["torque"][bone["mass"]]}}
        if "limits" in bone:
            j["useLimits"] = True
            j["limits"] = {"min": bone["limits"][0], "max": bone["limits"][1]}
        comps.append(j)
    o = {"name": bone["part"], "position": rnd([bone["pos"][0], bone["pos"][1], bone["z"]]), "components": comps}
    if extra_children:
        o["children"] = list(extra_children)
    return o


# Hit sparks: a part grinding along at 5 m/s or more throws them; each lives 1 s and fades out
# at 1 to 3 alpha per second (so some are gone well before their life ends).
SPARKS = {"type": "SparkSpawner", "sparkTemplate": "objects/Spark", "minLifeTime": 3, "maxLifeTime": 1,
          "maxForce": 150, "maxTorque": 3, "sqVelocityToSpawn": 25}


def template(out, name):
    b, s, L = BUILDS[name], SETTINGS[name], LOOKS[name]
    d = f"sprites/heroes/{name.lower()}"

    def write(fname, text):
        out.write(f"{d}/{fname}", text)

    tw, th = b["torso"]
    r = b["head"]
    aw, ah = b["arm"]
    lw, lh = b["leg"]
    write("torso.svg", torso_svg(name, L, tw, th))
    write("head.svg", head_svg(name, L, r))
    write("arm.svg", arm_svg(name, L, aw, ah))
    write("leg.svg", leg_svg(name, L, lw, lh))
    hw, hh = b["helmet"]
    write("helmet.svg", helmet_svg(name, L, hw, hh, r * 1.45))
    moods = ["happy", "afraid", "angry", "disorient"]
    for m in moods:
        write(f"face_{m}.svg", face_svg(name, L, r, m))

    faces = [{"name": f"{m.capitalize()}Face", "active": m == "afraid", "position": [0, 0, -0.005],
              "components": [{"type": "SpriteRenderer", "sprite": f"{d}/face_{m}.svg", "size": rnd([2 * r, 2 * r])}]}
             for m in moods]
    parts = []
    for bone in bones(b):
        p = bone["part"]
        if p == "Torso":
            parts.append(part_object(name, bone, b, f"{d}/torso.svg", (tw, th)))
        elif p == "Head":
            parts.append(part_object(name, bone, b, f"{d}/head.svg", (2 * r, 2 * r), faces))
        elif p == "Helmet":
            if name == "Captain":
                # The bubble is drawn around the head; the collider is its crown only.
                o = part_object(name, bone, b, f"{d}/helmet.svg", (2.9 * r, 2.9 * r))
                sr = o["components"].pop(0)
                o["children"] = [{"name": "Bubble", "position": [0, round(-b["helmetLift"], 4), -0.01],
                                  "components": [sr]}]
                parts.append(o)
            else:
                parts.append(part_object(name, bone, b, f"{d}/helmet.svg", (hw, hh)))
        elif p.startswith("Hand"):
            parts.append(part_object(name, bone, b, f"{d}/arm.svg", (aw, ah)))
        else:
            parts.append(part_object(name, bone, b, f"{d}/leg.svg", (lw, lh)))

    ref = lambda p: {"ref": p}
    all_parts = [bn["part"] for bn in bones(b)]
    doll = {"type": "PlayerDoll", "lightOn": False, **s,
            "bodyParts": [ref(p) for p in all_parts],
            "hands": [ref("HandFront"), ref("HandBack")],
            "legs": [ref("LegFront"), ref("LegBack")],
            "disorientedParts": [ref("Torso"), ref("Head"), ref("Helmet")],
            "body": ref("Torso"), "helmet": ref("Helmet"),
            "happyFace": ref("Head/HappyFace"), "angryFace": ref("Head/AngryFace"),
            "afraidFace": ref("Head/AfraidFace"), "disorientFace": ref("Head/DisorientFace")}
    # At death the torn-off parts bleed a few glowing drops.
    events = {"type": "PlayerEvents", "exitAnimPref": "heroes/ExitAnim",
              "sourcePref": "effects/BloodSource", "useBlood": True}
    # The captain carries his own gravity field; it listens before the doll registers the hero.
    field = [{"type": "HeroGravityField", "radius": 3.1}] if name == "Captain" else []
    root = {"name": name, "components": field + [
        doll, events,
        # The root follows the torso; its trigger lets portals see the hero leave.
        {"type": "Rigidbody", "mass": 0.05, "gravityScale": 0, "freezeRotation": True},
        {"type": "CircleCollider", "isTrigger": True, "radius": 0.3},
        SPARKS,
    ], "children": parts}
    out.write(f"templates/heroes/{name}.json", dump({"root": root}) + "\n")


def exit_anim(out):
    d = "sprites/heroes"
    rings = "".join(f'  <circle cx="100" cy="100" r="{r}" fill="none" stroke="#9ff7c6" stroke-width="{w}" '
                    f'opacity="{o}"/>\n' for r, w, o in ((90, 6, 0.35), (66, 8, 0.55), (42, 10, 0.8)))
    star = "".join(f'  <path d="M100 100 L{100 + 96 * math.cos(a):.1f} {100 + 96 * math.sin(a):.1f}" '
                   f'stroke="#ffffff" stroke-width="4" opacity="0.7"/>\n'
                   for a in (i * math.pi / 4 for i in range(8)))
    out.write(f"{d}/exit_flash.svg",
              svg(200, 200, rings + star + '  <circle cx="100" cy="100" r="22" fill="#ffffff"/>\n',
                  "the hero vanishing into the exit"))
    # A flash that swells, spins and fades where the hero was.
    timeline = {"default": "vanish", "clips": {"vanish": {"length": 0.9, "loop": False, "tracks": [
        {"path": "", "property": "scale", "keys": [[0, [0.4, 0.4]], [0.25, [1.2, 1.2]], [0.9, [0.2, 0.2]]]},
        {"path": "", "property": "rotation", "keys": [[0, 0], [0.9, 240]]},
        {"path": "", "property": "color", "keys": [[0, [1, 1, 1, 1]], [0.5, [1, 1, 1, 0.9]], [0.9, [1, 1, 1, 0]]]}]}}}
    out.write("anim/hero_exit.json", json.dumps(timeline, indent=1) + "\n")
    root = {"name": "ExitAnim", "components": [
        {"type": "SpriteRenderer", "sprite": f"{d}/exit_flash.svg", "size": [1.6, 1.6]},
        {"type": "Animator", "controller": "anim/hero_exit.json"}]}
    out.write("templates/heroes/ExitAnim.json", dump({"root": root}) + "\n")


# ---- portraits ---------------------------------------------------------------------------------
PORTRAIT = 200        # the portrait's square, in SVG units
PORTRAIT_MARGIN = 8   # free space above the head and below the shoes
ARM_SPREAD = 16       # degrees each arm swings out from the body, so the hands stand clear of it


def svg_body(text):
    """The drawing inside one of the part SVGs made above: its root element and comment removed."""
    lines = text.splitlines(keepends=True)
    return "".join(l for l in lines[1:] if not l.lstrip().startswith(("<!--", "</svg>")))


def portrait_parts(name):
    """(depth, centre x, centre y, width, height, body, turn, turn centre) of every drawn piece in
    the standing pose, in world units with y up; the turn is about the piece's own point."""
    b, L = BUILDS[name], LOOKS[name]
    r = b["head"]
    parts = []
    for bone in bones(b):
        p, (x, y), z = bone["part"], bone["pos"], bone["z"]
        if p == "Torso":
            parts.append((z, x, y, *b["torso"], torso_svg(name, L, *b["torso"]), 0, None))
        elif p == "Head":
            parts.append((z, x, y, 2 * r, 2 * r, head_svg(name, L, r), 0, None))
            parts.append((z - 0.005, x, y, 2 * r, 2 * r, face_svg(name, L, r, "smile"), 0, None))
        elif p == "Helmet":
            art = helmet_svg(name, L, *b["helmet"], r * 1.45)
            if name == "Captain":  # the bubble sits around the head, as in the template
                parts.append((z - 0.01, x, y - b["helmetLift"], 2.9 * r, 2.9 * r, art, 0, None))
            else:
                parts.append((z, x, y, *b["helmet"], art, 0, None))
        else:
            w, h = b["arm"] if p.startswith("Hand") else b["leg"]
            art = (arm_svg if p.startswith("Hand") else leg_svg)(name, L, w, h)
            turn = ARM_SPREAD * (1 if x > 0 else -1) if p.startswith("Hand") else 0
            parts.append((z, x, y, w, h, art, turn, bone["anchor"]))
    return parts


def portrait_svg(name):
    parts = portrait_parts(name)
    top = max(y + h / 2 for _, x, y, w, h, *_ in parts)
    bottom = min(y - h / 2 for _, x, y, w, h, *_ in parts)
    k = (PORTRAIT - 2 * PORTRAIT_MARGIN) / ((top - bottom) * PX)  # SVG units per part unit
    body = ""
    for z, x, y, w, h, art, turn, anchor in sorted(parts, key=lambda q: -q[0]):
        W, H = w * PX, h * PX
        cx = PORTRAIT / 2 + x * PX * k
        cy = PORTRAIT_MARGIN + (top - y) * PX * k
        t = f"translate({cx:.2f},{cy:.2f}) scale({k:.4f})"
        if turn:  # an arm swings about its shoulder joint (the anchor, y up from its centre)
            ay = -anchor[1] * PX
            t += f" translate(0,{ay:g}) rotate({-turn}) translate(0,{-ay:g})"
        body += f'  <g transform="{t} translate({-W / 2:g},{-H / 2:g})">\n{svg_body(art)}  </g>\n'
    return svg(PORTRAIT, PORTRAIT, body, f"{name}: portrait from the level's parts")


def greyed(text):
    """A locked hero's portrait: every colour turned to a dim blue-grey of its brightness."""
    def grey(m):
        h = m.group(1)
        if len(h) == 3:
            h = "".join(c * 2 for c in h)
        r, g, b = (int(h[i:i + 2], 16) for i in (0, 2, 4))
        v = 52 + 0.5 * (0.299 * r + 0.587 * g + 0.114 * b)
        return "#%02x%02x%02x" % (round(v), round(v), min(255, round(v + 12)))
    return re.sub(r"#([0-9a-fA-F]{6}|[0-9a-fA-F]{3})\b", grey, text)


def portraits(out):
    for name in BUILDS:
        art = portrait_svg(name)
        out.write(f"sprites/ui/pers_{name.lower()}.svg", art)
        out.write(f"sprites/ui/pers_{name.lower()}_gray.svg", greyed(art))


def generate(out):
    for n in BUILDS:
        template(out, n)
    portraits(out)
    exit_anim(out)
