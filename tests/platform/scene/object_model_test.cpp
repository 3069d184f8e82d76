/*
 * Drives scenes of GameObjects and components frame by frame and checks which callbacks run, what
 * lookups return and what survives a destroy. A test makes a scene with newScene(), changes it,
 * and calls frames(n) to let updates and the end-of-frame clean-up happen. Destroying has two
 * steps that many tests rely on: references and searches lose the object at once, while its memory
 * and onDestroy wait for the frame to end. Searches, type answers and active states are remembered
 * between asks, so several tests ask once before a change and again after it.
 */
#include <gtest/gtest.h>

#include "platform/scene/scene_loader.h"
#include "platform/scene/test_components.h"
#include "test_support.h"

using namespace fw;
using fwtest::Probe;
using fwtest::trace;

class ObjectModel : public fwtest::EngineTest {
 protected:
  // The trace is one list for the whole program, so lines from an earlier test would otherwise
  // count in this one.
  void SetUp() override {
    EngineTest::SetUp();
    trace().clear();
  }
};

TEST_F(ObjectModel, LifecycleOrderAcrossCreationFirstFrameAndDestroy) {
  Scene& s = newScene();
  GameObject* a = s.createObject("A");
  auto* p = a->addComponent<Probe>();  // awake + enable at once (label still default)
  p->label = "a";
  GameObject* off = s.createObject("Off");
  off->setActive(false);
  auto* q = off->addComponent<Probe>();
  q->label = "q";
  // Nothing from q yet: its object was inactive when the component was added. start is not here
  // either, as it waits for the first frame.
  EXPECT_EQ(trace(), (std::vector<std::string>{"p.awake", "p.enable"}));
  frames(1);
  EXPECT_EQ(p->updates, 1);
  EXPECT_EQ(q->updates, 0);
  EXPECT_EQ(trace().back(), "a.start");
  off->setActive(true);  // created inactive: wakes on first activation
  EXPECT_EQ(trace().back(), "q.enable");
  EXPECT_EQ(trace()[trace().size() - 2], "q.awake");

  Ref<GameObject> ra(a);
  Ref<Probe> rp(p);
  s.destroy(a);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rp);
  EXPECT_EQ(s.find("A"), nullptr);
  EXPECT_EQ(trace().back(), "q.enable");  // onDestroy waits for the end of the frame
  frames(1);
  EXPECT_EQ(trace()[trace().size() - 2], "a.disable");
  EXPECT_EQ(trace().back(), "a.destroy");
}

TEST_F(ObjectModel, DestroyDuringUpdateSkipsTheRestOfThatObject) {
  Scene& s = newScene();
  GameObject* a = s.createObject("A");
  auto* first = a->addComponent<Probe>();
  first->destroySelfOnUpdate = true;
  auto* second = a->addComponent<Probe>();
  Ref<Probe> r2(second);
  GameObject* b = s.createObject("B");
  auto* other = b->addComponent<Probe>();
  frames(1);
  // second was freed with its object at the end of the frame, so only the Ref may be asked;
  // reading second->updates here would touch freed memory.
  EXPECT_FALSE(r2);
  EXPECT_EQ(other->updates, 1);
  EXPECT_EQ(s.objectCount(), 1u);
}

TEST_F(ObjectModel, DelayedDestroyUsesGameTime) {
  Scene& s = newScene();
  Ref<GameObject> a(s.createObject("A"));
  s.destroy(a.get(), 0.5f);
  // With a step of 1/60 second, 29 frames make 0.483 s and 31 make 0.517 s. The exact 30th frame
  // is left out, so rounding in the summed time cannot decide the result.
  frames(29);
  EXPECT_TRUE(a);
  frames(2);
  EXPECT_FALSE(a);
}

