"""The comics: page pictures and speech clouds (SVG), the comics scenes, and the tutorial's
sprites and templates (window, hand hints, arrow)."""
import json
import math
import random
import re

from . import heroes

W, H = 1600, 900

def svg(body, w=W, h=H, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'<defs>{defs}</defs>\n{body}\n</svg>\n')

def g(inner, x=0, y=0, s=1, rot=0, sx=None):
    sx = s if sx is None else sx
    return f'<g transform="translate({x:.1f},{y:.1f}) rotate({rot}) scale({sx},{s})">{inner}</g>'

def rect(x, y, w, h, fill, rx=0, stroke=None, sw=0, op=1):
    st = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ''
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}"{st} opacity="{op}"/>'

def circle(cx, cy, r, fill, stroke=None, sw=0, op=1):
    st = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ''
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}"{st} opacity="{op}"/>'

def ellipse(cx, cy, rx, ry, fill, op=1, stroke=None, sw=0):
    st = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ''
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="{fill}"{st} opacity="{op}"/>'

def path(d, fill="none", stroke=None, sw=0, op=1, cap="round"):
    st = f' stroke="{stroke}" stroke-width="{sw}" stroke-linecap="{cap}" stroke-linejoin="round"' if stroke else ''
    return f'<path d="{d}" fill="{fill}"{st} opacity="{op}"/>'

def poly(pts, fill, stroke=None, sw=0, op=1):
    st = f' stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round"' if stroke else ''
    p = " ".join(f"{x:.1f},{y:.1f}" for x, y in pts)
    return f'<polygon points="{p}" fill="{fill}"{st} opacity="{op}"/>'

def line(x1, y1, x2, y2, stroke, sw, op=1):
    return f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{stroke}" stroke-width="{sw}" stroke-linecap="round" opacity="{op}"/>'

INK = "#1d1f2b"

def limb(x1, y1, x2, y2, w, color):
    return line(x1, y1, x2, y2, INK, w + 8) + line(x1, y1, x2, y2, color, w)

def joint(x, y, r=9):
    return circle(x, y, r, "#3a3d4f", INK, 3)

def part_art(art, x, y, sx, sy, w, h):
    """One of the level hero's part pictures (w x h SVG units) centred on (x, y), scaled."""
    return (f'<g transform="translate({x:.1f},{y:.1f}) scale({sx:.4f},{sy:.4f}) translate({-w / 2:g},{-h / 2:g})">'
            f'{heroes.svg_body(art)}</g>')

def dummy(hero, head_r=46, body=(88, 120), pose="stand", face="plain", hip=22, shoulder_in=0, shoulder_drop=0,
          face_marks=None):
    """A jointed dummy standing on (0, 0); pose moves arms and legs. It wears the level hero's
    own torso, head, hair and headgear (the part pictures of tools/gen/heroes.py) and its colours,
    so a hero looks alike in the comics and in the levels."""
    L, B = heroes.LOOKS[hero], heroes.BUILDS[hero]
    r = B["head"]
    bw, bh = body
    hip_y = -110
    sh = hip_y - bh + 16
    ax = bw / 2 + 8 - shoulder_in  # the shoulders
    ay = sh + 10 + shoulder_drop
    poses = {
        "stand": dict(la=(-ax, ay, -bw/2-28, sh+110), ra=(ax, ay, bw/2+28, sh+110),
                      ll=(-hip, hip_y, -hip-8, 0), rl=(hip, hip_y, hip+8, 0)),
        "wave": dict(la=(-ax, ay, -bw/2-30, sh+110), ra=(ax, ay, bw/2+70, sh-80),
                     ll=(-hip, hip_y, -hip-8, 0), rl=(hip, hip_y, hip+8, 0)),
        "hold": dict(la=(-ax, ay, -16, sh+70), ra=(ax, ay, 16, sh+70),
                     ll=(-hip, hip_y, -hip-8, 0), rl=(hip, hip_y, hip+8, 0)),
        "cheer": dict(la=(-ax, ay, -bw/2-60, sh-90), ra=(ax, ay, bw/2+60, sh-90),
                      ll=(-hip, hip_y, -hip-22, 0), rl=(hip, hip_y, hip+22, 0)),
        "sit": dict(la=(-ax, ay, -bw/2-40, sh+100), ra=(ax, ay, bw/2+40, sh+100),
                    ll=(-hip, hip_y, -hip-68, hip_y+10), rl=(hip, hip_y, hip+68, hip_y+10)),
        "scratch": dict(la=(-ax, ay, -bw/2-28, sh+110), ra=(ax, ay, bw/2-4, sh-60),
                        ll=(-hip, hip_y, -hip-8, 0), rl=(hip, hip_y, hip+8, 0)),
    }
    p = poses[pose]
    # as on the level hero: the girl's arms and legs are bare under a short sleeve and with socks;
    # the captain wears orange gloves and a band round each limb
    bare = hero == "Girl"
    sleeve = L["skin"] if bare else L["shirt"]
    leg = L["skin"] if bare else L["pants"]
    hand = "#f29c38" if hero == "Captain" else L["skin"]
    along = lambda x1, y1, x2, y2, a, b: (x1 + (x2 - x1) * a, y1 + (y2 - y1) * a, x1 + (x2 - x1) * b, y1 + (y2 - y1) * b)
    out = ""
    band = lambda seg, color, w: path("M{:.1f},{:.1f} L{:.1f},{:.1f}".format(*seg), stroke=color, sw=w, cap="butt")
    for k in ("ll", "rl"):
        x1, y1, x2, y2 = p[k]
        n = math.hypot(x2 - x1, y2 - y1)
        # the leg stops short of the foot so its round end stays inside the shoe
        out += limb(x1, y1, x2 - (x2 - x1) * 16 / n, y2 - (y2 - y1) * 16 / n, 30, leg)
        if bare:
            out += band(along(x1, y1, x2, y2, 0.55, 0.8), "#ffffff", 30)
        if hero == "Captain":
            out += band(along(x1, y1, x2, y2, 0.4, 0.46), L["shirtDark"], 30)
        out += rect(x2 - 24, y2 - 14, 48, 18, L["shoe"], 6, INK, 3)
    tw, th = (v * heroes.PX for v in B["torso"])
    out += part_art(heroes.torso_svg(hero, L, *B["torso"]), 0, sh + bh / 2, bw / tw, bh / th, tw, th)
    for k in ("la", "ra"):
        x1, y1, x2, y2 = p[k]
        out += limb(x1, y1, x2, y2, 24, sleeve)
        if bare:
            out += band(along(x1, y1, x2, y2, 0, 0.28), L["shirt"], 28)
        if hero == "Captain":
            out += band(along(x1, y1, x2, y2, 0.45, 0.52), L["shirtDark"], 24)
        out += circle(x2, y2, 15, hand, INK, 4)
        out += joint(x1, y1)
    out += joint(-hip, hip_y) + joint(hip, hip_y)
    hy = sh - head_r + 6
    out += rect(-12, sh - 16, 24, 22, "#3a3d4f", 4, INK, 3)
    f = head_r / (r * heroes.PX)  # comic units per unit of the level hero's head picture
    D = 2 * r * heroes.PX
    out += part_art(heroes.head_svg(hero, L, r), 0, hy, f, f, D, D)
    # face: two dots and a mouth line, turned a little to the left; the eyes are the hero's colour
    eye = L["eye"]
    if face == "plain":
        out += circle(-head_r * 0.35, hy - 6, 5, eye) + circle(-head_r * 0.02, hy - 6, 5, eye)
        out += path(f"M{-head_r*0.45},{hy+18} Q{-head_r*0.2},{hy+26} {head_r*0.05},{hy+18}", stroke=INK, sw=4)
    elif face == "surprised":
        out += circle(-head_r * 0.35, hy - 8, 7, eye) + circle(-head_r * 0.02, hy - 8, 7, eye)
        out += ellipse(-head_r * 0.18, hy + 20, 9, 12, INK)
    elif face == "grumpy":
        out += line(-head_r*0.5, hy-20, -head_r*0.2, hy-12, INK, 4) + line(-head_r*0.15, hy-12, head_r*0.12, hy-20, INK, 4)
        out += circle(-head_r * 0.35, hy - 4, 5, eye) + circle(-head_r * 0.02, hy - 4, 5, eye)
        out += path(f"M{-head_r*0.45},{hy+24} Q{-head_r*0.2},{hy+14} {head_r*0.05},{hy+24}", stroke=INK, sw=4)
    elif face == "happy":
        out += path(f"M{-head_r*0.45},{hy-4} q8,-10 16,0", stroke=eye, sw=4)
        out += path(f"M{-head_r*0.12},{hy-4} q8,-10 16,0", stroke=eye, sw=4)
        out += path(f"M{-head_r*0.5},{hy+14} Q{-head_r*0.2},{hy+34} {head_r*0.1},{hy+14} Z", fill=INK)
    if face_marks:
        out += face_marks(hy, head_r, L)
    # the headgear sits on the head as the level hero's helmet part does
    hw, hh = B["helmet"]
    art = heroes.helmet_svg(hero, L, hw, hh, r * 1.45)
    if hero == "Captain":  # the glass bubble, drawn round the head
        out += part_art(art, 0, hy, f, f, 2.9 * r * heroes.PX, 2.9 * r * heroes.PX)
    else:
        out += part_art(art, 0, hy - B["helmetLift"] * heroes.PX * f, f, f, hw * heroes.PX, hh * heroes.PX)
    return out

