"""Runs the content generators: into assets/ by default, into another root with --out, or
into a temporary folder compared with the committed files with --check."""
import argparse
import filecmp
import os
import subprocess
import sys
import tempfile

from . import ambient, comics, heroes, levels, walls
from .output import Output

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(REPO, "assets")

# Each writes paths relative to the output root, which stands for assets/.
GENERATORS = {"levels": levels.generate, "comics": comics.generate, "heroes": heroes.generate,
              "walls": walls.generate, "ambient": ambient.generate}


def run(root, names):
    out = Output(root)
    for name in names:
        GENERATORS[name](out)
    return out.written


def check(names):
    """Regenerates into a temporary folder; returns the committed files that differ from it."""
    with tempfile.TemporaryDirectory(prefix="fallwise-gen-") as tmp:
        written = run(tmp, names)
        bad = []
        for rel in sorted(set(written)):
            committed = os.path.join(ASSETS, rel)
            if not os.path.exists(committed):
                bad.append(f"assets/{rel}: made by the generator but not committed")
            elif not filecmp.cmp(os.path.join(tmp, rel), committed, shallow=False):
                bad.append(f"assets/{rel}: differs from what the generator makes")
        return written, bad


def main(argv=None):
    ap = argparse.ArgumentParser(prog="generate", description=__doc__)
    ap.add_argument("--out", help="output root standing for assets/ (default: the repository's assets/)")
    ap.add_argument("--check", action="store_true",
                    help="write nothing; fail naming every committed file that differs from the generators")
    ap.add_argument("--only", action="append", choices=sorted(GENERATORS), help="run only this generator (repeatable)")
    ap.add_argument("--audio", action="store_true",
                    help="also make the music and sounds (needs sox; not part of --check, sox's output varies by version)")
    args = ap.parse_args(argv)
    names = args.only or list(GENERATORS)
    if args.check:
        written, bad = check(names)
        for line in bad:
            print(line, file=sys.stderr)
        if bad:
            print(f"generate --check: {len(bad)} of {len(set(written))} generated files differ; "
                  "edit the generator under tools/gen/ and run scripts/generate", file=sys.stderr)
            return 1
        print(f"generate --check: all {len(set(written))} generated files match")
        return 0
    root = args.out or ASSETS
    written = run(root, names)
    print(f"generate: wrote {len(written)} files into {root}")
    if args.audio:
        subprocess.run([os.path.join(HERE, "audio.sh"), os.path.join(root, "audio")], check=True)
    return 0
