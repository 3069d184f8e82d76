"""The wall packs: decorated wall pieces that replace a level's placeholder blocks at its start.

Each pack is one zone style (its palette), with pieces for every shape and variant the wall
manager knows: square blocks, big blocks, horizontal bars and (lit) vertical bars, plain, lit and
outlined. A piece is a template (templates/walls/<pack>/<piece>.json) drawing its SVG art
(sprites/walls/<pack>/) as a TiledSprite, so the art keeps its shape on a block of any length,
and carrying the placeholder's own collider, a 1 x 1 box. Animated pieces have a first child
with a SkeletonAnimation ("defolt" idle, "blink" ending with an "end" event).
"""
import json

# name: (plate, dark, edge, metal, light)
PACKS = {
    "steel": ("#3a4a66", "#1f283b", "#7d95c2", "#a3b3d0", "#5ec8ff"),
    "teal": ("#2f4f4a", "#182d2a", "#6fb0a2", "#a0cbc0", "#5effc8"),
    "rust": ("#54402c", "#2c2016", "#b08a5c", "#cfae80", "#ffb45e"),
    "plum": ("#4a2c4f", "#28152c", "#a86cb0", "#cba0d0", "#ff5ec8"),
}
PACK_ORDER = ["steel", "teal", "rust", "plum"]

HAZARD = "#e8b830"

# Per shape: (list in the pack, art width, height, tile aspect)
SQUARE, BIG, HBAR, VBAR = (100, 100, 1), (100, 100, 1), (200, 100, 2), (100, 200, 2)


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}" '
            f'preserveAspectRatio="none">\n{body}</svg>\n')


def plate(w, h, c, inset=5, r=4):
    """The body every piece shares: a dark rim, the plate, a lit top edge and a shaded bottom."""
    p, d, e, m, l = c
    return (f'<rect width="{w}" height="{h}" fill="{d}"/>\n'
            f'<rect x="{inset}" y="{inset}" width="{w - 2 * inset}" height="{h - 2 * inset}" rx="{r}" fill="{p}"/>\n'
            f'<rect x="{inset}" y="{inset}" width="{w - 2 * inset}" height="{max(3, h // 12)}" rx="{r}" fill="{e}" fill-opacity="0.45"/>\n'
            f'<rect x="{inset}" y="{h - inset - max(3, h // 12)}" width="{w - 2 * inset}" height="{max(3, h // 12)}" fill="#000" fill-opacity="0.28"/>\n')


def rivet(x, y, c, r=4):
    p, d, e, m, l = c
    return (f'<circle cx="{x}" cy="{y}" r="{r}" fill="{d}"/>'
            f'<circle cx="{x - r * 0.25:.1f}" cy="{y - r * 0.25:.1f}" r="{r * 0.6:.1f}" fill="{m}"/>\n')


def lamp(x, y, r, c, core="#ffffff"):
    p, d, e, m, l = c
    gid = f"g{x}_{y}_{r}".replace(".", "_")
    return (f'<defs><radialGradient id="{gid}"><stop offset="0" stop-color="{l}" stop-opacity="0.9"/>'
            f'<stop offset="1" stop-color="{l}" stop-opacity="0"/></radialGradient></defs>\n'
            f'<circle cx="{x}" cy="{y}" r="{r * 2.2:.1f}" fill="url(#{gid})"/>\n'
            f'<circle cx="{x}" cy="{y}" r="{r}" fill="{d}"/>\n'
            f'<circle cx="{x}" cy="{y}" r="{r * 0.72:.1f}" fill="{l}"/>\n'
            f'<circle cx="{x - r * 0.2:.1f}" cy="{y - r * 0.2:.1f}" r="{r * 0.3:.1f}" fill="{core}" fill-opacity="0.85"/>\n')


def glow_line(x0, y0, x1, y1, width, c):
    p, d, e, m, l = c
    return (f'<line x1="{x0}" y1="{y0}" x2="{x1}" y2="{y1}" stroke="{d}" stroke-width="{width + 6}" stroke-linecap="round"/>\n'
            f'<line x1="{x0}" y1="{y0}" x2="{x1}" y2="{y1}" stroke="{l}" stroke-opacity="0.35" stroke-width="{width + 3}" stroke-linecap="round"/>\n'
            f'<line x1="{x0}" y1="{y0}" x2="{x1}" y2="{y1}" stroke="{l}" stroke-width="{width}" stroke-linecap="round"/>\n')