TEST_F(ObjectModel, TransformWorldPoseAndReparenting) {
  Scene& s = newScene();
  GameObject* p = s.createObject("P");
  p->transform().setLocalPosition({10, 0, 0});
  p->transform().setLocalRotation(90);
  p->transform().setLocalScale({2, 2, 1});
  GameObject* c = s.createObject("C", &p->transform());
  c->transform().setLocalPosition({1, 0, 0});
  // The parent's scale comes first, then its rotation, then its position: (1, 0) doubles to (2,
  // 0), turns by 90 degrees to (0, 2) and moves to (10, 2).
  Vec3 w = c->transform().position();
  EXPECT_NEAR(w.x, 10, 1e-5);
  EXPECT_NEAR(w.y, 2, 1e-5);
  EXPECT_NEAR(c->transform().rotation(), 90, 1e-5);

  // Keeping the world pose changes the local one, and the other way round.
  c->transform().setParent(nullptr, true);
  EXPECT_NEAR(c->transform().position().y, 2, 1e-5);
  EXPECT_NEAR(c->transform().localScale().x, 2, 1e-5);
  c->transform().setParent(&p->transform(), true);
  // Back under P the local values are worked out in reverse: (10, 2) less P's position is (0, 2),
  // turned back (2, 0), halved (1, 0).
  EXPECT_NEAR(c->transform().localPosition().x, 1, 1e-4);
  EXPECT_NEAR(c->transform().localScale().x, 1, 1e-5);
  c->transform().setParent(nullptr, false);
  // With false the local values stay and the world pose changes, so the local (1, 0) is now read
  // as a world position.
  EXPECT_NEAR(c->transform().position().x, 1, 1e-5);

  c->transform().setParent(&p->transform());
  EXPECT_EQ(p->transform().find("C"), &c->transform());
  EXPECT_EQ(s.find("P/C"), c);
  EXPECT_EQ(p->transform().child(0), &c->transform());
  p->transform().setParent(&c->transform());  // a cycle is refused
  EXPECT_EQ(p->transform().parent(), nullptr);

  // Moving the parent keeping children leaves their world pose.
  Vec3 before = c->transform().position();
  p->transform().setPositionKeepChildren({0, 0, 0});
  Vec3 after = c->transform().position();
  EXPECT_NEAR(before.x, after.x, 1e-4);
  EXPECT_NEAR(before.y, after.y, 1e-4);

  // Children the filter leaves out move along (a marker hung on a ragdoll's root).
  GameObject* marker = s.createObject("Marker", &p->transform());
  Vec3 markerLocal = marker->transform().localPosition();
  uint64_t cStamp = c->transform().changeStamp();
  // The filter picks the children that stay put. Only C passes, so Marker keeps its local position
  // and lands at P's new x of 3.
  p->transform().setPositionKeepChildren({3, 4, 0}, [&](const Transform& t) { return &t == &c->transform(); });
  EXPECT_EQ(marker->transform().localPosition(), markerLocal);
  EXPECT_NEAR(marker->transform().position().x, 3, 1e-4);
  // The stamp tells about the world pose: C's local position changed to offset P's move, yet its
  // stamp stays.
  EXPECT_EQ(c->transform().changeStamp(), cStamp);  // kept children are not marked as moved
  EXPECT_NEAR(c->transform().position().x, after.x, 1e-4);
}