def lashes(hy, r, L):
    return "".join(path(f"M{x - 6},{hy - 16} l-4,-6 M{x + 6},{hy - 16} l4,-6", stroke=INK, sw=3)
                   for x in (-r * 0.35, -r * 0.02))

def moustache(hy, r, L):
    return path(f"M{-r*0.5},{hy+16} Q{-r*0.2},{hy+6} {r*0.1},{hy+16}", stroke=L["hair"], sw=9)

def beard(hy, r, L):
    return path(f"M{-r*0.55},{hy+r*0.45} Q{-r*0.2},{hy+r*0.95} {r*0.15},{hy+r*0.45} "
                f"Q{-r*0.2},{hy+r*0.65} {-r*0.55},{hy+r*0.45} Z", fill=L["hair"], op=0.8)

def dan(pose="stand", face="plain"):
    return dummy("Man", pose=pose, face=face)

def mia(pose="stand", face="plain"):
    return dummy("Girl", head_r=40, body=(70, 96), pose=pose, face=face, hip=18, face_marks=lashes)

def bruno(pose="stand", face="grumpy"):
    return dummy("Fat", head_r=56, body=(170, 150), pose=pose, face=face, hip=40, shoulder_in=22,
                 shoulder_drop=22, face_marks=moustache)

def captain(pose="stand", face="plain"):
    pack = rect(-66, -226, 22, 80, heroes.LOOKS["Captain"]["shirtDark"], 6, INK, 3)
    return pack + dummy("Captain", head_r=50, body=(100, 124), pose=pose, face=face, hip=26, face_marks=beard)

def lab_bg(dark=False, tint="#2c3650"):
    wall = "#141a2b" if dark else tint
    panel = "#1b2236" if dark else "#36425f"
    out = rect(0, 0, W, H, wall)
    for i in range(0, W, 200):
        out += rect(i + 8, 40, 184, 560, panel, 10)
        out += rect(i + 30, 70, 140, 10, "#46557a" if not dark else "#232b42", 4)
    out += rect(0, 700, W, 200, "#252b3d" if not dark else "#10131d")
    out += rect(0, 690, W, 18, "#11141e")
    for i in range(-40, W, 80):
        out += poly([(i, 708), (i + 40, 708), (i + 80, 740), (i + 40, 740)], "#f0c02a" if not dark else "#5a4a1a")
    return out

def gravity_logo(cx, cy, r, op=1):
    out = circle(cx, cy, r, "none", "#7fd7ff", 10, op)
    for a in range(0, 360, 90):
        x = cx + math.cos(math.radians(a)) * r * 0.55
        y = cy + math.sin(math.radians(a)) * r * 0.55
        out += g(poly([(0, -22), (18, 8), (-18, 8)], "#7fd7ff", op=op), x, y, 1, a + 90)
    return out

def stars(n, seed, area=(0, 0, W, 700), big=False):
    rnd = random.Random(seed)
    out = ""
    for _ in range(n):
        x = rnd.uniform(area[0], area[2]); y = rnd.uniform(area[1], area[3])
        r = rnd.uniform(1.5, 4.5 if big else 3)
        out += circle(round(x), round(y), round(r, 1), "#ffffff", op=round(rnd.uniform(0.4, 1), 2))
    return out

def spark(x, y, s=1, color="#ffe45c"):
    pts = []
    for i in range(16):
        a = math.radians(i * 22.5)
        rr = 40 if i % 2 == 0 else 14
        pts.append((math.cos(a) * rr, math.sin(a) * rr))
    return g(poly(pts, color), x, y, s)

def speaker(x, y):
    return g(rect(-50, -40, 100, 80, "#444c63", 12, INK, 5) + circle(0, 0, 26, "#20242f") +
             circle(0, 0, 10, "#5c6680") + path("M62,-24 q18,24 0,48 M80,-40 q30,40 0,80", stroke="#cfd8ef", sw=6), x, y)

