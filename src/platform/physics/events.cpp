/*
 * Turns Box2D's contact callbacks into enter, stay and exit calls on components. BeginContact and
 * EndContact keep one Pair for two touching colliders, however many of their fixtures meet, and
 * push an Event when its first contact arrives or, inside a step, when its last one leaves. After
 * the step takeEvents adds the ends left open between steps and the stays, and deliver then hands
 * the events to both sides before it reports broken joints. Which components listen is cached per
 * collider, so a pair that nobody hears costs little more than a mask test.
 */
#include "platform/physics/physics_internal.h"
#include "platform/scene/guarded_call.h"

namespace fw {

// Contacts and triggers: Box2D's callbacks keep the touching pairs; after the step the events are
// taken for the pairs that someone hears, then delivered to the handlers of both sides.

const std::vector<Collider::Impl::Listener>& PhysicsWorld::Impl::listenersOf(Collider::Impl& ci, const GameObject* bodyObj) {
  const GameObject& own = ci.owner->gameObject();
  // When the body sits on the collider's own object, its components would otherwise be listed
  // twice and called twice for one event.
  if (bodyObj == &own) bodyObj = nullptr;
  uint64_t v0 = own.componentsVersion(), v1 = bodyObj ? bodyObj->componentsVersion() : 0;
  // The list holds while both objects keep their component versions and the collider hangs under
  // the same body object; a change in any of the three gathers it again.
  if (ci.listenVersion[0] == v0 && ci.listenBodyObject == bodyObj && ci.listenVersion[1] == v1) return ci.listeners;
  ci.listeners.clear();
  ci.listenMask = 0;
  auto take = [&](const GameObject& go) {
    for (auto& comp : go.components())
      if (uint32_t h = comp->hooks() & hooks::Physics) {
        ci.listeners.push_back({comp.get(), h});
        ci.listenMask |= h;
      }
  };
  take(own);
  if (bodyObj) take(*bodyObj);
  ci.listenVersion[0] = v0;
  ci.listenVersion[1] = v1;
  ci.listenBodyObject = bodyObj;
  return ci.listeners;
}

uint32_t PhysicsWorld::Impl::hearing(Collider::Impl* ci) {
  // Called for its side effect: it brings listenMask up to date before the mask is read.
  listenersOf(*ci, ci->body ? &ci->body->owner->gameObject() : nullptr);
  return ci->listenMask;
}

bool PhysicsWorld::Impl::hears(Collider::Impl* lo, Collider::Impl* hi, EventKind k, bool trigger) {
  return ((hearing(lo) | hearing(hi)) & hookFor(k, trigger)) != 0;
}

PhysicsWorld::Impl::Pair& PhysicsWorld::Impl::pairFor(Collider::Impl* lo, Collider::Impl* hi, uint64_t key) {
  auto it = pairIndex.find(key);
  if (it != pairIndex.end()) return pairs[it->second];
  uint32_t slot;
  if (!freePairs.empty()) {
    slot = freePairs.back();
    freePairs.pop_back();
  } else {
    slot = uint32_t(pairs.size());
    // Growing the vector may move the pairs, so a returned reference holds only until the next
    // pair is added; the slot numbers in pairIndex stay valid.
    pairs.emplace_back();
  }
  Pair& p = pairs[slot];
  p.key = key;
  p.a.reset(lo->owner);
  p.b.reset(hi->owner);
  p.used = true;
  p.pendingEnd = false;
  p.contacts.clear();
  pairIndex.emplace(key, slot);
  return p;
}

void PhysicsWorld::Impl::freePair(uint64_t key) {
  auto it = pairIndex.find(key);
  if (it == pairIndex.end()) return;
  Pair& p = pairs[it->second];
  // Drops the refs and clears used, so that the walk in takeEvents passes over the slot until
  // pairFor takes it again.
  p = Pair{};
  freePairs.push_back(it->second);
  pairIndex.erase(it);
}

void PhysicsWorld::Impl::snapshot(Event& e, const std::vector<b2Contact*>& list, Collider::Impl* lo) {
  bool first = true;
  // The event owns a slice of the shared buffer: with 5 points stored already, two contacts of 2
  // points each give firstPoint 5 and pointCount 4.
  e.firstPoint = uint32_t(eventPoints.size());
  for (b2Contact* c : list) {
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    // Box2D's normal points from fixture A to fixture B, so it is turned round when lo owns
    // fixture B.
    bool flip = colliderOf(c->GetFixtureA()) != lo;
    Vec2 n = fromB2(wm.normal);
    if (flip) n = -n;
    b2Body* bl = (flip ? c->GetFixtureB() : c->GetFixtureA())->GetBody();
    b2Body* bh = (flip ? c->GetFixtureA() : c->GetFixtureB())->GetBody();
    int count = c->GetManifold()->pointCount;
    for (int i = 0; i < count; ++i) eventPoints.emplace_back(fromB2(wm.points[i]), n);
    if (first) {
      // Sensor contacts carry no points; the velocity is then measured midway between the two
      // centres of mass.
      b2Vec2 at = count > 0 ? wm.points[0] : 0.5f * (bl->GetWorldCenter() + bh->GetWorldCenter());
      e.relVel = fromB2(bh->GetLinearVelocityFromWorldPoint(at) - bl->GetLinearVelocityFromWorldPoint(at));
      first = false;
    }
  }
  e.pointCount = uint32_t(eventPoints.size()) - e.firstPoint;
}

Vec2 PhysicsWorld::Impl::centreVelocity(Collider* c) {
  if (!c) return {};
  Rigidbody* rb = c->attachedRigidbody();
  return rb ? rb->velocity() : Vec2{};
}

void PhysicsWorld::Impl::pushEvent(EventKind k, bool trigger, Pair& p, Collider::Impl* lo, const std::vector<b2Contact*>* list) {
  Event e{k, trigger, p.a.getUnchecked(), p.b.getUnchecked(), nullptr, nullptr, 0, 0, {}};
  if (Collider* a = p.a.get()) e.ra = a->attachedRigidbody();
  if (Collider* b = p.b.get()) e.rb = b->attachedRigidbody();
  if (list && lo) snapshot(e, *list, lo);
  else e.relVel = centreVelocity(p.b.get()) - centreVelocity(p.a.get());
  events.push_back(std::move(e));
}

void PhysicsWorld::Impl::BeginContact(b2Contact* c) {
  Collider::Impl* ca = colliderOf(c->GetFixtureA());
  Collider::Impl* cb = colliderOf(c->GetFixtureB());
  if (!ca || !cb || ca == cb) return;
  Collider::Impl* lo = ca->id < cb->id ? ca : cb;
  Collider::Impl* hi = lo == ca ? cb : ca;
  // Ordering by id gives one key whichever way round Box2D names the fixtures: ids 7 and 3 give 3
  // in the high half and 7 in the low.
  uint64_t key = (uint64_t(lo->id) << 32) | hi->id;
  Pair& p = pairFor(lo, hi, key);
  bool trig = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
  p.contacts.push_back(c);
  if (p.contacts.size() > 1) return;
  uint32_t heard = hearing(lo) | hearing(hi);
  stayHeard = stayHeard || (heard & hookFor(EventKind::Stay, trig));
  if (p.pendingEnd) {  // shape rebuilt since the last step: the touch goes on
    p.pendingEnd = false;
    if (trig == p.trigger) return;
    // The rebuilt shape changed between solid and trigger: the old kind must end, with the old
    // flag, before p.trigger is overwritten and the new kind enters.
    if (heard & hookFor(EventKind::Exit, p.trigger)) pushEvent(EventKind::Exit, p.trigger, p, nullptr, nullptr);
  }
  p.trigger = trig;
  p.beganStep = stepNo;
  if (heard & hookFor(EventKind::Enter, trig)) pushEvent(EventKind::Enter, trig, p, lo, &p.contacts);
}

void PhysicsWorld::Impl::EndContact(b2Contact* c) {
  Collider::Impl* ca = colliderOf(c->GetFixtureA());
  Collider::Impl* cb = colliderOf(c->GetFixtureB());
  if (!ca || !cb || ca == cb) return;
  Collider::Impl* lo = ca->id < cb->id ? ca : cb;
  Collider::Impl* hi = lo == ca ? cb : ca;
  uint64_t key = (uint64_t(lo->id) << 32) | hi->id;
  auto it = pairIndex.find(key);
  if (it == pairIndex.end()) return;
  Pair& p = pairs[it->second];
  // Box2D may destroy the contact after this callback, so its pointer must not stay where snapshot
  // would read it.
  std::erase(p.contacts, c);
  if (!p.contacts.empty()) return;
  if (inStep) {
    // Pushed before freePair, which wipes the refs the event is filled from.
    if (hears(lo, hi, EventKind::Exit, p.trigger)) pushEvent(EventKind::Exit, p.trigger, p, nullptr, nullptr);
    freePair(key);
  } else if (!p.pendingEnd) {
    // A shape went away between steps (disabled, rebuilt, destroyed): decided after the next step.
    p.pendingEnd = true;
    pendingEnds.push_back(key);
  }
}

bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  Collider::Impl* ca = colliderOf(fa);
  Collider::Impl* cb = colliderOf(fb);
  if (!ca || !cb) return true;
  return CollisionMatrix::collides(ca->layer, cb->layer);
}

