/*
 * Plays a list of comics pages and then loads the next scene. awake tunes the line limits and
 * calls showPage, which starts the cloud's fly-in; when that ends, the text is split into
 * sub-pages and typed by a separate task. Taps reach onTap through update while allowClick is set,
 * which is off during the fly-in, and they finish the typing, advance the sub-page or move to the
 * next page. Past the last page finalizer picks the scene. CloudLabel separately keeps a UI text
 * aligned with a world object every update.
 */
#include "comics/comics_main_object.h"

#include <algorithm>

#include "comics/comics_scheduler.h"
#include "comics/story_text.h"
#include "core/game_state.h"
#include "core/screen_utils.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "progress/local_settings.h"
#include "ui/load_scene.h"
#include "ui/open_pers_message.h"
#include "ui/translated_text.h"
#include "ui/translator.h"

FW_DEFINE_RECORD(fallwise::ComicsMainObject::Page, ComicsPage) {
  using P = fallwise::ComicsMainObject::Page;
  t.field("translatorKey", &P::translatorKey);
  t.field("graphic", &P::graphic);
  t.field("cloud", &P::cloud);
  t.field("textDst", &P::textDst);
  t.field("pressText", &P::pressText);
}

namespace fallwise {

FW_REGISTER(ComicsMainObject, fw::Component) {
  t.field("lineCount", &ComicsMainObject::lineCount);
  t.field("lineLen", &ComicsMainObject::lineLen);
  t.field("cloudTime", &ComicsMainObject::cloudTime);
  t.field("textTime", &ComicsMainObject::textTime);
  t.field("pages", &ComicsMainObject::pages);
  t.field("color1", &ComicsMainObject::color1);
  t.field("color2", &ComicsMainObject::color2);
  t.field("persOpener", &ComicsMainObject::persOpener);
  t.field("currentPage", &ComicsMainObject::currentPage);
  t.field("activeSubpage", &ComicsMainObject::activeSubpage);
  t.field("allowClick", &ComicsMainObject::allowClick);
  t.field("subPages", &ComicsMainObject::subPages);
  t.message("showPage", &ComicsMainObject::showPage);
  t.message("finalizer", &ComicsMainObject::finalizer);
}

FW_REGISTER(CloudLabel, fw::Component) {
  t.field("anchor", &CloudLabel::anchor);
  t.field("offset", &CloudLabel::offset);
  t.field("baseScale", &CloudLabel::baseScale);
  t.field("designUnitsPerWorld", &CloudLabel::designUnitsPerWorld);
}

namespace {

fw::ui::Text* textOf(fw::GameObject* go) { return go ? go->getComponent<fw::ui::Text>() : nullptr; }

bool russian() { return localSettings().lang == LocalSettings::LANG_RUSSIAN; }

}  // namespace

void ComicsMainObject::awake() {
  fw::Time::setTimeScale(1);
  Utils::fixCamerasSize();
  for (auto& p : pages) {
    if (p.graphic) p.graphic->setActive(false);
    // Pages may share a picture; a later page's cloud waits hidden for its own fly-in.
    if (p.cloud) p.cloud->setActive(false);
  }
  currentPage = 0;
  // The settings are changed in place, so a second run would shift them again. From the defaults
  // 26 and 2, Russian gets 25 characters and 3 breaks (four lines), other languages 23 characters
  // and 2 breaks (three lines).
  if (russian()) {
    lineLen -= 1;
    lineCount += 1;
  } else {
    lineLen -= 3;
  }
  showPage();
}

void ComicsMainObject::showPage() {
  // With no page to show, taps stay enabled so that the next one reaches finalizer through onTap;
  // an empty page list therefore still leads on.
  if (currentPage < 0 || currentPage >= int(pages.size())) {
    allowClick = true;
    return;
  }
  Page& page = pages[size_t(currentPage)];
  allowClick = false;
  if (page.graphic) page.graphic->setActive(true);
  if (page.cloud) {
    // The resting place and scale must be read before showCloud starts, because that task moves
    // and shrinks the cloud.
    cloudFinPos = page.cloud->transform().position();
    cloudFinScale = page.cloud->transform().localScale();
    startTask(shineText(page.pressText));
    cloudTransition = startTask(showCloud(page));
  } else {
    allowClick = true;
  }
}

// The task keeps a reference to the page across frames, so pages must not be resized while it
// runs.
fw::Task ComicsMainObject::showCloud(Page& page) {
  if (auto* t = textOf(page.textDst)) t->setText("");
  const fw::Vec3 startPos = cloudFinPos - fw::Vec3(CLOUD_SHIFT, 0, 0);
  const fw::Vec3 startScale{0, 0, 1};
  fw::Transform& cloud = page.cloud->transform();
  page.cloud->setActive(true);
  cloud.setPosition(startPos);
  cloud.setLocalScale(startScale);
  float elapsed = 0;
  co_await fw::nextFrame();
  while (true) {
    elapsed += fw::Time::deltaTime();
    // Progress is capped at 1, so the cloud lands exactly on its resting place, and a zero
    // cloudTime finishes at once. With 0.35 s, at 0.175 s p is 0.5: the cloud is 2.25 units left
    // of its place and at half its width and height.
    const float p = cloudTime > 0 ? std::min(elapsed / cloudTime, 1.0f) : 1.0f;
    if (page.cloud) {
      cloud.setPosition(startPos + (cloudFinPos - startPos) * p);
      cloud.setLocalScale(startScale + (cloudFinScale - startScale) * p);
    }
    co_await fw::nextFrame();
    // Tested after the wait, so the full-size cloud gets a frame of its own before typing begins.
    if (p >= 1) break;
  }
  cloudTransition = {};
  // initPage has to come before startTyping: it replaces subPages and resets activeSubpage, which
  // the typing task reads as it starts.
  initPage(page);
  allowClick = true;
  startTyping(page);
}

void ComicsMainObject::initPage(Page& page) {
  subPages = story::splitSubPages(translator().getKey(page.translatorKey), lineLen, lineCount);
  activeSubpage = 0;
}

void ComicsMainObject::startTyping(Page& page) { printer = startTask(startPrintText(page)); }

fw::Task ComicsMainObject::startPrintText(Page& page) {
  fw::ui::Text* text = textOf(page.textDst);
  if (!text || activeSubpage < 0 || activeSubpage >= int(subPages.size())) {
    co_return;
  }
  // This runs for each sub-page, and pages may share a text field; the id set makes sure a field
  // loses its 5 points a single time. The size never falls below 1.
  if (russian() && reducedFonts_.insert(page.textDst->instanceId()).second)
    text->fontSize = std::max(1, text->fontSize - RU_FONT_REDUCTION);
  // A copy, since the task sleeps between characters and subPages may be refilled meanwhile.
  const std::string full = subPages[size_t(activeSubpage)];
  const fw::Ref<fw::ui::Text> field(text);
  field->setText("");
  const int n = story::charCount(full);
  for (int i = 1; i <= n; ++i) {
    if (!field) co_return;
    // The cut is counted in characters and converted to bytes, so a multi-byte letter is never
    // shown half. At 0.03 s a step, 40 characters take about 1.2 s.
    field->setText(full.substr(0, story::charsToBytes(full, i)));
    co_await fw::wait(textTime);
  }
}

fw::Task ComicsMainObject::shineText(fw::GameObject* pressText) {
  const fw::Ref<fw::ui::Text> prompt(textOf(pressText));
  if (!prompt) co_return;
  TranslatedText::show(pressText, "pressText");
  float t = 0;
  bool forward = true;
  // Pulses for as long as the prompt exists, one second each way. Resetting p to 0 while swapping
  // direction keeps the colour continuous: the forward leg ends at color2, where the backward leg
  // starts.
  while (prompt) {
    t += fw::Time::deltaTime();
    float p = t / 1.0f;
    if (p >= 1) {
      p = t = 0;
      forward = !forward;
    }
    prompt->color = forward ? fw::Color::lerp(color1, color2, p) : fw::Color::lerp(color2, color1, p);
    co_await fw::nextFrame();
  }
}

void ComicsMainObject::update() {
  const bool tapped = fw::Input::anyKeyDown() || fw::Input::touchBegan();
  if (tapped && allowClick) onTap();
}

void ComicsMainObject::onTap() {
  if (finished_ || currentPage < 0 || currentPage >= int(pages.size())) {
    if (!finished_) finalizer();
    return;
  }
  Page& page = pages[size_t(currentPage)];
  if (page.cloud) {
    // While text is still being typed, a tap stops the task and writes the whole sub-page, without
    // advancing. The task must be stopped first, or its next step would overwrite the full text
    // with a shorter piece.
    if (printer.running()) {
      printer.stop();
      printer = {};
      if (auto* t = textOf(page.textDst); t && activeSubpage < int(subPages.size()))
        t->setText(subPages[size_t(activeSubpage)]);
      return;
    }
    if (activeSubpage + 1 < int(subPages.size())) {
      ++activeSubpage;
      startTyping(page);
      return;
    }
  }
  nextPage();
}

void ComicsMainObject::nextPage() {
  if (currentPage + 1 >= int(pages.size())) {
    finalizer();
    return;
  }
  // Hidden before showPage runs: if the next page uses the same picture, it is switched on again
  // there. The other order would leave it hidden.
  if (auto& g = pages[size_t(currentPage)].graphic) g->setActive(false);
  ++currentPage;
  showPage();
}

void ComicsMainObject::finalizer() {
  // Can be reached by a tap or by the named message, so the flag keeps the next scene from being
  // loaded twice.
  if (finished_) return;
  finished_ = true;
  allowClick = false;
  std::string next = comicsScheduler().loadAfterComics;
  if (next.empty()) {
    // Started without a schedule (a direct --scene run): go on to the level menu.
    const auto& list = fw::SceneLoader::buildList();
    // Takes the second scene of the build list, or "LevelMenu" when the list has fewer than two.
    next = list.size() > 1 ? list[1] : "LevelMenu";
  }
  if (persOpener.empty()) {
    // The page's speech is on its canvas: without it the clouds would be left empty.
    LoadScene::load(next, true);
  } else {
    gameState().afterPersMessage = next;
    fw::SceneManager::loadScene(persOpener);
  }
}

void CloudLabel::update() { place(); }

void CloudLabel::place() {
  if (!anchor) return;
  fw::Camera* cam = fw::Camera::main(scene());
  auto* canvas = getComponentInParent<fw::ui::Canvas>();
  // Without a camera, a canvas or a positive view size there is no valid mapping, so the text
  // keeps its last placement.
  if (!cam || !canvas || cam->orthographicSize <= 0) return;
  const float k = canvas->scaleFactor();
  if (k <= 0) return;
  const fw::Transform& a = anchor->transform();
  const fw::Vec3 s = a.localScale();
  const fw::Vec2 world = a.position().xy() + fw::Vec2(offset.x * s.x, offset.y * s.y);
  transform().setLocalPosition(fw::Vec3(cam->worldToScreenPoint(world) / k, 0));
  // Pixels per world unit, turned into canvas units and compared with the layout's. With 1440
  // pixels, orthographicSize 5 and k 2: 1440 / 10 = 144, / 2 = 72, / 72 gives zoom 1. Halving
  // orthographicSize doubles it.
  const float zoom = designUnitsPerWorld > 0
                         ? (float(cam->pixelHeight()) / (2 * cam->orthographicSize)) / k / designUnitsPerWorld
                         : 1;
  // The anchor's scale is taken relative to baseScale, so the text grows from nothing along with a
  // cloud that starts at scale 0. A zero baseScale component counts as ratio 1 to avoid dividing
  // by it.
  transform().setLocalScale({zoom * (baseScale.x != 0 ? s.x / baseScale.x : 1),
                             zoom * (baseScale.y != 0 ? s.y / baseScale.y : 1), 1});
}

}  // namespace fallwise