def remote(x, y, s=1, rot=0):
    inner = rect(-60, -40, 120, 80, "#384058", 14, INK, 5)
    for (dx, dy, a) in ((0, -20, 0), (0, 20, 180), (-28, 0, 270), (28, 0, 90)):
        inner += g(poly([(0, -12), (11, 6), (-11, 6)], "#7fd7ff"), dx, dy, 1, a)
    inner += circle(0, 0, 7, "#ff5f5f")
    return g(inner, x, y, s, rot)

def exit_sign(x, y):
    inner = rect(-80, -44, 160, 88, "#1fae5a", 10, INK, 5)
    inner += poly([(-40, -14), (10, -14), (10, -30), (46, 0), (10, 30), (10, 14), (-40, 14)], "#ffffff")
    return g(inner, x, y)

def big_arrow(x, y, rot, color="#7fd7ff", s=1, op=0.9):
    return g(poly([(-30, -90), (30, -90), (30, 10), (70, 10), (0, 90), (-70, 10), (-30, 10)], color, INK, 4, op), x, y, s, rot)

def box(x, y, s=100, rot=0, color="#b07a44"):
    inner = rect(-s/2, -s/2, s, s, color, 6, INK, 5) + line(-s/2+8, -s/2+8, s/2-8, s/2-8, "#8a5b2f", 6) + line(s/2-8, -s/2+8, -s/2+8, s/2-8, "#8a5b2f", 6)
    return g(inner, x, y, 1, rot)

def motion_lines(x, y, n=3, length=60, vertical=True):
    out = ""
    for i in range(n):
        dx = (i - (n - 1) / 2) * 22
        out += line(x + dx, y, x + dx, y - length, "#cfd8ef", 5, 0.8) if vertical else line(x, y + dx, x - length, y + dx, "#cfd8ef", 5, 0.8)
    return out

def frame(inner):
    return inner + rect(6, 6, W - 12, H - 12, "none", 0, "#0b0d14", 12)

# ---- pages ---------------------------------------------------------------------------------

def intro_1():
    b = lab_bg()
    b += gravity_logo(800, 200, 110)
    b += rect(560, 560, 480, 40, "#59627c", 10, INK, 5) + rect(600, 600, 30, 100, "#3c4257") + rect(970, 600, 30, 100, "#3c4257")
    b += g(dan(face="plain"), 640, 516, 1, 90)  # lying on the test table
    # the speaker's shout takes the upper left, Dan's thought the free wall right of the light
    b += speaker(90, 130)
    b += poly([(660, 300), (940, 300), (1000, 560), (600, 560)], "#7fd7ff", op=0.18)
    return frame(b)

def intro_2():
    b = lab_bg(dark=True)
    b += rect(0, 0, W, H, "#ff2a2a", op=0.08)
    # the alarm's shout fits under the left lamp's glow, left of the sparks and Dan's feet
    b += circle(200, 90, 36, "#ff3b3b") + circle(200, 90, 80, "#ff3b3b", op=0.25)
    b += circle(1400, 90, 36, "#ff3b3b") + circle(1400, 90, 80, "#ff3b3b", op=0.25)
    b += gravity_logo(800, 200, 110, op=0.3)
    b += spark(700, 150, 1.2) + spark(930, 250, 0.8) + spark(820, 120, 0.6, "#ffffff")
    b += rect(560, 560, 480, 40, "#3c4257", 10, INK, 5)
    b += g(dan(face="surprised"), 640, 516, 1, 90)
    b += remote(830, 330, 1.1, 25) + motion_lines(830, 270, 3, 90)
    return frame(b)

def intro_3():
    b = lab_bg(dark=True)
    b += rect(1180, 420, 240, 280, "#0c0f18") + exit_sign(1300, 360)
    b += big_arrow(840, 330, 0, s=1.1) + big_arrow(1020, 560, -90, s=0.9)
    b += g(dan(pose="hold", face="happy"), 300, 700, 1.0)
    b += remote(300, 556, 0.7)
    return frame(b)

def glass_cell(x, y, w, h, broken=False):
    out = rect(x, y, w, h, "#9fd3ff", 8, "#d8efff", 8, op=0.25 if not broken else 0.0)
    out += rect(x - 16, y - 20, w + 32, 26, "#59627c", 6, INK, 4) + rect(x - 16, y + h - 6, w + 32, 26, "#59627c", 6, INK, 4)
    if not broken:
        out += line(x + 40, y + 40, x + 90, y + 140, "#ffffff", 6, 0.6) + line(x + 70, y + 40, x + 100, y + 100, "#ffffff", 4, 0.5)
    else:
        rnd = random.Random(7)
        for _ in range(14):
            sx = rnd.uniform(x - 60, x + w + 60); sy = rnd.uniform(y + h - 30, y + h + 60)
            out += g(poly([(0, -18), (14, 10), (-12, 12)], "#bfe6ff", "#ffffff", 2, 0.8), sx, sy, rnd.uniform(0.6, 1.4), rnd.uniform(0, 360))
        out += poly([(x, y), (x + 60, y), (x + 20, y + 120), (x, y + 180)], "#9fd3ff", "#d8efff", 4, 0.35)
        out += poly([(x + w, y), (x + w - 50, y), (x + w - 10, y + 90)], "#9fd3ff", "#d8efff", 4, 0.35)
    return out

def girl_1():
    b = lab_bg(tint="#2f3b52")
    b += glass_cell(860, 260, 360, 440)
    b += g(mia(pose="wave", face="surprised"), 1040, 700, 1.1)
    b += g(dan(pose="scratch", face="plain"), 420, 700, 1.15)
    return frame(b)

def girl_2():
    b = lab_bg(tint="#2f3b52")
    b += glass_cell(860, 260, 360, 440, broken=True)
    b += box(1040, 650, 110, 12)
    b += g(mia(face="happy"), 1180, 700, 1.1)
    b += g(dan(pose="scratch", face="surprised"), 420, 700, 1.15)
    b += spark(1040, 560, 0.7, "#ffffff")
    return frame(b)

def girl_3():
    b = lab_bg(tint="#2f3b52")
    b += gravity_logo(800, 190, 90, op=0.6)
    b += g(dan(face="plain"), 560, 700, 1.15)
    b += g(mia(pose="cheer", face="happy"), 980, 700, 1.15)
    return frame(b)