TEST_F(ObjectModel, ComponentsFoundOnObjectChildrenAndScene) {
  Scene& s = newScene();
  GameObject* root = s.createObject("Root");
  GameObject* kid = s.createObject("Kid", &root->transform());
  GameObject* hidden = s.createObject("Hidden", &root->transform());
  hidden->setActive(false);
  kid->addComponent<Probe>();
  hidden->addComponent<Probe>();
  // getComponent looks at the object alone, while the InChildren forms walk the tree below it.
  // Inactive objects are passed over unless true is given, hence 1 and 2.
  EXPECT_EQ(root->getComponent<Probe>(), nullptr);
  EXPECT_NE(root->getComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(root->getComponentsInChildren<Probe>().size(), 1u);
  EXPECT_EQ(root->getComponentsInChildren<Probe>(true).size(), 2u);
  EXPECT_EQ(s.findObjectsOfType<Probe>().size(), 1u);
  EXPECT_EQ(s.findObjectsOfType<Probe>(true).size(), 2u);
  s.destroy(kid->getComponent<Probe>());
  EXPECT_EQ(kid->getComponent<Probe>(), nullptr);
  frames(1);
  EXPECT_TRUE(kid->components().empty());
}

// Scene searches are kept between asks; every change in between shows in the next answer.
TEST_F(ObjectModel, SceneSearchesSeeEveryChangeBetweenAsks) {
  Scene& s = newScene();
  GameObject* a = s.createObject("A");
  Probe* first = a->addComponent<Probe>();
  EXPECT_EQ(s.findObjectOfType<Probe>(), first);
  // This asks for a type that has no instance yet. The empty answer must not be kept once b gets
  // its Settings below.
  EXPECT_EQ(s.findObjectOfType<fwtest::Settings>(), nullptr);
  GameObject* b = s.createObject("B");
  Probe* second = b->addComponent<Probe>();
  b->addComponent<fwtest::Settings>();
  EXPECT_EQ(s.findObjectsOfType<Probe>(), (std::vector<Probe*>{first, second}));  // creation order
  EXPECT_NE(s.findObjectOfType<fwtest::Settings>(), nullptr);
  EXPECT_EQ(s.findObjectsOfType<fw::Component>(true).size(), 3u);  // a base type finds them all
  a->setActive(false);
  EXPECT_EQ(s.findObjectOfType<Probe>(), second);
  EXPECT_EQ(s.findObjectOfType<Probe>(true), first);
  s.destroy(second);  // gone at once, freed at the end of the frame
  // The other Probe still exists but sits on the inactive a, so a search without true has nothing
  // left.
  EXPECT_EQ(s.findObjectOfType<Probe>(), nullptr);
  frames(1);
  EXPECT_EQ(s.findObjectsOfType<Probe>(true), (std::vector<Probe*>{first}));
  a->setActive(true);
  EXPECT_EQ(s.findObjectOfType<Probe>(), first);
}

namespace {
// Not a component, only a second base. Inside Marked it lies at another address than the Component
// part, so a lookup by Marker has to return an adjusted pointer.
struct Marker {
  virtual ~Marker() = default;
  int mark = 7;
};
// None of these three declares itself with FW_COMPONENT, so lookups have to work from the C++
// class alone.
class Plain : public fw::Component {};
class Marked : public fw::Component, public Marker {};
class MarkedProbe : public Probe, public Marker {};
}  // namespace

// Type answers are remembered per class; asking again, by base, by a second base or for a class
// that is not there gives what dynamic_cast gives.
TEST_F(ObjectModel, TypeAnswersStayRightWhenAskedAgain) {
  Scene& s = newScene();
  GameObject* a = s.createObject("A");
  Plain* plain = a->addComponent<Plain>();
  Marked* marked = a->addComponent<Marked>();
  GameObject* b = s.createObject("B");
  MarkedProbe* mp = b->addComponent<MarkedProbe>();
  // The first round works the answers out, including the null ones; the second gets the remembered
  // ones.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(a->getComponent<Plain>(), plain);
    EXPECT_EQ(a->getComponent<Marked>(), marked);
    EXPECT_EQ(a->getComponent<Marker>(), static_cast<Marker*>(marked));
    EXPECT_EQ(a->getComponent<Marker>()->mark, 7);
    EXPECT_EQ(a->getComponent<Probe>(), nullptr);
    EXPECT_EQ(b->getComponent<Probe>(), mp);
    EXPECT_EQ(b->getComponent<Marker>(), static_cast<Marker*>(mp));
    EXPECT_EQ(b->getComponent<Plain>(), nullptr);
    EXPECT_EQ(a->getComponents<fw::Component>().size(), 2u);
    EXPECT_EQ(s.findObjectsOfType<Probe>(), (std::vector<Probe*>{mp}));
  }
  s.destroy(marked);
  frames(1);
  EXPECT_EQ(a->getComponent<Marker>(), nullptr);
  EXPECT_EQ(a->getComponent<Plain>(), plain);  // its neighbour stays
}

