"""Heartbeat: a gravity well beats in front of the tunnel to the exit, whose mouth is lined with
dead space above and below; sliding there along a wall kills, and the stops on the ceiling and
the floor keep the dummy from the tunnel's lips. The well is the way in: up, and right along the
ceiling into the pocket above the well, then down while it beats. It catches him and holds him
on its rim; turn gravity toward the tunnel while held, and when the beat fades he falls straight
in. Missed the beat? He lands on the shelf below the well: up again, and the well catches him
from below."""
from .builder import Look, XMAX, YMAX

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
MUSIC = "audio/heartbeat_tune.wav"
LOOK = Look("#2a1030", "#120614", "#ff4fa0", "#3f2446", "#a0609c", "#a4704a", "heartbeat")
WALLS = "plum"  # the wall pack

WELL = (2.4, -0.9)
TOP, BOTTOM = 0.9, -2.7  # the tunnel's mouth: a held dummy falls in clear of both lips


def pulsar(L, x, y, name, **fields):
    L.objects.append({"template": "objects/Pulsar", "name": name, "position": [x, y],
                      "overrides": [{"path": ".", "type": "Pulsar", **fields}]})


def build(L):
    L.frame()
    wx, wy = WELL
    # The tunnel: two blocks on the right wall with dead space on their faces.
    L.wall(5.0, TOP, XMAX, YMAX, "UpperBlock")
    L.wall(5.0, -YMAX, XMAX, BOTTOM, "LowerBlock")
    L.dead(4.7, TOP, 5.0, YMAX)
    L.dead(4.7, -YMAX, 5.0, BOTTOM)
    # Stops on the ceiling and the floor just past the well: the pocket above it to drop from, and
    # below it a shelf to land on after a missed beat (and to go up again from). The shelf roofs
    # the floor lane, so a dummy slid along the floor is never lifted by the well.
    L.wall(wx + 1.1, TOP, wx + 1.5, YMAX, "CeilingStop")
    L.wall(wx - 1.4, -2.9, wx + 1.5, -2.6, "Shelf")
    L.wall(wx + 1.1, -YMAX, wx + 1.5, -2.9, "FloorStop")
    pulsar(L, wx, wy, "Well", timeBefore=3.5, timeToUp=1.0, activeTime=3.0, returnTime=1.2,
           returnFromKickTime=0.5, timeAfter=0.3, forceAtMax=90, returnKick=0,
           maxDistortion=0.75, minDistortion=0.75)
    L.hero(-6.5, -3.4)
    L.exit(7.5, (TOP + BOTTOM) / 2, rot=90, scale=1.4)
    L.sign(-6.5, 1.0, "arrow", 90)
    L.sign(-2.0, 3.6, "arrow")
    L.sign(4.85, 2.6, "warning", size=0.6)
    L.tutor("tutor_pulsar_head", "tutor_pulsar_body", "pic_pulsar")
