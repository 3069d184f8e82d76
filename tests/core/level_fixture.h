#pragma once
// A small level built in code: the level manager's object with its physics controller and input,
// optional canvases, and a stand-in hero template that registers itself like the real one.
#include <memory>
#include <string>

#include "analytics/stat.h"
#include "comics/comics_scheduler.h"
#include "core/ground_indicator.h"
#include "core/level_manager.h"
#include "core/level_session.h"
#include "core/physics_controller.h"
#include "core/user_input.h"
#include "hero/player_doll.h"
#include "hero/player_events.h"
#include "platform/engine/app_config.h"
#include "platform/physics/physics.h"
#include "platform/scene/template_data.h"
#include "platform/scene/prefab.h"
#include "progress/local_settings.h"
#include "test_support.h"
#include "ui/load_scene.h"

namespace coretest {

using fallwise::LevelManager;
using Direction = fallwise::LevelManager::Direction;

// Seventeen entries: index 15 has a successor, 16 is the last.
inline std::string catalogue() {
  std::string s = R"({"LevelsProduction": [)";
  for (int i = 0; i < 17; ++i) s += (i ? ", " : "") + std::string("\"L") + std::to_string(i) + "\"";
  return s + "]}";
}

// Registers a placeholder with the level manager when the level starts, as the hero does.
class HeroRegistrar : public fw::Component {
  FW_COMPONENT(HeroRegistrar)
 public:
  void awake() override {
    fallwise::LevelSession::of(scene()).onStarted(this, [this](LevelManager& m) { m.initPlayer(&gameObject()); });
  }
};

// A hero template: root with the hero's components (which register themselves), a torso child.
// The captain carries his gravity field, as the shipped template does.
inline fw::Prefab heroTemplate(const std::string& persName) {
  auto d = std::make_shared<fw::TemplateData>();
  d->name = "test/" + persName;
  d->file = "inline hero";
  std::string field = persName == "captain" ? R"({"type": "HeroGravityField", "radius": 3.1},)" : "";
  d->root = fw::JsonNode::parse(R"({"name": "Hero", "components": [)" + field + R"(
      {"type": "PlayerDoll", "persName": ")" + persName + R"(", "body": {"ref": "Torso"}},
      {"type": "PlayerEvents"}],
    "children": [{"name": "Torso", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}]})");
  return fw::Prefab(d);
}

struct LevelOptions {
  std::string sceneName = "LevelsProduction/L3";
  Direction start = Direction::Down;
  bool withHero = false;
  bool withCanvases = true;
  bool withIndicator = false;
  fw::Vec3 heroPos{0, 0, 0};
};

class LevelTest : public fwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Reports go to a closed local port: nothing leaves the machine.
    fw::AppConfig::statsUrl = "http://127.0.0.1:9/";
    fw::Engine::instance().addHook(fw::Phase::Physics, [](fw::Scene* s) { fw::physicsFrame(s); });
  }
  void TearDown() override {
    fw::AppConfig::statsUrl.clear();
    EngineTest::TearDown();
  }

  // Builds the level without waking it, so the caller can change settings first; wake() starts it.
  fw::Scene& build(const LevelOptions& o = {}) {
    fw::Scene& s = newScene(o.sceneName);
    s.setDeferAwake(true);
    level = s.createObject("Level");
    lm = level->addComponent<LevelManager>();
    pc = level->addComponent<fallwise::PhysicsController>();
    input = level->addComponent<fallwise::UserInput>();
    lm->levelMap.path = "data/levels.json";
    lm->levelMap.text = catalogue();
    lm->startGravityDirection = o.start;
    for (const char* n : {"Man", "Girl", "Fat", "Captain"})
      lm->playerPrefs.push_back(heroTemplate(std::string(n) == "Captain" ? "captain" : n));
    if (o.withCanvases) {
      for (const char* n : {"SuccMenu", "FailMenu", "PauseMenu", "LevelUI", "PersAndShine"}) {
        fw::GameObject* c = s.createObject(n);
        c->initActive(std::string(n) == "LevelUI");
      }
      lm->succMenu.reset(s.find("SuccMenu"));
      lm->failMenu.reset(s.find("FailMenu"));
      lm->pauseMenu.reset(s.find("PauseMenu"));
      lm->levelUI.reset(s.find("LevelUI"));
      lm->persAndShine.reset(s.find("PersAndShine"));
    }
    if (o.withIndicator) {
      fw::GameObject* gi = s.createObject("Indicator");
      indicator = gi->addComponent<fallwise::GroundIndicator>();
      const char* names[] = {"Top", "Bottom", "Left", "Right"};
      fw::Ref<fw::GameObject>* slots[] = {&indicator->top, &indicator->bottom, &indicator->left, &indicator->right};
      for (int i = 0; i < 4; ++i) slots[i]->reset(s.createObject(names[i], &gi->transform()));
    }
    if (o.withHero) {
      fw::GameObject* ph = s.createObject("HeroPlaceholder");
      ph->transform().setPosition(o.heroPos);
      ph->addComponent<HeroRegistrar>();
    }
    return s;
  }
  void wake() {
    fw::Scene& s = *fw::Engine::instance().scene();
    s.setDeferAwake(false);
    std::vector<fw::Transform*> roots = s.roots();
    for (fw::Transform* r : roots) s.wake(r->gameObject());
  }
  fw::Scene& level3(const LevelOptions& o = {}) {
    fw::Scene& s = build(o);
    wake();
    return s;
  }

  // A registered loose box at pos with velocity v.
  fw::Rigidbody* box(fw::Vec2 pos, fw::Vec2 v = {}) {
    fw::Scene& s = *fw::Engine::instance().scene();
    fw::GameObject* g = s.createObject("Box");
    g->transform().setPosition(fw::Vec3(pos, 0));
    auto* rb = g->addComponent<fw::Rigidbody>();
    rb->setGravityScale(0);
    g->addComponent<fw::BoxCollider>();
    g->addComponent<fallwise::GraviObject>();
    rb->setVelocity(v);
    return rb;
  }

  fallwise::PlayerDoll* hero() const { return lm ? lm->playerDoll.get() : nullptr; }

  static int count(const std::string& line) {
    int n = 0;
    for (auto& l : fw::Log::recent()) n += l == line;
    return n;
  }

  fw::GameObject* level = nullptr;
  LevelManager* lm = nullptr;
  fallwise::PhysicsController* pc = nullptr;
  fallwise::UserInput* input = nullptr;
  fallwise::GroundIndicator* indicator = nullptr;
};

}  // namespace coretest