def outline(w, h, c, inset=9, dash=None, double=False):
    p, d, e, m, l = c
    extra = f' stroke-dasharray="{dash}"' if dash else ""
    s = (f'<rect x="{inset}" y="{inset}" width="{w - 2 * inset}" height="{h - 2 * inset}" rx="6" fill="none" '
         f'stroke="{l}" stroke-opacity="0.35" stroke-width="8"{extra}/>\n'
         f'<rect x="{inset}" y="{inset}" width="{w - 2 * inset}" height="{h - 2 * inset}" rx="6" fill="none" '
         f'stroke="{l}" stroke-width="3"{extra}/>\n')
    if double:
        i2 = inset + 9
        s += (f'<rect x="{i2}" y="{i2}" width="{w - 2 * i2}" height="{h - 2 * i2}" rx="4" fill="none" '
              f'stroke="{l}" stroke-opacity="0.7" stroke-width="2"/>\n')
    return s


# ---- the pieces: each answers (art, overlay or None) for a palette ------------------------------

def sq_panel(c):
    return plate(100, 100, c) + "".join(rivet(x, y, c) for x in (16, 84) for y in (16, 84))


def sq_brace(c):
    p, d, e, m, l = c
    return (plate(100, 100, c) + f'<path d="M 16 16 L 84 84 M 84 16 L 16 84" stroke="{d}" stroke-width="9" stroke-linecap="round"/>\n'
            f'<path d="M 16 16 L 84 84 M 84 16 L 16 84" stroke="{m}" stroke-opacity="0.35" stroke-width="3"/>\n' + rivet(50, 50, c, 6))


def sq_vent(c):
    p, d, e, m, l = c
    slots = "".join(f'<rect x="20" y="{y}" width="60" height="8" rx="4" fill="{d}"/>'
                    f'<rect x="20" y="{y + 6}" width="60" height="2" fill="{e}" fill-opacity="0.4"/>\n' for y in (24, 40, 56, 72))
    return plate(100, 100, c) + slots


def sq_lamp(c):
    return sq_panel(c) + lamp(50, 50, 13, c)


def sq_strip(c):
    return plate(100, 100, c) + glow_line(14, 50, 86, 50, 6, c) + rivet(14, 18, c, 3) + rivet(86, 82, c, 3)


def sq_socket(c):
    p, d, e, m, l = c
    return (plate(100, 100, c) + f'<circle cx="50" cy="50" r="33" fill="{d}"/>\n'
            f'<circle cx="50" cy="50" r="33" fill="none" stroke="{m}" stroke-opacity="0.5" stroke-width="3"/>\n'
            + "".join(rivet(x, y, c, 3) for x in (12, 88) for y in (12, 88)))


def ol_frame(c):
    return plate(100, 100, c) + outline(100, 100, c)


def ol_dash(c):
    return plate(100, 100, c) + outline(100, 100, c, dash="14 8")


def ol_double(c):
    return plate(100, 100, c) + outline(100, 100, c, double=True)


def big_quads(c):
    p, d, e, m, l = c
    s = plate(100, 100, c, inset=3)
    for x, y in ((8, 8), (52, 8), (8, 52), (52, 52)):
        s += (f'<rect x="{x}" y="{y}" width="40" height="40" rx="3" fill="{p}" stroke="{d}" stroke-width="2"/>'
              f'<rect x="{x}" y="{y}" width="40" height="4" fill="{e}" fill-opacity="0.35"/>\n')
        s += rivet(x + 6, y + 6, c, 2.2) + rivet(x + 34, y + 34, c, 2.2)
    return s


def big_grate(c):
    p, d, e, m, l = c
    s = plate(100, 100, c, inset=3) + f'<rect x="12" y="12" width="76" height="76" fill="{d}"/>\n'
    for k in range(16, 88, 8):
        s += f'<path d="M {k} 12 V 88 M 12 {k} H 88" stroke="{m}" stroke-opacity="0.45" stroke-width="2"/>\n'
    return s + "".join(rivet(x, y, c, 2.5) for x in (7, 93) for y in (7, 93))


def big_pipes(c):
    p, d, e, m, l = c
    s = plate(100, 100, c, inset=3)
    s += (f'<defs><linearGradient id="pipe" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="{d}"/>'
          f'<stop offset="0.4" stop-color="{m}"/><stop offset="1" stop-color="{d}"/></linearGradient></defs>\n')
    for x in (20, 42, 64):
        s += f'<rect x="{x}" y="6" width="14" height="88" fill="url(#pipe)"/>\n'
        s += f'<rect x="{x - 2}" y="28" width="18" height="5" fill="{d}"/><rect x="{x - 2}" y="68" width="18" height="5" fill="{d}"/>\n'
    return s