void PhysicsWorld::Impl::SayGoodbye(b2Joint* j) {
  if (auto* ji = reinterpret_cast<Joint::Impl*>(j->GetUserData().pointer)) {
    // Box2D is destroying the joint along with a body; with the pointer cleared, destroyJoint
    // won't destroy it a second time.
    ji->joint = nullptr;
    ji->dirty = true;
  }
}

void PhysicsWorld::Impl::SayGoodbye(b2Fixture* f) {
  if (auto* ci = colliderOf(f)) std::erase(ci->fixtures, f);
}

// The events of the step besides those Box2D's callbacks took: the ends of touches whose shapes
// went away between steps, and the stays of every touching pair someone hears.
void PhysicsWorld::Impl::takeEvents() {
  // Shapes that went away between steps and did not come back: their touch has ended.
  std::vector<uint64_t> ends;
  ends.swap(pendingEnds);
  for (uint64_t key : ends) {
    auto it = pairIndex.find(key);
    if (it == pairIndex.end()) continue;
    Pair& p = pairs[it->second];
    // The touch began again during the step, so it goes on.
    if (!p.pendingEnd || !p.contacts.empty()) continue;
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (a && b && hears(a->impl(), b->impl(), EventKind::Exit, p.trigger))
      pushEvent(EventKind::Exit, p.trigger, p, nullptr, nullptr);
    freePair(key);
  }
  if (stayHeard || scene.componentsVersion() != censusVersion) {
    censusVersion = scene.componentsVersion();
    stayHeard = false;
    for (Pair& p : pairs) {
      if (!p.used || p.contacts.empty()) continue;
      Collider::Impl* lo = p.a.getUnchecked()->impl();
      Collider::Impl* hi = p.b.getUnchecked()->impl();
      if (!hears(lo, hi, EventKind::Stay, p.trigger)) continue;
      stayHeard = true;
      // The step that raised the enter raises no stay.
      if (p.beganStep != stepNo) pushEvent(EventKind::Stay, p.trigger, p, lo, &p.contacts);
    }
  }
}

