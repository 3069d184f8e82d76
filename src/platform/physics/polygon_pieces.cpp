/*
 * Turns an outline into convex, counter-clockwise pieces. convexPieces cleans the corners,
 * reverses a clockwise outline, then keeps a small convex one whole, fans out a larger one or
 * clips ears off a concave one; all three paths end in the same area filter. The winding has to be
 * settled before the convexity test and the ear clipping, because both take a positive cross
 * product as a left turn. pointInOutline stands apart and accepts either winding.
 */
#include "platform/physics/polygon_pieces.h"

#include <algorithm>
#include <cmath>

namespace fw::physics_detail {

namespace {
constexpr int kMaxCorners = 8;       // b2_maxPolygonVertices
constexpr float kWeld = 0.005f;      // Box2D welds corners closer than half its linear slop
constexpr float kMinArea = 1e-5f;    // Box2D rejects pieces of (nearly) no area

float cross(Vec2 o, Vec2 a, Vec2 b) { return Vec2::cross(a - o, b - o); }

// Drops repeated corners and corners on a straight line through their neighbours.
Outline clean(const Outline& in) {
  Outline p;
  for (Vec2 v : in)
    if (p.empty() || Vec2::distance(p.back(), v) > kWeld) p.push_back(v);
  while (p.size() > 1 && Vec2::distance(p.front(), p.back()) <= kWeld) p.pop_back();
  bool changed = true;
  while (changed && p.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
      Vec2 a = p[(i + p.size() - 1) % p.size()], b = p[i], c = p[(i + 1) % p.size()];
      float len = std::max(Vec2::distance(a, c), 1e-6f);
      // Twice the triangle's area over its base is the distance of b from the line a-c, so corners
      // less than 0.0005 off it go. If a and c coincide the cross product is 0 and the spike b
      // goes too.
      if (std::fabs(cross(a, b, c)) / len < kWeld * 0.1f) {
        p.erase(p.begin() + long(i));
        changed = true;
        break;
      }
    }
  }
  return p;
}

bool convex(const Outline& p) {
  for (size_t i = 0; i < p.size(); ++i)
    if (cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < 0) return false;
  return true;
}

bool inTriangle(Vec2 a, Vec2 b, Vec2 c, Vec2 q) {
  return cross(a, b, q) >= 0 && cross(b, c, q) >= 0 && cross(c, a, q) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon.
std::vector<Outline> triangulate(Outline p) {
  std::vector<Outline> out;
  size_t guard = p.size() * p.size() + 8;
  while (p.size() > 3 && guard-- > 0) {
    bool clipped = false;
    for (size_t i = 0; i < p.size(); ++i) {
      size_t ia = (i + p.size() - 1) % p.size(), ic = (i + 1) % p.size();
      Vec2 a = p[ia], b = p[i], c = p[ic];
      // A reflex or straight corner is no ear.
      if (cross(a, b, c) <= 0) continue;
      bool empty = true;
      for (size_t k = 0; k < p.size() && empty; ++k)
        if (k != ia && k != i && k != ic && inTriangle(a, b, c, p[k])) empty = false;
      if (!empty) continue;
      out.push_back({a, b, c});
      p.erase(p.begin() + long(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not simple: keep what was found
  }
  if (p.size() == 3 && cross(p[0], p[1], p[2]) > 0) out.push_back(p);
  return out;
}

}  // namespace

float signedArea(const Outline& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += Vec2::cross(p[i], p[(i + 1) % p.size()]);
  return a * 0.5f;
}

std::vector<Outline> convexPieces(Outline outline) {
  Outline p = clean(outline);
  if (p.size() < 3) return {};
  if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
  std::vector<Outline> pieces;
  if (convex(p)) {
    if (int(p.size()) <= kMaxCorners) {
      pieces.push_back(p);
    } else {
      // Fan from the first corner, consecutive pieces sharing an edge.
      size_t i = 1;
      while (i + 1 < p.size()) {
        // With 10 corners the first piece is p0 and p1 to p7 (8 corners), the second p0 and p7 to
        // p9.
        size_t end = std::min(i + kMaxCorners - 2, p.size() - 1);
        Outline piece{p[0]};
        for (size_t k = i; k <= end; ++k) piece.push_back(p[k]);
        pieces.push_back(piece);
        i = end;
      }
    }
  } else {
    pieces = triangulate(p);
  }
  std::erase_if(pieces, [](const Outline& q) { return q.size() < 3 || signedArea(q) < kMinArea; });
  return pieces;
}

bool pointInOutline(const Outline& p, Vec2 q) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    // Counting just one end of the edge as above makes a shared corner count once and skips level
    // edges, which would divide by zero below.
    if ((p[i].y > q.y) != (p[j].y > q.y)) {
      float x = p[j].x + (q.y - p[j].y) * (p[i].x - p[j].x) / (p[i].y - p[j].y);
      if (q.x < x) in = !in;
    }
  }
  return in;
}

}  // namespace fw::physics_detail
