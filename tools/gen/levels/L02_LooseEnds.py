"""Loose Ends: a stack of crates fills the far corner beside the exit, over a pit of dead space.
Straight over (right, down) the hero lands on the crates, and the awning over the exit keeps
him out of its door from above. The way: left first, so the crates fly across the pit against
the hero's block while he stays on top of it; down, and the pit eats them; then right, down
the far wall to the step, and left under the awning into the exit."""
from .builder import Look, XMAX, YMAX, pit_svg

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
LOOK = Look("#2e2216", "#140e08", "#ffb45e", "#4f3d2c", "#a98358", "#c98d4c", "stripes")


def ART(look):
    """The pit: a hot red void under a warning rim in the level's accent."""
    return {"pit.svg": pit_svg(look.accent, "#ff3d1f", "#2a0606")}


WALLS = "rust"  # the wall pack


def build(L):
    L.frame()
    L.wall(-XMAX, -YMAX, -5.0, -0.6, "HeroBlock")
    L.rim_wall(3.3, -YMAX, XMAX, -3.5, "RightStep", border=0.3, mode="BigPolygon")
    L.dead(-5.0, -YMAX, 3.3, -3.9, art="pit.svg")
    # Over the exit, high enough for the crates to fly left under it.
    L.wall(3.3, -0.95, 5.7, -0.65, "Awning")
    L.hero(-6.8, 0.45)
    for cx in (6.6, 7.8):
        for cy in (-2.9, -1.7):
            L.crate(cx, cy, 1.2, mass=2.0)
    L.exit(4.5, -2.25)
    L.sign(0, -2.5, "warning")
    L.sign(-6.8, 2.5, "arrow", 180)
