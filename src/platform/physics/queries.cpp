#include "platform/physics/physics_internal.h"

#include <algorithm>

namespace fw {

// Ray casts and overlap tests.

namespace {
struct RayCollector : b2RayCastCallback {
  uint32_t mask;
  bool hitTriggers;
  bool all;
  // With a filter: every fixture is listed as for `all`, but the ray is cut `margin` (a fraction
  // of it) past the nearest accepted one. A fixture's fraction does not depend on the cut, and
  // one beyond it lies farther than the nearest accepted hit by far more than the refined
  // distances can differ from the rough ones, so the list up to that hit is the full one's.
  const std::function<bool(const Collider&)>* accept = nullptr;
  float margin = 0;
  float cut = 1;
  struct Hit {
    b2Fixture* f;
    float fraction;
  };
  std::vector<Hit> hits;
  float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
    auto* ci = reinterpret_cast<Collider::Impl*>(f->GetUserData().pointer);
    if (!ci || !ci->owner->isAlive()) return -1;
    if (f->IsSensor() && !hitTriggers) return -1;
    int layer = ci->owner->gameObject().layer();
    if (layer < 0 || layer >= 32 || !(mask & (1u << layer))) return -1;
    hits.push_back({f, fraction});
    if (accept) {
      if ((*accept)(*ci->owner)) cut = std::min(cut, fraction + margin);
      return cut;
    }
    return all ? 1.0f : fraction;
  }
};

// The exact hit on one fixture, cast again over a short ray so huge ray lengths lose no precision.
bool refine(b2Fixture* f, Vec2 origin, Vec2 dir, float roughDistance, RaycastHit& out) {
  b2RayCastInput in;
  in.p1 = toB2(origin);
  in.p2 = toB2(origin + dir * (roughDistance + 1.0f));
  in.maxFraction = 1;
  float len = roughDistance + 1.0f;
  bool found = false;
  float best = 2;
  for (int child = 0; child < f->GetShape()->GetChildCount(); ++child) {
    b2RayCastOutput o;
    if (f->RayCast(&o, in, child) && o.fraction < best) {
      best = o.fraction;
      out.normal = fromB2(o.normal);
      found = true;
    }
  }
  if (!found) return false;
  out.distance = best * len;
  out.point = origin + dir * out.distance;
  return true;
}

std::vector<RaycastHit> castRay(PhysicsWorld::Impl& w, Vec2 origin, Vec2 direction, float distance, uint32_t mask,
                                bool hitTriggers, bool all,
                                const std::function<bool(const Collider&)>* accept = nullptr) {
  std::vector<RaycastHit> out;
  Vec2 dir = direction.normalized();
  if (dir == Vec2{} || !(distance > 0)) return out;
  RayCollector rc;
  rc.mask = mask;
  rc.hitTriggers = hitTriggers;
  rc.all = all;
  if (accept) {
    rc.accept = accept;
    rc.margin = 1.0f / distance;  // one metre
  }
  w.world.RayCast(&rc, toB2(origin), toB2(origin + dir * distance));
  struct Found {
    RaycastHit hit;
    uint32_t id;
  };
  std::vector<Found> found;
  for (auto& h : rc.hits) {
    if (accept && h.fraction > rc.cut) continue;  // listed before the cut came down: beyond it
    auto* ci = reinterpret_cast<Collider::Impl*>(h.f->GetUserData().pointer);
    RaycastHit hit;
    hit.collider = ci->owner;
    float rough = h.fraction * distance;
    if (!refine(h.f, origin, dir, rough, hit)) {
      hit.distance = rough;
      hit.point = origin + dir * rough;
    }
    if (hit.distance > distance) continue;
    // One hit per collider (the nearest of its pieces).
    auto same = std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.id == ci->id; });
    if (same == found.end()) found.push_back({hit, ci->id});
    else if (hit.distance < same->hit.distance) same->hit = hit;
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.hit.distance != b.hit.distance ? a.hit.distance < b.hit.distance : a.id < b.id;
  });
  if (accept) {
    for (auto& f : found)
      if ((*accept)(*f.hit.collider)) return {f.hit};
    return out;
  }
  if (!all && found.size() > 1) found.resize(1);
  for (auto& f : found) out.push_back(f.hit);
  return out;
}

struct OverlapQuery : b2QueryCallback {
  std::vector<b2Fixture*> found;
  bool ReportFixture(b2Fixture* f) override {
    found.push_back(f);
    return true;
  }
};
}  // namespace

RaycastHit PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask, bool hitTriggers) {
  auto hits = castRay(*impl_, origin, direction, distance, layerMask, hitTriggers, false);
  return hits.empty() ? RaycastHit{} : hits.front();
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask,
                                                 bool hitTriggers) {
  return castRay(*impl_, origin, direction, distance, layerMask, hitTriggers, true);
}

RaycastHit PhysicsWorld::raycastFirst(Vec2 origin, Vec2 direction, const std::function<bool(const Collider&)>& accept,
                                      float distance, uint32_t layerMask, bool hitTriggers) {
  if (!accept) return {};
  auto hits = castRay(*impl_, origin, direction, distance, layerMask, hitTriggers, true, &accept);
  return hits.empty() ? RaycastHit{} : hits.front();
}

std::vector<Collider*> PhysicsWorld::overlapCircle(Vec2 centre, float radius, uint32_t layerMask) {
  std::vector<Collider*> out;
  if (!(radius > 0)) return out;
  OverlapQuery q;
  b2AABB box;
  box.lowerBound = toB2(centre - Vec2{radius, radius});
  box.upperBound = toB2(centre + Vec2{radius, radius});
  impl_->world.QueryAABB(&q, box);
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform at(toB2(centre), b2Rot(0));
  std::vector<std::pair<uint32_t, Collider*>> hits;
  for (b2Fixture* f : q.found) {
    auto* ci = reinterpret_cast<Collider::Impl*>(f->GetUserData().pointer);
    if (!ci || !ci->owner->isAlive()) continue;
    int layer = ci->owner->gameObject().layer();
    if (layer < 0 || layer >= 32 || !(layerMask & (1u << layer))) continue;
    if (std::any_of(hits.begin(), hits.end(), [&](auto& h) { return h.first == ci->id; })) continue;
    bool touch = false;
    for (int child = 0; child < f->GetShape()->GetChildCount() && !touch; ++child)
      touch = b2TestOverlap(&circle, 0, f->GetShape(), child, at, f->GetBody()->GetTransform());
    if (touch) hits.emplace_back(ci->id, ci->owner);
  }
  std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& h : hits) out.push_back(h.second);
  return out;
}

}  // namespace fw
