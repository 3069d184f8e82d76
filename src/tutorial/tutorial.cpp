#include "tutorial/tutorial.h"

#include "core/level_manager.h"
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

fw::Task Tutorial::runSequence(LevelManager*) { co_return; }

void Tutorial::click() { fw::destroy(&gameObject()); }
void Tutorial::start() { apply(); }
void Tutorial::apply() { applied_ = true; }

}  // namespace fallwise
