"""The bosses' pieces for the levels that hold them (the boss, its pick-up spawner, the data disk
it reveals) and their background motifs. Templates live in templates/bosses/."""


def spitter(L, x, y, disk, arrow, name="Spitter"):
    """The first boss with its face's centre at (x, y), spitting both ways; `disk` and `arrow` name
    the data disk it shows after a hit and the arrow it shows when beaten. The boss's own place is
    3 units below its face, so that whatever touches the face is thrown up and off it."""
    L.objects.append({"template": "bosses/Spitter", "name": name, "position": [x, round(y - 3, 3)],
                      "overrides": [{"path": ".", "type": "Boss1", "saverDisk": {"ref": disk},
                                     "arrow": {"ref": arrow}}]})


def spawner(L, x, y, template="objects/Goo", name=None):
    """Where the boss's pick-ups appear."""
    L.objects.append({"name": name or L.name("BossSpawn"), "position": [x, y],
                      "components": [{"type": "BossObjSpawn", "obj": template}]})


def data_disk(L, x, y, name="DataDisk"):
    """The checkpoint disk, hidden until the boss shows it."""
    L.objects.append({"template": "objects/DataDisk", "name": name, "active": False, "position": [x, y, -0.5]})


def arrow(L, x, y, rot=0, name="Arrow"):
    """A pointer arrow, hidden until something sends it "run"."""
    L.objects.append({"template": "tutorial/Arrow", "name": name, "position": [x, y, -1], "rotation": rot})


def background_motif(motif, w, h, accent):
    """SVG elements of the bosses' motifs; none for a name it does not know."""
    parts = []
    if motif == "spitter":
        # Splats where the spit landed, and the pipes that feed the face.
        import random
        rnd = random.Random(13)
        for _ in range(14):
            cx, cy, r = rnd.randint(60, w - 60), rnd.randint(60, int(h * 0.7)), rnd.randint(14, 40)
            parts.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{accent}" fill-opacity="0.10"/>')
            for k in range(5):
                a = rnd.uniform(0, 6.283)
                import math
                parts.append(f'<circle cx="{cx + math.cos(a) * r * 1.6:.0f}" cy="{cy + math.sin(a) * r * 1.6:.0f}" '
                             f'r="{rnd.randint(3, 8)}" fill="{accent}" fill-opacity="0.10"/>')
        for x in (w * 0.32, w * 0.68):
            parts.append(f'<rect x="{x - 18:.0f}" y="0" width="36" height="{h * 0.62:.0f}" fill="{accent}" fill-opacity="0.07"/>')
            for y in range(40, int(h * 0.62), 90):
                parts.append(f'<rect x="{x - 26:.0f}" y="{y}" width="52" height="14" rx="4" fill="{accent}" fill-opacity="0.09"/>')
        parts.append(f'<path d="M {w * 0.32:.0f} {h * 0.62:.0f} Q {w * 0.32:.0f} {h * 0.74:.0f} {w * 0.44:.0f} {h * 0.74:.0f} '
                     f'H {w * 0.56:.0f} Q {w * 0.68:.0f} {h * 0.74:.0f} {w * 0.68:.0f} {h * 0.62:.0f}" fill="none" '
                     f'stroke="{accent}" stroke-opacity="0.08" stroke-width="36"/>')
    return parts
