"""Conveyor: the view slides right on its own and a crusher follows at its left edge. The belt
along the floor carries everything that lands on it left, into the crusher; ahead of the field's
front, crates hang still until the front reaches them. The dummy starts on a shelf and watches
the first crates ride to the crusher. Right flies him along with the front (it pushes back
whatever gets ahead of it), up under the ceiling; a wall hanging from the ceiling stops him, so
down onto the step at its foot, and right again under it; a ramp lifts him on over the garage. The exit stands in a garage that opens to the right only: fly past it, drop
onto the belt, and the belt that kills everything else carries him home."""
from .builder import Look, T, YMAX
from .conveyor_parts import crusher, field, loose_crate, moving_camera, ramp, section
from . import conveyor_parts

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
MUSIC = "audio/conveyor_tune.wav"
LOOK = Look("#2b2b1c", "#10100a", "#ffd23f", "#3b3a2c", "#a89a5c", "#9c7440", "conveyor")
WALLS = "rust"  # the wall pack

SPEED = 1.0        # the view's scroll, units per second
FRONT = 7.0        # the field's front, ahead of the view's centre
END = 38.0         # the last wall's face
GARAGE = (22.0, 26.6)  # the exit's garage: its back wall's face and its open side
FLOOR = -YMAX


def ART(look):
    return {"belt.svg": conveyor_parts.belt_svg(look), "front.svg": conveyor_parts.front_svg(look),
            "crusher.svg": conveyor_parts.crusher_svg(look)}


def build(L):
    moving_camera(L, SPEED, max_shift=END - 8.0)
    L.manager_components.append({"type": "SaverConveer", "disk": {"ref": "Hanger/DataDisk"}})
    # Floor and ceiling in sections of four units, each shown only near the view.
    for x in range(-12, int(END), 4):
        with section(L, x + 2):
            L.wall(x, FLOOR - T, x + 4, FLOOR)
            L.wall(x, YMAX, x + 4, YMAX + T)
    with section(L, END + 1, "EndWall"):
        L.wall(END, FLOOR, END + T, YMAX)
        L.wall(END, FLOOR - T, END + 4, FLOOR)
        L.wall(END, YMAX, END + 4, YMAX + T)

    # The start: a shelf above the belt, safe for as long as it takes the crusher to get there.
    with section(L, 2, "Start"):
        L.wall(-2.0, 0.0, 6.0, 0.45, "StartShelf")
        L.sign(4.6, 2.2, "arrow")
    L.hero(1.0, 1.5)
    # Crates just ahead of the front and low down: they wait, drop onto the belt in the first
    # seconds and ride it to the crusher while the dummy looks on.
    for x, y in ((7.8, -3.1), (8.8, -2.4), (9.8, -3.3)):
        loose_crate(L, x, y)

    # A wall hanging from the ceiling stops a flight along the front up there; down drops the
    # dummy onto the step at its foot, clear of the belt, and right takes him under it.
    with section(L, 14.0, "Hanger"):
        L.wall(15.0, -0.8, 16.0, YMAX, "HangerWall")
        L.wall(12.0, -3.4, 16.0, -3.0, "Step")
        L.sign(14.0, -2.2, "arrow", size=0.6)
        L.sign(15.5, -0.9, "warning", size=0.6)
        # Landing on the step halfway through keeps a checkpoint.
        L.disk(13.4, -2.45)

    # A ramp that lifts a low flight over the garage.
    with section(L, 19.0, "Ramp"):
        ramp(L, 17.0, -3.1, 21.2, 0.4, name="RampWall")

    # The garage with the exit, open only to the right, on the belt.
    with section(L, sum(GARAGE) / 2, "Garage"):
        L.wall(GARAGE[0] - 0.4, FLOOR, GARAGE[0], -1.2, "GarageBack")
        L.wall(GARAGE[0] - 0.4, -1.6, GARAGE[1], -1.2, "GarageRoof")
        L.sign(GARAGE[1] - 0.8, -0.6, "arrow", rot=180, size=0.6)
    # Across the middle of the garage: the belt carries him through it, whatever went in before.
    L.exit(GARAGE[0] + 2.6, FLOOR + 1.25)

    field(L, FRONT, FLOOR, SPEED)
    crusher(L, -8.0)
    L.tutor("tutor_belt_head", "tutor_belt_body", "pic_belt")
