"""First Fall: the dummy wakes up on the ceiling. Down, then right along the floor, under
the partition that hangs from the ceiling, to the exit in the far corner."""
from .builder import Look, YMAX

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
LOOK = Look("#1d2b4a", "#0f1626", "#5ec8ff", "#33415c", "#6d84b0", "#b7793a", "grid")
WALLS = "steel"  # the wall pack
START = "Up"  # gravity at the start


def build(L):
    L.frame()
    L.wall(-0.3, -1.2, 0.3, YMAX, "Partition")
    L.hero(-5.0, 3.4, 180)
    L.exit(7.3, -3.25)
    L.crate(-7.6, -4.05, 0.9)
    L.sign(-2.5, -1.0, "arrow")
    L.tutor("tutor_swipe_head", "tutor_swipe_body", "pic_swipe_down", "pic_keys")
    L.tutor("tutor_exit_head", "tutor_exit_body", "pic_exit")
    L.hand("HandHintDown", "HintDown", -3.0, 2.5, True, then="HintRight")
    L.hand("HandHint", "HintRight", -3.5, -2.0, False)
