/*
 * Turns Collider components into Box2D fixtures, and answers point and bounds queries from the
 * Transform alone. buildShapes snapshots the settings and the placement relative to the owning
 * Rigidbody, turns them into outlines, and attaches the fixtures to that body or, without one, to
 * a static body of the collider's own. Scale and offset are baked into the fixtures, so
 * syncCollider compares the snapshots with the present state and rebuilds on a difference. When
 * fixtures join or leave a living Rigidbody, applyMass restores its mass.
 */
#include "platform/physics/physics_internal.h"

#include <algorithm>
#include <cmath>

namespace fw {

// ---- the world's side of colliders

ShapeSettings PhysicsWorld::Impl::settingsOf(const Collider& c) {
  ShapeSettings s;
  if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
    s.kind = ShapeKind::Box;
    s.size = b->size;
  } else if (auto* ci = dynamic_cast<const CircleCollider*>(&c)) {
    s.kind = ShapeKind::Circle;
    s.radius = ci->radius;
  } else if (auto* p = dynamic_cast<const PolygonCollider*>(&c)) {
    s.kind = ShapeKind::Polygon;
    s.points = p->points;
  }
  s.offset = c.offset;
  s.trigger = c.isTrigger;
  s.material = c.material;
  s.density = c.density;
  return s;
}

bool PhysicsWorld::Impl::sameSettings(const Collider& c, const ShapeSettings& s) {
  if (c.offset != s.offset || c.isTrigger != s.trigger || c.density != s.density ||
      c.material.friction != s.material.friction || c.material.bounciness != s.material.bounciness)
    return false;
  // The static casts rely on s having been taken from this same collider by settingsOf, so that
  // kind matches the real type.
  switch (s.kind) {
    case ShapeKind::Box: return static_cast<const BoxCollider&>(c).size == s.size;
    case ShapeKind::Circle: return static_cast<const CircleCollider&>(c).radius == s.radius;
    case ShapeKind::Polygon: return static_cast<const PolygonCollider&>(c).points == s.points;
  }
  return false;
}

Placement PhysicsWorld::Impl::placementOf(const Collider& c) {
  Placement pl;
  const Transform& t = c.transform();
  Vec3 s = t.lossyScale();
  pl.scale = {s.x, s.y};
  pl.body = c.getComponentInParent<Rigidbody>();
  // On the body's own object the two poses coincide and the relative part keeps its defaults.
  // Otherwise the offset is turned into the body's frame: with the body at (2, 0) turned by 90 and
  // the collider at (2, 3), the difference (0, 3) becomes (3, 0).
  if (pl.body && &pl.body->gameObject() != &c.gameObject()) {
    const Transform& bt = pl.body->transform();
    float br = bt.rotation();
    pl.relPos = (t.position().xy() - bt.position().xy()).rotated(-br);
    pl.relAngle = t.rotation() - br;
  }
  return pl;
}

// Returns convex pieces in the host body's space; a circle comes back through the two pointers
// instead. No pieces and a radius of 0 mean there is nothing to build, as for a shape thinner than
// kMinExtent.
std::vector<Outline> PhysicsWorld::Impl::outlines(const ShapeSettings& s, const Placement& pl, b2Vec2* circleCentre,
                                     float* circleRadius) {
  // The order is scale, rotate, then shift: (1, 0) with scale 2, angle 90 and relPos (5, 0) goes
  // to (2, 0), (0, 2) and finally (5, 2).
  auto place = [&](Vec2 p) { return Vec2{p.x * pl.scale.x, p.y * pl.scale.y}.rotated(pl.relAngle) + pl.relPos; };
  std::vector<Outline> out;
  *circleRadius = 0;
  switch (s.kind) {
    case ShapeKind::Box: {
      // Absolute values keep the half extents positive under a mirroring scale, so the corners
      // still run counter-clockwise; the offset does follow the mirroring.
      float hx = std::fabs(s.size.x * pl.scale.x) * 0.5f, hy = std::fabs(s.size.y * pl.scale.y) * 0.5f;
      if (hx < kMinExtent || hy < kMinExtent) break;
      Vec2 c = place(s.offset);
      Vec2 ax = Vec2{hx, 0}.rotated(pl.relAngle), ay = Vec2{0, hy}.rotated(pl.relAngle);
      out.push_back({c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay});
      break;
    }
    case ShapeKind::Circle: {
      // A circle stays a circle under uneven scale and takes the larger axis: radius 0.5 with
      // scale (2, -3) gives 1.5.
      float r = std::fabs(s.radius) * std::max(std::fabs(pl.scale.x), std::fabs(pl.scale.y));
      if (r < kMinExtent) break;
      *circleCentre = toB2(place(s.offset));
      *circleRadius = r;
      break;
    }
    case ShapeKind::Polygon: {
      Outline o;
      for (Vec2 p : s.points) o.push_back(place(p + s.offset));
      // Box2D polygons must be convex, so a concave outline is split into several fixtures.
      out = physics_detail::convexPieces(o);
      break;
    }
  }
  return out;
}

