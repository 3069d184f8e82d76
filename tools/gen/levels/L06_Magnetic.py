"""Magnetic: a magnet bomb rolls after the dummy and stops at the rim before the dead column
that splits the room. Right at once and it follows him up the far wall. The way: up, so the
bomb falls to the ceiling and rolls after him into the column's upper half; down onto the
ledge again, right through the column's window, and down into the exit."""
from .builder import Look, XMAX, YMAX
from .machines import magnet_bomb

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
MUSIC = "audio/magnetic_tune.wav"
LOOK = Look("#2d1430", "#120816", "#ff5ec8", "#4a2a4f", "#a866b0", "#9a6a3a", "field")
WALLS = "plum"  # the wall pack


def build(L):
    L.frame()
    L.wall(-XMAX, 0.0, -4.2, 0.6, "Ledge")
    # The dead column, open between y -0.6 and 3.9; the rim keeps the bomb out of it from below.
    L.dead(0.0, -YMAX, 1.2, -0.6)
    L.dead(0.0, 3.9, 1.2, YMAX)
    L.wall(1.2, -YMAX, 1.6, -3.6, "Rim")
    L.hero(-6.5, 1.4)
    magnet_bomb(L, 2.8, -4.1, 4, law="Linear", name="Bomb")
    L.exit(7.45, -3.45)
    L.sign(0.6, 1.5, "arrow")
    L.sign(3.0, 3.6, "warning")
