#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/physics_controller.h"
#include "hero_level.h"
#include "object_fixture.h"
#include "objects/pulsar.h"
#include "platform/render/distortion.h"
#include "platform/time/time.h"

using fallwise::Pulsar;
using fallwise::PulsarTarget;
using State = Pulsar::State;

namespace {

// tests/scenes/objects/pulsar.json: a weightless room with the level manager and a gravity-free
// controller, the shipped pulsar at the origin, a registered ball and a loose one. Each test sets
// the pulsar's own fields over the template's.
std::string pulsarLevel(const std::string& pulsarFields, const std::string& more) {
  std::string objects = fallwise::leveltest::fixtureObjects("pulsar");
  std::string tmpl = R"("name": "Pulsar")";
  size_t at = objects.find(tmpl);
  if (at != std::string::npos && !pulsarFields.empty())
    objects.insert(at + tmpl.size(), R"(, "overrides": [{"path": ".", "type": "Pulsar")" + pulsarFields + "}]");
  return R"({"version": 1, "objects": [{"name": "Anchor"})" + objects + more + "]}";
}

}  // namespace

class PulsarTest : public fallwise::leveltest::HeroLevelTest {
 protected:
  Pulsar& load(const std::string& fields = "", const std::string& more = "") {
    fw::Engine::instance().setScene(fw::SceneLoader::loadText(pulsarLevel(fields, more), "pulsar", "PulsarRoom"));
    fw::PhysicsWorld::current().setGravity({0, 0});
    return *find("Pulsar")->getComponent<Pulsar>();
  }
  float lens(const Pulsar& p) { return p.distortionObj->getComponent<fw::Distortion>()->strength(); }
};

// Frame by frame through one cycle with the default timings: the state, the pull and the lens
// strength at points inside each phase.
TEST_F(PulsarTest, DefaultCycleFollowsTheStateTable) {
  struct Case {
    double t;
    State state;
    float pull, distortion;
    float tol;  // one frame's change, where the value ramps
  } cases[] = {
      {0.5, State::WaitForStart, 0, 0, 0},         {2.9, State::WaitForStart, 0, 0, 0},
      {3.25, State::MoveUp, 1.25f, 0.25f, 0.1f},   {3.5, State::MoveUp, 2.5f, 0.5f, 0.1f},
      {4.5, State::WaitForMoveBack, 5, 1, 0},      {5.5, State::MoveToRetKick, 2.5f, 0.4f, 0.1f},
      {6.25, State::MoveDown, 0, -0.1f, 0.03f},  // a frame late per state by now    {7.6, State::WaitForStart, 0, 0, 0},
      {9.75, State::MoveUp, 1.25f, 0.25f, 0.12f},
  };
  Pulsar& p = load();
  EXPECT_FLOAT_EQ(p.cycleLength(), 6.5f);  // 3 + 1 + 1 + 1 + 0.5 + 0
  double t0 = fw::Time::time();
  for (const Case& c : cases) {
    while (fw::Time::time() - t0 < c.t - 1e-6) frames(1);
    SCOPED_TRACE(c.t);
    EXPECT_EQ(p.state, c.state);
    EXPECT_NEAR(p.lastPull, c.pull, c.tol * 5 + 1e-4f);
    EXPECT_NEAR(p.lastDistortion, c.distortion, c.tol + 1e-4f);
    EXPECT_FLOAT_EQ(lens(p), p.lastDistortion);
    float w = std::max(p.lastDistortion, 0.0f);
    EXPECT_FLOAT_EQ(p.insideHoleZone->transform().localScale().x, w);  // the pin radius
    EXPECT_FLOAT_EQ(p.holeObject->transform().localScale().x, 5 * w);
    EXPECT_FLOAT_EQ(p.holeObject->transform().localScale().y, 3.3f * w);
  }
}