void PhysicsWorld::Impl::teardownShapes(Collider::Impl& ci) {
  // Fixtures sit either on the Rigidbody's body or on the collider's own static body, and must be
  // destroyed through the one that holds them.
  b2Body* host = ci.body ? ci.body->body : ci.staticBody;
  if (host)
    for (b2Fixture* f : ci.fixtures) host->DestroyFixture(f);
  ci.fixtures.clear();
  if (ci.body) {
    std::erase(ci.body->colliders, &ci);
    Rigidbody::Impl* old = ci.body;
    ci.body = nullptr;
    // Removing fixtures makes Box2D recompute the mass from those left. A body whose owner is
    // dying is skipped, as it is about to go.
    if (old->body && old->owner->isAlive()) applyMass(*old);
  }
  if (ci.staticBody) {
    world.DestroyBody(ci.staticBody);
    ci.staticBody = nullptr;
  }
}

void PhysicsWorld::Impl::registerCollider(Collider::Impl& ci) {
  if (ci.registered) return;
  ci.world = this;
  ci.registered = true;
  // The id is given once and survives unregistering, so a collider switched off and on keeps its
  // number.
  if (ci.id == 0) ci.id = nextColliderId++;
  colliders.push_back(&ci);
}

void PhysicsWorld::Impl::unregisterCollider(Collider::Impl& ci) {
  // Harmless when repeated: disabling, destroying and the destructor may each come here, and a
  // second pass finds nothing left to remove.
  teardownShapes(ci);
  if (!ci.registered) return;
  ci.registered = false;
  std::erase(colliders, &ci);
}

void PhysicsWorld::Impl::buildShapes(Collider::Impl& ci) {
  // Old fixtures go before the activity test, so a rebuild of an inactive collider leaves it
  // without shapes.
  teardownShapes(ci);
  stayHeard = true;
  Collider& c = *ci.owner;
  if (!c.isAlive() || !c.isActiveAndEnabled()) return;
  // Registered even if the outline turns out empty, so adoptBelow still considers the collider.
  registerCollider(ci);
  Transform& t = c.transform();
  ci.settings = settingsOf(c);
  ci.placement = placementOf(c);
  ci.stamp = t.changeStamp();
  ci.layer = c.gameObject().layer();
  b2Body* host;
  if (ci.placement.body) {
    // The Rigidbody may not have been enabled yet; its body is then created here, so the order in
    // which components start does not matter.
    Rigidbody::Impl* r = ensureBody(*ci.placement.body);
    if (!r) return;
    ci.body = r;
    r->colliders.push_back(&ci);
    host = r->body;
  } else {
    b2BodyDef d;
    d.type = b2_staticBody;
    Vec3 p = t.position();
    d.position = {p.x, p.y};
    d.angle = t.rotation() * kDeg2Rad;
    ci.staticBody = world.CreateBody(&d);
    host = ci.staticBody;
  }
  b2FixtureDef fd;
  // Negative values are raised to 0 for Box2D alone. The snapshot keeps the raw ones, or
  // sameSettings would report a change again and again.
  fd.density = std::max(0.0f, ci.settings.density);
  fd.friction = std::max(0.0f, ci.settings.material.friction);
  fd.restitution = std::max(0.0f, ci.settings.material.bounciness);
  fd.isSensor = ci.settings.trigger;
  // A raw pointer back to the collider: the fixtures must be gone before the Impl is, which the
  // destructor ensures through unregisterCollider.
  fd.userData.pointer = reinterpret_cast<uintptr_t>(&ci);
  b2Vec2 cc;
  float cr;
  std::vector<Outline> pieces = outlines(ci.settings, ci.placement, &cc, &cr);
  // cc is written only for a circle large enough to build, so it must not be read when cr is 0.
  if (cr > 0) {
    b2CircleShape s;
    s.m_p = cc;
    s.m_radius = cr;
    fd.shape = &s;
    ci.fixtures.push_back(host->CreateFixture(&fd));
  }
  for (auto& piece : pieces) {
    b2PolygonShape s;
    if (ci.settings.kind == ShapeKind::Box) {
      // Corners 0, 1, 3 give the half extents and the centre; SetAsBox keeps Box2D's own order.
      Vec2 ex = (piece[1] - piece[0]) * 0.5f, ey = (piece[3] - piece[0]) * 0.5f;
      Vec2 c = piece[0] + ex + ey;
      s.SetAsBox(ex.length(), ey.length(), toB2(c), ci.placement.relAngle * kDeg2Rad);
    } else {
      // convexPieces must keep its pieces within b2_maxPolygonVertices, the size of this array.
      b2Vec2 v[b2_maxPolygonVertices];
      int n = 0;
      for (Vec2 p : piece) v[n++] = toB2(p);
      s.Set(v, n);
    }
    fd.shape = &s;
    ci.fixtures.push_back(host->CreateFixture(&fd));
  }
  // Creating a fixture with density makes Box2D recompute the body's mass, so the component's mass
  // is put back once the last piece is attached.
  if (ci.body) applyMass(*ci.body);
}