def crash_wall(x):
    out = rect(x, 60, 320, 640, "#6b6f80", 0, INK, 6)
    for j in range(0, 640, 80):
        off = 0 if (j // 80) % 2 == 0 else 80
        for i in range(-80, 320, 160):
            xx = x + i + off
            x0 = max(xx, x); x1 = min(xx + 160, x + 320)
            if x1 > x0:
                out += rect(x0, 60 + j, x1 - x0, 80, "none", 0, "#4d5160", 4)
    out += circle(x + 120, 420, 70, "#50546a", op=0.6) + path(f"M{x+80},{380} l40,40 l-20,40 M{x+150},{390} l-30,30 l30,30", stroke=INK, sw=5)
    return out

def impact_bay_bg():
    b = lab_bg(tint="#3b3346")
    for i in range(0, W, 160):
        b += rect(i, 0, 80, 30, "#f0c02a") + rect(i + 80, 0, 80, 30, INK)
    return b

def fat_1():
    b = impact_bay_bg()
    b += crash_wall(1100)
    b += g(bruno(pose="sit", face="grumpy"), 980, 795, 1.15)  # sitting on the floor, legs out
    for k, (sx, sy) in enumerate(((900, 330), (1000, 290), (1090, 340))):
        b += spark(sx, sy, 0.5, "#ffe45c")
    b += g(dan(pose="scratch"), 330, 700, 1.0) + g(mia(), 500, 700, 0.95)
    return frame(b)

def fat_2():
    b = impact_bay_bg()
    b += crash_wall(1100)
    b += g(bruno(pose="stand", face="grumpy"), 900, 700, 1.15)
    b += g(dan(pose="hold", face="plain"), 380, 700, 1.0) + remote(380, 556, 0.6)
    b += g(mia(face="surprised"), 560, 700, 0.95)
    return frame(b)

def fat_3():
    b = impact_bay_bg()
    for i in range(9):
        b += poly([(250 + i * 70, 700), (285 + i * 70, 610), (320 + i * 70, 700)], "#b9c0cc", INK, 4)
    b += g(bruno(pose="stand", face="surprised"), 1120, 700, 1.2)
    # the dent, in the crown of his hat
    b += ellipse(1110, 296, 20, 9, heroes.LOOKS["Fat"]["helmetDark"]) + path("M1094,290 q16,-9 32,0", stroke=INK, sw=4)
    b += g(dan(face="happy"), 200, 700, 0.9)
    return frame(b)

def closet_bg():
    b = rect(0, 0, W, H, "#231d2c")
    b += rect(0, 700, W, 200, "#18141f")
    b += rect(500, 80, 600, 620, "#0e0b13", 0, "#4b3c5c", 14)
    b += poly([(500, 80), (300, 130), (300, 700), (500, 700)], "#4b3c5c", INK, 6)
    b += circle(340, 420, 12, "#d2b04c")
    for (cx, cy) in ((520, 100), (1080, 100)):
        b += path(f"M{cx},{cy} q40,30 80,0 M{cx},{cy} q20,50 60,60 M{cx},{cy} l70,70", stroke="#bdb6c9", sw=3, op=0.6)
    # a faded mission poster: planet and rocket
    b += rect(1200, 160, 220, 300, "#c9b27c", 6, INK, 5)
    b += circle(1310, 260, 56, "#d8423a") + ellipse(1310, 260, 90, 18, "none", stroke="#7a4a2a", sw=6)
    b += g(poly([(0, -50), (16, 10), (-16, 10)], "#eef1f6", INK, 3), 1310, 400, 1, 20)
    return b

def cap_1():
    b = closet_bg()
    b += g(captain(pose="wave", face="happy"), 800, 700, 1.2)
    b += g(dan(face="surprised"), 200, 760, 0.9) + g(mia(face="surprised"), 1480, 760, 0.85)
    return frame(b)

def cap_2():
    b = closet_bg()
    for r, op in ((200, 0.5), (300, 0.35), (400, 0.2)):
        b += ellipse(800, 500, r, r * 0.7, "none", op=op, stroke="#7fd7ff", sw=8)
    b += g(captain(pose="cheer", face="plain"), 800, 700, 1.2)
    b += box(460, 360, 60, 30) + box(1150, 300, 50, -20) + remote(1120, 560, 0.5, 40)
    b += g(dan(face="plain"), 1100, 760, 0.7, -30)
    return frame(b)

def cap_3():
    b = lab_bg(tint="#2d3a4c")
    b += gravity_logo(800, 180, 80, op=0.5)
    b += g(dan(pose="scratch"), 330, 700, 1.0) + g(mia(face="plain"), 560, 700, 0.95)
    b += g(bruno(face="grumpy"), 860, 700, 1.0) + g(captain(pose="wave", face="happy"), 1230, 700, 1.05)
    return frame(b)

def eye_machine(x, y, broken):
    out = rect(x - 230, y - 240, 460, 480, "#3f4660", 60, INK, 8)
    out += circle(x, y, 170, "#f4f4f4", INK, 8)
    out += circle(x, y, 90, "#d8423a" if not broken else "#5a2a2a", INK, 6) + circle(x, y, 38, INK)
    if broken:
        out += path(f"M{x-150},{y-80} l90,50 l-30,60 l110,40 l-20,70 M{x+40},{y-160} l-20,80 l70,30", stroke=INK, sw=8)
        out += line(x - 60, y - 60, x + 60, y + 60, INK, 14) + line(x + 60, y - 60, x - 60, y + 60, INK, 14)
        for i in range(5):
            out += circle(x - 120 + i * 60, y - 280 - (i % 2) * 40, 40 + (i % 3) * 10, "#8a8fa3", op=0.5)
    return out

def end_1():
    b = lab_bg(dark=True, tint="#1a1f30")
    b += eye_machine(1050, 380, True)
    b += spark(900, 250, 0.7) + spark(1220, 520, 0.9) + spark(1160, 200, 0.5, "#ffffff")
    b += g(dan(pose="cheer", face="happy"), 360, 700, 1.2)
    return frame(b)

def night_doors(open_w):
    b = rect(0, 0, W, H, "#141a2b")
    b += rect(800 - open_w, 80, open_w * 2, 620, "#0b1333")
    b += stars(70, 3, (800 - open_w, 80, 800 + open_w, 700), big=True)
    b += circle(800 + open_w * 0.5, 210, 54, "#f3f0d2") + circle(800 + open_w * 0.5 + 22, 196, 48, "#0b1333")
    b += rect(800 - open_w - 420, 60, 420, 660, "#3a4560", 0, INK, 8) + rect(800 + open_w, 60, 420, 660, "#3a4560", 0, INK, 8)
    for i in range(4):
        b += poly([(800 - open_w - 40, 120 + i * 150), (800 - open_w, 120 + i * 150), (800 - open_w, 190 + i * 150)], "#f0c02a")
        b += poly([(800 + open_w + 40, 120 + i * 150), (800 + open_w, 120 + i * 150), (800 + open_w, 190 + i * 150)], "#f0c02a")
    b += rect(0, 700, W, 200, "#10131d") + rect(800 - open_w, 700, open_w * 2, 200, "#1b2440")
    return b

def end_2():
    b = night_doors(260)
    b += g(dan(face="surprised"), 700, 720, 1.0) + g(mia(pose="wave", face="happy"), 880, 720, 0.95)
    return frame(b)

def end_3():
    b = night_doors(420)  # the captain's cloud sits under the moon, the snack cloud on the left
    b += path("M540,900 L760,700 L840,700 L1060,900 Z", fill="#263154")
    silhouette = "#0f1322"
    for (x, s, who) in ((690, 0.55, dan), (770, 0.5, mia), (860, 0.6, bruno), (950, 0.55, captain)):
        b += g(who(), x, 730, s)
    b += rect(0, 0, W, H, "#0b1333", op=0.15)
    return frame(b)

# ---- clouds --------------------------------------------------------------------------------

def cloud(tail):
    w, h = 800, 420
    cx, cy, rx, ry = 400, 190, 350, 150

    def shape(fill, grow):
        out = ellipse(cx, cy, rx + grow, ry + grow, fill)
        for i in range(18):
            a = math.radians(i * 20)
            out += circle(round(cx + math.cos(a) * rx * 0.92), round(cy + math.sin(a) * ry * 0.9), 58 + grow, fill)
        if tail == "left":
            out += poly([(170, 280), (270, 310), (80 - grow, 412 + grow * 0.3)], fill)
        elif tail == "right":
            out += poly([(630, 280), (530, 310), (720 + grow, 412 + grow * 0.3)], fill)
        elif tail == "think":  # a thought: bubbles trailing off to the lower left
            for (x, y, r) in ((120, 360, 24), (74, 388, 15), (46, 396, 9)):
                out += circle(x, y, r + grow, fill)
        return out

    shadow = g(shape("#000000", 6), 8, 8).replace("<g ", '<g opacity="0.2" ', 1)
    return svg(shadow + shape(INK, 6) + shape("#ffffff", 0), w, h)

def shout_cloud():
    w, h = 800, 420
    pts = []
    for i in range(28):
        a = math.radians(i * (360 / 28))
        r = 1.0 if i % 2 == 0 else 0.86
        pts.append((400 + math.cos(a) * 380 * r, 200 + math.sin(a) * 190 * r))
    return svg(poly([(p[0] + 10, p[1] + 12) for p in pts], "#000000", op=0.2) + poly(pts, "#fff6c8", INK, 8), w, h)

PAGES = {
    "intro_1": intro_1, "intro_2": intro_2, "intro_3": intro_3,
    "girl_1": girl_1, "girl_2": girl_2, "girl_3": girl_3,
    "fat_1": fat_1, "fat_2": fat_2, "fat_3": fat_3,
    "cap_1": cap_1, "cap_2": cap_2, "cap_3": cap_3,
    "end_1": end_1, "end_2": end_2, "end_3": end_3,
}


def hand():
    # A pointing hand; the fingertip is at the top centre of the picture (the sprite's pivot).
    b = path("M88,20 q16,0 16,18 v90 q0,4 4,4 q4,-24 22,-22 q16,2 16,24 q6,-16 22,-14 q16,2 16,24 "
             "q8,-12 20,-10 q16,4 14,26 v70 q0,56 -44,86 h-78 q-26,-24 -48,-70 l-34,-70 "
             "q-8,-20 8,-28 q14,-6 26,10 l18,26 v-150 q0,-18 16,-18 z", "#ffe2c6", INK, 8)
    # the cuff closes round the wrist (x 96..174 where the palm ends at y 316), over its edge
    b += rect(84, 300, 102, 46, "#4a6fd8", 10, INK, 6)
    return svg(b, 240, 400)

def trail():
    b = ""
    for i in range(10):
        x = 20 + i * 36
        b += ellipse(x, 40, 26, 26 - i * 1.6, "#ffffff", op=round(0.08 + i * 0.07, 2))
    return svg(b, 400, 80)

def arrow():
    # Points down; the tip is at the bottom centre.
    return svg(poly([(120, 300), (220, 170), (160, 170), (160, 20), (80, 20), (80, 170), (20, 170)], "#ffd21f", INK, 10), 240, 320)

def panel():
    b = rect(10, 14, 900, 600, "#000000", 40, op=0.3)
    b += rect(0, 0, 900, 600, "#23304a", 40, "#7fd7ff", 8)
    b += rect(30, 24, 840, 80, "#2f4060", 24)
    return svg(b, 910, 620)

def frame_sprite():
    return svg(rect(8, 8, 584, 324, "none", 24, "#7fd7ff", 12) + rect(24, 24, 552, 292, "#1a2236", 14, op=0.6), 600, 340)

def screen_bg():
    return rect(0, 0, 480, 320, "#2c3650", 24, INK, 6) + rect(0, 260, 480, 60, "#252b3d", 0) + rect(0, 250, 480, 12, "#f0c02a")

def pic_swipe(direction):
    rots = {"down": 180, "right": 90, "up": 0, "left": 270}
    b = screen_bg()
    b += g(dan(), 240, 250, 0.45)
    b += big_arrow(380, 150, rots[direction] + 180, s=0.8)
    # finger sliding along the arrow
    hx, hy = (360, 40) if direction == "down" else ((300, 190) if direction == "right" else (360, 200))
    b += g(circle(0, 0, 26, "#ffe2c6", INK, 5) + rect(-18, 18, 36, 60, "#ffe2c6", 14, INK, 5), hx, hy)
    return svg(b, 480, 320)

def key(x, y, glyph, lit=False):
    b = rect(x, y, 110, 110, "#3a3f55" if not lit else "#4a6fd8", 16, INK, 6) + rect(x + 8, y + 6, 94, 86, "#4a5170" if not lit else "#6a8cf0", 12)
    strokes = {
        "W": "M18,22 l14,52 l12,-36 l12,36 l14,-52",
        "A": "M20,74 l22,-54 l22,54 M28,56 h28",
        "S": "M64,28 q-10,-10 -24,-8 q-20,4 -16,18 q4,12 22,14 q20,4 18,18 q-4,16 -24,12 q-12,-2 -18,-10",
        "D": "M24,20 v54 h14 q30,0 30,-27 q0,-27 -30,-27 z",
    }
    b += g(path(strokes[glyph], stroke="#ffffff", sw=8), x + 12, y + 10)
    return b

def pic_keys():
    b = rect(0, 0, 480, 320, "#2c3650", 24, INK, 6)
    b += key(185, 40, "W") + key(60, 165, "A") + key(185, 165, "S", True) + key(310, 165, "D")
    return svg(b, 480, 320)

def pic_exit():
    b = screen_bg()
    b += g(dan(pose="cheer", face="happy"), 150, 250, 0.45)
    b += rect(320, 90, 120, 160, "#0c0f18", 8) + circle(380, 170, 70, "#5cff9d", op=0.25)
    b += g(exit_sign(0, 0), 380, 60, 0.5)
    return svg(b, 480, 320)

def pic_danger():
    b = screen_bg()
    b += rect(260, 200, 200, 50, "#ff3b3b", 6, op=0.85)
    for i in range(5):
        b += poly([(270 + i * 38, 200), (289 + i * 38, 160), (308 + i * 38, 200)], "#ff3b3b", INK, 4)
    b += g(dan(face="surprised"), 140, 250, 0.45)
    b += line(330, 60, 420, 140, "#ff3b3b", 16) + line(420, 60, 330, 140, "#ff3b3b", 16)
    return svg(b, 480, 320)

def pic_remote():
    b = rect(0, 0, 480, 320, "#2c3650", 24, INK, 6)
    b += g(remote(0, 0), 240, 160, 2.2)
    return svg(b, 480, 320)

def pic_pulsar():
    # The well beating, Dan held on its rim.
    b = screen_bg()
    for r, op in ((120, 0.15), (90, 0.25), (62, 0.4)):
        b += circle(300, 160, r, "none", "#ff4fa0", 8, op=op)
    b += circle(300, 160, 40, "#0a0014", "#ff4fa0", 6)
    b += circle(300, 160, 12, "#ffd2ea")
    b += g(dan(face="surprised"), 170, 150, 0.38, rot=-60)
    return svg(b, 480, 320)

def pic_portal():
    # In through the orange ring on the left, out of its twin on the right; the goo stays.
    b = screen_bg()
    for cx in (130, 350):
        b += circle(cx, 160, 62, "#1c2c5c", "#ff9a3c", 10)
        b += circle(cx, 160, 30, "#b8f4ff", op=0.6)
    b += circle(70, 90, 22, "#5cff9d", INK, 4)
    b += line(190, 160, 290, 160, "#ffffff", 8, op=0.6) + poly([(290, 140), (318, 160), (290, 180)], "#ffffff", op=0.6)
    b += g(dan(pose="cheer", face="happy"), 420, 240, 0.32)
    return svg(b, 480, 320)

def pic_bell():
    # A crate lies on the bell and the trapdoor by the wire stays open; Dan falls through it.
    b = screen_bg()
    b += rect(40, 232, 130, 20, "#222633", 5, INK, 4) + rect(55, 222, 100, 12, "#e0392b", 4, INK, 3)
    b += g(rect(-42, -84, 84, 84, "#b07a3a", 6, "#3d2410", 6) + line(-28, -70, 28, -14, "#3d2410", 8, op=0.6), 105, 222)
    b += path("M 150 226 C 200 200, 260 200, 300 242", stroke="#ffc247", sw=5, op=0.8)
    b += rect(290, 246, 160, 22, "#0c0f18") + rect(278, 240, 14, 26, "#f0c02a", 3, INK, 3) + rect(448, 240, 14, 26, "#f0c02a", 3, INK, 3)
    b += g(dan(face="surprised"), 370, 290, 0.34)
    b += poly([(352, 70), (388, 70), (388, 120), (406, 120), (370, 160), (334, 120), (352, 120)], "#ffffff", op=0.55)
    return svg(b, 480, 320)

def pic_saw():
    # A crate holds a floor button down, and the saw beside it stands still.
    b = screen_bg()
    b += rect(50, 236, 170, 16, "#b3161f", 6, INK, 4)
    b += rect(82, 146, 106, 90, "#b07a3c", 6, INK, 5)
    b += line(96, 160, 174, 222, INK, 5, op=0.5)
    teeth = []
    for k in range(18):
        a0, a1 = 2 * math.pi * k / 18, 2 * math.pi * (k + 0.5) / 18
        teeth += [(340 + 70 * math.cos(a0), 150 + 70 * math.sin(a0)), (340 + 84 * math.cos(a1), 150 + 84 * math.sin(a1))]
    b += poly(teeth, "#d9dee4", INK, 4)
    b += circle(340, 150, 58, "#aab3bd", INK, 3) + circle(340, 150, 16, "#c23b2b", INK, 4)
    b += rect(300, 260, 80, 14, "#2d3238", 6)
    return svg(b, 480, 320)

def pic_belt():
    # A belt runs left into a crusher and takes a crate with it; Dan watches from a shelf.
    b = screen_bg()
    b += rect(30, 40, 44, 250, "#26282c", 4, INK, 4)
    b += "".join(poly([(74, y), (92, y + 14), (74, y + 28)], "#c9ced6", INK, 2) for y in range(50, 280, 32))
    b += rect(60, 262, 400, 26, "#1b1d22", 6, INK, 4)
    b += "".join(poly([(x + 14, 266), (x, 275), (x + 14, 284)], "#ffd23f") for x in range(110, 450, 40))
    b += rect(190, 196, 66, 66, "#9c7440", 6, INK, 5) + line(200, 206, 246, 252, INK, 5, op=0.5)
    b += line(300, 172, 200, 172, "#ffffff", 8, op=0.6) + poly([(200, 156), (176, 172), (200, 188)], "#ffffff", op=0.6)
    b += rect(300, 118, 150, 14, "#a89a5c", 4, INK, 3)
    b += g(dan(face="surprised"), 380, 118, 0.3)
    return svg(b, 480, 320)

def pic_spitter():
    # Dan drops onto the face with a blob stuck to him; the nozzles glow and spit along the floor.
    b = screen_bg()
    b += rect(0, 262, 480, 58, "#3a2a4a")
    b += rect(170, 150, 140, 130, "#7b6a9e", 18, INK, 6)
    b += circle(210, 195, 16, "#ffd84a", INK, 4) + circle(270, 195, 16, "#ffd84a", INK, 4)
    b += rect(200, 232, 80, 26, "#1b1526", 10, INK, 4)
    for side in (-1, 1):
        x = 240 + side * 82
        b += rect(x - 12, 236, 24, 14, "#5a4c7a", 3, INK, 3)
        b += circle(x + side * 10, 243, 16, "#ff7a2a", op=0.55)
        b += circle(x + side * 70, 243, 11, "#ff4a3a", INK, 3) + line(x + side * 30, 243, x + side * 56, 243, "#ffb347", 5, op=0.7)
    b += g(dan(face="happy"), 200, 112, 0.22)
    b += circle(228, 74, 15, "#6fd94a", INK, 4)
    b += poly([(280, 70), (304, 70), (304, 110), (318, 110), (292, 138), (266, 110), (280, 110)], "#ffffff", op=0.6)
    return svg(b, 480, 320)

def pic_eye():
    # The eye's beam stops at a wall; a lit panel puts it out; a bomb flies in.
    b = screen_bg()
    b += circle(300, 140, 58, "#4b5668", INK, 5) + circle(300, 140, 36, "#f4e4dc", INK, 3)
    b += circle(300, 140, 18, "#d4142a") + circle(300, 140, 8, INK)
    b += line(300, 140, 150, 70, "#ff2a3a", 9, op=0.9) + line(300, 140, 150, 70, "#ffe0e4", 3)
    b += rect(130, 30, 22, 90, "#3e3a58", 4, INK, 4)
    b += g(rect(-26, -26, 52, 52, "#ffffff", 6, INK, 4) + line(-14, -14, 14, 14, "#ff3b4e", 6), 70, 215)
    b += circle(440, 140, 22, "#20242e", INK, 4) + circle(440, 140, 8, "#ff3b4e")
    b += line(412, 140, 372, 140, "#ffffff", 8, op=0.7) + poly([(372, 124), (350, 140), (372, 156)], "#ffffff", op=0.7)
    b += g(dan(face="surprised"), 70, 250, 0.32)
    return svg(b, 480, 320)

SPRITES = {
    "hand": hand, "trail": trail, "arrow": arrow, "panel": panel, "frame": frame_sprite,
    "pic_swipe_down": lambda: pic_swipe("down"), "pic_swipe_right": lambda: pic_swipe("right"),
    "pic_swipe_up": lambda: pic_swipe("up"), "pic_keys": pic_keys, "pic_exit": pic_exit,
    "pic_danger": pic_danger, "pic_remote": pic_remote,
    "pic_pulsar": pic_pulsar, "pic_portal": pic_portal, "pic_bell": pic_bell, "pic_saw": pic_saw,
    "pic_belt": pic_belt,
    "pic_spitter": pic_spitter,
    "pic_eye": pic_eye,
}

def write_art(out):
    for name, fn in PAGES.items():
        out.write(f"sprites/comics/page_{name}.svg", svg(fn()))
    out.write("sprites/comics/cloud_left.svg", cloud("left"))
    out.write("sprites/comics/cloud_right.svg", cloud("right"))
    out.write("sprites/comics/cloud_think.svg", cloud("think"))
    out.write("sprites/comics/cloud_shout.svg", shout_cloud())
    for name, fn in SPRITES.items():
        out.write(f"sprites/tutorial/{name}.svg", fn())

# ---- comics scenes -------------------------------------------------------------------------
# A page picture fills a 16:9 view of a camera with half height 5: 17.78 x 10 world units.
# Two page records may share one picture: the second cloud then joins the first one on it.
CLOUD_SIZE = [7.2, 3.78]
# (picture, text key, cloud sprite, cloud x, y, scale)
COMICS = {
    "Intro": ("", [
        ("intro_1", "comics_intro_1", "shout", -4.02, 2.94, 0.78),
        ("intro_1", "comics_intro_1b", "think", 4.78, 0.56, 0.8),
        ("intro_2", "comics_intro_2", "shout", -5.35, 1.53, 0.85),
        ("intro_3", "comics_intro_3", "left", -3.4, 2.9, 0.85),
    ]),
    "AfterLevel2": ("PersOpen/OpenGirl", [
        ("girl_1", "comics_girl_1", "right", 0.3, 3.1, 0.9),
        ("girl_2", "comics_girl_2", "left", -1.2, 3.1, 0.9),
        ("girl_3", "comics_girl_3", "right", -0.4, 3.2, 0.9),
    ]),
    "AfterLevel6": ("PersOpen/OpenFat", [
        ("fat_1", "comics_fat_1", "right", -0.5, 3.2, 0.9),
        ("fat_2", "comics_fat_2", "left", 3.9, 3.2, 0.9),
        ("fat_2", "comics_fat_2b", "right", -5.0, 2.9, 0.8),
        ("fat_3", "comics_fat_3", "right", 0.8, 3.2, 0.9),
    ]),
    "AfterLevel10": ("PersOpen/OpenCaptain", [
        ("cap_1", "comics_cap_1", "left", 3.2, 3.2, 0.9),
        ("cap_2", "comics_cap_2", "right", -4.3, 3.3, 0.85),
        ("cap_3", "comics_cap_3", "left", -3.0, 3.3, 0.78),
        ("cap_3", "comics_cap_3b", "right", 2.7, 3.3, 0.78),
    ]),
    "Finale": ("", [
        ("end_1", "comics_end_1", "left", -1.4, 3.2, 0.9),
        ("end_2", "comics_end_2", "left", 3.3, 2.8, 0.85),
        ("end_3", "comics_end_3", "left", 4.6, 0.3, 0.8),
        ("end_3", "comics_end_3b", "right", -3.6, 2.0, 0.8),
    ]),
}

def comics_scene(name, opener, records):
    pictures, order = {}, []
    pages = []
    for i, (pic, key, kind, x, y, s) in enumerate(records):
        obj = "Page_" + pic
        if pic not in pictures:
            pictures[pic] = {"name": obj, "position": [0, 0, 5],
                             "components": [{"type": "SpriteRenderer", "sprite": f"sprites/comics/page_{pic}.svg",
                                             "size": [17.78, 10]}],
                             "children": [{"name": "UI", "components": [{"type": "Canvas", "sortOrder": 10}],
                                           "children": []}]}
            order.append(pic)
            prompt = {"name": "Press", "position": [0, 34],
                      "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                                      "size": [700, 44]},
                                     {"type": "Text", "text": "", "fontSize": 26, "color": "#ffffff"}]}
            pictures[pic]["children"][0]["children"].append(prompt)
            press = {"ref": f"{obj}/UI/Press"}
        else:
            press = None  # the picture's prompt is already running
        n = sum(1 for c in pictures[pic]["children"] if c["name"].startswith("Cloud"))
        cloud = f"Cloud{n + 1}"
        pictures[pic]["children"].insert(n, {
            "name": cloud, "position": [x, y, -1], "scale": [s, s, 1],
            "components": [{"type": "SpriteRenderer", "sprite": f"sprites/comics/cloud_{kind}.svg", "size": CLOUD_SIZE}]})
        label = f"Text{n + 1}"
        pictures[pic]["children"][-1]["children"].insert(n, {
            "name": label,
            "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "size": [480, 200]},
                           {"type": "Text", "text": "", "fontSize": 28, "color": "#1d1f2b", "wrap": False,
                            "alignment": "MiddleCenter"},
                           {"type": "CloudLabel", "anchor": {"ref": f"{obj}/{cloud}"}, "offset": [0, 0.18],
                            "baseScale": [1, 1, 1]}]})
        pages.append({"translatorKey": key, "graphic": {"ref": obj}, "cloud": {"ref": f"{obj}/{cloud}"},
                      "textDst": {"ref": f"{obj}/UI/{label}"}, "pressText": press})
    objects = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#0b0d14"}]},
        {"name": "Comics", "components": [{"type": "ComicsMainObject", "lineCount": 2, "lineLen": 26,
                                           "cloudTime": 0.35, "textTime": 0.03, "color1": "#ffffff",
                                           "color2": "#ffffff33", "persOpener": opener, "pages": pages}]},
    ] + [pictures[p] for p in order]
    text = json.dumps({"version": 1, "objects": objects}, indent=1, ensure_ascii=False)
    # short lists of numbers on one line
    text = re.sub(r"\[\s+([-0-9.,\s]+?)\s+\]", lambda m: "[" + ", ".join(v.strip() for v in m.group(1).split(",")) + "]", text)
    return text + "\n"

