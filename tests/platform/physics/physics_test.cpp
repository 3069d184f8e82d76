/*
 * Tests the physics layer through scenes: events, bodies, joints, shapes, queries, scene files and
 * repeatability. The fixture resets the shared collision matrix, hooks the physics step into the
 * engine's frame and offers builders for objects with boxes and circles. A test sets up a scene,
 * advances it with frames(), where one frame at normal time scale is one step of 1/60 s, and
 * compares poses with values worked out by hand. Small components defined here record events, push
 * bodies or add a joint kind, so the tests also exercise how components plug into the engine.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "platform/physics/physics.h"
#include "platform/physics/physics_internal.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/type_info.h"
#include "test_support.h"

using namespace fw;

namespace {

// Counts what the physics tells the object it sits on, with the frame of each event.
class PhysProbe : public Component {
  FW_COMPONENT(PhysProbe)
 public:
  // The other object's name is stored as text, so an entry stays readable after that object has
  // been destroyed.
  struct Seen {
    std::string what;
    std::string other;
    uint64_t frame;
  };
  std::vector<Seen> seen;
  // Collision holds pointers to objects and colliders; follow them only while those still exist.
  std::vector<Collision> enters;
  float brokeAt = -1;
  // Runs after the event has been recorded, so a handler may destroy objects without losing the
  // entry.
  std::function<void(PhysProbe&, const Collision&)> onEnter;

  int count(const std::string& what) const {
    int n = 0;
    for (auto& s : seen) n += s.what == what;
    return n;
  }
  // Gives the frame of the first such event, or the largest uint64_t if there was none. A missing
  // enter event therefore cannot pass a check that it came before the exit.
  uint64_t frameOf(const std::string& what) const {
    for (auto& s : seen)
      if (s.what == what) return s.frame;
    return ~0ull;
  }
  void note(const char* what, Collider& other) { seen.push_back({what, other.gameObject().name(), Time::frameCount()}); }
  void onCollisionEnter(const Collision& c) override {
    note("cEnter", *c.collider);
    enters.push_back(c);
    if (onEnter) onEnter(*this, c);
  }
  void onCollisionStay(const Collision& c) override { note("cStay", *c.collider); }
  void onCollisionExit(const Collision& c) override { note("cExit", *c.collider); }
  void onTriggerEnter(Collider& o) override { note("tEnter", o); }
  void onTriggerStay(Collider& o) override { note("tStay", o); }
  void onTriggerExit(Collider& o) override { note("tExit", o); }
  void onJointBreak(float f) override {
    seen.push_back({"break", "", Time::frameCount()});
    brokeAt = f;
  }
};

// Adds the same force every frame tick.
class Pusher : public Component {
  FW_COMPONENT(Pusher)
 public:
  Vec2 force{3, 0};
  float torque = 0.5f;
  void update() override {
    auto* rb = getComponent<Rigidbody>();
    // A force acts for one step, so a steady push has to be added again each frame.
    rb->addForce(force);
    rb->addTorque(torque);
  }
};

// Handlers of one event each.
class StayCounter : public Component {
  FW_COMPONENT(StayCounter)
 public:
  int stays = 0;
  void onCollisionStay(const Collision&) override { ++stays; }
};
class EnterCounter : public Component {
  FW_COMPONENT(EnterCounter)
 public:
  int enters = 0;
  void onCollisionEnter(const Collision&) override { ++enters; }
};

// A joint kind the engine does not know: a rope of `length` from the own anchor to the connected
// body's origin (or the world point), made and driven through the joint hooks alone.
class Tether : public Joint {
  FW_COMPONENT(Tether)
 public:
  float length = 1;
  int drives = 0;
  // The signature tells the engine which settings the joint was made from. With length in it, a
  // changed length makes the engine build the joint anew.
  void addSignature(JointSignature& s) const override { s.push_back(length); }
  bool connectsAtBodyOrigin() const override { return true; }
  void makeJoint(JointBuild& b) override {
    b2DistanceJointDef d;
    d.bodyA = b.own;
    d.bodyB = b.conn;
    d.localAnchorA = physics_detail::toB2(b.localOwn);
    d.localAnchorB = physics_detail::toB2(b.localConn);
    // The largest length equals the rope's length and the smallest is 0, so the ends may come
    // closer freely but not move further apart.
    d.length = d.maxLength = length;
    d.minLength = 0;
    b.make(d, enableCollision);
  }
  void driveJoint(JointBuild& b) override {
    ++drives;
    // The cast holds because makeJoint() above creates no other kind of Box2D joint.
    static_cast<b2DistanceJoint*>(b.joint)->SetMaxLength(length);
  }
};

}  // namespace

FW_REGISTER(PhysProbe, fw::Component) {}
FW_REGISTER(Pusher, fw::Component) { t.field("force", &Pusher::force); }
FW_REGISTER(StayCounter, fw::Component) {}
FW_REGISTER(Tether, fw::Joint) { t.field("length", &Tether::length); }
FW_REGISTER(EnterCounter, fw::Component) {}

namespace {

// object() adds a Rigidbody for Kinematic and Dynamic alone. None and Static both leave the object
// without one, and its colliders are then static.
enum class Kind { None, Static, Kinematic, Dynamic };

class Physics : public fwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The matrix is shared by the whole process, so it is reset before and after each test; a
    // layer pair switched off in one test would otherwise change the next.
    CollisionMatrix::reset();
    Engine::instance().addHook(Phase::Physics, [](Scene* s) { physicsFrame(s); });
    scene = &newScene("Physics");
  }
  void TearDown() override {
    CollisionMatrix::reset();
    EngineTest::TearDown();
  }
  // Looked up through the scene pointer on each call, so a test that replaces the scene must
  // update that pointer first.
  PhysicsWorld& world() { return scene->service<PhysicsWorld>(); }

  // The position is a world position even with a parent, and it is set before the body is added,
  // so the body starts in the right place.
  GameObject* object(const std::string& name, Vec2 pos, Kind kind, Transform* parent = nullptr) {
    GameObject* go = scene->createObject(name, parent);
    go->transform().setPosition(pos);
    if (kind == Kind::Dynamic || kind == Kind::Kinematic) {
      auto* rb = go->addComponent<Rigidbody>();
      rb->setKinematic(kind == Kind::Kinematic);
    }
    return go;
  }
  BoxCollider* box(GameObject* go, Vec2 size, bool trigger = false) {
    auto* c = go->addComponent<BoxCollider>();
    c->size = size;
    c->setTrigger(trigger);
    return c;
  }
  CircleCollider* circle(GameObject* go, float r, bool trigger = false) {
    auto* c = go->addComponent<CircleCollider>();
    c->radius = r;
    c->setTrigger(trigger);
    return c;
  }
  // A ball on a floor, under gravity; answers the ball.
  GameObject* ballOnFloor(GameObject** floorOut = nullptr) {
    // The floor's top is at 0.1 and the ball's radius is 0.25, so a ball at rest has its centre at
    // 0.35. Many tests below check that height.
    GameObject* floor = object("Floor", {0, 0}, Kind::None);
    box(floor, {10, 0.2f});
    GameObject* ball = object("Ball", {0, 1}, Kind::Dynamic);
    circle(ball, 0.25f);
    if (floorOut) *floorOut = floor;
    return ball;
  }
  Scene* scene = nullptr;
};

// ---- events ---------------------------------------------------------------------------------

struct EventCase {
  const char* name;
  Kind mover;
  bool moverTrigger;
  Kind target;
  bool targetTrigger;
  const char* expect;  // "t" trigger events, "c" contact events, "" none
};

class PhysicsEvents : public Physics, public ::testing::WithParamInterface<EventCase> {};

// The mover starts at x = -3 with 3 units a second. It touches the box at -0.75, after about 45
// frames, and leaves it at 0.75, after about 90, so 180 frames cover the whole passage or the
// bounce.
TEST_P(PhysicsEvents, PassThroughCountsEnterStayEveryStepAndExit) {
  const EventCase& c = GetParam();
  world().setGravity({0, 0});
  GameObject* target = object("Target", {0, 0}, c.target);
  box(target, {1, 1}, c.targetTrigger);
  auto* tp = target->addComponent<PhysProbe>();
  GameObject* mover = object("Mover", {-3, 0}, c.mover);
  auto* mc = circle(mover, 0.25f, c.moverTrigger);
  mc->setMaterial({0, 1});  // elastic: a solid mover bounces back off
  mover->getComponent<Rigidbody>()->setGravityScale(0);
  mover->getComponent<Rigidbody>()->setVelocity({3, 0});
  // Static targets have no body, hence the check.
  if (auto* rb = target->getComponent<Rigidbody>()) rb->setGravityScale(0);
  auto* mp = mover->addComponent<PhysProbe>();
  frames(180);

  std::string kind = c.expect;
  // Both sides must hear the same story, each naming the other one.
  for (PhysProbe* p : {tp, mp}) {
    SCOPED_TRACE(p->gameObject().name());
    const std::string other = p == tp ? "Mover" : "Target";
    if (kind.empty()) {
      EXPECT_TRUE(p->seen.empty());
      continue;
    }
    // The letter and the event make the names PhysProbe records, such as "tEnter" or "cExit".
    const std::string e = kind + "Enter", s = kind + "Stay", x = kind + "Exit";
    EXPECT_EQ(p->count(e), 1);
    EXPECT_EQ(p->count(x), 1);
    uint64_t in = p->frameOf(e), out = p->frameOf(x);
    ASSERT_LT(in, out);
    // An enter in frame 45 and an exit in frame 90 leave 44 frames between them, each with one
    // stay.
    EXPECT_EQ(uint64_t(p->count(s)), out - in - 1);  // every step between
    for (auto& seen : p->seen) EXPECT_EQ(seen.other, other);
    // A bounce can be over within a step or two, so a minimum number of stays is asked of triggers
    // alone.
    if (kind == "t") {
      EXPECT_GE(p->count(s), 5);
    }
  }
}

// The rows that expect nothing are those without a Dynamic side: two bodies that are each static
// or kinematic produce no events. Among the others, a trigger on either side turns contact events
// into trigger events.
INSTANTIATE_TEST_SUITE_P(
    Table, PhysicsEvents,
    ::testing::Values(EventCase{"SolidThroughDynamicTrigger", Kind::Dynamic, false, Kind::Dynamic, true, "t"},
                      EventCase{"SolidThroughKinematicTrigger", Kind::Dynamic, false, Kind::Kinematic, true, "t"},
                      EventCase{"SolidThroughStaticTrigger", Kind::Dynamic, false, Kind::Static, true, "t"},
                      EventCase{"TriggerThroughDynamicSolid", Kind::Dynamic, true, Kind::Dynamic, false, "t"},
                      EventCase{"TriggerThroughKinematicSolid", Kind::Dynamic, true, Kind::Kinematic, false, "t"},
                      EventCase{"TriggerThroughStaticSolid", Kind::Dynamic, true, Kind::Static, false, "t"},
                      EventCase{"SolidBumpsDynamicSolid", Kind::Dynamic, false, Kind::Dynamic, false, "c"},
                      EventCase{"SolidBumpsKinematicSolid", Kind::Dynamic, false, Kind::Kinematic, false, "c"},
                      EventCase{"SolidBumpsStaticSolid", Kind::Dynamic, false, Kind::Static, false, "c"},
                      EventCase{"KinematicThroughDynamicTrigger", Kind::Kinematic, false, Kind::Dynamic, true, "t"},
                      EventCase{"KinematicMeetsKinematicTrigger", Kind::Kinematic, false, Kind::Kinematic, true, ""},
                      EventCase{"KinematicMeetsStaticTrigger", Kind::Kinematic, false, Kind::Static, true, ""},
                      EventCase{"KinematicMeetsStaticSolid", Kind::Kinematic, false, Kind::Static, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics, ContactEventsCarryPointsNormalAndApproachVelocity) {
  GameObject* floor;
  GameObject* ball = ballOnFloor(&floor);
  // The ball starts with 5 units a second downwards and gravity adds to it, which is why the
  // approach speed checked below is above 5.
  ball->getComponent<Rigidbody>()->setVelocity({0, -5});
  auto* fp = floor->addComponent<PhysProbe>();
  auto* bp = ball->addComponent<PhysProbe>();
  frames(30);
  ASSERT_EQ(bp->enters.size(), 1u);
  ASSERT_EQ(fp->enters.size(), 1u);
  const Collision& b = bp->enters[0];
  EXPECT_EQ(b.gameObject, floor);
  EXPECT_EQ(b.rigidbody, nullptr);
  // Fields are named from the receiver's view: gameObject and rigidbody belong to the other side,
  // and otherCollider is the receiver's own collider.
  EXPECT_EQ(b.otherCollider, ball->getComponent<Collider>());
  ASSERT_FALSE(b.contacts.empty());
  // The contact lies on the floor's top, at half of its height of 0.2.
  EXPECT_NEAR(b.contacts[0].point.y, 0.1f, 0.02f);
  EXPECT_NEAR(b.contacts[0].normal.y, 1, 1e-4);  // from the floor toward the ball
  EXPECT_GT(b.relativeVelocity.y, 5);  // floor minus ball: the approach, not what is left after the hit
  const Collision& f = fp->enters[0];
  EXPECT_EQ(f.gameObject, ball);
  EXPECT_EQ(f.rigidbody, ball->getComponent<Rigidbody>());
  EXPECT_NEAR(f.contacts[0].normal.y, -1, 1e-4);
  // Both sides see the same hit, with normal and velocity reversed.
  EXPECT_NEAR(f.relativeVelocity.y, -b.relativeVelocity.y, 1e-4);
  EXPECT_GT(bp->count("cStay"), 0);  // resting: stays every step
  EXPECT_EQ(bp->count("cExit"), 0);
}

TEST_F(Physics, EventsReachColliderAndBodyObjectsOnceEach) {
  GameObject* floor = object("Floor", {0, 0}, Kind::None);
  box(floor, {10, 0.2f});
  GameObject* body = object("Body", {0, 1}, Kind::Dynamic);
  // The collider sits on the child and the body on the parent, so two objects must hear the touch.
  // On Solo both are the same object, which must hear it once and not twice.
  GameObject* part = object("Part", {0, 1}, Kind::None, &body->transform());
  circle(part, 0.25f);
  auto* onBody = body->addComponent<PhysProbe>();
  auto* onPart = part->addComponent<PhysProbe>();
  GameObject* solo = object("Solo", {3, 1}, Kind::Dynamic);
  circle(solo, 0.25f);
  auto* onSolo = solo->addComponent<PhysProbe>();
  frames(60);
  EXPECT_EQ(part->getComponent<Collider>()->attachedRigidbody(), body->getComponent<Rigidbody>());
  EXPECT_EQ(onBody->count("cEnter"), 1);
  EXPECT_EQ(onPart->count("cEnter"), 1);
  EXPECT_EQ(onSolo->count("cEnter"), 1);
  EXPECT_EQ(onBody->seen.size(), onPart->seen.size());
  // The child collider rides on the parent's body.
  EXPECT_NEAR(part->transform().position().y, 0.35f, 0.03f);
}

TEST_F(Physics, HandlersAddedOrDestroyedDuringATouchHearItFromTheNextStep) {
  GameObject* ball = ballOnFloor();
  // Handles enters alone, so no stay events are wanted until the stay handler is added later.
  auto* enters = ball->addComponent<EnterCounter>();
  frames(60);
  ASSERT_EQ(enters->enters, 1);
  // Nothing on either side handles stays: the ball rests quietly; a stay handler added now
  // hears every following step, on the collider's object and on the body's object alike.
  auto* stays = ball->addComponent<StayCounter>();
  frames(5);
  EXPECT_EQ(stays->stays, 5);
  GameObject* kid = object("Kid", ball->transform().position().xy(), Kind::None, &ball->transform());
  circle(kid, 0.25f);
  ball->getComponent<Rigidbody>()->wakeUp();  // a resting body makes no new contacts
  auto* kidStays = kid->addComponent<StayCounter>();
  // The first of the six frames brings the kid's enter, the other five its stays.
  frames(6);
  EXPECT_EQ(kidStays->stays, 5) << "from the step after the touch began";
  // 5 from before, 6 more from the ball's own collider and 5 from the kid's make 16.
  EXPECT_EQ(stays->stays, 16) << "the body's object hears the stays of both its colliders";
  // A destroyed (and then freed) handler hears nothing more; the others go on.
  scene->destroy(stays);
  frames(3);
  EXPECT_EQ(kidStays->stays, 8);
  EXPECT_EQ(enters->enters, 2) << "the ball's own touch and the kid's";
}

// A type's mask must hold the hooks it overrides and no others; the empty handlers inherited from
// Component do not count. A missing bit would lose events, a spare one would cost needless calls.
TEST(ComponentHooks, EachTypeKnowsTheHooksItDefines) {
  struct Case {
    const char* what;
    uint32_t got, want;
  };
  Rigidbody rb;
  BoxCollider bc;
  HingeJoint hj;
  StayCounter sc;
  EnterCounter ec;
  // PhysProbe overrides the six collision and trigger events and the joint break, which together
  // must make up hooks::Physics.
  PhysProbe pp;
  Pusher pu;
  const uint32_t events = hooks::Physics;
  // hooks() is filled in when a component joins a scene; hookSet() is what it learns from.
  const Case cases[] = {
      {"Rigidbody", rb.hookSet().mask, 0},
      {"BoxCollider", bc.hookSet().mask, 0},
      {"HingeJoint", hj.hookSet().mask, 0},
      {"StayCounter", sc.hookSet().mask, hooks::CollisionStay},
      {"EnterCounter", ec.hookSet().mask, hooks::CollisionEnter},
      {"PhysProbe", pp.hookSet().mask, events},
      {"Pusher", pu.hookSet().mask, hooks::Update},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(Physics, AClassWithoutItsOwnTypeNameHearsEverything) {
  // Derived from a handler type without FW_COMPONENT: its hooks cannot be known, so it gets all.
  struct Unnamed : EnterCounter {
    int exits = 0;
    void onCollisionExit(const Collision&) override { ++exits; }
  };
  GameObject* ball = ballOnFloor();
  auto* u = ball->addComponent<Unnamed>();
  EXPECT_EQ(u->hooks(), uint32_t(hooks::All));
  frames(60);
  EXPECT_EQ(u->enters, 1);
  // Lifting the ball off the floor ends the touch, which brings the exit event. Unnamed handles
  // that event and its base type does not.
  ball->transform().setPosition(Vec2{0, 5});
  frames(2);
  EXPECT_EQ(u->exits, 1);
}

TEST_F(Physics, HandlersMayDestroyAddJointMoveAndChangeGravityWhileEventsAreDelivered) {
  GameObject* floor = object("Floor", {0, 0}, Kind::None);
  box(floor, {20, 0.2f});
  auto* killer = floor->addComponent<PhysProbe>();
  // Runs while the step's events are being delivered, and changes what delivery works on: it
  // destroys the other object, alters gravity and adds a component to the receiver itself. The
  // added probe has no handler of its own.
  killer->onEnter = [](PhysProbe& self, const Collision& c) {
    destroy(c.gameObject);
    PhysicsWorld::current().setGravity({0, -20});
    self.gameObject().addComponent<PhysProbe>();
  };
  // The references turn empty once their objects are destroyed, which the test checks at the end.
  std::vector<Ref<GameObject>> balls;
  // Plain pointers, read after the first frame only, when no ball has landed yet; later they point
  // to destroyed components.
  std::vector<PhysProbe*> probes;
  for (int i = 0; i < 6; ++i) {
    GameObject* b = object("B" + std::to_string(i), {float(i) - 3, 1}, Kind::Dynamic);
    circle(b, 0.25f);
    auto* p = b->addComponent<PhysProbe>();
    // This ball also gains a joint and jumps away in its own handler, while the floor's handler
    // destroys it over the same touch.
    if (i == 2)
      p->onEnter = [](PhysProbe& self, const Collision&) {
        auto* h = self.gameObject().addComponent<HingeJoint>();
        h->anchor = {0, 0};
        self.getComponent<Rigidbody>()->moveTo({50, 50}, 0);
      };
    balls.emplace_back(b);
    probes.push_back(p);
  }
  frames(1);
  for (auto* p : probes) EXPECT_TRUE(p->seen.empty());
  // Stops at the sixth landing, with 60 frames as the limit should one be missed.
  for (int i = 0; i < 60 && killer->count("cEnter") < 6; ++i) {
    // Each ball's own probe still hears its landing, in the same step as the floor.
    frames(1);
  }
  EXPECT_EQ(killer->count("cEnter"), 6);
  for (auto& b : balls) EXPECT_FALSE(b);
  frames(5);
  EXPECT_EQ(world().gravity(), Vec2(0, -20));
  // The floor alone is left: the balls are gone, and the joint and probes added by handlers made
  // no new objects.
  EXPECT_EQ(scene->objectCount(), 1u);
}

TEST_F(Physics, DestroyingAnObjectStopsItsEventsAndItsShapes) {
  GameObject* floor;
  GameObject* ball = ballOnFloor(&floor);
  auto* fp = floor->addComponent<PhysProbe>();
  frames(60);
  EXPECT_EQ(fp->count("cEnter"), 1);
  int stays = fp->count("cStay");
  destroy(ball);
  frames(10);
  EXPECT_EQ(fp->count("cStay"), stays);
  EXPECT_FALSE(world().raycast({0, 5}, {0, -1}).collider == nullptr);
  // The ray runs down through the spot where the ball lay, so reaching the floor shows that the
  // ball's shape is gone too.
  EXPECT_EQ(world().raycast({0, 5}, {0, -1}).collider->gameObject().name(), "Floor");
}

// ---- bodies ---------------------------------------------------------------------------------

TEST_F(Physics, MovedTransformTeleportsTheBodyAndKeepsItsVelocity) {
  world().setGravity({0, 0});
  GameObject* parent = object("Parent", {0, 0}, Kind::None);
  GameObject* ball = object("Ball", {0, 0}, Kind::Dynamic, &parent->transform());
  circle(ball, 0.25f);
  auto* rb = ball->getComponent<Rigidbody>();
  rb->setVelocity({6, 0});
  frames(10);
  EXPECT_NEAR(ball->transform().position().x, 1.0f, 1e-3);
  ball->transform().setPosition(Vec2{10, 10});
  frames(1);
  // The new place is taken over before the step, which then adds 6 / 60 = 0.1.
  EXPECT_NEAR(ball->transform().position().x, 10.1f, 1e-3);
  EXPECT_NEAR(ball->transform().position().y, 10, 1e-3);
  EXPECT_NEAR(rb->velocity().x, 6, 1e-3);
  parent->transform().setPosition(Vec2{-20, 0});  // moving an ancestor moves the body below
  frames(1);
  // Before the parent moved, the ball was at 10.1. The move takes 20 off and the step adds 0.1,
  // which gives -9.8.
  EXPECT_NEAR(rb->position().x, -20 + 10.2f, 1e-3);
  EXPECT_NEAR(rb->velocity().x, 6, 1e-3);
}

TEST_F(Physics, MassIsSharedOutByDensityAndForcesActForOneStep) {
  world().setGravity({0, 0});
  GameObject* go = object("Body", {0, 0}, Kind::Dynamic);
  box(go, {1, 1});
  GameObject* part = object("Part", {2, 0}, Kind::None, &go->transform());
  box(part, {1, 1})->density = 3;
  auto* rb = go->getComponent<Rigidbody>();
  rb->setMass(4);
  frames(1);
  rb->addForce({4, 0}, ForceMode::Impulse);  // 4 N·s on 4 kg
  EXPECT_NEAR(rb->velocity().x, 1, 1e-4);
  // The boxes are equally large and lie at x = 0 and x = 2, so the centre is (1 * 0 + 3 * 2) / 4 =
  // 1.5.
  EXPECT_NEAR(rb->worldCenterOfMass().x, 1.5f, 1e-4);  // density 1 and 3
  rb->setVelocity({0, 0});
  rb->addForce({240, 0});  // one step of 1/60 s: 240 / 4 / 60 = 1 m/s
  // Three steps, but the force counts in the first alone: the speed stays at 1 and does not grow
  // to 3.
  frames(3);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-4);
  rb->setAngularVelocity(90);
  EXPECT_NEAR(rb->angularVelocity(), 90, 1e-3);
}

TEST_F(Physics, KinematicBodyKeepsItsCollidersAndIgnoresGravity) {
  GameObject* shelf = object("Shelf", {0, 0}, Kind::Dynamic);
  box(shelf, {4, 0.2f});
  auto* srb = shelf->getComponent<Rigidbody>();
  // Switched after the collider was added: the shelf must stop falling but still carry the ball.
  srb->setKinematic(true);
  GameObject* ball = object("Ball", {0, 1}, Kind::Dynamic);
  circle(ball, 0.25f);
  frames(90);
  EXPECT_NEAR(shelf->transform().position().y, 0, 1e-5);
  EXPECT_NEAR(ball->transform().position().y, 0.35f, 0.03f);
  srb->setKinematic(false);  // now it falls, ball and all
  frames(30);
  EXPECT_LT(shelf->transform().position().y, -0.5f);
}

TEST_F(Physics, DeactivatedObjectsTakeNoPartUntilActiveAgain) {
  GameObject* floor;
  GameObject* ball = ballOnFloor(&floor);
  frames(60);
  floor->setActive(false);
  EXPECT_EQ(world().raycast({0, 5}, {0, -1}).collider, ball->getComponent<Collider>());
  frames(30);
  EXPECT_LT(ball->transform().position().y, -0.5f);
  floor->setActive(true);
  ball->transform().setPosition(Vec2{0, 1});
  // The ball has been falling for 30 frames; without this it would keep that speed when put back
  // above the floor.
  ball->getComponent<Rigidbody>()->setVelocity({});
  frames(60);
  EXPECT_NEAR(ball->transform().position().y, 0.35f, 0.03f);
  ball->setActive(false);  // an inactive body stays where it is
  frames(30);
  EXPECT_NEAR(ball->transform().position().y, 0.35f, 0.03f);
  // The inactive ball lies in the ray's way but is not hit.
  EXPECT_EQ(world().raycast({0, 5}, {0, -1}).collider->gameObject().name(), "Floor");
}

TEST_F(Physics, CollidersFindTheirBodyWhateverTheOrderOfCreation) {
  world().setGravity({0, 0});
  GameObject* go = scene->createObject("Go");
  auto* c = box(go, {1, 1});  // static at first
  EXPECT_EQ(c->attachedRigidbody(), nullptr);
  GameObject* child = object("Child", {1, 0}, Kind::None, &go->transform());
  auto* cc = box(child, {1, 1});
  auto* rb = go->addComponent<Rigidbody>();  // adopts both
  EXPECT_EQ(c->attachedRigidbody(), rb);
  EXPECT_EQ(cc->attachedRigidbody(), rb);
  rb->setVelocity({1, 0});
  frames(60);
  // The child started at x = 1 and moves with the body for one second at speed 1, so it ends at 2.
  EXPECT_NEAR(child->transform().position().x, 2, 1e-3);
  EXPECT_EQ(world().raycast({2, 5}, {0, -1}).collider, cc);
  destroy(rb);  // the colliders fall back to static ones
  frames(1);
  EXPECT_EQ(cc->attachedRigidbody(), nullptr);
  EXPECT_EQ(world().raycast({2, 5}, {0, -1}).collider, cc);
}

TEST_F(Physics, TimeScaleDecidesTheSteps) {
  GameObject* ball = ballOnFloor();
  (void)ball;
  frames(1);
  EXPECT_EQ(world().stepCount(), 1u);
  Time::setTimeScale(0);
  frames(5);
  EXPECT_EQ(world().stepCount(), 1u);
  Time::setTimeScale(2.5f);
  frames(1);
  EXPECT_EQ(world().stepCount(), 4u);
  Time::setTimeScale(0.5f);
  frames(1);
  EXPECT_EQ(world().stepCount(), 5u);
}

TEST_F(Physics, GravityChangeWakesRestingBodies) {
  GameObject* ball = ballOnFloor();
  auto* rb = ball->getComponent<Rigidbody>();
  // Four seconds, long enough for the resting ball to fall asleep. A sleeping body is not
  // simulated, so the change of gravity has to wake it.
  frames(240);
  ASSERT_FALSE(rb->isAwake());
  world().setGravity({9.8f, 0});
  frames(30);
  EXPECT_GT(ball->transform().position().x, 0.5f);
}

// ---- joints ---------------------------------------------------------------------------------

struct HingeCase {
  const char* name;
  // True leaves connectedBody empty, which ties the hinge to a fixed point in the world.
  bool toWorld;
  float motorSpeed;
  bool limited;
  // One second at 90 degrees a second gives 90, unless the limits stop the arm at 30 or -30.
  float expectAngle;
};

class HingeConvention : public Physics, public ::testing::WithParamInterface<HingeCase> {};

TEST_P(HingeConvention, PositiveMotorSpeedRaisesTheAngleAndTurnsTheOwnBodyClockwise) {
  const HingeCase& c = GetParam();
  world().setGravity({0, 0});
  GameObject* own = object("Own", {0, 0}, Kind::Dynamic);
  box(own, {2, 0.2f});
  auto* h = own->addComponent<HingeJoint>();
  if (!c.toWorld) {
    GameObject* base = object("Base", {0, 0}, Kind::Kinematic);
    box(base, {0.5f, 0.5f});
    h->connectedBody = base->getComponent<Rigidbody>();
  }
  h->useMotor = true;
  h->motor = {c.motorSpeed, 1000};
  h->useLimits = c.limited;
  h->limits = {-30, 30};
  frames(60);
  EXPECT_NEAR(h->jointAngle(), c.expectAngle, 1.5f);
  // The joint's angle grows clockwise while a transform's rotation grows counterclockwise, hence
  // the minus sign.
  EXPECT_NEAR(own->transform().rotation(), -c.expectAngle, 1.5f);
  // A limited arm has reached its stop by now and no longer turns at the motor's speed.
  if (!c.limited) {
    EXPECT_NEAR(h->jointSpeed(), c.motorSpeed, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HingeConvention,
                         ::testing::Values(HingeCase{"ToBodyForward", false, 90, false, 90},
                                           HingeCase{"ToBodyBackward", false, -90, false, -90},
                                           HingeCase{"ToWorldForward", true, 90, false, 90},
                                           HingeCase{"LimitedForward", false, 90, true, 30},
                                           HingeCase{"LimitedBackward", true, -90, true, -30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics, AJointKindOfItsOwnIsMadeAndDrivenThroughTheHooks) {
  GameObject* post = object("Post", {0, 0}, Kind::Kinematic);
  box(post, {0.2f, 0.2f});
  // Starts 2 units away, further than the rope's 1.5 allows, so the joint has to pull it in.
  GameObject* weight = object("Weight", {2, 0}, Kind::Dynamic);
  circle(weight, 0.1f);
  auto* t = weight->addComponent<Tether>();
  t->connectedBody = post->getComponent<Rigidbody>();
  t->length = 1.5f;
  frames(120);
  // Over 120 frames this means driveJoint() is called again and again, not just when the joint is
  // made.
  EXPECT_GT(t->drives, 100);
  EXPECT_NEAR(t->connectedAnchor.x, 0, 1e-4) << "the post's origin";
  EXPECT_NEAR(Vec2::distance(weight->transform().position().xy(), {0, 0}), 1.5f, 0.03f);
  t->length = 0.5f;  // its own setting remakes it
  frames(120);
  EXPECT_NEAR(Vec2::distance(weight->transform().position().xy(), {0, 0}), 0.5f, 0.03f);
}

TEST_F(Physics, HingeKeepsBodiesTogetherAtTheAnchor) {
  GameObject* upper = object("Upper", {0, 0}, Kind::Kinematic);
  box(upper, {0.2f, 0.2f});
  GameObject* link = object("Link", {0, -1}, Kind::Dynamic);
  box(link, {0.2f, 1.6f});
  auto* h = link->addComponent<HingeJoint>();
  // Given in the link's own space: 1 above its centre at y = -1, which is the origin of the upper
  // body.
  h->anchor = {0, 1};
  h->connectedBody = upper->getComponent<Rigidbody>();
  link->getComponent<Rigidbody>()->setVelocity({5, 0});
  frames(120);
  // The test never sets connectedAnchor; the joint works it out from where the bodies are when it
  // is made.
  EXPECT_NEAR(h->connectedAnchor.x, 0, 1e-4);  // computed from the poses
  EXPECT_NEAR(h->connectedAnchor.y, 0, 1e-4);
  // After two seconds of swinging, the link's anchor point must still lie on the upper body's
  // origin.
  Vec2 top = link->transform().transformPoint({0, 1});
  EXPECT_NEAR(top.x, 0, 0.02f);
  EXPECT_NEAR(top.y, 0, 0.02f);
}

TEST_F(Physics, SliderMovesAlongItsAxisWithinLimits) {
  world().setGravity({0, -10});
  GameObject* rail = object("Rail", {0, 0}, Kind::Kinematic);
  GameObject* car = object("Car", {0, 0}, Kind::Dynamic);
  box(car, {0.5f, 0.5f});
  auto* s = car->addComponent<SliderJoint>();
  s->connectedBody = rail->getComponent<Rigidbody>();
  // The axis points down, so gravity drives the car along it until the upper limit of 2 holds it
  // at y = -2.
  s->angle = -90;  // down
  s->useLimits = true;
  s->limits = {0, 2};
  frames(120);
  EXPECT_NEAR(s->jointTranslation(), 2, 0.02f);
  EXPECT_NEAR(car->transform().position().x, 0, 1e-3);
  EXPECT_NEAR(car->transform().position().y, -2, 0.02f);
}

struct BreakCase {
  const char* name;
  // Zero means that the joint does not break, whatever the load.
  float breakForce;
  bool breaks;
};

class JointBreak : public Physics, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(JointBreak, BreaksOnceReportsOnceAndIsGone) {
  const BreakCase& c = GetParam();
  world().setGravity({0, -10});
  GameObject* weight = object("Weight", {0, 0}, Kind::Dynamic);
  box(weight, {0.5f, 0.5f});
  // The load of 10 * 10 = 100 N lies between the two limits in the table: 50 gives way and 200
  // holds.
  weight->getComponent<Rigidbody>()->mass = 10;  // hangs with 100 N
  // No connected body is set, so the weight hangs from the world.
  auto* j = weight->addComponent<FixedJoint>();
  j->breakForce = c.breakForce;
  auto* p = weight->addComponent<PhysProbe>();
  // Turns empty when the joint component is removed, which is how the test sees that a broken
  // joint is gone.
  Ref<Joint> ref(j);
  frames(60);
  if (c.breaks) {
    EXPECT_EQ(p->count("break"), 1);
    EXPECT_GT(p->brokeAt, c.breakForce);
    EXPECT_FALSE(ref);
    EXPECT_LT(weight->transform().position().y, -1);
  } else {
    EXPECT_EQ(p->count("break"), 0);
    ASSERT_TRUE(ref);
    EXPECT_NEAR(ref->reactionForce().length(), 100, 1);
    EXPECT_NEAR(weight->transform().position().y, 0, 0.01f);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, JointBreak,
                         ::testing::Values(BreakCase{"Weak", 50, true}, BreakCase{"Strong", 200, false},
                                           BreakCase{"Unbreakable", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics, JointToADestroyedBodyHasNoEffect) {
  world().setGravity({0, -10});
  GameObject* anchor = object("Anchor", {0, 0}, Kind::Kinematic);
  GameObject* weight = object("Weight", {0, -1}, Kind::Dynamic);
  box(weight, {0.5f, 0.5f});
  auto* h = weight->addComponent<HingeJoint>();
  h->connectedBody = anchor->getComponent<Rigidbody>();
  frames(30);
  EXPECT_NEAR(weight->transform().position().y, -1, 0.02f);
  destroy(anchor);
  frames(30);
  // Falling shows that the hinge has let go. Had it turned into one fixed to the world, the weight
  // would still hang near -1.
  EXPECT_LT(weight->transform().position().y, -2);
}

// ---- shapes ---------------------------------------------------------------------------------

TEST_F(Physics, DoorScaledToNothingStopsBlockingAndBlocksAgainWhenRestored) {
  GameObject* door = object("Door", {0, 0}, Kind::None);
  auto* c = box(door, {4, 0.2f});
  GameObject* ball = object("Ball", {0, 1}, Kind::Dynamic);
  circle(ball, 0.25f);
  frames(60);
  EXPECT_NEAR(ball->transform().position().y, 0.35f, 0.03f);
  // Quarters are exact in binary, so p takes the values 1, 0.75, 0.5, 0.25 and exactly 0, and the
  // last round makes the door flat.
  for (float p = 1; p >= 0; p -= 0.25f) {  // the door shrinks a little every frame
    door->transform().setLocalScale({1, p, 1});
    frames(1);
  }
  // A box without height cannot be a shape, so the collider has none until the scale is restored.
  EXPECT_FALSE(c->isBuilt());
  frames(30);
  EXPECT_LT(ball->transform().position().y, -1);
  door->transform().setLocalScale({1, 1, 1});
  frames(1);
  EXPECT_TRUE(c->isBuilt());
  EXPECT_EQ(world().raycast({0, 5}, {0, -1}).collider, c);
}

TEST_F(Physics, NegativeScaleMirrorsAndParentScaleGrowsTheShape) {
  GameObject* tri = object("Tri", {0, 0}, Kind::None);
  auto* p = tri->addComponent<PolygonCollider>();
  p->setPoints({{0, 0}, {2, 0}, {0, 2}});
  // Mirrored, the corners lie at (0, 0), (-2, 0) and (0, 2). The slanted edge passes x = -0.5 at y
  // = 1.5, where the ray from above must hit, and nothing is left on the positive side.
  tri->transform().setLocalScale({-1, 1, 1});
  frames(1);
  RaycastHit left = world().raycast({-0.5f, 5}, {0, -1});
  ASSERT_TRUE(left);
  EXPECT_NEAR(left.point.y, 1.5f, 1e-3);
  EXPECT_FALSE(world().raycast({0.5f, 5}, {0, -1}));
  auto [lo, hi] = p->bounds();
  EXPECT_NEAR(lo.x, -2, 1e-5);
  EXPECT_NEAR(hi.x, 0, 1e-5);
  EXPECT_TRUE(p->overlapPoint({-0.5f, 0.5f}));
  EXPECT_FALSE(p->overlapPoint({0.5f, 0.5f}));

  GameObject* big = object("Big", {10, 0}, Kind::None);
  GameObject* ring = object("Ring", {10, 0}, Kind::None, &big->transform());
  circle(ring, 0.5f);
  // A circle cannot become an ellipse, so it takes the larger of the two scales: 0.5 * 3 = 1.5,
  // not 0.5 * 2 = 1.
  big->transform().setLocalScale({3, 2, 1});
  frames(1);
  RaycastHit top = world().raycast({10, 5}, {0, -1});
  ASSERT_TRUE(top);
  EXPECT_NEAR(top.point.y, 1.5f, 1e-3);  // radius times the larger scale
}

TEST_F(Physics, ConcaveAndLargePolygonsAreSplitIntoPieces) {
  GameObject* u = object("U", {0, 0}, Kind::None);
  auto* p = u->addComponent<PolygonCollider>();
  // A "U": the middle is open.
  p->setPoints({{-3, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {-2, 1}, {-2, 3}, {-3, 3}});
  GameObject* disc = object("Disc", {20, 0}, Kind::None);
  auto* d = disc->addComponent<PolygonCollider>();
  std::vector<Vec2> ring;
  // Twelve corners on a circle of radius 2 are more than the eight a Box2D polygon may have by
  // default. The fourth corner, at 90 degrees, is the top at y = 2.
  for (int i = 0; i < 12; ++i) ring.push_back(Vec2{2, 0}.rotated(30.0f * float(i)));
  d->setPoints(ring);
  frames(1);
  // In the gap the ray falls to the U's base at 1; over a leg it stops at 3. A plain hull around
  // the corners would give 3 for both.
  EXPECT_NEAR(world().raycast({0, 5}, {0, -1}).point.y, 1, 1e-3);
  EXPECT_NEAR(world().raycast({2.5f, 5}, {0, -1}).point.y, 3, 1e-3);
  EXPECT_NEAR(world().raycast({20, 5}, {0, -1}).point.y, 2, 1e-3);
  EXPECT_EQ(world().raycastAll({20, 5}, {0, -1}).size(), 1u);  // one hit per collider
  int shapes = 0;
  world().forEachShape([&](const PhysicsWorld::DebugShape& s) { shapes += s.kind == PhysicsWorld::DebugShape::Polygon; });
  // At least two pieces for each of the two polygons.
  EXPECT_GE(shapes, 4);
}

// ---- queries --------------------------------------------------------------------------------

TEST_F(Physics, RaycastsGiveHitsNearestFirstAndSkipTriggersUnlessAsked) {
  // Made in the opposite order to their distance, so the expected lists cannot come from creation
  // order by chance.
  GameObject* far = object("Far", {6, 0}, Kind::None);
  box(far, {1, 1});
  GameObject* zone = object("Zone", {4, 0}, Kind::None);
  box(zone, {1, 1}, true);
  GameObject* nearObj = object("Near", {2, 0}, Kind::None);
  box(nearObj, {1, 1});
  frames(1);
  auto names = [](const std::vector<RaycastHit>& hits) {
    std::vector<std::string> n;
    for (auto& h : hits) n.push_back(h.collider->gameObject().name());
    return n;
  };
  auto solid = world().raycastAll({0, 0}, {1, 0});
  EXPECT_EQ(names(solid), (std::vector<std::string>{"Near", "Far"}));
  // Boxes are 1 wide, so the faces toward the ray lie half a unit before their centres: at 1.5 for
  // Near and 5.5 for Far.
  EXPECT_NEAR(solid[0].distance, 1.5f, 1e-4);
  EXPECT_NEAR(solid[1].distance, 5.5f, 1e-4);
  EXPECT_NEAR(solid[0].normal.x, -1, 1e-4);
  EXPECT_EQ(names(world().raycastAll({0, 0}, {1, 0}, 1e6f, ~0u, true)), (std::vector<std::string>{"Near", "Zone", "Far"}));
  EXPECT_EQ(world().raycast({10, 0}, {-1, 0}).collider->gameObject().name(), "Far");
  // Starts between Zone and Far and looks left, so the trigger is the first thing in its way.
  EXPECT_EQ(world().raycast({5, 0}, {-1, 0}, 1e6f, ~0u, true).collider->gameObject().name(), "Zone");
  EXPECT_FALSE(world().raycast({0, 0}, {1, 0}, 1.0f));  // too short
  nearObj->setLayerName("Stars");
  // All layers but one, so the ray passes through Near and goes on to Far.
  uint32_t notStars = ~Layers::mask({"Stars"});
  EXPECT_EQ(world().raycast({0, 0}, {1, 0}, 1e6f, notStars).collider->gameObject().name(), "Far");
  auto over = world().overlapCircle({4, 0}, 2.1f);
  // Wraps the colliders in otherwise empty hits so that names() can be used again. The overlap
  // query finds the trigger without being asked, and gives the objects here in creation order, not
  // by distance.
  EXPECT_EQ(names([&] {
              std::vector<RaycastHit> h;
              for (auto* c : over) h.push_back({c, {}, {}, 0});
              return h;
            }()),
            (std::vector<std::string>{"Far", "Zone", "Near"}));
}

// The first accepted hit found with the shortened ray is raycastAll's, to the bit, over a
// crowded field: touching and overlapping shapes, shared faces, triggers in front, pieces of a
// concave polygon, rays from inside shapes and along faces.
TEST_F(Physics, FirstAcceptedHitIsTheFullListsToTheBit) {
  uint32_t seed = 12345;
  // A fixed seed gives the same field in each run. The upper 24 bits are used because a float
  // holds that many exactly, so the quotient stays below 1. Paired calls stand in braces, which
  // C++ evaluates from left to right; as plain function arguments their order would be open.
  auto rnd = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
  };
  for (int i = 0; i < 60; ++i) {
    GameObject* go = object("B" + std::to_string(i), {rnd(-10, 10), rnd(-10, 10)}, i % 4 ? Kind::Static : Kind::None);
    // Every third object stays unrotated, which keeps some faces parallel to the axes.
    go->transform().setRotation(i % 3 ? rnd(0, 360) : 0);
    if (i % 5 == 0) circle(go, rnd(0.2f, 1.5f), i % 10 == 0);
    else box(go, {rnd(0.2f, 3), rnd(0.2f, 3)}, i % 7 == 0);
  }
  // Tiles side by side (rays along and across their shared faces) and a concave piece set.
  for (int i = 0; i < 6; ++i) box(object("T" + std::to_string(i), {-3.0f + float(i), 12}, Kind::None), {1, 1});
  auto* u = object("U", {0, -13}, Kind::None)->addComponent<PolygonCollider>();
  u->setPoints({{-3, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {-2, 1}, {-2, 3}, {-3, 3}});
  frames(1);
  // Solids, triggers, an arbitrary half chosen by the length of the name, and nothing at all,
  // where the search has to run through the whole ray and come back empty.
  const std::function<bool(const Collider&)> filters[] = {
      [](const Collider& c) { return !c.isTrigger; },
      [](const Collider& c) { return c.isTrigger; },
      [](const Collider& c) { return c.gameObject().name().size() % 2 == 0; },
      [](const Collider&) { return false; },
  };
  // Compares bytes instead of values, so even 0 and -0 count as different.
  auto same = [](const RaycastHit& a, const RaycastHit& b) {
    return a.collider == b.collider && std::memcmp(&a.point, &b.point, sizeof a.point) == 0 &&
           std::memcmp(&a.normal, &b.normal, sizeof a.normal) == 0 && std::memcmp(&a.distance, &b.distance, sizeof(float)) == 0;
  };
  int found = 0;
  for (int r = 0; r < 600; ++r) {
    // Every fiftieth ray starts left of the tiles at y = 12.5, the height of their tops, and so
    // runs exactly along their upper faces.
    Vec2 from = r % 50 == 0 ? Vec2{-4.5f, 12.5f} : Vec2{rnd(-14, 14), rnd(-14, 14)};
    Vec2 dir = r % 50 == 0 ? Vec2{1, 0} : Vec2{rnd(-1, 1), rnd(-1, 1)};
    float length = r % 3 == 0 ? 1e6f : rnd(1, 30);
    bool triggers = r % 2 == 0;
    const auto& accept = filters[size_t(r) % 4];
    RaycastHit want;
    // The full list is sorted by distance, so its first accepted entry is the answer that the
    // shortened search has to match.
    for (const RaycastHit& h : world().raycastAll(from, dir, length, ~0u, triggers))
      if (accept(*h.collider)) {
        want = h;
        break;
      }
    RaycastHit got = world().raycastFirst(from, dir, accept, length, ~0u, triggers);
    EXPECT_TRUE(same(want, got)) << "ray " << r;
    found += bool(want);
  }
  EXPECT_GT(found, 100);  // crowded enough for the comparison to mean something
  // An empty filter must give no hit; calling an empty std::function would throw.
  EXPECT_FALSE(world().raycastFirst({0, 0}, {1, 0}, nullptr));
}

TEST_F(Physics, CollisionMatrixLetsLayersPassThrough) {
  GameObject* floor;
  GameObject* ball = ballOnFloor(&floor);
  frames(60);
  EXPECT_GT(ball->transform().position().y, 0.2f);
  int stars = Layers::byName("Stars");
  ball->setLayer(stars);
  // The ball already rests on the floor, which is in layer 0, so the change has to undo a touch
  // that exists. The pair is set in one order and read in the other because the matrix is
  // symmetric.
  CollisionMatrix::setCollide(0, stars, false);
  EXPECT_FALSE(CollisionMatrix::collides(stars, 0));
  frames(30);
  EXPECT_LT(ball->transform().position().y, -0.5f);
}

// ---- files and determinism ------------------------------------------------------------------

TEST_F(Physics, SceneFileSetsEveryPhysicsSetting) {
  std::string text = fwtest::readFile(fwtest::sourceDir() + "/tests/scenes/physics_arm.json");
  Engine::instance().setScene(SceneLoader::loadText(text, "physics_arm.json", "PhysicsArm"));
  // The helpers and world() go through this pointer, so it must follow the newly loaded scene.
  scene = Engine::instance().scene();
  GameObject* arm = scene->find("Base/Arm");
  ASSERT_NE(arm, nullptr);
  auto* rb = arm->getComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(rb->mass, 2);
  EXPECT_FLOAT_EQ(rb->gravityScale, 0);
  auto* c = arm->getComponent<BoxCollider>();
  EXPECT_EQ(c->size, Vec2(2, 0.2f));
  EXPECT_FLOAT_EQ(c->material.bounciness, 0.5f);
  auto* h = arm->getComponent<HingeJoint>();
  EXPECT_EQ(h->connectedBody.get(), scene->find("Base")->getComponent<Rigidbody>());
  EXPECT_FLOAT_EQ(h->motor.motorSpeed, 45);
  EXPECT_FLOAT_EQ(h->limits.max, 20);
  frames(60);
  // At 45 degrees a second the arm would be at 45 by now; the limit from the file stops it at 20.
  EXPECT_NEAR(h->jointAngle(), 20, 1.5f);
  std::ostringstream out;
  SceneLoader::dump(*scene, out);
  // These two names sit inside the motor and the material, so finding them shows that the dump
  // writes nested settings as well.
  EXPECT_NE(out.str().find("\"maxMotorTorque\""), std::string::npos);
  EXPECT_NE(out.str().find("\"bounciness\""), std::string::npos);
}

TEST_F(Physics, SameSceneAndForcesGiveBitIdenticalPosesAfter600Steps) {
  auto run = [this]() {
    // Both runs must start from the same state, clock included. The reset clears the engine, so
    // the physics hook is added again before the scene is made.
    Engine::instance().reset();
    Time::reset();
    Engine::instance().addHook(Phase::Physics, [](Scene* s) { physicsFrame(s); });
    scene = &newScene("Det");
    GameObject* floor = object("Floor", {0, -1}, Kind::None);
    box(floor, {30, 0.5f});
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 40; ++i) {
      // Eight columns and five rows: number 39 is in column 7 and row 4, at about (2.8, 4.9). The
      // spacing leaves the bodies apart at first, so the contacts come from falling.
      GameObject* b = object("B" + std::to_string(i), {float(i % 8) * 0.9f - 3.5f, float(i / 8) * 1.1f + 0.5f},
                             Kind::Dynamic);
      if (i % 3 == 0) circle(b, 0.4f);
      else box(b, {0.8f, 0.6f});
      if (i % 5 == 0) b->addComponent<Pusher>();
      bodies.push_back(b);
    }
    // Numbers 38 and 39 are neighbours in the top row. The motor between them brings a joint into
    // the comparison along with contacts and forces.
    auto* h = bodies[39]->addComponent<HingeJoint>();
    h->connectedBody = bodies[38]->getComponent<Rigidbody>();
    h->useMotor = true;
    h->motor = {120, 50};
    frames(600);
    // Copied out as numbers because the next run resets the engine and with it the bodies.
    std::vector<float> poses;
    for (auto* b : bodies) {
      poses.push_back(b->transform().position().x);
      poses.push_back(b->transform().position().y);
      poses.push_back(b->transform().rotation());
    }
    return poses;
  };
  std::vector<float> a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  // 40 bodies with three numbers each, compared bit by bit; a tolerance would hide small
  // differences that grow over a longer run.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

}  // namespace
