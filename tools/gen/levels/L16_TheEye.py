"""The Eye: the laser eye floats in a sealed chamber in the middle of the lab, its cannons sweeping
beams round it. A corridor runs round the chamber; the beams reach into it only through three
windows: one over the floor's run, one in the right side and one under the ceiling's. Each bomb
waits beside the eye and flies into it on one turn: the left one on right, the one under it on up,
the right one on left. A control panel where a run starts stuns the eye and puts its lasers out
until a bomb hits and a moment after; so wait in the corner until the beams are back, then go:
right along the floor, up the right side, left along the ceiling. The data disk lies on the floor
under the eye, taken on the way to the first corner. The bomb under the eye is quick: it hits
before the climb reaches the right panel, so the beams keep sweeping there; watch one pass the
right window, then climb. Three hits and the eye falls apart. The captain's field moves only what
is near him, so he catches each bomb as he passes it."""
from .builder import Look
from .boss2_parts import bomb, eye_boss, panel

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
MUSIC = "audio/eye_tune.wav"
LOOK = Look("#1b1030", "#07040f", "#ff3b5c", "#2a2440", "#8a7ab8", "#6a5a8a", "eye")

# The chamber's walls: inner faces at x = +-5.7 and y = +-2.1, 0.3 thick.
CX, CY, CT = 5.7, 2.1, 0.3
WINDOW_BOTTOM = (-3.0, -1.5)  # x
WINDOW_TOP = (-4.5, -3.0)     # x
WINDOW_RIGHT = (-1.0, -0.2)   # y, under the right cradle
CRADLE_Y = 0.7  # a little above the eye's middle: a bomb that sinks on its way still hits


def cradle(L, x0, x1, name):
    """A bomb's cradle against a side of the chamber: a floor and a roof, open toward the eye."""
    L.wall(x0, CRADLE_Y - 0.75, x1, CRADLE_Y - 0.45, f"{name}Floor")
    L.wall(x0, CRADLE_Y + 0.45, x1, CRADLE_Y + 0.75, f"{name}Roof")


def build(L):
    L.frame()
    # The chamber round the eye, with a window in each side the dummy passes.
    L.wall(-CX - CT, -CY - CT, WINDOW_BOTTOM[0], -CY, "ChamberFloorLeft")
    L.wall(WINDOW_BOTTOM[1], -CY - CT, CX + CT, -CY, "ChamberFloorRight")
    L.wall(-CX - CT, CY, WINDOW_TOP[0], CY + CT, "ChamberRoofLeft")
    L.wall(WINDOW_TOP[1], CY, CX + CT, CY + CT, "ChamberRoofRight")
    L.wall(-CX - CT, -CY, -CX, CY, "ChamberLeft")
    L.wall(CX, -CY, CX + CT, WINDOW_RIGHT[0], "ChamberRightLow")
    L.wall(CX, WINDOW_RIGHT[1], CX + CT, CY, "ChamberRightHigh")

    # Bombs: one in a cradle on each side (thrown by right and by left), one between two posts
    # under the eye (thrown by up).
    cradle(L, -CX, -CX + 1.1, "LeftCradle")
    cradle(L, CX - 1.1, CX, "RightCradle")
    L.wall(-0.75, -CY, -0.55, -CY + 0.7, "PostLeft")
    L.wall(0.55, -CY, 0.75, -CY + 0.7, "PostRight")
    bomb(L, -CX + 0.5, CRADLE_Y, "BombRight")
    bomb(L, 0.0, -CY + 0.35, "BombUp")
    bomb(L, CX - 0.5, CRADLE_Y, "BombLeft")

    eye_boss(L, 0.0, 0.0, ["PanelFloor", "PanelRight", "PanelCeiling"], "DataDisk",
             stay=[(0.0, 0.0), (-0.7, 0.0), (0.7, 0.0)])
    # The checkpoint after each hit: lives, lit panels, bombs left, the dummy's place and gravity.
    L.manager_components.append({"type": "SaverBoss2", "boss": {"ref": "Eye"}, "disk": {"ref": "DataDisk"},
                                 "bombs": [{"ref": "BombRight"}, {"ref": "BombUp"}, {"ref": "BombLeft"}]})

    # The corridor: a panel where each run starts, the data disk on the floor under the eye.
    panel(L, -5.4, -3.75, name="PanelFloor")
    panel(L, 7.4, -1.2, name="PanelRight")
    panel(L, -2.0, 3.75, name="PanelCeiling")
    L.objects.append({"template": "objects/DataDisk", "name": "DataDisk", "active": False, "position": [-0.3, -3.45, 0.2]})

    # A housing fills the top right corner, so the dummy waits there in sight, under it.
    L.wall(7.0, 3.3, 8.4, 4.5, "CornerHousing")
    L.hero(-7.6, -3.7)
    L.sign(-2.25, -3.0, "warning", size=0.5)
    L.sign(-3.75, 2.75, "warning", size=0.5)
    L.sign(6.45, sum(WINDOW_RIGHT) / 2, "warning", size=0.5)
    L.tutor("tutor_eye_head", "tutor_eye_body", "pic_eye")
    L.sign(-4.3, -3.6, "arrow", 0, size=0.6)
    L.sign(7.9, -2.7, "arrow", 90, size=0.5)
    L.sign(4.5, 3.6, "arrow", 180, size=0.6)