def write_scenes(out):
    for name, (opener, records) in COMICS.items():
        out.write(f"scenes/Comics/{name}.json", comics_scene(name, opener, records))

# ---- tutorial templates ----------------------------------------------------------------------

def rect_tf(size, pos=None, amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax or amin),
            "pivot": list(pivot), "size": list(size)}

def ui_obj(name, comps, pos=None, children=None):
    o = {"name": name, "components": comps}
    if pos:
        o["position"] = list(pos)
    if children:
        o["children"] = children
    return o

def window_template():
    text = lambda size, color, bold=False: {"type": "Text", "text": "", "fontSize": size, "color": color,
                                            "alignment": "MiddleCenter", "wrap": True, "bold": bold}
    image = lambda sprite=None: dict({"type": "Image", "preserveAspect": True, "raycastTarget": False},
                                     **({"sprite": sprite} if sprite else {}))
    panel = ui_obj("Panel", [rect_tf((900, 600)), image("sprites/tutorial/panel.svg")], children=[
        ui_obj("Header", [rect_tf((820, 70)), text(40, "#ffd21f", True)], (0, 250)),
        # the one big picture stays under the header (whose box reaches down to 215)
        ui_obj("FrameBig", [rect_tf((560, 300)), image("sprites/tutorial/frame.svg")], (0, 48)),
        ui_obj("PicBig", [rect_tf((510, 272)), image()], (0, 48)),
        ui_obj("Pic1", [rect_tf((400, 267)), image()], (-215, 60)),
        ui_obj("Pic2", [rect_tf((400, 267)), image()], (215, 60)),
        ui_obj("Body", [rect_tf((840, 120)), text(24, "#ffffff")], (0, -172)),
        ui_obj("ClickToNext", [rect_tf((800, 36)), text(20, "#7fd7ff")], (0, -254)),
    ])
    # keys and a gamepad close it too: Return, Space or A press Continue (Escape still pauses)
    canvas = ui_obj("Canvas", [{"type": "Canvas", "sortOrder": 30},
                               {"type": "KeyNavigation", "first": {"ref": "Canvas/Continue"}, "showRing": False}],
                    children=[
        ui_obj("Dim", [rect_tf((0, 0), amin=(0, 0), amax=(1, 1)), {"type": "Image", "color": [0, 0, 0, 0.6]}]),
        panel,
        # the whole window closes on a click anywhere
        ui_obj("Continue", [rect_tf((0, 0), amin=(0, 0), amax=(1, 1)),
                            {"type": "Button", "onClick": [{"target": {"ref": "."}, "message": "click"}]}]),
    ])
    p = "Canvas/Panel/"
    root = {"name": "TutorialWindow",
            "components": [{"type": "Tutorial", "header": {"ref": p + "Header"}, "body": {"ref": p + "Body"},
                            "clickToNext": {"ref": p + "ClickToNext"}, "pic1": {"ref": p + "Pic1"},
                            "pic2": {"ref": p + "Pic2"}, "picBig": {"ref": p + "PicBig"},
                            "frameBig": {"ref": p + "FrameBig"}}],
            "children": [canvas]}
    return {"version": 1, "root": root}

