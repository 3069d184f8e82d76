"""Doorbell: a trapdoor in the far corner of the floor drops to the exit, and it stays open only
while something lies on a bell. The dummy lands on one at the start and the trapdoor opens; slide
away and it shuts. A crate waits in the loft above, whose left end drops into a notch with a
second bell at its bottom; once in, the crate keeps that bell down under any gravity but up.
The way: left, so the crate slides over the notch, and down: the crate rings the bell and the
trapdoor opens across the room; right to the corner over the open trapdoor, and down through it.
Going up takes the crate out of the notch again (and right, back along the loft). The Captain's
field moves only what is near him, so he takes the crate along under the loft's thin floor."""
from .builder import Look, XMAX, YMAX
from .machines import blinker, button, door

MUSIC = "audio/doorbell_tune.wav"
# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
LOOK = Look("#13262e", "#071114", "#ffc247", "#253f47", "#6fa3ad", "#b07a3a", "circuit")
WALLS = "teal"  # the wall pack

DECK = -1.8    # the hall's floor
HALL = 1.4     # the hall's ceiling
CUP = 0.8      # the notch's floor (its top face carries the bell)
LOFT = 1.9     # the loft's floor; thin, so the Captain's field reaches a crate on it
ATTIC = 3.4    # the loft's ceiling
NOTCH = -7.36  # the notch spans -XMAX..NOTCH: just wider than the crate, so it never rests on the rims
GAP = 6.2      # the trapdoor spans GAP..XMAX
FIRST_BELL = -4.5
PIT = 0.4      # how deep the first bell sits below the floor


def build(L):
    L.frame()
    # The floor, with the trapdoor's gap in the right corner and the exit room below it.
    fx = FIRST_BELL
    L.wall(-XMAX, -YMAX, fx - 0.7, DECK, "DeckLeft")
    L.wall(fx - 0.7, -YMAX, fx + 0.7, DECK - PIT, "BellPit")
    L.wall(fx + 0.7, -YMAX, GAP, DECK, "Deck")
    door(L, GAP + 1.01, DECK - 0.23, "Trapdoor", rot=-90)
    L.exit(7.3, -3.45, scale=0.9)
    # Over the hall: the loft, and the notch at its left end with the bell at the bottom.
    L.wall(-XMAX, CUP - 0.4, NOTCH + 0.2, CUP, "NotchFloor")
    L.wall(NOTCH, CUP, NOTCH + 0.2, HALL, "NotchSide")
    L.wall(NOTCH, HALL, XMAX, LOFT, "Mezzanine")
    L.wall(-XMAX, ATTIC, XMAX, YMAX, "Attic")
    # A light push: the crate keeps it down against the notch's side too, and even the weak
    # pull the Captain's field leaves on things far from him is enough.
    button(L, (NOTCH - XMAX) / 2, CUP, [("Trapdoor", "open", "close")], name="Bell", push=2)
    L.wall(6.6, LOFT, XMAX, ATTIC, "LoftEnd")
    L.crate(fx, LOFT + 0.46)
    # The bell the dummy lands on at the start, sunk into the floor so that nothing catches on it.
    button(L, fx, DECK - PIT, [("Trapdoor", "open", "close")], name="FirstBell")
    L.hero(fx, -0.2)
    # Warning lamps blink by the trapdoor and by both bells.
    blinker(L, GAP - 0.5, DECK + 0.6, speed=0.5, name="LampDoor")
    blinker(L, fx + 1.3, DECK + 0.5, speed=0.5, name="LampFirstBell")
    blinker(L, NOTCH + 0.6, CUP - 0.9, speed=0.5, name="LampBell")
    L.sign(GAP - 1.5, DECK + 0.9, "arrow", -90)
    L.tutor("tutor_bell_head", "tutor_bell_body", "pic_bell")
