#pragma once
// Press effect of a button: its contents (caption, icon) sink by 3 units while it is held.
#include <vector>

#include "platform/scene/type_info.h"
#include "platform/ui/ui.h"

namespace fallwise {

class UIButton : public fw::Component, public fw::ui::PointerHandler {
  FW_COMPONENT(UIButton)
 public:
  std::vector<fw::Vec3> upPoses, downPoses;

  void awake() override;
  void pointerDown();
  void pointerUp();
  void pointerExit();

  void onPointerDown(const fw::ui::PointerEvent&) override { pointerDown(); }
  void onPointerUp(const fw::ui::PointerEvent&) override { pointerUp(); }
  void onPointerExit(const fw::ui::PointerEvent&) override { pointerExit(); }

 private:
  void place(const std::vector<fw::Vec3>& poses);
};

}  // namespace fallwise
