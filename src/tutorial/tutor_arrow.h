#pragma once
// A pointer arrow (its first child is the picture): hidden until "run", gone when the level ends.
#include "platform/scene/type_info.h"

namespace fallwise {

class TutorArrow : public fw::Component {
  FW_COMPONENT(TutorArrow)
 public:
  void run();
  void hide();

  void awake() override;
  void update() override;

 private:
  void show(bool shown);
};

}  // namespace fallwise