// Gives the event to one side, described from that side. Matching listeners are copied to list
// first, because a handler may add components and so rebuild the cached list being walked.
void PhysicsWorld::Impl::deliverSide(const Event& e, bool sideA, const std::vector<std::pair<Vec2, Vec2>>& pts,
                 std::vector<Collider::Impl::Listener>& list, Collision& col) {
  Collider* us = sideA ? e.a : e.b;
  Collider* them = sideA ? e.b : e.a;
  Rigidbody* ourBody = sideA ? e.ra : e.rb;
  Rigidbody* theirBody = sideA ? e.rb : e.ra;
  if (!us || !them) return;
  const uint32_t hook = hookFor(e.kind, e.trigger);
  const auto& heard = listenersOf(*us->impl(), ourBody ? &ourBody->gameObject() : nullptr);
  list.clear();
  for (const auto& l : heard)
    if (l.hooks & hook) list.push_back(l);
  if (list.empty()) return;
  if (!e.trigger) {
    col.collider = them;
    col.otherCollider = us;
    col.rigidbody = theirBody;
    col.gameObject = theirBody ? &theirBody->gameObject() : &them->gameObject();
    col.contacts.clear();
    for (uint32_t i = e.firstPoint; i < e.firstPoint + e.pointCount; ++i) {
      const auto& [pt, n] = pts[i];
      // Stored normals run from a to b; after this each side sees the normal pointing from the
      // other collider toward itself.
      col.contacts.push_back({pt, sideA ? -n : n, us, them});
    }
    col.relativeVelocity = sideA ? e.relVel : -e.relVel;
  }
  Collider& other = *them;
  for (const auto& l : list) {
    Component* c = l.component;
    // Checked right before each call, since an earlier handler may have destroyed or deactivated
    // this one.
    if (!c->isAlive() || !c->hasAwoken() || !c->gameObject().activeInHierarchy()) continue;
    switch (e.kind) {
      case EventKind::Enter:
        if (e.trigger) guardedCall(*c, "onTriggerEnter", [&] { c->onTriggerEnter(other); });
        else guardedCall(*c, "onCollisionEnter", [&] { c->onCollisionEnter(col); });
        break;
      case EventKind::Stay:
        if (e.trigger) guardedCall(*c, "onTriggerStay", [&] { c->onTriggerStay(other); });
        else guardedCall(*c, "onCollisionStay", [&] { c->onCollisionStay(col); });
        break;
      case EventKind::Exit:
        if (e.trigger) guardedCall(*c, "onTriggerExit", [&] { c->onTriggerExit(other); });
        else guardedCall(*c, "onCollisionExit", [&] { c->onCollisionExit(col); });
        break;
    }
  }
}