// The moment each state is entered, against the sum of the lengths before it (within a frame).
TEST_F(PulsarTest, StatesBeginOnTimeWithAFirstTimeoutAndAReturnKick) {
  Pulsar& p = load(R"(, "firstTimeout": 1, "timeAfter": 0.5, "returnKick": -5)");
  double t0 = fw::Time::time();
  const State order[] = {State::MoveUp, State::WaitForMoveBack, State::MoveToRetKick,
                         State::MoveDown, State::Rest, State::WaitForStart};
  const double at[] = {4, 5, 6, 7, 7.5, 8};
  float mostPush = 0, crossedAt = -1;
  State last = p.state;
  int next = 0;
  for (int f = 0; f < 60 * 9 && next < 6; ++f) {
    frames(1);
    double t = fw::Time::time() - t0;
    if (p.state == State::MoveToRetKick && crossedAt < 0 && p.lastPull < 0) crossedAt = float(t);
    mostPush = std::min(mostPush, p.lastPull);
    if (p.state != last) {
      SCOPED_TRACE(int(p.state));
      ASSERT_EQ(p.state, order[next]);
      EXPECT_NEAR(t, at[next], 1.5 / 60 * (next + 1));
      ++next;
      last = p.state;
    }
  }
  EXPECT_EQ(next, 6);
  EXPECT_NEAR(crossedAt, 6.5, 0.1);  // zero halfway through the turn-around
  EXPECT_NEAR(mostPush, -5, 0.01);                   // a full push at its end
}

TEST_F(PulsarTest, PullIsMassOverDistanceSquaredCappedAndSpeedsAreHeld) {
  struct Case {
    float force;
    fw::Vec2 at;
    float dv;  // speed the 2 kg ball gains toward the centre over one step
  } cases[] = {
      {5, {3, 0}, 5.0f / 9 / 60},      // 2 kg × 5 / 9 = 10 / 9: a = 5 / 9
      {5, {0, -2}, 5.0f / 4 / 60},
      {-5, {2, 0}, -5.0f / 4 / 60},    // a push
      {5000, {2, 0}, 1000.0f / 2 / 60},  // 2 × 5000 / 4 is over the cap
      {-5000, {2, 0}, -5000.0f / 4 / 60},  // pushes have none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.force);
    SCOPED_TRACE(c.at.x + c.at.y);
    Pulsar& p = load(R"(, "timeBefore": 0, "timeToUp": 0.0001, "forceAtMax": )" + std::to_string(c.force));
    fw::Rigidbody* near = find("Near")->getComponent<fw::Rigidbody>();
    near->moveTo(c.at, 0);
    frames(3);  // in the hold now, the first pull given at this place
    ASSERT_EQ(p.state, State::WaitForMoveBack);
    fw::Vec2 towards = fw::Vec2{-c.at.x, -c.at.y} * (1 / c.at.length());
    float before = near->velocity().x * towards.x + near->velocity().y * towards.y;
    frames(1);
    float after = near->velocity().x * towards.x + near->velocity().y * towards.y;
    EXPECT_NEAR(after - before, c.dv, std::fabs(c.dv) * 0.05f);
  }
  fw::Rigidbody* near = find("Near")->getComponent<fw::Rigidbody>();
  fw::Rigidbody* loose = find("Loose")->getComponent<fw::Rigidbody>();
  near->moveTo({4, 0}, 0);
  near->setVelocity({0, 100});
  loose->setVelocity({0, 100});
  frames(1);
  EXPECT_NEAR(near->velocity().length(), 80, 0.5f);  // held to 80 during the push
  EXPECT_NEAR(loose->velocity().length(), 100, 0.5f);  // not registered: neither pushed nor held
}

TEST_F(PulsarTest, BodiesThatReachTheInnerZoneArePinnedToItsRimUntilThePullEnds) {
  Pulsar& p = load(R"(, "timeBefore": 0.2, "activeTime": 2)");
  fw::Rigidbody* near = find("Near")->getComponent<fw::Rigidbody>();
  near->moveTo({1.6f, 0.9f}, 0);
  // Pulled in during the rise and the hold; once inside, it sits on the rim at rest.
  while (p.state != State::WaitForMoveBack) frames(1);
  frames(60);
  ASSERT_TRUE(p.zoneIn->isObjectIn(&near->gameObject()));
  fw::Vec2 at = near->position();
  float rim = p.insideHoleZone->transform().localScale().x;
  EXPECT_FLOAT_EQ(rim, 1);
  EXPECT_NEAR(at.length(), rim, 1e-3f);
  EXPECT_NEAR(std::atan2(at.y, at.x), std::atan2(0.9f, 1.6f), 0.05f);  // on its own side
  EXPECT_EQ(near->velocity(), (fw::Vec2{0, 0}));
  frames(30);
  EXPECT_NEAR(near->position().length(), 1, 1e-3f);
  // The rim shrinks with the lens in the turn-around and takes the body along.
  while (p.state == State::WaitForMoveBack) frames(1);
  frames(30);
  EXPECT_NEAR(near->position().length(), p.insideHoleZone->transform().localScale().x, 1e-3f);
  EXPECT_LT(near->position().length(), 0.8f);
}

