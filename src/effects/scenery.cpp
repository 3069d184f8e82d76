#include "effects/scenery.h"

#include "platform/scene/scene.h"

namespace fallwise {

GradBack* GradBack::of(const fw::Scene& scene) {
  GradBackSlot* slot = scene.findService<GradBackSlot>();
  return slot ? slot->grad.get() : nullptr;
}

void GradBack::awake() {
  scene().service<GradBackSlot>().grad = this;
  for (fw::Transform* ch : transform().children()) ch->gameObject().setActive(false);
}

void GradBack::show() {
  for (fw::Transform* ch : transform().children()) ch->gameObject().setActive(true);
}

void SpaceBg::awake() {
  if (fw::Transform* earth = transform().find("Earth")) {
    if (fw::Transform* first = earth->child(0)) first->gameObject().setActive(false);
    if (fw::Transform* pick = earth->child(earthNear)) pick->gameObject().setActive(true);
  }
  fw::destroy(this);
}

void rotate::awake() { startTask(spin()); }

fw::Task rotate::spin() {
  euler.z = transform().localRotation();
  for (;;) {
    euler.z += 2;
    transform().setLocalRotation(euler.z);
    co_await fw::endOfFrame();
    euler.z = transform().localRotation();
    co_await fw::nextFrame();
  }
}

void ConstructAllig::awake() { fw::destroy(this); }

FW_REGISTER(GradBack, fw::Component) { t.message("show", &GradBack::show); }
FW_REGISTER(SpaceBg, fw::Component) { t.field("earthNear", &SpaceBg::earthNear); }
FW_REGISTER(rotate, fw::Component) { t.field("euler", &rotate::euler); }
FW_REGISTER(ConstructAllig, fw::Component) {
  t.field("alligX", &ConstructAllig::alligX);
  t.field("alligY", &ConstructAllig::alligY);
}
FW_REGISTER(TargetObject, fw::Component) {}
FW_REGISTER(MainBall, fw::Component) {}

}  // namespace fallwise
