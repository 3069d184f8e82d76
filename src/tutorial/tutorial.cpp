/*
 * Runs the tutorial windows of a level and lays out a single window. runSequence() freezes time,
 * builds the windows up front, then opens them one by one, waiting until a click destroys the one
 * shown. A window fills its widgets once from its preset in apply(), while fitPanel() runs again
 * on each update because the screen and the pause button may change. The preset must therefore be
 * in place before apply() first runs.
 */
#include "tutorial/tutorial.h"

#include <algorithm>

#include "analytics/stat.h"
#include "comics/story_text.h"
#include "core/level_manager.h"
#include "ui/level_ui.h"
#include "platform/ui/ui.h"
#include "ui/translated_text.h"
#include "ui/translator.h"
#include "progress/local_settings.h"
#include "platform/time/time.h"
#include "platform/scene/scene.h"

FW_DEFINE_RECORD(fallwise::Tutorial::Preset, TutorialPreset) {
  t.field("pic1", &fallwise::Tutorial::Preset::pic1);
  t.field("pic2", &fallwise::Tutorial::Preset::pic2);
  t.field("headKey", &fallwise::Tutorial::Preset::headKey);
  t.field("bodyKey", &fallwise::Tutorial::Preset::bodyKey);
}

namespace fallwise {

FW_REGISTER(Tutorial, fw::Component) {
  t.field("header", &Tutorial::header);
  t.field("body", &Tutorial::body);
  t.field("clickToNext", &Tutorial::clickToNext);
  t.field("pic1", &Tutorial::pic1);
  t.field("pic2", &Tutorial::pic2);
  t.field("picBig", &Tutorial::picBig);
  t.field("frameBig", &Tutorial::frameBig);
  t.field("preset", &Tutorial::preset);
  t.message("click", &Tutorial::click);
}

// Both limits are exclusive: 151 characters give size 17, 150 give 20, and 90 keep the template's
// size.
int Tutorial::bodyFontSize(int length, int templateSize) {
  if (length > LONG_TEXT) return LONG_FONT;
  if (length > MEDIUM_TEXT) return MEDIUM_FONT;
  return templateSize;
}

fw::Task Tutorial::runSequence(LevelManager* lm) {
  if (!lm) co_return;
  if (lm->failMenu && lm->failMenu->activeInHierarchy()) co_return;
  // The early returns come before this line, so a skipped sequence leaves the time scale
  // untouched.
  fw::Time::setTimeScale(0);
  const std::vector<Preset> presets = lm->tutors;
  // Every window is made at once, those to come hidden with their pictures and texts in place:
  // the renderer readies what they show while the first one is read, not on the frame each opens.
  std::vector<fw::Ref<fw::GameObject>> windows;
  for (const Preset& p : presets) {
    if (!lm->tutorPref) break;
    fw::GameObject* window = lm->scene().instantiate(lm->tutorPref, fw::Vec3(0, 1, -1), 0);
    if (!window) break;
    // The texts and pictures are filled in here because a hidden window has not reached start()
    // yet; the later apply() from start() then does nothing.
    if (auto* t = window->getComponentInChildren<Tutorial>(true)) {
      t->preset = p;
      t->apply();
    }
    if (!windows.empty()) window->setActive(false);
    windows.emplace_back(window);
  }
  for (fw::Ref<fw::GameObject>& next : windows) {
    fw::GameObject* window = next.get();
    // Earlier windows may stay open for long, so one made up front can be gone by its turn.
    if (!window) continue;
    window->setActive(true);
    fw::Vec3 base{1, 1, 1};
    // The window's size follows the scale of the manager's first child: a scale of 2 gives 0.04,
    // and no child gives 0.02.
    if (fw::Transform* first = lm->transform().child(0)) base = first->localScale();
    window->transform().setLocalScale(base * 0.02f);
    lm->setActiveTutor(window);
    // This reference turns empty when click() destroys the window, which ends the wait below.
    fw::Ref<fw::GameObject> shown(window);
    while (shown) co_await fw::nextFrame();
  }
  if (localSettings().lastStage <= 2) {
    Stat* stat = lm->getComponent<Stat>();
    if (!stat) stat = lm->gameObject().addComponent<Stat>();
    stat->stage(Stat::Stage::tutor_touched, 0);
  }
  fw::Time::setTimeScale(1);
  lm->setActiveTutor(nullptr);
}

void Tutorial::click() { fw::destroy(&gameObject()); }
void Tutorial::start() {
  apply();
  fitPanel();
}

void Tutorial::fitPanel() {
  fw::Transform* panelT = header ? header->transform().parent() : nullptr;
  auto* panelRt = panelT ? panelT->gameObject().getComponent<fw::ui::RectTransform>() : nullptr;
  auto* canvas = panelT ? panelT->gameObject().getComponentInParent<fw::ui::Canvas>() : nullptr;
  if (!panelRt || !canvas) return;
  fw::Transform& panel = *panelT;
  const float f = canvas->scaleFactor();
  const float screenW = float(fw::Screen::width()), screenH = float(fw::Screen::height());
  constexpr float kGap = 12, kMargin = 10;  // reference units
  float scale = 1, shift = 0;
  LevelUI* levelUi = scene().findObjectOfType<LevelUI>(true);
  fw::GameObject* pause = levelUi ? levelUi->gameObject().find("PauseBtn") : nullptr;
  fw::ui::ElementPlacement pp = pause ? fw::ui::placementOf(*pause) : fw::ui::ElementPlacement{};
  if (pp.valid && f > 0) {
    fw::ui::Rect button = pp.screenBounds();
    const fw::Vec2 size = panelRt->size * f;
    // Measured at full size and centred, not as the panel stands now. Otherwise a panel already
    // moved clear would no longer meet the button, and would jump back on the next update.
    fw::ui::Rect whole{(screenW - size.x) / 2, (screenH - size.y) / 2, size.x, size.y};
    const float gap = kGap * f;
    bool meets = whole.x < button.x + button.w + gap && button.x < whole.x + whole.w + gap &&
                 whole.y < button.y + button.h + gap && button.y < whole.y + whole.h + gap;
    if (meets) {
      // Between the bottom margin and just under the button, as large as fits.
      float bottom = kMargin * f, top = std::min(screenH - kMargin * f, button.y - gap);
      // With f = 1, a 1000x700 screen, an 800x600 panel and a button whose lower edge is at 502,
      // bottom is 10 and top 490. The scale is min(480/600, 980/800) = 0.8 and the shift 250 - 350
      // = -100. The scale stays within 0.5 and 1.
      scale = std::clamp(std::min((top - bottom) / size.y, (screenW - 2 * kMargin * f) / size.x), 0.5f, 1.0f);
      shift = ((bottom + top) / 2 - screenH / 2) / f;
    }
  }
  fw::Vec3 p = panel.localPosition();
  // Runs on each update, so the transform is written just when the result differs.
  if (panel.localScale().x != scale || p.y != shift) {
    panel.setLocalScale(fw::Vec3(scale, scale, 1));
    panel.setLocalPosition(fw::Vec3(p.x, shift, p.z));
  }
}
namespace {
template <class T>
T* widget(const fw::Ref<fw::GameObject>& go) {
  return go ? go->getComponent<T>() : nullptr;
}
void setShown(const fw::Ref<fw::GameObject>& go, bool shown) {
  if (go) go->setActive(shown);
}
}  // namespace

void Tutorial::apply() {
  if (applied_) return;
  applied_ = true;
  const bool single = preset.pic2.empty();
  if (single) {
    if (auto* big = widget<fw::ui::Image>(picBig)) big->sprite = preset.pic1;
  } else {
    if (auto* a = widget<fw::ui::Image>(pic1)) a->sprite = preset.pic1;
    if (auto* b = widget<fw::ui::Image>(pic2)) b->sprite = preset.pic2;
  }
  // An image without a sprite draws a plain rectangle, so the unused pair is hidden as well.
  setShown(pic1, !single);
  setShown(pic2, !single);
  setShown(picBig, single);
  setShown(frameBig, single);

  if (auto* t = widget<fw::ui::Text>(header)) t->setText(translator().getKey(preset.headKey));
  if (auto* t = widget<fw::ui::Text>(body)) {
    t->setText(translator().getKey(preset.bodyKey));
    // Measured after setText(), since the length depends on the translation.
    t->fontSize = bodyFontSize(story::charCount(t->text), t->fontSize);
  }
  if (widget<fw::ui::Text>(clickToNext)) TranslatedText::show(clickToNext.get(), "clickToNext");
}

}  // namespace fallwise
