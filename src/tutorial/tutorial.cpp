#include "tutorial/tutorial.h"

#include "analytics/stat.h"
#include "core/level_manager.h"
#include "progress/local_settings.h"
#include "platform/time/time.h"
#include "platform/scene/scene.h"

FW_DEFINE_RECORD(fallwise::Tutorial::Preset, TutorialPreset) {
  t.field("pic1", &fallwise::Tutorial::Preset::pic1);
  t.field("pic2", &fallwise::Tutorial::Preset::pic2);
  t.field("headKey", &fallwise::Tutorial::Preset::headKey);
  t.field("bodyKey", &fallwise::Tutorial::Preset::bodyKey);
}

namespace fallwise {

FW_REGISTER(Tutorial, fw::Component) {
  t.field("header", &Tutorial::header);
  t.field("body", &Tutorial::body);
  t.field("clickToNext", &Tutorial::clickToNext);
  t.field("pic1", &Tutorial::pic1);
  t.field("pic2", &Tutorial::pic2);
  t.field("picBig", &Tutorial::picBig);
  t.field("frameBig", &Tutorial::frameBig);
  t.field("preset", &Tutorial::preset);
  t.message("click", &Tutorial::click);
}

int Tutorial::bodyFontSize(int length, int templateSize) {
  if (length > LONG_TEXT) return LONG_FONT;
  if (length > MEDIUM_TEXT) return MEDIUM_FONT;
  return templateSize;
}

fw::Task Tutorial::runSequence(LevelManager* lm) {
  if (!lm) co_return;
  if (lm->failMenu && lm->failMenu->activeInHierarchy()) co_return;
  fw::Time::setTimeScale(0);
  const std::vector<Preset> presets = lm->tutors;
  for (const Preset& p : presets) {
    if (!lm->tutorPref) break;
    fw::GameObject* window = lm->scene().instantiate(lm->tutorPref, fw::Vec3(0, 1, -1), 0);
    if (!window) break;
    if (auto* t = window->getComponentInChildren<Tutorial>(true)) t->preset = p;
    fw::Vec3 base{1, 1, 1};
    if (fw::Transform* first = lm->transform().child(0)) base = first->localScale();
    window->transform().setLocalScale(base * 0.02f);
    lm->activeTutor = window;
    fw::Ref<fw::GameObject> shown(window);
    while (shown) co_await fw::nextFrame();
  }
  if (LocalSettings::lastStage <= 2) {
    Stat* stat = lm->getComponent<Stat>();
    if (!stat) stat = lm->gameObject().addComponent<Stat>();
    stat->stage(Stat::Stage::tutor_touched, 0);
  }
  fw::Time::setTimeScale(1);
  lm->activeTutor.reset();
}

void Tutorial::click() { fw::destroy(&gameObject()); }
void Tutorial::start() { apply(); }
void Tutorial::apply() { applied_ = true; }

}  // namespace fallwise
