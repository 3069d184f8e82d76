#pragma once
// Floor buttons, doors and blinkers: levels wire them together by named messages.
//
// A button's head is pushed down by whatever rests on it (its mounting is made in the scene);
// once it has stayed down, or up, for 0.1 s the button sends its messages. A door is a
// four-segment shutter that opens and shuts over a set time. A blinker switches a light in step
// with the events of the skeletal animation on its own object.
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"

namespace fallwise {

class ButtonObject : public fw::Component {
  FW_COMPONENT(ButtonObject)
 public:
  struct ButtonEvent {
    fw::Ref<fw::GameObject> obj;
    std::string messageUp;
    std::string messageDown;
  };
  static constexpr float bottomY = -0.19f;  // head local y at or below this counts as pressed
  static constexpr float reportDelay = 0.1f;

  // Settings.
  fw::Ref<fw::GameObject> head;
  std::vector<ButtonEvent> events;

  // State.
  bool curState = false;   // the head as last seen
  bool realState = false;  // as last reported
  fw::TaskHandle chPosRoutine;

  void update() override;

 private:
  fw::Task report(bool down);
};

class Door : public fw::Component {
  FW_COMPONENT(Door)
 public:
  enum class State : uint8_t { Opened = 0, Openening = 1, Closed = 2, Closing = 3 };
  static constexpr float closedPos[4] = {1.063f, 0.33f, -0.318f, -0.561f};
  static constexpr float openedPos[4] = {0.992f, 0.992f, -0.998f, -0.998f};

  // Settings.
  fw::Ref<fw::GameObject> top, topMid, botMid, bot;
  fw::Ref<fw::GameObject> topCollider, bottomCollider;
  State state = State::Closed;
  float changeStateTime = 1;

  // State.
  float progress = 1;  // 1 closed, 0 open
  float progressStep = 1;

  // Reached by name (button messages). Either one reverses a stroke from where it is.
  void open();
  void close();

  void awake() override;
  void update() override;

 private:
  void applyStroke();
  void applyClosed();
  void applyOpened();
  void playSound();
};

class BlockBlinker : public fw::Component {
  FW_COMPONENT(BlockBlinker)
 public:
  static constexpr const char* onLabel = "zagarelsa";
  static constexpr const char* offLabel = "pEtuh";

  fw::Ref<fw::GameObject> lighter;

  void awake() override;
  void onDestroy() override;

 private:
  int subscription_ = 0;
};

}  // namespace fallwise

FW_ENUM(fallwise::Door::State, Opened, Openening, Closed, Closing)
FW_DECLARE_RECORD(fallwise::ButtonObject::ButtonEvent)
