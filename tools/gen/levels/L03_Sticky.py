"""Sticky: the crates fill the corner of the far step, beside the exit that stands under an
awning, and the floor is a pool of dead space. Straight over (right, down) the hero lands on
the crates; the awning keeps him, and anything that topples off them, out of the door from
above. Left sends the hero off his ledge across to the pillar, where the goo in its notches
catches him, and the crates after him, lower down. Down: the crates slide into the pool
while the goo holds him limp above it (without it he would follow them). Left again to
lie flat, right: the blobs leave their notches with him; down, the long fall to the step;
and left, under the awning into the exit."""
from .builder import Look, XMAX, YMAX, pit_svg

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
LOOK = Look("#16301a", "#0a150c", "#9dff5e", "#2f4a2c", "#7fb062", "#9c7a48", "bubbles")


def ART(look):
    """The pit: a hot red void under a warning rim in the level's accent."""
    return {"pit.svg": pit_svg(look.accent, "#ff2d55", "#240410")}


WALLS = "teal"  # the wall pack


def build(L):
    L.frame()
    face = -7.4
    notches = (1.2, 2.2, 3.2)
    y = -YMAX
    h = 0.32  # half the notch's height: the blob just fits, nothing else gets in beside it
    for k, c in enumerate(notches):
        L.wall(-XMAX, y, face, c - h, f"Pillar{k}")
        L.wall(-XMAX, c - h, face - 0.4, c + h, f"NotchBack{k}")
        # Heavy and unable to roll, a blob leaves its notch only when pulled straight out.
        L.goo(face - 0.1, c - h + 0.3, f"NotchGoo{k}", break_force=1500, freezeRotation=True, mass=6.0)
        y = c + h
    L.wall(-XMAX, y, face, YMAX, "PillarTop")
    L.wall(3.6, -YMAX, XMAX, -2.2, "BlockLow")
    # Over the exit, high enough for the crates to fly left under it.
    L.wall(3.6, 0.55, 5.8, 0.85, "Awning")
    L.rim_wall(0.5, 0.5, 3.5, 0.9, "Ledge", border=0.2)
    L.dead(face, -YMAX, 3.6, -3.9, art="pit.svg")
    L.hero(2.0, 1.95)
    for cx in (6.6, 7.8):
        for cy in (-1.6, -0.4):
            L.crate(cx, cy, 1.2, mass=0.5)
    L.exit(4.7, -0.95)
    L.sign(-2.0, -2.8, "warning")
