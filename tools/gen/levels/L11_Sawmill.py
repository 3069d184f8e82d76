"""Sawmill: a saw shuttles across the lower room, under the hole that leads down to the exit.
Two floor buttons stop it while they are held. The dummy starts on the first one, so the saw
stands still until he steps off: that is the lesson, and no harm is near. The second button lies
at the bottom of a slot in the crate's cage, by the left wall; a crate held in it presses the
button whenever gravity pulls down. The idea: park the crate in the slot first (left, then down),
and only then fly right over the hole to the pillar and drop: the crate lands on its button as
the dummy falls, and the saw is still by the time he passes it. Dropped without the crate
parked, the saw is running. Chains hang from the ceiling and swing to every turn."""
from .builder import Look, XMAX, YMAX
from .machines import button
from .sawmill_parts import chain, saw, shuttle_saw

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
MUSIC = "audio/sawmill_tune.wav"
LOOK = Look("#3a2414", "#170d06", "#ffb347", "#4f3320", "#c08a4c", "#b07a3c", "sawmill")
WALLS = "rust"  # the wall pack

DECK_TOP, DECK_BOTTOM = -0.4, -0.8
HOLE = (3.6, 7.2)
SLOT_RIGHT = -XMAX + 1.03  # the crate's slot: just wide enough for the button's head
CAGE_RIGHT = -6.0
SAW_ON = ("deactivateRotation", "activateRotation")
SAW_GO = ("deactivateMoving", "activateMoving")


def build(L):
    L.frame()
    # The deck, with the hole down to the lower room, and the pillar that stops a flight to the
    # right right above the hole.
    L.wall(-XMAX, DECK_BOTTOM, HOLE[0], DECK_TOP, "Deck")
    L.wall(HOLE[1], DECK_BOTTOM, XMAX, DECK_TOP, "DeckRight")
    L.wall(6.6, -0.1, 7.0, YMAX, "Pillar")
    # The crate's cage: a floor with the slot by the left wall, a side wall and a roof.
    L.wall(SLOT_RIGHT, DECK_TOP, CAGE_RIGHT, 1.0, "CageFloor")
    L.wall(CAGE_RIGHT, DECK_TOP, CAGE_RIGHT + 0.3, 3.2, "CageWall")
    L.wall(-XMAX, 3.2, CAGE_RIGHT + 0.3, 3.5, "CageRoof")
    L.crate(-6.6, 1.4, s=0.66, mass=3)

    events = [("ShuttleSaw", *SAW_ON), ("ShuttleSaw", *SAW_GO)]
    button(L, (-XMAX + SLOT_RIGHT) / 2, DECK_TOP, events, name="SlotButton")
    # A softer spring than the template's, so that the crate holds it down even in the Captain's
    # field, where bodies far from him fall with a force that does not grow with their mass.
    L.objects[-1]["overrides"].append({"path": "Head", "type": "SliderJoint",
                                       "motor": {"motorSpeed": 2, "maxMotorTorque": 2}})
    button(L, -1.5, DECK_TOP, events, name="StartButton")

    # The lower room: the saw's rail right under the deck, the exit on the floor below the hole.
    shuttle_saw(L, (2.8, -1.45), (7.7, -1.45), start=(4.0, -1.45), speed=2.5, name="ShuttleSaw")
    # A spinning saw guards the gap over the cage's roof.
    saw(L, -6.4, 4.0)
    L.exit(5.8, -3.3)

    # Chains from the ceiling, clear of every flight.
    for i, (x, n) in enumerate([(-3.8, 6), (-2.6, 8), (0.2, 7), (1.6, 5)]):
        chain(L, x, YMAX, n, name=f"Chain{i}")
    chain(L, -4.8, -0.8, 4, name="LowChain", anchor=False)

    L.hero(-1.5, 1.0)
    L.sign(-7.3, 2.2, "arrow", 180)
    L.sign(5.4, 1.6, "warning", size=0.6)
    L.tutor("tutor_saw_head", "tutor_saw_body", "pic_saw")
    # Sawdust drifting through the lower room.
    for x, y, sz, kind in ((-4.0, -3.0, 2.2, "LeftTop"), (0.5, -2.6, 2.6, "RightBottom"), (4.2, -3.2, 2.0, "LeftTop"),
                           (-1.5, -1.2, 1.8, "RightBottom")):
        L.smoke(x, y, sz, kind)
