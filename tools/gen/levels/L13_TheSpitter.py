"""The Spitter: the first boss, a face set into a hole in the floor that spits glowing globs
sideways along the floor, from both cheeks, faster with every hit. Only goo hurts it: a blob
waits on a shelf in the top right. Up and right to the corner, where the blob sticks to the dummy;
left along the ceiling to the spike that stops him over the face; down onto it. The hit throws him
back up, the face shows a data disk and the next blob drops onto the shelf. Three hits break the
face open, and he falls through it into the exit below. The floor is where the globs fly: watch
the cheeks light up, and leave it before they fire. The tunnel's roof stops short of the right
wall, so a drop from the disk there lands on the floor away from the face."""
from .builder import Look, XMAX, YMAX
from .bosses import arrow, data_disk, spawner, spitter

# background top, background bottom (also the camera's colour), accent, wall fill, wall rim, crate, motif
MUSIC = "audio/spitter_tune.wav"
LOOK = Look("#2a1636", "#120818", "#ff5aa8", "#3a2a4a", "#9a7ab8", "#7a5a8a", "spitter")


def build(L):
    L.tutor("tutor_spitter_head", "tutor_spitter_body", "pic_spitter")
    L.frame()
    # Two floor blocks with a shallow shaft between them; the face plugs the shaft, and the exit
    # waits behind the face for it to sink away.
    L.wall(-XMAX, -YMAX, -1.3, -1.6, "FloorLeft")
    L.wall(1.3, -YMAX, XMAX, -1.6, "FloorRight")
    L.wall(-1.3, -YMAX, 1.3, -2.9, "ShaftFloor")
    L.objects.append({"template": "objects/Exit", "name": "Exit", "position": [0.0, -1.35, 0.3], "scale": 1.4})
    spitter(L, 0.0, -1.3, "DataDisk", "Arrow")
    # The spike that stops a slide along the ceiling above the face.
    L.wall(-1.2, 0.6, -0.6, YMAX, "Spike")
    # A low roof under the ceiling on the right makes a tunnel; the blobs float in it, so a
    # slide along the ceiling through it picks one up. A gap at its far end is a way down.
    L.wall(2.0, 2.0, XMAX - 1.0, 2.3, "Tunnel")
    spawner(L, 4.4, 3.4, template="bosses/FloatingGoo", name="GooSpawn")
    data_disk(L, 6.5, 3.0)
    # The disk keeps the fight: the boss's lives, the dummy's place and the gravity side.
    L.manager_components.append({"type": "SaverBoss1", "boss": {"ref": "Spitter"}, "disk": {"ref": "DataDisk"}})
    arrow(L, 0.4, 1.4)
    L.hero(7.0, 3.2)
    L.sign(-5.0, 2.5, "warning")
