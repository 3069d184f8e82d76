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
  // The last transition, kept across the switch to the loading screen.
  static inline std::vector<uint8_t> lastPNG;
  static inline int pngWidth = 0, pngHeight = 0;
  static inline std::string sceneToLoad;

  static void load(const std::string& sceneName);
  static void resetForTests();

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
