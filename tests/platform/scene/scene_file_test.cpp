/*
 * Loads scene files from tests/scenes, and scene texts given inline, and checks the objects they
 * build, the errors they raise and how the engine swaps scenes. A load first builds the whole
 * tree, with template overrides and references in place, and only then wakes the active objects,
 * so a text that fails leaves no callback in the trace. The last tests go through Engine, where a
 * requested scene is prepared and replaces the running one as frames pass.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/json/json_node.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/test_components.h"
#include "test_support.h"

using namespace fw;
using fwtest::Probe;
using fwtest::Settings;

class SceneFiles : public fwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Resources::setRoot(fwtest::sourceDir() + "/tests/scenes");
    fwtest::trace().clear();
  }
};

TEST_F(SceneFiles, LoadsEverySettingKindReferencesAndTemplates) {
  auto scene = SceneLoader::load("Fixture");
  GameObject* holder = scene->find("Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->tag(), "Wall");
  EXPECT_EQ(holder->layerName(), "Stars");
  EXPECT_NEAR(holder->transform().rotation(), 45, 1e-5);
  EXPECT_NEAR(holder->transform().lossyScale().x, 2, 1e-5);
  auto* s = holder->getComponent<Settings>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->i, 3);
  EXPECT_FLOAT_EQ(s->f, 1.5f);
  EXPECT_TRUE(s->b);
  EXPECT_EQ(s->s, "hi");
  EXPECT_EQ(s->v3, Vec3(1, 2, 3));
  EXPECT_NEAR(s->c.a, 128 / 255.0f, 1e-4);
  EXPECT_EQ(s->mood, fwtest::Mood::Sleepy);
  EXPECT_EQ(s->list, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(s->entries.size(), 1u);
  EXPECT_EQ(s->entries[0].target.get(), scene->find("Pair/Left"));
  EXPECT_EQ(s->other.get(), scene->find("Pair"));
  EXPECT_EQ(s->probe.get(), scene->find("Pair/Left")->getComponent<Probe>());
  EXPECT_EQ(s->text.text, "hello\n");
  ASSERT_TRUE(s->tmpl.valid());

  // Template instance: its own references stay inside it; overrides and extra children apply.
  GameObject* pair = scene->find("Pair");
  auto* ps = pair->getComponent<Settings>();
  EXPECT_EQ(ps->i, 7);
  // The right end is Pair's own child: a reference written in a template leads to the copy made
  // for this instance.
  EXPECT_EQ(ps->other.get(), pair->find("Right"));
  EXPECT_EQ(pair->find("Left")->getComponent<Probe>()->label, "overridden");
  EXPECT_FALSE(pair->find("Right")->activeSelf());
  EXPECT_NE(pair->find("Extra"), nullptr);
  EXPECT_NEAR(pair->find("Left")->transform().position().x, 9, 1e-5);

  // Nested templates clone with their own inner references.
  GameObject* outer = scene->instantiate(s->tmpl, {0, 5, 0}, 0);
  ASSERT_NE(outer, nullptr);
  GameObject* inner = outer->find("Inner");
  ASSERT_NE(inner, nullptr);
  // Inner is a template within the template, and its reference has to lead to its own Right, not
  // to that of another instance.
  EXPECT_EQ(inner->getComponent<Settings>()->other.get(), inner->find("Right"));

  // Awake runs after the whole tree is built, only for active objects.
  auto& t = fwtest::trace();
  // awake writes the label of that moment, so this line shows that the override was in place
  // before the Probe woke.
  EXPECT_NE(std::find(t.begin(), t.end(), "overridden.awake"), t.end());
  EXPECT_EQ(std::find(t.begin(), t.end(), "sleeper.awake"), t.end());
}

// Each text is broken in one place. The loader must throw a LoadError whose message contains the
// expected part and has no line break.
TEST_F(SceneFiles, BrokenFilesGiveOneLineNamingFileAndPlace) {
  struct Case {
    const char* text;
    const char* expected;  // part of the message
  };
  const Case cases[] = {
      {"{\"objects\": [", "broken.json: line 1"},
      {"{\"objects\": {}}", "broken.json: expected \"objects\""},
      {"{\"version\": 2, \"objects\": []}", "only version 1"},
      {"{\"objects\": [{\"name\": \"A\", \"colour\": 1}]}", "objects[0]: unknown key \"colour\""},
      {"{\"objects\": [{\"components\": [{\"type\": \"Nope\"}]}]}", "objects[0].components[0]: unknown component \"Nope\""},
      {"{\"objects\": [{\"components\": [{\"type\": \"Settings\", \"zzz\": 1}]}]}", "unknown field \"zzz\" of Settings"},
      {"{\"objects\": [{\"components\": [{\"type\": \"Settings\", \"i\": \"one\"}]}]}",
       "objects[0].components[0].i: expected an integer, found a text"},
      {"{\"objects\": [{\"components\": [{\"type\": \"Settings\", \"mood\": \"Happy\"}]}]}", "unknown value \"Happy\""},
      {"{\"objects\": [{\"components\": [{\"type\": \"Settings\", \"v2\": [1]}]}]}", ".v2: expected [x, y]"},
      {"{\"objects\": [{\"components\": [{\"type\": \"Settings\", \"other\": {\"ref\": \"Ghost\"}}]}]}",
       "objects[0].components[0].other: no object \"Ghost\""},
      {"{\"objects\": [{\"name\": \"A\"}, {\"components\": [{\"type\": \"Settings\", \"probe\": {\"ref\": \"A\"}}]}]}",
       "\"A\" has no Probe"},
      {"{\"objects\": [{\"components\": [{\"type\": \"Settings\", \"entries\": [{\"text\": 1}]}]}]}",
       "entries[0].text: expected a text"},
      {"{\"objects\": [{\"template\": \"test/Missing\"}]}", "Missing.json: cannot read file"},
      {"{\"objects\": [{\"template\": \"test/Broken\"}]}", "Broken.json: root.components[0].i: expected an integer"},
      {"{\"objects\": [{\"template\": \"test/Loop\"}]}", "template contains itself"},
      {"{\"objects\": [{\"template\": \"test/Pair\", \"overrides\": [{\"path\": \"Nope\", \"active\": false}]}]}",
       "overrides[0]: no object \"Nope\""},
      {"{\"objects\": [{\"components\": [{\"type\": \"Settings\", \"text\": \"data/none.txt\"}]}]}", "none.txt: cannot read file"},
  };
  // The same whether templates are checked when first read (tests) or only when built (the game).
  const bool checking = Resources::checksTemplates();
  for (bool check : {true, false}) {
    Resources::setCheckTemplates(check);
    // Templates read under the other setting would otherwise come from the cache and skip the path
    // being tested.
    Resources::clearCache();
    for (const Case& c : cases) {
      fwtest::trace().clear();
      try {
        SceneLoader::loadText(c.text, "broken.json", "Broken");
        ADD_FAILURE() << "no error for " << c.text;
      } catch (const LoadError& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find(c.expected), std::string::npos) << "got: " << msg << "\nfor: " << c.text << " check " << check;
        EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
      }
      // Nothing of a broken scene woke up.
      EXPECT_TRUE(fwtest::trace().empty()) << c.text;
    }
  }
  Resources::setCheckTemplates(checking);
  Resources::clearCache();
}

TEST_F(SceneFiles, NamesResolveByFullOrLastPartAndDumpShowsFields) {
  // A name may be given by its last part and is answered in full; an unknown one gives an empty
  // text, not an error.
  EXPECT_EQ(SceneLoader::resolve("Fixture"), "Fixtures/Fixture");
  EXPECT_EQ(SceneLoader::resolve("Fixtures/Fixture"), "Fixtures/Fixture");
  EXPECT_EQ(SceneLoader::resolve("Nope"), "");
  Engine::instance().loadNow("Fixture");
  EXPECT_EQ(SceneManager::activeSceneName(), "Fixtures/Fixture");
  EXPECT_TRUE(Log::contains("SCENE Fixtures/Fixture"));
  std::ostringstream out;
  SceneLoader::dump(*Engine::instance().scene(), out);
  // Parsing the dump again proves it is valid JSON and lets single fields be checked.
  JsonNode d = JsonNode::parse(out.str());
  EXPECT_EQ(d["objects"][0]["path"], "Holder");
  EXPECT_EQ(d["objects"][0]["components"][0]["mood"], "Sleepy");
  // A reference is written as the path of its object, in the form that scene files read.
  EXPECT_EQ(d["objects"][0]["components"][0]["other"]["ref"], "Pair");

  // A requested scene that does not exist leaves the running one in place.
  EXPECT_FALSE(Engine::instance().requestScene("Nope"));
  frames(1);
  EXPECT_EQ(SceneManager::activeSceneName(), "Fixtures/Fixture");
}

TEST_F(SceneFiles, ARequestOverAHeldLoadEndsItsOperation) {
  // The loading screen holds its target's load and waits for the operation: a request made
  // meanwhile, of either kind, must end that wait.
  for (bool async : {false, true}) {
    SCOPED_TRACE(async ? "async request" : "plain request");
    Engine::instance().loadNow("Fixture");
    std::shared_ptr<AsyncOperation> held = Engine::instance().requestSceneAsync("Plain");
    // Holds the loaded scene back: after the two frames it is ready as preparedScene(), but the
    // operation is not done.
    held->allowSceneActivation = false;
    frames(2);
    ASSERT_NE(Engine::instance().preparedScene(), nullptr);
    EXPECT_FALSE(held->isDone);
    std::shared_ptr<AsyncOperation> next;
    if (async) {
      next = Engine::instance().requestSceneAsync("Fixture");
    } else {
      ASSERT_TRUE(Engine::instance().requestScene("Fixture"));
    }
    // Checked before any frame runs. The old operation must end as done and failed right with the
    // new request, or a loading screen waiting on isDone would wait for ever.
    EXPECT_TRUE(held->isDone);
    EXPECT_TRUE(held->failed);
    // The running scene and the requested one are both Fixture, so the name cannot tell whether a
    // swap took place; this extra object can.
    Engine::instance().scene()->createObject("LeftBehind");
    frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Fixtures/Fixture");
    EXPECT_EQ(Engine::instance().scene()->find("LeftBehind"), nullptr);  // a new scene came in
    if (next) {
      EXPECT_TRUE(next->isDone && !next->failed);
    }
  }
}