void PhysicsWorld::Impl::deliver() {
  // Handlers may make events of their own (for the next step): deliver from the spare buffers
  // and hand their capacity back afterwards.
  std::vector<Event> evs;
  evs.swap(events);
  events.swap(spareEvents);
  std::vector<std::pair<Vec2, Vec2>> points;
  points.swap(eventPoints);
  eventPoints.swap(sparePoints);
  std::vector<Break> brs;
  brs.swap(breaks);
  if (!evs.empty()) {
    // The scratch is taken out while handlers run (one of them might step the world again).
    std::vector<Collider::Impl::Listener> list;
    list.swap(deliverList);
    Collision col;
    col.contacts.swap(deliverCollision.contacts);
    for (const Event& e : evs) {
      deliverSide(e, true, points, list, col);
      deliverSide(e, false, points, list, col);
    }
    list.clear();
    col.contacts.clear();
    deliverList.swap(list);
    deliverCollision.contacts.swap(col.contacts);
  }
  evs.clear();
  points.clear();
  // Keeps the larger buffer, so later steps seldom have to allocate.
  if (spareEvents.capacity() < evs.capacity()) spareEvents.swap(evs);
  if (sparePoints.capacity() < points.capacity()) sparePoints.swap(points);
  for (const Break& b : brs) {
    Joint* j = b.joint.get();
    if (!j) continue;
    // Refs, because one handler may destroy another component before its turn.
    std::vector<Ref<Component>> list;
    for (auto& comp : j->gameObject().components())
      if (comp->hooks() & hooks::JointBreak) list.emplace_back(comp.get());
    for (auto& r : list) {
      Component* c = r.get();
      if (!c || !c->hasAwoken() || !c->gameObject().activeInHierarchy()) continue;
      guardedCall(*c, "onJointBreak", [&] { c->onJointBreak(b.force); });
    }
    // A handler may have destroyed the joint already.
    if (b.joint) scene.destroy(b.joint.get());
  }
}

}  // namespace fw
