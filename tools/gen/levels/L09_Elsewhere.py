"""Elsewhere: a wall splits the lab; the dummy is on the left, the exit on the right, and a pair
of portals joins the halves. Under the left ceiling the portal hangs beside a row of goo. Up: the goo catches him. Right: he swings, held,
into the portal, and comes out on the right with his swing, leaving the goo behind. Down the
right wall to the exit."""
from .builder import Look, XMAX, YMAX

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
MUSIC = "audio/elsewhere_tune.wav"
LOOK = Look("#10243a", "#081220", "#5ef0ff", "#243a52", "#5e8ab0", "#9a7848", "elsewhere")
WALLS = "steel"  # the wall pack


def portal(L, x, y, name, pair, colour):
    L.objects.append({"template": "objects/Portal", "name": name, "position": [x, y],
                      "overrides": [{"path": ".", "type": "PortalObject", "pairedPortal": {"ref": pair},
                                     "ringColor": colour}]})


def build(L):
    L.frame()
    L.stars([(-8.4, -4.5), (-8.4, 4.5), (-0.3, 4.5), (-0.3, -4.5)], density=0.5, scale=(0.08, 0.26))
    L.stars([(0.3, -4.5), (0.3, 4.5), (8.4, 4.5), (8.4, -4.5)], density=0.5, scale=(0.08, 0.26))
    L.wall(-0.3, -YMAX, 0.3, YMAX, "Divide")
    # Sticky spots under the ceiling: fixed in place, they hold the dummy until a portal takes him.
    for k, x in enumerate((-7.3, -6.6, -5.9)):
        L.goo(x, YMAX - 0.3, f"CeilingGoo{k}", break_force=3000, isKinematic=True)
    portal(L, -4.9, 3.75, "PortalA", "PortalB", "#ff9a3c")
    portal(L, 3.0, 1.0, "PortalB", "PortalA", "#ff9a3c")
    L.hero(-6.6, -3.4)
    L.exit(7.3, -3.25)
    L.sign(-2.5, -2.6, "arrow", 90)
    L.sign(5.5, -2.0, "arrow")
    L.tutor("tutor_portal_head", "tutor_portal_body", "pic_portal")
