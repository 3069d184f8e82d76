"""Ambient pieces shared by the levels: the star of the star fields (its template and art) and the
smoke puff."""
import json


def star_svg():
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n'
            '<defs><radialGradient id="h"><stop offset="0" stop-color="#ffffff" stop-opacity="0.9"/>'
            '<stop offset="0.25" stop-color="#cfe8ff" stop-opacity="0.45"/>'
            '<stop offset="1" stop-color="#cfe8ff" stop-opacity="0"/></radialGradient></defs>\n'
            '<circle cx="32" cy="32" r="30" fill="url(#h)"/>\n'
            '<path d="M 32 4 Q 35 29 60 32 Q 35 35 32 60 Q 29 35 4 32 Q 29 29 32 4 Z" fill="#ffffff" fill-opacity="0.9"/>\n'
            '<circle cx="32" cy="32" r="4" fill="#ffffff"/>\n</svg>\n')


def puff_svg():
    blobs = [(50, 58, 30), (80, 48, 34), (112, 60, 28), (70, 72, 26), (98, 76, 24)]
    body = "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="url(#p)"/>' for x, y, r in blobs)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="160" height="120" viewBox="0 0 160 120">\n'
            '<defs><radialGradient id="p"><stop offset="0" stop-color="#e8eef2" stop-opacity="0.55"/>'
            '<stop offset="0.6" stop-color="#c8d2da" stop-opacity="0.3"/>'
            '<stop offset="1" stop-color="#c8d2da" stop-opacity="0"/></radialGradient></defs>\n'
            f'{body}\n</svg>\n')


STAR_TEMPLATE = {"root": {"name": "Star", "layer": "Stars", "components": [
    {"type": "SpriteRenderer", "sprite": "sprites/effects/star.svg", "size": [1, 1]},
    {"type": "Star"}]}}


def generate(out):
    out.write("sprites/effects/star.svg", star_svg())
    out.write("sprites/effects/smoke_puff.svg", puff_svg())
    out.write("templates/effects/Star.json", json.dumps(STAR_TEMPLATE, indent=1) + "\n")
