"""The generators of the game's committed content (scenes, templates, SVG art).

Run them through scripts/generate; each module here has generate(out) writing into an Output.
"""
