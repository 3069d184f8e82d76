"""Needles: spikes under the ceiling and on the right wall, a red field in the middle.
The way round: up, right to the pillar, down to the floor, right under the field. A floor
button under the shelf switches the field off for as long as something lies on it."""
from .builder import Look, XMAX, YMAX
from .machines import button

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
LOOK = Look("#33131c", "#15080c", "#ff5e7a", "#4d2a33", "#b0606f", "#a0703a", "zigzag")
WALLS = "plum"  # the wall pack


def build(L):
    L.frame()
    L.wall(-XMAX, -0.9, -5.4, -0.3, "Shelf")
    L.wall(-3.0, 2.2, -2.4, YMAX, "Pillar")
    L.spike_row(-2.4, 3.6, 4.0, 180)
    L.spike_col(7.9, -0.5, 2.5, 90)
    L.damage(-1.0, -1.4, 1.0, 1.2, eats_boxes=True)
    field = L.objects[-1]["name"]
    button(L, -7.2, -YMAX, [(field, "setZoneInactive", "setZoneActive")], name="FieldButton")
    L.hero(-6.5, 0.65)
    # On the floor under the field: safe until gravity turns, and the first turn up feeds it to
    # the field in plain view, before the hero comes near it.
    L.crate(0.0, -4.05)
    # The gravity markers clear of the ceiling spikes and the wall spikes.
    L.ground_marks = {"Top": (5.4, 4.4), "Right": (8.2, -1.0)}
    L.exit(7.2, -3.0, scale=1.2)
    L.sign(-6.5, -2.0, "warning")