def big_screen(c):
    p, d, e, m, l = c
    s = plate(100, 100, c, inset=3) + f'<rect x="14" y="16" width="72" height="56" rx="4" fill="{d}" stroke="{m}" stroke-width="2"/>\n'
    s += f'<rect x="18" y="20" width="64" height="48" fill="{l}" fill-opacity="0.16"/>\n'
    for y in range(24, 68, 6):
        s += f'<rect x="18" y="{y}" width="64" height="1.5" fill="{l}" fill-opacity="0.25"/>\n'
    s += f'<path d="M 22 54 L 34 40 L 44 48 L 58 30 L 78 44" stroke="{l}" stroke-width="2.5" fill="none"/>\n'
    s += "".join(f'<rect x="{x}" y="80" width="8" height="6" rx="1" fill="{m}" fill-opacity="0.6"/>' for x in (18, 30, 42)) + "\n"
    return s


def big_lamps(c):
    return big_quads(c) + "".join(lamp(x, y, 6, c) for x in (28, 72) for y in (28, 72))


def big_ring(c):
    p, d, e, m, l = c
    return (plate(100, 100, c, inset=3) + f'<circle cx="50" cy="50" r="34" fill="{d}"/>\n'
            f'<circle cx="50" cy="50" r="34" fill="none" stroke="{m}" stroke-width="4"/>\n'
            f'<circle cx="50" cy="50" r="24" fill="none" stroke="{m}" stroke-opacity="0.4" stroke-width="2" stroke-dasharray="6 5"/>\n'
            + "".join(rivet(x, y, c, 2.5) for x in (8, 92) for y in (8, 92)))


def big_ring_glow(c):
    p, d, e, m, l = c
    return (f'<defs><radialGradient id="core"><stop offset="0" stop-color="#ffffff" stop-opacity="0.95"/>'
            f'<stop offset="0.35" stop-color="{l}" stop-opacity="0.9"/><stop offset="1" stop-color="{l}" stop-opacity="0"/>'
            f'</radialGradient></defs>\n<circle cx="50" cy="50" r="22" fill="url(#core)"/>\n'
            f'<circle cx="50" cy="50" r="29" fill="none" stroke="{l}" stroke-opacity="0.55" stroke-width="2"/>\n')


def h_girder(c):
    p, d, e, m, l = c
    s = plate(200, 100, c) + f'<rect x="5" y="26" width="190" height="48" fill="{d}" fill-opacity="0.35"/>\n'
    for x in (22, 62, 102, 142, 182):
        s += f'<path d="M {x - 14} 30 L {x + 6} 70" stroke="{d}" stroke-width="6"/>\n'
    return s + "".join(rivet(x, y, c, 4) for x in (18, 100, 182) for y in (16, 84))


def h_hazard(c):
    p, d, e, m, l = c
    s = plate(200, 100, c) + f'<clipPath id="band"><rect x="14" y="34" width="172" height="32" rx="3"/></clipPath>\n'
    s += f'<rect x="14" y="34" width="172" height="32" rx="3" fill="{HAZARD}"/>\n<g clip-path="url(#band)">'
    s += "".join(f'<path d="M {x} 66 L {x + 16} 34 L {x + 30} 34 L {x + 14} 66 Z" fill="#1a1a1a"/>' for x in range(0, 200, 28))
    return s + "</g>\n" + rivet(8 + 4, 50, c, 3) + rivet(188, 50, c, 3)


def h_bolted(c):
    p, d, e, m, l = c
    return (plate(200, 100, c) + f'<rect x="36" y="47" width="128" height="6" rx="3" fill="{d}"/>\n'
            + rivet(22, 50, c, 9) + rivet(178, 50, c, 9) + rivet(100, 24, c, 3) + rivet(100, 76, c, 3))


def h_runway(c):
    return plate(200, 100, c) + "".join(lamp(x, 50, 9, c) for x in (40, 100, 160))


def h_glowline(c):
    return plate(200, 100, c) + glow_line(18, 50, 182, 50, 7, c) + "".join(rivet(x, y, c, 3) for x in (14, 186) for y in (18, 82))


