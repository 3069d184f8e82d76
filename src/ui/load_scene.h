#pragma once
// The loading screen: LoadScene::load captures the frame being left, switches to "LoadScene",
// shows the capture under the disk and logo animations and then loads the target scene.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/type_info.h"

namespace fallwise {

class LoadScene : public fw::Component {
  FW_COMPONENT(LoadScene)
 public:
  // Captures the frame being left and switches to the loading screen, which goes on to
  // sceneName. The capture and the target are kept in the game's state (GameState::loading).
  // `withUi`: the capture keeps the canvases too (a comic page, whose captions are on one).
  static void load(const std::string& sceneName, bool withUi = false);

  fw::Ref<fw::GameObject> CanvImg;  // full-screen image showing the capture
  fw::Ref<fw::GameObject> text;     // the "loading" caption
  fw::Ref<fw::GameObject> logo;
  fw::Ref<fw::GameObject> disk;
  bool diskMoved = false;
  bool logoMoved = false;

  void awake() override;

 private:
  fw::Task waitAndLoad();
};

// On the disk and on the logo: their animations' end events report through it.
class TransitionGetter : public fw::Component {
  FW_COMPONENT(TransitionGetter)
 public:
  fw::Ref<LoadScene> loader;
  void diskMoved();
  void logoMoved();
};

}  // namespace fallwise
