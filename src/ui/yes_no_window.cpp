/*
 * Runs a modal-style question from creation to answer. open() clones the template and stores
 * translation keys and actions on the clone; start() later turns them into captions and click
 * handlers. A click leads to yes() or no(), which runs the stored action and then closes the
 * dialog by destroying its object. Changes to the keys or to `notice` must come before start(),
 * which reads them once.
 */
#include "ui/yes_no_window.h"

#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "ui/translator.h"
#include "ui/ui_seam.h"

namespace fallwise {

YesNoWindow* YesNoWindow::open(const fw::Prefab& tmpl, fw::GameObject& menu, std::string head,
                               std::string message, std::function<void()> yes, std::function<void()> no) {
  if (!tmpl) {
    fw::Log::line("NO DIALOG TEMPLATE");
    return nullptr;
  }
  fw::GameObject* go = menu.scene().instantiate(tmpl, fw::Vec3(0, 0, 0), 0);
  if (!go) return nullptr;
  auto* w = go->getComponent<YesNoWindow>();
  if (!w) {
    fw::Log::line("NO DIALOG IN TEMPLATE " + tmpl.name());
    // The clone is already in the scene, so it is removed rather than left behind as a dialog
    // nobody can answer.
    fw::destroy(go);
    return nullptr;
  }
  go->transform().setLocalScale(menu.transform().lossyScale() * 0.5f);
  go->transform().setPosition(menu.transform().position());
  w->headText = std::move(head);
  w->messageText = std::move(message);
  w->yesFunc = std::move(yes);
  w->noFunc = std::move(no);
  return w;
}

void YesNoWindow::start() {
  // Both strings are looked up as keys, not shown as they are: an unknown key "quit" would appear
  // as "#quit".
  ui::setText(Head.get(), translator().getKey(headText));
  ui::setText(Message.get(), translator().getKey(messageText));
  auto caption = [](fw::GameObject* btn, const char* key) {
    // A button's caption is expected on its first child; a button without children is left alone.
    if (btn && btn->transform().childCount() > 0) ui::setText(&btn->transform().child(0)->gameObject(), translator().getKey(key));
  };
  caption(YesBtn.get(), notice ? "ok" : "yes");
  caption(NoBtn.get(), "no");
  if (notice && YesBtn && NoBtn) {
    NoBtn->setActive(false);
    // The No button is hidden now, so the back key is pointed at the one button left.
    if (auto* nav = getComponent<fw::ui::KeyNavigation>()) nav->back = YesBtn;
    fw::Vec3 p = YesBtn->transform().localPosition();
    YesBtn->transform().setLocalPosition({0, p.y, p.z});
  }
  // The handlers hold a Ref instead of `this`, so a click that comes after the dialog is destroyed
  // does nothing.
  fw::Ref<YesNoWindow> self(this);
  ui::onClick(YesBtn.get(), [self] { if (self) self->yes(); });
  ui::onClick(NoBtn.get(), [self] { if (self) self->no(); });
  // Leaving through the quit button counts as a "no" and runs noFunc, also for a notice.
  ui::onClick(QuitButton.get(), [self] { if (self) self->no(); });
}

void YesNoWindow::yes() {
  auto f = yesFunc;  // the action may leave the scene; keep it alive while it runs
  if (f) f();
  close();
}

void YesNoWindow::no() {
  // Copied for the same reason as in yes(): the action may destroy the dialog, and noFunc with it.
  auto f = noFunc;
  if (f) f();
  close();
}

void YesNoWindow::close() {
  // The action may already have destroyed the dialog, so a dead one is not destroyed a second
  // time.
  if (isAlive()) fw::destroy(&gameObject());
}

FW_REGISTER(YesNoWindow, fw::Component) {
  t.field("YesBtn", &YesNoWindow::YesBtn);
  t.field("NoBtn", &YesNoWindow::NoBtn);
  t.field("QuitButton", &YesNoWindow::QuitButton);
  t.field("Head", &YesNoWindow::Head);
  t.field("Message", &YesNoWindow::Message);
  t.field("headText", &YesNoWindow::headText);
  t.field("messageText", &YesNoWindow::messageText);
  t.field("notice", &YesNoWindow::notice);
  t.message("yes", &YesNoWindow::yes);
  t.message("no", &YesNoWindow::no);
  t.message("close", &YesNoWindow::close);
}

}  // namespace fallwise