def h_sockets(c):
    p, d, e, m, l = c
    s = plate(200, 100, c)
    for x in (55, 145):
        s += f'<circle cx="{x}" cy="50" r="20" fill="{d}"/><circle cx="{x}" cy="50" r="20" fill="none" stroke="{m}" stroke-opacity="0.5" stroke-width="3"/>\n'
    return s + rivet(100, 50, c, 5)


def h_sockets_glow(c):
    return "".join(lamp(x, 50, 12, c) for x in (55, 145))


def ol_rail(c):
    return plate(200, 100, c) + outline(200, 100, c)


def ol_truss(c):
    p, d, e, m, l = c
    pts = " ".join(f"{x},{22 if (x // 30) % 2 == 0 else 78}" for x in range(15, 200, 30))
    return (plate(200, 100, c) + f'<polyline points="{pts}" fill="none" stroke="{l}" stroke-opacity="0.35" stroke-width="8"/>\n'
            f'<polyline points="{pts}" fill="none" stroke="{l}" stroke-width="3"/>\n' + outline(200, 100, c, inset=7))


def ol_hdash(c):
    return plate(200, 100, c) + outline(200, 100, c, dash="22 10", double=True)


def v_column(c):
    return plate(100, 200, c) + glow_line(50, 22, 50, 178, 7, c) + "".join(rivet(x, y, c, 3) for x in (18, 82) for y in (16, 184))


def v_lamps(c):
    p, d, e, m, l = c
    return (plate(100, 200, c) + f'<rect x="26" y="14" width="48" height="172" rx="6" fill="{d}" fill-opacity="0.45"/>\n'
            + lamp(50, 58, 11, c) + lamp(50, 142, 11, c))


def v_pipe(c):
    p, d, e, m, l = c
    return (plate(100, 200, c)
            + f'<defs><linearGradient id="vp" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="{d}"/>'
            f'<stop offset="0.4" stop-color="{m}"/><stop offset="1" stop-color="{d}"/></linearGradient></defs>\n'
            f'<rect x="34" y="5" width="32" height="190" fill="url(#vp)"/>\n'
            f'<rect x="28" y="92" width="44" height="16" rx="3" fill="{d}"/>\n')


def v_pipe_glow(c):
    return lamp(50, 100, 7, c)


# The eye of the animated square block, the same in every pack: open, looking aside, shut.
def eye(state):
    lid = "#2a2a32"
    s = '<circle cx="50" cy="50" r="26" fill="#f4f1e8"/>\n'
    if state == "shut":
        return svg(100, 100, s + f'<path d="M 24 50 A 26 26 0 0 1 76 50 A 26 26 0 0 1 24 50 Z" fill="{lid}"/>\n'
                   '<path d="M 27 52 Q 50 62 73 52" stroke="#111" stroke-width="3" fill="none"/>\n')
    px = 50 if state == "open" else 60
    s += f'<circle cx="{px}" cy="53" r="11" fill="#1b1b22"/><circle cx="{px - 4}" cy="49" r="3.5" fill="#fff"/>\n'
    s += f'<path d="M 24 48 A 26 26 0 0 1 76 48 Q 50 34 24 48 Z" fill="{lid}"/>\n'
    return svg(100, 100, s)


# shape list in the pack -> [(piece name, shape, art function, overlay function, timeline)]
PIECES = {
    "oneBlock": [("panel", SQUARE, sq_panel, None, None), ("brace", SQUARE, sq_brace, None, None),
                 ("vent", SQUARE, sq_vent, None, None)],
    "oneBlockLight": [("lamp", SQUARE, sq_lamp, None, None), ("strip", SQUARE, sq_strip, None, None),
                      ("eye", SQUARE, sq_socket, "eye", "anim/walls/eye.json")],
    "bigBlock": [("quads", BIG, big_quads, None, None), ("grate", BIG, big_grate, None, None),
                 ("pipes", BIG, big_pipes, None, None)],
    "bigBlockLight": [("screen", BIG, big_screen, None, None), ("lamps", BIG, big_lamps, None, None),
                      ("core", BIG, big_ring, big_ring_glow, "anim/walls/glow.json")],
    "hBlock": [("girder", HBAR, h_girder, None, None), ("hazard", HBAR, h_hazard, None, None),
               ("bolted", HBAR, h_bolted, None, None)],
    "hBlockLight": [("runway", HBAR, h_runway, None, None), ("glowline", HBAR, h_glowline, None, None),
                    ("signal", HBAR, h_sockets, h_sockets_glow, "anim/walls/glow.json")],
    "vBlockLight": [("column", VBAR, v_column, None, None), ("lamps", VBAR, v_lamps, None, None),
                    ("beacon", VBAR, v_pipe, v_pipe_glow, "anim/walls/glow.json")],
    "OLOneBlock": [("frame", SQUARE, ol_frame, None, None), ("dash", SQUARE, ol_dash, None, None),
                   ("double", SQUARE, ol_double, None, None)],
    "OLhBlock": [("rail", HBAR, ol_rail, None, None), ("truss", HBAR, ol_truss, None, None),
                 ("dash", HBAR, ol_hdash, None, None)],
}