void PhysicsWorld::Impl::syncCollider(Collider::Impl& ci) {
  Collider& c = *ci.owner;
  Transform& t = c.transform();
  // The stamp is a cheap test that spares an unmoved collider the walk up the tree in placementOf.
  bool moved = t.changeStamp() != ci.stamp;
  bool rebuild = !sameSettings(c, ci.settings);
  if (!rebuild && moved) {
    Placement pl = placementOf(c);
    // Placement is relative to the body, so a collider on the body's own object gives the same one
    // wherever the body goes. For a static collider it holds just the scale, so a plain move is
    // left to the code below.
    rebuild = !(pl == ci.placement);
  }
  if (rebuild) {
    buildShapes(ci);
    return;
  }
  if (moved) {
    ci.stamp = t.changeStamp();
    if (ci.staticBody) {
      Vec3 p = t.position();
      ci.staticBody->SetTransform({p.x, p.y}, t.rotation() * kDeg2Rad);
      // Bodies asleep on the moved collider must notice that their support has shifted.
      wakeTouching(ci.staticBody);
    }
  }
  int layer = c.gameObject().layer();
  if (layer != ci.layer) {
    ci.layer = layer;
    // Box2D keeps its contacts until told to filter again; without this, pairs already touching
    // would go on under the old layer.
    for (b2Fixture* f : ci.fixtures) f->Refilter();
  }
}

void PhysicsWorld::Impl::adoptBelow(Rigidbody& rb) {
  for (Collider* c : rb.gameObject().getComponentsInChildren<Collider>()) {
    Collider::Impl& ci = *c->impl();
    // Disabled colliders are left out, as onEnable looks up their owner anyway.
    if (!ci.registered) continue;
    Rigidbody* now = c->getComponentInParent<Rigidbody>();
    Rigidbody* was = ci.body ? ci.body->owner : nullptr;
    // A collider with a nearer Rigidbody of its own finds that one again and keeps its fixtures.
    if (now != was) buildShapes(ci);
  }
}

// ---- Collider and its shapes

Collider::Collider() : impl_(std::make_unique<Impl>(this)) {}
Collider::~Collider() {
  if (impl_->world) impl_->world->unregisterCollider(*impl_);
}

void Collider::awake() {}
void Collider::onEnable() { worldOf(*this).buildShapes(*impl_); }
void Collider::onDisable() {
  if (impl_->world) impl_->world->unregisterCollider(*impl_);
}
void Collider::onDestroy() {
  if (impl_->world) impl_->world->unregisterCollider(*impl_);
}

void Collider::rebuild() {
  // While inactive, a setter changes just the field; onEnable later builds from the current
  // values.
  if (isAlive() && isActiveAndEnabled()) worldOf(*this).buildShapes(*impl_);
}
bool Collider::isBuilt() const { return !impl_->fixtures.empty(); }

void Collider::setTrigger(bool t) {
  isTrigger = t;
  rebuild();
}
void Collider::setOffset(Vec2 o) {
  offset = o;
  rebuild();
}
void Collider::setMaterial(const PhysicsMaterial& m) {
  material = m;
  hasMaterial = true;
  rebuild();
}
void Collider::clearMaterial() {
  material = PhysicsMaterial{};
  hasMaterial = false;
  rebuild();
}