// activeInHierarchy() is kept between changes; every kind of change shows at once.
TEST_F(ObjectModel, ActiveInHierarchyFollowsEveryChange) {
  Scene& s = newScene();
  GameObject* p = s.createObject("P");
  GameObject* q = s.createObject("Q");
  GameObject* kid = s.createObject("Kid", &p->transform());
  GameObject* grandkid = s.createObject("Grandkid", &kid->transform());
  // This first ask gives grandkid a remembered answer, which the later changes to its ancestors
  // must replace.
  EXPECT_TRUE(grandkid->activeInHierarchy());
  p->setActive(false);
  EXPECT_FALSE(grandkid->activeInHierarchy());
  kid->transform().setParent(&q->transform());
  EXPECT_TRUE(grandkid->activeInHierarchy());
  q->setActive(false);
  EXPECT_FALSE(kid->activeInHierarchy());
  q->setActive(true);
  EXPECT_TRUE(kid->activeInHierarchy());
  kid->transform().setParent(nullptr);
  p->setActive(true);
  EXPECT_TRUE(grandkid->activeInHierarchy());
  s.destroy(kid);
  // No frame has run since the destroy, so grandkid can still be asked; it counts as inactive
  // along with its parent.
  EXPECT_FALSE(grandkid->activeInHierarchy());
  EXPECT_TRUE(q->activeInHierarchy());
}

TEST_F(ObjectModel, NamedMessagesReachEveryComponentThatHasThem) {
  Scene& s = newScene();
  GameObject* a = s.createObject("A");
  auto* p1 = a->addComponent<Probe>();
  auto* p2 = a->addComponent<Probe>();
  a->addComponent<fwtest::Settings>();
  trace().clear();
  // sendMessage returns how many components took the message. Settings registers none, so the
  // count is 2 of 3.
  EXPECT_EQ(a->sendMessage("ping"), 2);
  EXPECT_EQ(trace().size(), 2u);
  EXPECT_EQ(a->sendMessage("setLabel", std::string("z")), 2);
  EXPECT_EQ(p1->label, "z");
  EXPECT_EQ(a->sendMessage("addUpdates", 3.0f), 2);  // numbers convert
  EXPECT_EQ(p2->updates, 3);
  EXPECT_EQ(a->sendMessage("nothing"), 0);
}

TEST_F(ObjectModel, NamedMessageCarriesAComponentOfTheReceiversType) {
  Scene& s = newScene();
  GameObject* a = s.createObject("A");
  auto* receiver = a->addComponent<Probe>();
  GameObject* b = s.createObject("B");
  auto* sender = b->addComponent<Probe>();
  auto* settings = b->addComponent<fwtest::Settings>();
  struct Case {
    const char* what;
    MessageArg arg;
    Probe* expect;
  };
  GameObject* gone = s.createObject("Gone");
  auto* dead = gone->addComponent<Probe>();
  // Destroyed but not yet freed: without a frame in between, the pointer in the table below is
  // still valid to pass on.
  s.destroy(gone);
  const Case cases[] = {
      {"a live probe", static_cast<Component*>(sender), sender},
      {"a component of another type", static_cast<Component*>(settings), nullptr},
      {"a destroyed probe", static_cast<Component*>(dead), nullptr},
      {"no component", static_cast<Component*>(nullptr), nullptr},
      {"a scene object", b, nullptr},
      {"a number", 3, nullptr},
  };
  for (const Case& c : cases) {
    receiver->partner = nullptr;
    a->sendMessage("pair", c.arg);
    EXPECT_EQ(receiver->partner.get(), c.expect) << c.what;
  }
}

