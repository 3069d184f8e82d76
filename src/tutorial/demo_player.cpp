#include "tutorial/demo_player.h"

#include "core/level_session.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "progress/content_assets.h"
#include "tutorial/hand_tutor.h"
#include "tutorial/solution_files.h"

namespace fallwise {

namespace {

using Direction = LevelManager::Direction;

bool sceneMatches(const std::string& want, const std::string& scene) {
  if (want == scene) return true;
  return scene.size() > want.size() && scene.compare(scene.size() - want.size(), want.size(), want) == 0 &&
         scene[scene.size() - want.size() - 1] == '/';
}

std::optional<Direction> directionOf(const fw::ScriptEvent& e) {
  using K = fw::ScriptEvent::Kind;
  if (e.kind == K::Swipe) {
    // As UserInput judges it: ties count as vertical.
    if (std::abs(e.dir.x) > std::abs(e.dir.y)) return e.dir.x > 0 ? Direction::Right : Direction::Left;
    return e.dir.y > 0 ? Direction::Up : Direction::Down;
  }
  if (e.kind == K::Key) {
    switch (e.key) {
      case fw::Key::W: return Direction::Up;
      case fw::Key::S: return Direction::Down;
      case fw::Key::A: return Direction::Left;
      case fw::Key::D: return Direction::Right;
      default: break;
    }
  }
  return std::nullopt;
}

const char* hintTemplate(Direction d) {
  switch (d) {
    case Direction::Up: return "tutorial/HandHintUp";
    case Direction::Down: return "tutorial/HandHintDown";
    case Direction::Left: return "tutorial/HandHintLeft";
    default: return "tutorial/HandHint";
  }
}

// A swipe turns gravity on its third frame (the first moving frame only starts it); a key on its own.
constexpr uint64_t kSwipeTurnsAfter = 2;

}  // namespace

std::optional<std::string> DemoPlayer::solutionFor(const LevelManager& lm) {
  std::string entry = LevelCatalogue::plainName(lm.scene().name());
  return solutionFile(entry, fw::enumName(localSettings().playerType));
}

bool DemoPlayer::start(LevelManager& lm) {
  std::optional<std::string> file = solutionFor(lm);
  if (!file) return false;
  gameState().pendingDemo = DemoRequest{lm.scene().name(), *file, localSettings().levelSave};
  // The demonstration starts from the level's own start, past the character menu; a checkpoint
  // waits aside and comes back when the player restarts.
  localSettings().levelSave.reset();
  localSettings().restartedLevel = true;
  fw::Log::line("DEMO " + *file);
  fw::SceneManager::loadScene(lm.scene().name());
  return true;
}

bool DemoPlayer::claim(LevelManager& lm) {
  std::optional<DemoRequest>& pending = gameState().pendingDemo;
  if (!pending || pending->scene != lm.scene().name()) {
    pending.reset();
    return false;
  }
  lm.gameObject().addComponent<DemoPlayer>();
  return true;
}

void DemoPlayer::awake() {
  std::optional<DemoRequest>& pending = gameState().pendingDemo;
  if (!pending) return;
  request_ = std::move(*pending);
  pending.reset();
  fw::InputScript script;
  try {
    script = fw::InputScript::parse(fw::Resources::readText(request_.solution), fw::Resources::path(request_.solution));
  } catch (const std::exception& e) {
    fw::Log::error(e.what());
    return;
  }
  // The lines that count from the level's start: its own scene's, else those of a script
  // without scene lines.
  fw::InputScript own;
  own.segments.push_back({});
  for (auto& seg : script.segments)
    if ((seg.scene.empty() && script.segments.size() == 1) || (!seg.scene.empty() && sceneMatches(seg.scene, scene().name()))) {
      own.segments[0].events = seg.events;
      break;
    }
  for (const fw::ScriptEvent& e : own.segments[0].events)
    if (auto d = directionOf(e)) moves_.push_back({e.frame + (e.kind == fw::ScriptEvent::Kind::Swipe ? kSwipeTurnsAfter : 0), *d});
  player_ = std::make_unique<fw::ScriptPlayer>(std::move(own));
  playing = true;
  // Before the frame's updates, where a scripted input would come in: the demonstration plays
  // exactly as the recorded solution does.
  hookId_ = fw::Engine::instance().addHook(fw::Phase::AfterSwitch, [this](fw::Scene*) { frame(); });
  if (auto banner = fw::Resources::tryLoadTemplate("ui/DemoBanner")) banner_.reset(scene().instantiate(*banner));
}

void DemoPlayer::onDestroy() {
  if (hookId_) fw::Engine::instance().removeHook(hookId_);
  hookId_ = 0;
  // Restarting here (the player's input, or Restart) brings a set-aside checkpoint back;
  // leaving for the menu drops it as usual.
  if (request_.checkpoint && localSettings().restartedLevel && !localSettings().levelSave)
    localSettings().levelSave = request_.checkpoint;
}

void DemoPlayer::frame() {
  if (!playing) return;
  LevelManager* lm = getComponent<LevelManager>();
  if (!lm || lm->finishCalled || lm->isGameEnded()) {
    // The level's end takes over: its win or fail menu answers the player's taps now.
    playing = false;
    return;
  }
  // This frame's input so far is the player's own: the demonstration's comes in just below.
  if (fw::Input::touchBegan() || fw::Input::anyKeyDown()) {
    endForPlayer();
    return;
  }
  uint64_t f = fw::Engine::instance().sceneFrame();
  while (nextHint_ < moves_.size() && f + HINT_LEAD_FRAMES >= moves_[nextHint_].frame &&
         (nextHint_ == 0 || f > moves_[nextHint_ - 1].frame)) {
    showHint(moves_[nextHint_].dir);
    ++nextHint_;
  }
  player_->apply(scene().name(), f, f, false);
}

void DemoPlayer::update() {
  if (banner_ && !playing) fw::destroy(banner_.get());
  LevelManager* lm = getComponent<LevelManager>();
  if (lm && lm->winCalled && !winMenuFixed_) fixWinMenu();
}

void DemoPlayer::endForPlayer() {
  playing = false;
  fw::Input::releaseTouch();
  fw::Log::line("DEMO END");
  localSettings().restartedLevel = true;
  fw::SceneManager::loadScene(scene().name());
}

void DemoPlayer::showHint(Direction dir) {
  if (hint_) fw::destroy(hint_.get());  // a hint whose swipe did not take
  auto prefab = fw::Resources::tryLoadTemplate(hintTemplate(dir));
  if (!prefab) return;
  fw::Vec3 centre{};
  if (fw::Camera* cam = fw::Camera::main(scene())) centre = cam->transform().position();
  fw::GameObject* go = scene().instantiate(*prefab, fw::Vec3(centre.x, centre.y, -5), 0, nullptr);
  if (!go) return;
  // The hand's travel centred on the screen.
  if (auto* tutor = go->getComponent<HandTutor>()) {
    tutor->targetDirection = dir;
    go->transform().setPosition(fw::Vec3(centre.x - tutor->Shift.x * 0.5f, centre.y - tutor->Shift.y * 0.5f, -5));
  }
  hint_.reset(go);
}

void DemoPlayer::fixWinMenu() {
  winMenuFixed_ = true;
  LevelManager* lm = getComponent<LevelManager>();
  if (!lm || !lm->succMenu) return;
  // A demonstration won nothing: no next level, only Restart and Menu.
  if (fw::GameObject* next = lm->succMenu->find("NextBtn")) next->setActive(false);
  if (fw::GameObject* restart = lm->succMenu->find("RestartBtn")) restart->setActive(true);
}

void DemoButton::onEnable() {
  LevelManager* lm = LevelSession::of(scene()).manager();
  if (!lm || !DemoPlayer::solutionFor(*lm)) gameObject().setActive(false);
}

void DemoButton::click() {
  if (LevelManager* lm = LevelSession::of(scene()).manager()) DemoPlayer::start(*lm);
}

}  // namespace fallwise

using fallwise::DemoButton;
using fallwise::DemoPlayer;
FW_REGISTER(DemoPlayer, fw::Component) { t.field("playing", &DemoPlayer::playing); }
FW_REGISTER(DemoButton, fw::Component) { t.message("showMe", &DemoButton::click); }
