"""Bounce: the dummy drops into a shaft onto a jump pad and is thrown back up, higher with each
bounce. The only way out is the window high in the shaft's right wall: turn gravity right
while a bounce carries him past it, across the pit of dead space to the far wall, then down into
the exit below."""
from .builder import Look, XMAX, YMAX
from .machines import jump_pad

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
MUSIC = "audio/bounce_tune.wav"
LOOK = Look("#1a2440", "#0b0f1e", "#7dff9a", "#2c3552", "#6a7fb8", "#a0783e", "springs")
WALLS = "steel"  # the wall pack


def build(L):
    L.frame()
    L.stars([(-3.8, -3.9), (-3.8, 4.5), (8.4, 4.5), (8.4, -3.9)], density=0.7, scale=(0.08, 0.28))
    L.stars([(-8.4, 0.0), (-8.4, 4.5), (-4.4, 4.5), (-4.4, 2.0)], density=0.6)
    # The shaft: x -8.4..-4.4, its right wall with a window at y -2.2..3.9.
    L.wall(-4.4, -YMAX, -3.8, -2.2, "ShaftWall")
    L.wall(-4.4, 3.9, -3.8, YMAX, "ShaftLintel")
    jump_pad(L, -6.4, -4.32, width=2.2, force=700, name="Pad")
    L.hero(-6.4, 1.0)
    # Beyond: the pit, and the exit on the floor by the right wall, below any flight.
    L.dead(-3.8, -YMAX, 5.6, -3.9)
    L.exit(7.2, -3.45)
    L.sign(-4.1, 0.5, "arrow")
    L.sign(0.4, -2.9, "warning")