TEST_F(ObjectModel, CloneCopiesFieldsAndRepointsInnerReferences) {
  Scene& s = newScene();
  GameObject* outside = s.createObject("Outside");
  GameObject* root = s.createObject("Root");
  GameObject* kid = s.createObject("Kid", &root->transform());
  auto* probe = kid->addComponent<Probe>();
  probe->label = "orig";
  auto* set = root->addComponent<fwtest::Settings>();
  set->i = 42;
  set->mood = fwtest::Mood::Sleepy;
  set->other.reset(outside);
  set->probe.reset(probe);
  // A reference inside a record inside a list, so re-pointing has to go down into nested fields
  // too.
  set->entries.push_back({"e", 1, Ref<GameObject>(kid)});
  GameObject* copy = s.instantiate(*root, {5, 6, 0}, 30);
  auto* cs = copy->getComponent<fwtest::Settings>();
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(cs->i, 42);
  EXPECT_EQ(cs->mood, fwtest::Mood::Sleepy);
  EXPECT_EQ(cs->other.get(), outside);                       // outside the clone: kept
  EXPECT_EQ(cs->probe.get(), copy->find("Kid")->getComponent<Probe>());  // inside: re-pointed
  EXPECT_EQ(cs->entries[0].target.get(), copy->find("Kid"));
  EXPECT_EQ(cs->probe->label, "orig");
  EXPECT_NEAR(copy->transform().position().x, 5, 1e-5);
  EXPECT_NEAR(copy->transform().rotation(), 30, 1e-5);

  auto* target = s.createObject("T")->addComponent<fwtest::Settings>();
  copyFields(*set, *target);
  EXPECT_EQ(target->i, 42);
  Value v;
  ASSERT_TRUE(readField(*target, "mood", v));
  EXPECT_EQ(v, "Sleepy");
}

TEST(TypeRegistryDeathTest, ASecondTypeUnderATakenNameStopsTheProgram) {
  // The same type registered again (another static initialiser of it) is harmless.
  TypeRegistry::add(Probe::staticType());
  EXPECT_EQ(TypeRegistry::find("Probe"), &Probe::staticType());
  // Static because the registry hands out the very address it was given, as the find above shows,
  // so an entry must outlive the call.
  static TypeInfo impostor;
  impostor.name = "Probe";
  // gtest runs this statement in a child process. The exit ends only the child, and the registry
  // here never sees the impostor.
  EXPECT_EXIT(TypeRegistry::add(impostor), ::testing::ExitedWithCode(2),
              "two component types are registered as \"Probe\"");
  EXPECT_EQ(TypeRegistry::find("Probe"), &Probe::staticType());
}

