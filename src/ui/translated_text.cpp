#include "ui/translated_text.h"

#include "ui/translator.h"
#include "ui/ui_seam.h"

namespace fallwise {

void TranslatedText::awake() { ui::setText(&gameObject(), translator().getKey(key)); }

FW_REGISTER(TranslatedText, fw::Component) { t.field("key", &TranslatedText::key); }

}  // namespace fallwise
