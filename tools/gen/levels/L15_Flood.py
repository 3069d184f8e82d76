"""Flood: the lab's pipes have burst. One pours into the dummy's basin on the left, walled in up
to the middle of the room; another pours from the ceiling into a pit of dead space. Drains under
both swallow the water. Up lifts the dummy to the ceiling, right carries him along it over the
basin's wall and through the waterfall to the far wall, and down drops him into the pocket that
holds the exit. Idle, he sits in the basin; right alone leaves him against its wall; every turn
of gravity throws the water the same way."""
from .builder import Look, XMAX, YMAX

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
MUSIC = "audio/flood_tune.wav"
LOOK = Look("#0c2238", "#06101c", "#6fd0ff", "#24384e", "#5a8cb4", "#6a5a44", "flood")


def ART(look):
    """The burst pipe: a stub of pipe with a cracked flange, water-stained."""
    return {"pipe.svg": (
        '<svg xmlns="http://www.w3.org/2000/svg" width="90" height="60" viewBox="0 0 90 60">\n'
        f'  <rect x="25" y="0" width="40" height="36" fill="{look.wall_rim}"/>\n'
        f'  <rect x="31" y="0" width="8" height="36" fill="#ffffff" fill-opacity="0.18"/>\n'
        f'  <rect x="15" y="32" width="60" height="14" rx="3" fill="{look.wall_fill}" stroke="{look.wall_rim}" stroke-width="3"/>\n'
        '  <path d="M 42 46 L 46 38 L 50 46" fill="none" stroke="#0a1420" stroke-width="3"/>\n'
        f'  <path d="M 36 46 Q 45 60 54 46 Z" fill="{look.accent}" fill-opacity="0.7"/>\n'
        '</svg>\n')}


def pipe(L, x, y, count, name, interval=0.05, life=3.0):
    """A burst pipe under the ceiling at (x, y), pouring water downwards."""
    L.objects.append({
        "name": name, "position": [x, y, 0.2], "layer": "Liquid",
        "components": [
            {"type": "SpriteRenderer", "sprite": L.art("pipe.svg"), "size": [0.9, 0.6], "sortingOrder": 4},
            {"type": "ParticleGenerator", "SPAWN_INTERVAL": interval, "PARTICLE_LIFETIME": life,
             "particleForce": [0, -1.5], "particlesState": "WATER", "genMode": "KeepCount", "maxCount": count},
        ]})


def drain(L, x0, y0, x1, y1):
    """A grate that swallows the water that reaches it."""
    L.objects.append({
        "name": L.name("Drain"), "position": [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3), 0.4],
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [round(x1 - x0, 3), round(y1 - y0, 3)]},
            {"type": "DestroyZone"},
        ]})


def build(L):
    L.frame()
    L.objects.append({"name": "Liquid", "components": [{"type": "LiquidCap", "maxParticles": 22}]})
    # The basin: the dummy's corner, walled in up to the middle of the room.
    L.wall(-3.6, -YMAX, -3.0, 0.9, "BasinWall")
    L.wall(-4.5, 1.75, -3.0, 2.05, "PipeBracket")
    L.hero(-6.3, -3.4)
    pipe(L, -4.3, 1.6, 8, "BasinPipe", interval=0.05, life=1.6)
    drain(L, -4.9, -YMAX, -3.6, -4.2)
    # The waterfall into the pit of dead space, drained just above it.
    L.dead(-3.0, -YMAX, 4.6, -3.9)
    drain(L, -3.0, -3.9, 4.6, -3.4)
    pipe(L, 0.8, 4.15, 14, "FallPipe", interval=0.04, life=1.6)
    # The far side: a step on the floor and the exit by the right wall.
    L.wall(4.6, -YMAX, 6.0, -3.6, "Step")
    L.wall(5.6, -3.6, 6.0, -1.6, "Pocket")
    L.exit(7.2, -3.45)
    L.sign(-6.3, 0.8, "arrow", 90)
    L.sign(-1.0, 3.3, "arrow")
    L.sign(7.2, 1.0, "arrow", -90)
    L.sign(0.8, -2.6, "warning")
    # Steam off the burst pipes and over the pit; through the cracked ceiling on the right, the
    # night sky.
    for x, y, size, kind in ((-4.8, 2.9, 1.1, "RightBottom"), (1.9, 3.7, 1.2, "LeftTop"),
                             (-1.8, -1.4, 1.3, "RightBottom"), (3.6, -1.2, 1.2, "LeftTop")):
        L.smoke(x, y, size, kind)
    L.stars([(3.0, 2.2), (3.0, 4.4), (8.2, 4.4), (8.2, 2.2)], density=2.0, scale=(0.08, 0.24))