// Whatever is destroyed in a frame, the scene's lists keep exactly the survivors, in creation
// order: all components, those of a type, the ticking ones and the objects.
struct SweepCase {
  const char* name;
  std::vector<int> objects;     // indices of objects destroyed (with their children)
  std::vector<int> components;  // indices of objects whose Probe alone is destroyed
};
class SceneSweep : public fwtest::EngineTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SceneSweep, SurvivorsStayListedInCreationOrder) {
  const SweepCase& c = GetParam();
  Scene& s = newScene();
  constexpr int kCount = 12;
  std::vector<GameObject*> objs;
  std::vector<Probe*> probes;
  for (int i = 0; i < kCount; ++i) {
    // Every fourth object is the child of the one before it.
    Transform* parent = i % 4 == 3 ? &objs.back()->transform() : nullptr;
    // This makes 3, 7 and 11 the children of 2, 6 and 10.
    objs.push_back(s.createObject("O" + std::to_string(i), parent));
    probes.push_back(objs.back()->addComponent<Probe>());
    objs.back()->addComponent<fwtest::Settings>();
  }
  // Whether something survived is asked of these references, since the plain pointers may lead to
  // freed memory once the frame after the destroys has run.
  std::vector<Ref<Probe>> refs(probes.begin(), probes.end());
  std::vector<Ref<GameObject>> objRefs(objs.begin(), objs.end());
  EXPECT_EQ(s.findObjectsOfType<Probe>(true).size(), size_t(kCount));  // the type list exists
  frames(1);
  // No frame runs between the two loops, so a Probe whose object was just destroyed can still be
  // passed to destroy, as in BothOnOneObject, where index 4 is in both lists.
  for (int i : c.objects) s.destroy(objs[size_t(i)]);
  for (int i : c.components) s.destroy(probes[size_t(i)]);
  frames(1);
  std::vector<Probe*> liveProbes;
  std::vector<Component*> liveAll;
  size_t liveObjects = 0;
  for (int i = 0; i < kCount; ++i) {
    if (!objRefs[size_t(i)]) continue;
    ++liveObjects;
    if (refs[size_t(i)]) {
      liveProbes.push_back(probes[size_t(i)]);
      liveAll.push_back(probes[size_t(i)]);
    }
    // Settings follows its Probe, as they were added in that order, and stays when the Probe alone
    // was destroyed.
    liveAll.push_back(objs[size_t(i)]->getComponent<fwtest::Settings>());
  }
  EXPECT_EQ(s.findObjectsOfType<Probe>(true), liveProbes);
  EXPECT_EQ(s.allComponents(), liveAll);
  EXPECT_EQ(s.objectCount(), liveObjects);
  std::vector<int> before;
  for (Probe* p : liveProbes) before.push_back(p->updates);
  frames(1);
  // Exactly one more update each: a Probe lost from the ticking list would gain 0, one listed
  // twice 2.
  for (size_t i = 0; i < liveProbes.size(); ++i) EXPECT_EQ(liveProbes[i]->updates, before[i] + 1) << i;
  // Made after the sweep: listed last.
  Probe* late = s.createObject("Late")->addComponent<Probe>();
  liveProbes.push_back(late);
  EXPECT_EQ(s.findObjectsOfType<Probe>(true), liveProbes);
}

// EveryOne names nine objects and still empties the scene, because 3, 7 and 11 go with their
// parents. RunsAndGaps also takes 7 and 11 and leaves 2, 3, 4, 8 and 9.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneSweep,
    ::testing::Values(SweepCase{"Nothing", {}, {}}, SweepCase{"First", {0}, {}}, SweepCase{"Last", {11}, {}},
                      SweepCase{"ParentTakesChild", {2}, {}}, SweepCase{"RunsAndGaps", {0, 1, 5, 6, 10}, {}},
                      SweepCase{"EveryOne", {0, 1, 2, 4, 5, 6, 8, 9, 10}, {}},
                      SweepCase{"ComponentsOnly", {}, {0, 4, 11}},
                      SweepCase{"BothOnOneObject", {4}, {4, 7}}, SweepCase{"ComponentsBeforeObjects", {9, 1}, {8, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// A component added to an object destroyed earlier in the frame goes with it: no list of the
// scene keeps it once the object is freed.
TEST_F(ObjectModel, AComponentAddedToADestroyedObjectGoesWithIt) {
  Scene& s = newScene();
  GameObject* keep = s.createObject("Keep");
  Probe* kept = keep->addComponent<Probe>();
  GameObject* gone = s.createObject("Gone");
  gone->addComponent<Probe>();
  EXPECT_EQ(s.findObjectsOfType<Probe>(true).size(), 2u);
  s.destroy(gone);
  Probe* late = gone->addComponent<Probe>();
  // The object is already dead, so its new component is dead from the start and does not wake.
  EXPECT_FALSE(late->isAlive());
  EXPECT_FALSE(late->hasAwoken());
  frames(1);
  EXPECT_EQ(s.allComponents(), (std::vector<Component*>{kept}));
  EXPECT_EQ(s.findObjectsOfType<Probe>(true), (std::vector<Probe*>{kept}));
  EXPECT_EQ(kept->updates, 1);
}
