#pragma once
// Teaching aids inside levels: modal tutorial windows at level start (Tutorial), an animated hand
// that shows the one swipe the level accepts meanwhile (HandTutor), and pointer arrows that a
// level object switches on (TutorArrow).
#include <string>

#include "platform/render/sprite.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"

namespace fallwise {

class LevelManager;

// The tutorial window (the level manager's tutorPref). Closes, i.e. destroys itself, on click.
class Tutorial : public fw::Component {
  FW_COMPONENT(Tutorial)
 public:
  // One window: the level manager's `tutors` lists them.
  struct Preset {
    fw::Sprite pic1;      // the only, large picture when pic2 is none
    fw::Sprite pic2;      // second picture, or none
    std::string headKey;  // translation keys
    std::string bodyKey;
  };

  fw::Ref<fw::GameObject> header, body, clickToNext;  // text widgets
  fw::Ref<fw::GameObject> pic1, pic2, picBig;         // image widgets
  fw::Ref<fw::GameObject> frameBig;                   // the large picture's frame
  Preset preset;  // set by the level manager before the window's first frame

  // Body font sizes by text length (characters).
  static constexpr int LONG_TEXT = 150, MEDIUM_TEXT = 90;
  static constexpr int LONG_FONT = 17, MEDIUM_FONT = 20;
  // The body's font size for a text of `length` characters, given the template's size.
  static int bodyFontSize(int length, int templateSize);

  // The level manager's window sequence: freezes the level, shows every preset of lm->tutors in
  // turn (one at a time, each until clicked), then reports tutor_touched and unfreezes. Start it
  // with lm->startTask(...).
  static fw::Task runSequence(LevelManager* lm);

  void click();
  void start() override;
  // Keeps the panel clear of the level's pause button (window shapes narrower than 16:9 put
  // that corner over the panel): scaled down and moved under it when they would meet.
  void update() override { fitPanel(); }
  void fitPanel();

 private:
  void apply();
  bool applied_ = false;
};

}  // namespace fallwise

FW_DECLARE_RECORD(fallwise::Tutorial::Preset)
