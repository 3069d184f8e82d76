/*
 * On a strong device the component removes itself and leaves the image alone. Otherwise it makes
 * the image transparent at once, then looks for a GradBack frame by frame, shows it and removes
 * itself.
 */
#include "ui/blur_panel.h"

#include "core/screen_utils.h"
#include "effects/scenery.h"
#include "platform/scene/scene.h"
#include "ui/ui_seam.h"

namespace fallwise {

void BlurPanel::awake() { startTask(prepare()); }

fw::Task BlurPanel::prepare() {
  if (Utils::isDeviceStrong()) {
    fw::destroy(this);
    co_return;
  }
  ui::clearImageMaterial(&gameObject());
  ui::setImageColor(&gameObject(), fw::Color(0, 0, 0, 0));
  for (;;) {
    if (GradBack* grad = GradBack::of(scene())) {
      grad->show();
      fw::destroy(this);
      co_return;
    }
    co_await fw::nextFrame();
  }
}

FW_REGISTER(BlurPanel, fw::Component) {}

}  // namespace fallwise
