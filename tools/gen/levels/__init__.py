"""The production levels, one file each: LNN_Name.py beside this one makes the level whose
catalogue entry is LNN_Name (scenes/LevelsProduction/LNN_Name.json and sprites/levels/LNN_Name/).

A level file holds LOOK (a builder.Look: its colours and background motif), optionally START
(the gravity it starts with, "Down" unless set), ART (a function of the look answering the
level's own pictures, {file name: SVG text}), MUSIC (its tune under assets/, the game tune
unless set) and WALLS (its wall pack, one of walls.PACK_ORDER, "steel" unless set), and build(L),
which places everything on the
Level L it is given. To add a level, add such a file; shared pieces (a new object, a new
background motif) go into builder.py.
"""
import importlib
import os
import re

from .builder import Level, write_art

HERE = os.path.dirname(os.path.abspath(__file__))


def entries():
    """Every level file's entry name, in order."""
    return sorted(f[:-3] for f in os.listdir(HERE) if re.fullmatch(r"L\d\d_\w+\.py", f))


def generate(out):
    for entry in entries():
        level = importlib.import_module(f"{__name__}.{entry}")
        write_art(out, entry, level.LOOK)
        # A level's own pictures: ART(look) answers {file name: SVG text}.
        for name, text in getattr(level, "ART", lambda look: {})(level.LOOK).items():
            out.write(f"sprites/levels/{entry}/{name}", text)
        L = Level(entry, level.LOOK.bottom, start=getattr(level, "START", "Down"),
                  music=getattr(level, "MUSIC", "audio/game_tune.wav"))
        L.wall_pack = getattr(level, "WALLS", "steel")
        level.build(L)
        L.save(out)
