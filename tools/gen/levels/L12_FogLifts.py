"""Fog Lifts: the dummy rides a lift up its shaft. At the top, right throws him over the shaft's
wall into a bank of fog that brakes him to a crawl above a floor and a far wall of dead space;
the fog gives him time to drop, with down, onto the shelf that holds the exit. Idle, he rides up
and down for ever; right too early leaves him against the shaft's wall."""
from .builder import Look, XMAX, YMAX
from .machines import drag_zone
from .mechanisms import platform

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
MUSIC = "audio/foglifts_tune.wav"
LOOK = Look("#16283a", "#081018", "#9fd8ff", "#2a3a4c", "#7aa0c4", "#7a6a50", "fog")
WALLS = "steel"  # the wall pack


def build(L):
    L.frame()
    # The lift's shaft on the left; its wall stops short of the ceiling.
    L.wall(-6.0, -YMAX, -5.4, 1.4, "ShaftWall")
    platform(L, -8.3, -4.1, -6.1, -3.7, speed=1.5, stay=1.5, up=6, way=(0, 1), name="Lift")
    L.hero(-7.2, -2.6)
    # The fog room: a floor and a far wall that kill, fog over most of it, the exit on a shelf.
    L.dead(-5.4, -YMAX, XMAX, -3.9)
    L.dead(7.8, -3.9, XMAX, YMAX)
    drag_zone(L, -2.0, -3.9, 7.8, YMAX, friction=8)
    L.rim_wall(4.4, -1.2, 7.8, -0.7, "Shelf", border=0.25, mode="MultyCollider", art="hBlockLight_glowline")
    for x, y, s, kind in ((-1.0, -2.6, 2.4, "LeftTop"), (2.2, -3.0, 2.8, "RightBottom"), (5.0, -2.4, 2.2, "LeftTop"),
                          (0.6, 1.2, 2.6, "RightBottom"), (4.0, 2.4, 2.4, "LeftTop"), (6.6, 0.6, 2.0, "RightBottom")):
        L.smoke(x, y, s, kind)
    L.exit(6.1, 0.65, scale=1.3)
    L.sign(-5.7, 2.2, "arrow")
    L.sign(2.0, -3.2, "warning")