# Idle: a slow breath of the light; blink: two quick flickers, then "end".
GLOW_TIMELINE = {
    "default": "defolt",
    "clips": {
        "defolt": {"length": 2.4, "loop": True, "tracks": [
            {"path": "", "property": "color", "keys": [[0, [1, 1, 1, 1]], [1.2, [1, 1, 1, 0.6]], [2.4, [1, 1, 1, 1]]]}]},
        "blink": {"length": 0.5, "loop": False, "tracks": [
            {"path": "", "property": "color", "keys": [[0, [1, 1, 1, 1]], [0.08, [1, 1, 1, 0.05]], [0.16, [1, 1, 1, 1]],
                                                        [0.26, [1, 1, 1, 0.05]], [0.36, [1, 1, 1, 1]], [0.5, [1, 1, 1, 1]]]}],
            "events": [{"time": 0.5, "name": "end"}]},
    },
}
EYE = "sprites/walls/eye"
EYE_TIMELINE = {
    "default": "defolt",
    "clips": {
        "defolt": {"length": 4.0, "loop": True, "tracks": [
            {"path": "", "property": "sprite", "keys": [[0, f"{EYE}_open.svg"], [2.6, f"{EYE}_aside.svg"], [3.4, f"{EYE}_open.svg"]]}]},
        "blink": {"length": 0.45, "loop": False, "tracks": [
            {"path": "", "property": "sprite", "keys": [[0, f"{EYE}_shut.svg"], [0.15, f"{EYE}_open.svg"],
                                                         [0.25, f"{EYE}_shut.svg"], [0.38, f"{EYE}_open.svg"]]}],
            "events": [{"time": 0.45, "name": "end"}]},
    },
}


def template_path(pack, list_name, piece):
    return f"walls/{pack}/{list_name}_{piece}"


def piece_template(pack, list_name, piece, shape, overlay, timeline):
    w, h, aspect = shape
    art = f"sprites/walls/{pack}/{list_name}_{piece}.svg"
    root = {"name": f"{list_name}_{piece}", "tag": "Wall", "components": [
        {"type": "BoxCollider", "size": [1, 1]},
        {"type": "TiledSprite", "sprite": art, "size": [1, 1], "tileAspect": aspect}]}
    if overlay:
        sprite = f"{EYE}_open.svg" if overlay == "eye" else f"sprites/walls/{pack}/{list_name}_{piece}_glow.svg"
        root["children"] = [{"name": "Face", "components": [
            {"type": "TiledSprite", "sprite": sprite, "size": [1, 1], "tileAspect": aspect, "sortingOrder": 1},
            {"type": "SkeletonAnimation", "skeleton": timeline, "animationName": "defolt", "loop": True}]}]
    return {"root": root}


def pack_lists(pack):
    """The pack record of a WallManager: list name -> template paths."""
    return {lst: [template_path(pack, lst, p[0]) for p in pieces] for lst, pieces in PIECES.items()}


def generate(out):
    out.write("anim/walls/glow.json", json.dumps(GLOW_TIMELINE, indent=1) + "\n")
    out.write("anim/walls/eye.json", json.dumps(EYE_TIMELINE, indent=1) + "\n")
    for state in ("open", "aside", "shut"):
        out.write(f"{EYE}_{state}.svg", eye(state))
    for pack in PACK_ORDER:
        c = PACKS[pack]
        for lst, pieces in PIECES.items():
            for piece, shape, art, overlay, timeline in pieces:
                w, h, _ = shape
                out.write(f"sprites/walls/{pack}/{lst}_{piece}.svg", svg(w, h, art(c)))
                if overlay and overlay != "eye":
                    out.write(f"sprites/walls/{pack}/{lst}_{piece}_glow.svg", svg(w, h, overlay(c)))
                out.write(f"templates/{template_path(pack, lst, piece)}.json",
                          json.dumps(piece_template(pack, lst, piece, shape, overlay, timeline), indent=1) + "\n")