// The entry rule, state by state: pins only while pulling up, holding or turning around.
TEST_F(PulsarTest, EntryPinsOnlyWhileThePullIsUpOrTurning) {
  const std::pair<State, bool> cases[] = {{State::WaitForStart, false}, {State::MoveUp, true},
                                          {State::WaitForMoveBack, true}, {State::MoveToRetKick, true},
                                          {State::MoveDown, false},      {State::Rest, false}};
  Pulsar& p = load(R"(, "active": false)");
  frames(2);
  p.insideHoleZone->transform().setLocalScale({0.5f, 0.5f, 1});
  fw::Rigidbody* near = find("Near")->getComponent<fw::Rigidbody>();
  for (auto [state, pins] : cases) {
    SCOPED_TRACE(int(state));
    near->moveTo({0.3f, 0.4f}, 0);
    near->setVelocity({1, 1});
    p.state = state;
    p.zoneIn->inCallback(&near->gameObject());
    if (pins) {
      EXPECT_NEAR(near->position().x, 0.3f, 1e-4f);
      EXPECT_NEAR(near->position().y, 0.4f, 1e-4f);  // 0.5 from the centre: already on the rim
      EXPECT_EQ(near->velocity(), (fw::Vec2{0, 0}));
    } else {
      EXPECT_EQ(near->velocity(), (fw::Vec2{1, 1}));
    }
  }
  // An object without a body is left alone.
  fw::GameObject* bare = fw::Engine::instance().scene()->createObject("Bare");
  bare->transform().setPosition(fw::Vec3{0.1f, 0, 0});
  p.state = State::MoveUp;
  p.zoneIn->inCallback(bare);
  EXPECT_FLOAT_EQ(bare->transform().position().x, 0.1f);
}

TEST_F(PulsarTest, AnInactivePulsarWaitsForActivateAndThenItsFirstTimeout) {
  Pulsar& p = load(R"(, "active": false, "firstTimeout": 1, "timeBefore": 0.5)");
  frames(120);
  EXPECT_EQ(p.state, State::WaitForStart);
  EXPECT_FLOAT_EQ(p.lastDistortion, 0);
  double t = fw::Time::time();
  p.gameObject().sendMessage("activate");
  EXPECT_TRUE(p.active);
  EXPECT_NEAR(p.startTime, t + 1, 1e-6);
  p.activate();  // again: no restart
  EXPECT_NEAR(p.startTime, t + 1, 1e-6);
  while (p.state == State::WaitForStart) frames(1);
  EXPECT_NEAR(fw::Time::time() - t, 1.5, 1.5 / 60);
  p.gameObject().sendMessage("deactivate");  // does nothing
  EXPECT_TRUE(p.active);
}

TEST_F(PulsarTest, ABodyOnTheCentreIsLeftAloneAndTheCameraTrembles) {
  Pulsar& p = load(R"(, "timeBefore": 0, "timeToUp": 0.0001)");
  fw::Rigidbody* near = find("Near")->getComponent<fw::Rigidbody>();
  near->moveTo({0, 0}, 0);
  frames(20);
  EXPECT_EQ(p.state, State::WaitForMoveBack);
  EXPECT_TRUE(std::isfinite(near->position().x));
  EXPECT_TRUE(std::isfinite(near->velocity().y));
  EXPECT_FLOAT_EQ(manager().maximumMagnitude, 0.15f);
}

TEST_F(PulsarTest, TheInnerZoneHoldsABodyWithTwoCollidersUntilBothHaveLeft) {
  Pulsar& p = load(R"(, "active": false)", R"(,{"name": "Twin", "position": [-5, 0], "components": [
      {"type": "Rigidbody", "gravityScale": 0}, {"type": "CircleCollider", "radius": 0.2},
      {"type": "CircleCollider", "radius": 0.2, "offset": [0.9, 0]}]})");
  frames(2);
  p.insideHoleZone->transform().setLocalScale({1, 1, 1});
  int entries = 0;
  p.zoneIn->inCallback = [&](fw::GameObject*) { ++entries; };
  fw::GameObject* twin = find("Twin");
  struct Step {
    float x;
    bool in;
  } steps[] = {{-0.5f, true}, {-1.5f, true}, {-3, false}, {-0.5f, true}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.x);
    twin->getComponent<fw::Rigidbody>()->moveTo({st.x, 0}, 0);
    frames(2);
    EXPECT_EQ(p.zoneIn->isObjectIn(twin), st.in);
  }
  EXPECT_EQ(entries, 2);  // the first entry and the one after leaving
}
