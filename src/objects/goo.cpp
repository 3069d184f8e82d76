#include "objects/goo.h"

namespace fallwise {

void Goo::breakGlue() {}
void Goo::activateLight(fw::Color) {}
void Goo::deactivateLight() {}
void Goo::glueTo(fw::GameObject*) {}
void Goo::awake() {}
void Goo::update() {}
void Goo::onDestroy() {}
void Goo::onCollisionEnter(const fw::Collision&) {}
void Goo::onJointBreak(float) {}
fw::Task Goo::findHero() { co_return; }
void Goo::playFace(const std::string& name, bool) { faceAnim_ = name; }

void GooActivator::awake() {}
void GooActivator::update() {}

FW_REGISTER(Goo, fw::Component) {
  t.field("face", &Goo::face);
  t.field("breakForce", &Goo::breakForce);
  t.message("breakGlue", &Goo::breakGlue);
  t.message("deactivateLight", &Goo::deactivateLight);
}
FW_REGISTER(GooActivator, fw::Component) { t.field("parent", &GooActivator::parent); }
FW_REGISTER(GooFace, fw::Component) {}

}  // namespace fallwise
