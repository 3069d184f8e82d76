"""Upside: the exit hangs under the ceiling on the far side of a low wall. Up, then right
along the ceiling."""
from .builder import Look, XMAX, YMAX

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
LOOK = Look("#0f2a2a", "#0a1616", "#5effc8", "#2c4a46", "#66a89c", "#a8763e", "rings")
WALLS = "teal"  # the wall pack


def build(L):
    L.frame()
    L.stars([(-8.4, -1.0), (-2.0, 4.5), (8.4, 4.5), (8.4, 0.5), (2.0, -4.5), (-8.4, -4.5)], density=0.6)
    L.wall(-1.3, -YMAX, -0.7, 0.6, "LowWall")
    L.wall(2.0, 2.2, 6.2, 2.5, "Lintel")
    L.wall(6.2, 2.2, XMAX, YMAX, "Corner")
    L.hero(-6.0, -3.4)
    L.exit(5.35, 3.25, 180)
    L.sign(-4.0, 0.5, "arrow", 90)
    L.sign(3.2, 3.4, "arrow")  # clear of the exit frame
    L.tutor("tutor_up_head", "tutor_up_body", "pic_swipe_up")
    L.hand("HandHintUp", "HintUp", -4.0, -2.5, True, then="HintRight")
    L.hand("HandHint", "HintRight", -3.5, 2.0, False)
