"""The laser eye's pieces for the levels (templates in templates/bosses/: Boss2, Boss2Panel,
Boss2Bomb) and the background motif of its level."""
import math


def eye_boss(L, x, y, panels, disk, stay=(), speeds=None, name="Eye"):
    """The boss floating at (x, y); `panels` and `disk` are the names of its control panels and
    data disk; `stay` lists the points it hops between at its last life."""
    comp = {"path": ".", "type": "Boss2", "controls": [{"ref": p} for p in panels], "saverDisk": {"ref": disk}}
    if speeds:
        comp["lazerSpeed"] = list(speeds)
    overrides = [comp]
    o = {"template": "bosses/Boss2", "name": name, "position": [x, y], "overrides": overrides}
    L.objects.append(o)
    # The stay points replace the template's single one (relative to the boss, in its 0.5 scale).
    if stay:
        points = [{"name": f"Stay{i}", "position": [round((px - x) * 2, 3), round((py - y) * 2, 3)]}
                  for i, (px, py) in enumerate(stay)]
        o["children"] = [{"name": "Trajectory2", "children": points}]
        comp["trajectory"] = {"ref": f"{name}/Trajectory2"}


def panel(L, x, y, rot=0, name=None):
    L.objects.append({"template": "bosses/Boss2Panel", "name": name or L.name("Panel"),
                      "position": [x, y, 0.3], "rotation": rot})


def bomb(L, x, y, name=None):
    L.objects.append({"template": "bosses/Boss2Bomb", "name": name or L.name("Bomb"), "position": [x, y]})


def eye_motif(w, h, accent):
    """A huge faded iris behind everything, scan lines and circuit traces."""
    parts = []
    cx, cy = w / 2, h / 2
    for i, r in enumerate(range(80, 900, 70)):
        parts.append(f'<circle cx="{cx:.0f}" cy="{cy:.0f}" r="{r}" fill="none" stroke="{accent}" '
                     f'stroke-opacity="{max(0.02, 0.13 - i * 0.01):.3f}" stroke-width="{6 if i % 3 else 12}"/>')
    for k in range(24):
        a = 2 * math.pi * k / 24
        x0, y0 = cx + 120 * math.cos(a), cy + 120 * math.sin(a)
        x1, y1 = cx + 560 * math.cos(a), cy + 560 * math.sin(a)
        parts.append(f'<line x1="{x0:.0f}" y1="{y0:.0f}" x2="{x1:.0f}" y2="{y1:.0f}" stroke="{accent}" '
                     f'stroke-opacity="0.05" stroke-width="4"/>')
    for y in range(0, h, 12):
        parts.append(f'<rect x="0" y="{y}" width="{w}" height="3" fill="#000" fill-opacity="0.12"/>')
    for (x0, y0, x1, y1) in ((60, 90, 420, 90), (420, 90, 470, 140), (1540, 900, 1180, 900), (1180, 900, 1130, 850),
                             (60, 910, 300, 910), (1540, 100, 1300, 100)):
        parts.append(f'<line x1="{x0}" y1="{y0}" x2="{x1}" y2="{y1}" stroke="{accent}" stroke-opacity="0.22" stroke-width="5"/>')
        parts.append(f'<circle cx="{x1}" cy="{y1}" r="9" fill="{accent}" fill-opacity="0.3"/>')
    return parts
