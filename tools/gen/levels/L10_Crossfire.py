"""Crossfire: a turret hangs from the ceiling and another watches from the left wall; both track
the dummy and fire the moment they see him clear. He starts under a roof, where the barrels
follow him but cannot shoot. Right slides him along the floor to the far roof; up, through the
gap by the right wall, to the ceiling the turrets cannot bend to and the exit's block shades;
left along it into the exit. Stopping anywhere in the open gets him shot."""
from .builder import Look, XMAX, YMAX
from .mechanisms import cannon

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
MUSIC = "audio/crossfire_tune.wav"
LOOK = Look("#2a1a14", "#120a08", "#ff8a3d", "#3e2c26", "#b07a5a", "#8c6a40", "crosshair")
WALLS = "rust"  # the wall pack


def build(L):
    L.frame()
    # Roofs over the two corners of the floor, each with a lip that hides the corner from above.
    L.wall(-XMAX, -1.6, -3.8, -1.1, "RoofLeft")
    L.wall(-4.3, -2.6, -3.8, -1.6, "LipLeft")
    L.wall(3.8, -1.6, 6.3, -1.1, "RoofRight")
    L.wall(3.8, -2.6, 4.3, -1.6, "LipRight")
    cannon(L, 0.0, 3.9, rot=-90, limit=75, name="CeilingTurret")
    cannon(L, -7.8, 2.2, rot=0, limit=70, name="WallTurret")
    L.hero(-7.0, -3.4)
    # The exit stands on the face of a block hanging from the ceiling, out of the turret's reach.
    L.wall(2.2, 2.0, 2.8, YMAX, "Hanger")
    L.exit(4.15, 3.3, rot=-90, scale=1.3)
    L.sign(-6.0, 0.0, "warning")
    # Gun smoke hanging under the ceiling and round the wall turret.
    for x, y, s, kind in ((-1.4, 2.4, 2.2, "LeftTop"), (1.6, 2.8, 2.0, "RightBottom"), (-6.6, 1.4, 1.8, "LeftTop"),
                          (-3.2, 3.0, 1.6, "RightBottom")):
        L.smoke(x, y, s, kind)