def hand_template(direction):
    shift = {"Right": [3, 0], "Left": [-3, 0], "Down": [0, -3], "Up": [0, 3]}[direction]
    trail_rot = {"Right": 0, "Left": 180, "Down": 270, "Up": 90}[direction]
    root = {"name": "HandHint" + ("" if direction == "Right" else direction),
            "position": [0, 0, -5],
            "components": [{"type": "HandTutor", "Hand": {"ref": "Hand"}, "Trace": {"ref": "Trace"},
                            "Shift": shift, "MaxScale": 3, "Active": True, "targetDirection": direction}],
            "children": [
                {"name": "Trace", "rotation": trail_rot, "position": [0, 0, 0.1],
                 "components": [{"type": "SpriteRenderer", "sprite": "sprites/tutorial/trail.svg", "size": [1, 0.4],
                                 "color": [1, 1, 1, 0.8]}]},
                {"name": "Hand",
                 "components": [{"type": "SpriteRenderer",
                                 "sprite": {"path": "sprites/tutorial/hand.svg", "pivot": [0.4, 0.95]},
                                 "size": [0.9, 1.5]}]},
            ]}
    return {"version": 1, "root": root}

def arrow_template():
    root = {"name": "TutorArrow", "components": [{"type": "TutorArrow"}],
            "children": [{"name": "Picture",
                          "components": [{"type": "SpriteRenderer",
                                          "sprite": {"path": "sprites/tutorial/arrow.svg", "pivot": [0.5, 0]},
                                          "size": [1.2, 1.6]}]}]}
    return {"version": 1, "root": root}

def write_templates(out):
    files = {"Window": window_template(), "Arrow": arrow_template()}
    for d in ("Right", "Down", "Up", "Left"):
        files["HandHint" + ("" if d == "Right" else d)] = hand_template(d)
    for name, doc in files.items():
        out.write(f"templates/tutorial/{name}.json", json.dumps(doc, indent=1) + "\n")


def generate(out):
    write_art(out)
    write_scenes(out)
    write_templates(out)