Rigidbody* Collider::attachedRigidbody() const {
  Impl& ci = *impl_;
  // A built collider knows its body. One that is static or disabled has to search its ancestors,
  // and that answer is cached below.
  if (ci.body && ci.body->owner->isAlive()) return ci.body->owner;
  // A nearer body can only come with a new component or a change in the tree; the one found may
  // have been destroyed since.
  const uint64_t components = scene().componentsVersion();
  // A null answer is cached as well, so a collider with nothing above it does not climb the tree
  // on every call. Either counter moving on makes the cache stale.
  if (ci.bodyAboveEpoch == detail::gHierarchyEpoch && ci.bodyAboveComponents == components &&
      (!ci.bodyAbove || ci.bodyAbove->isAlive()))
    return ci.bodyAbove;
  ci.bodyAbove = getComponentInParent<Rigidbody>();
  ci.bodyAboveEpoch = detail::gHierarchyEpoch;
  ci.bodyAboveComponents = components;
  return ci.bodyAbove;
}

GameObject& Collider::owner() const {
  // Parts of a compound body report the object that carries the Rigidbody, not the child holding
  // the shape.
  Rigidbody* rb = attachedRigidbody();
  return rb ? rb->gameObject() : gameObject();
}

namespace {
// The collider's outline in its object's local (unscaled) space; circles give centre and radius.
Outline localOutline(const Collider& c, Vec2* centre, float* radius) {
  *radius = 0;
  if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
    Vec2 h = b->size * 0.5f;
    Vec2 o = c.offset;
    // Counter-clockwise from the lower left: size (2, 1) with offset (1, 0) spans x from 0 to 2
    // and y from -0.5 to 0.5.
    return {{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}};
  }
  if (auto* ci = dynamic_cast<const CircleCollider*>(&c)) {
    *centre = c.offset;
    *radius = std::fabs(ci->radius);
    return {};
  }
  if (auto* p = dynamic_cast<const PolygonCollider*>(&c)) {
    Outline o;
    for (Vec2 v : p->points) o.push_back(v + c.offset);
    return o;
  }
  return {};
}
}  // namespace

bool Collider::overlapPoint(Vec2 w) const {
  if (!isActiveAndEnabled()) return false;
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  Vec2 centre;
  float r;
  Outline o = localOutline(*this, &centre, &r);
  if (r > 0) {
    // The same larger-axis rule as in outlines, so the query agrees with the built circle.
    float wr = r * std::max(std::fabs(s.x), std::fabs(s.y));
    return wr >= kMinExtent && Vec2::distance(t.transformPoint(centre), w) <= wr;
  }
  // The inverse transform needs a scale clear of zero, and fewer than three points enclose no
  // area.
  if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f || o.size() < 3) return false;
  // The point is brought into local space, so the whole outline is tested, concave or not, without
  // splitting it.
  return physics_detail::pointInOutline(o, t.inverseTransformPoint(w));
}

// Works for a disabled collider too, since it needs no fixtures.
std::pair<Vec2, Vec2> Collider::bounds() const {
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  Vec2 centre;
  float r;
  Outline o = localOutline(*this, &centre, &r);
  if (r > 0) {
    Vec2 c = t.transformPoint(centre);
    float wr = r * std::max(std::fabs(s.x), std::fabs(s.y));
    return {c - Vec2{wr, wr}, c + Vec2{wr, wr}};
  }
  if (o.empty()) {
    Vec2 p = t.position().xy();
    // A shape with no points shrinks to the object's position instead of leaving the box
    // undefined.
    return {p, p};
  }
  // Corners are transformed one by one because rotation changes the extent: a 2 by 2 box turned by
  // 45 degrees reaches about 1.41 to either side.
  Vec2 lo = t.transformPoint(o[0]), hi = lo;
  for (Vec2 v : o) {
    Vec2 w = t.transformPoint(v);
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
  }
  return {lo, hi};
}

void BoxCollider::setSize(Vec2 s) {
  size = s;
  rebuild();
}
void CircleCollider::setRadius(float r) {
  radius = r;
  rebuild();
}
void PolygonCollider::setPoints(std::vector<Vec2> p) {
  points = std::move(p);
  rebuild();
}


// Edits that bypass the setters are found by syncCollider through sameSettings, which compares the
// fields here except hasMaterial. A new field that affects the fixtures must be added to
// settingsOf and sameSettings too, or changing it would not trigger a rebuild.
FW_REGISTER(Collider, Component) {
  t.field("isTrigger", &Collider::isTrigger);
  t.field("offset", &Collider::offset);
  t.field("hasMaterial", &Collider::hasMaterial);
  t.field("material", &Collider::material);
  t.field("density", &Collider::density);
}
FW_REGISTER(BoxCollider, Collider) { t.field("size", &BoxCollider::size); }
FW_REGISTER(CircleCollider, Collider) { t.field("radius", &CircleCollider::radius); }
FW_REGISTER(PolygonCollider, Collider) { t.field("points", &PolygonCollider::points); }

}  // namespace fw
