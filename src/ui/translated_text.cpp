/*
 * Keeps a caption in the wording for the input device used last, comparing devices on each update
 * and rewriting the text only on a change.
 */
#include "ui/translated_text.h"

#include "platform/scene/game_object.h"
#include "ui/translator.h"
#include "ui/ui_seam.h"

namespace fallwise {

void TranslatedText::awake() { apply(); }

void TranslatedText::apply() {
  // Recorded even for an empty key, so update() does not call apply() again every frame.
  shownFor_ = fw::Input::lastDevice();
  if (!key.empty()) ui::setText(&gameObject(), translator().getForDevice(key, shownFor_));
}

void TranslatedText::update() {
  if (fw::Input::lastDevice() != shownFor_) apply();
}

void TranslatedText::show(fw::GameObject* go, const std::string& key) {
  if (!go) return;
  auto* t = go->getComponent<TranslatedText>();
  if (!t) t = go->addComponent<TranslatedText>();
  t->key = key;
  t->apply();
}

FW_REGISTER(TranslatedText, fw::Component) { t.field("key", &TranslatedText::key); }

}  // namespace fallwise
