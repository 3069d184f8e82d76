/*
 * Runs the settings screen and its sliders. A change is written to the shared userSettings(),
 * applied where it takes effect and saved, and refresh() then rewrites the captions from that
 * state. Volumes differ: dragging only marks the menu dirty, and the release, close() or
 * onDestroy() does the saving. Key binding is a small state kept in capture_: Action::Count means
 * no key is awaited, any other value makes update() take the next key for that action. open()
 * hands over allowReset and onClose, and start() connects the buttons and sliders to the menu's
 * methods.
 */
#include "ui/settings_menu.h"

#include <algorithm>
#include <cmath>

#include "analytics/stat.h"
#include "core/game_state.h"
#include "platform/audio/audio.h"
#include "platform/engine/app_config.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "platform/window/display.h"
#include "ui/init_static_objects.h"
#include "ui/translated_text.h"
#include "ui/translator.h"
#include "ui/ui_seam.h"
#include "ui/yes_no_window.h"

namespace fallwise {

// --- slider ---

void SettingsSlider::setValue(float v, bool notify) {
  // Clamped before the comparison, so dragging past an end reports nothing new: at value 1, a
  // pointer value of 1.2 becomes 1 and counts as unchanged.
  v = std::clamp(v, 0.0f, 1.0f);
  bool changed = v != value;
  value = v;
  if (auto* img = fill ? fill->getComponent<fw::ui::Image>() : nullptr) img->fillAmount = value;
  if (knob) {
    auto* rt = getComponent<fw::ui::RectTransform>();
    float w = rt ? rt->size.x : 0;
    fw::Vec3 p = knob->transform().localPosition();
    // The offset is measured from the slider's middle: at value 0.25 and width 200 the knob's x is
    // (0.25 - 0.5) * 200 = -50. Its y and z are kept.
    knob->transform().setLocalPosition(fw::Vec3((value - 0.5f) * w, p.y, p.z));
  }
  // Callers that only mirror a stored value leave notify false, which keeps setMusic() and
  // setSound() from being called again by their own update of the slider.
  if (notify && changed && onChange) onChange(value);
}

// Gives the pointer's share of the slider's width on screen: with the left edge at 100 and a width
// of 400, x = 200 gives 0.25. The result is not clamped (x = 600 gives 1.25); setValue() does
// that. With no valid placement or no width the current value comes back, so nothing moves.
float SettingsSlider::valueAt(fw::Vec2 pixel) const {
  fw::ui::ElementPlacement p = fw::ui::placementOf(gameObject());
  if (!p.valid) return value;
  fw::ui::Rect b = p.screenBounds();
  return b.w > 0 ? (pixel.x - b.x) / b.w : value;
}

// Runs even when the press changed nothing, so a plain tap on the sound slider also plays the
// sample.
void SettingsSlider::onPointerUp(const fw::ui::PointerEvent&) {
  if (onRelease) onRelease();
}

bool SettingsSlider::focusMove(fw::Vec2 direction) {
  if (direction.x == 0) return false;
  // Steps land on whole tenths, so a value dragged to 0.43 goes to 0.5 or 0.4.
  float steps = value / kKeyStep;
  // The small tolerance absorbs float error: if 0.3 / 0.1 came out just under 3, a plain floor + 1
  // would give 3 again and the slider would stick. With it the target is 4, that is 0.4. Going
  // left mirrors this with ceil. A target beyond an end, such as 11, is clamped by setValue().
  float target = direction.x > 0 ? std::floor(steps + 1e-3f) + 1 : std::ceil(steps - 1e-3f) - 1;
  setValue(target * kKeyStep, true);
  if (onRelease) onRelease();
  return true;
}

// The callbacks are not registered as fields; SettingsMenu::start() sets them in code.
FW_REGISTER(SettingsSlider, fw::Component) {
  t.field("value", &SettingsSlider::value);
  t.field("fill", &SettingsSlider::fill);
  t.field("knob", &SettingsSlider::knob);
}

// --- language ---

bool SettingsMenu::russianChosen() {
  // A language given in the app config wins over the saved setting, and any value other than "ru"
  // there means English.
  if (!fw::AppConfig::language.empty()) return fw::AppConfig::language == "ru";
  switch (userSettings().language) {
    case UserSettings::Language::English: return false;
    case UserSettings::Language::Russian: return true;
    case UserSettings::Language::System: break;
  }
  return ui::systemLanguageIsRussian();
}

// The language code is set before the tables are read, so it changes even if a read fails. A main
// table that is not a JSON object is logged and the story table is still merged; a LoadError ends
// the loading at that point, so one from the main table skips the story too.
void SettingsMenu::applyLanguage() {
  const bool russian = russianChosen();
  localSettings().lang = russian ? LocalSettings::LANG_RUSSIAN : InitStaticObjects::LANG_ENGLISH;
  const std::string table = russian ? "data/lang/ru.json" : "data/lang/en.json";
  const std::string story = russian ? "data/lang/ru_story.json" : "data/lang/en_story.json";
  try {
    if (!translator().init(fw::Resources::readText(table))) fw::Log::error(fw::Resources::path(table) + ": not a JSON object");
    translator().merge(fw::Resources::readText(story));
  } catch (const fw::LoadError& e) {
    fw::Log::error(e.what());
  }
}

// --- menu ---

SettingsMenu* SettingsMenu::open(fw::Scene& scene, const fw::Prefab& tmpl, bool allowReset,
                                 std::function<void()> onClose) {
  if (!tmpl) {
    fw::Log::line("NO SETTINGS TEMPLATE");
    return nullptr;
  }
  fw::GameObject* go = scene.instantiate(tmpl);
  auto* m = go ? go->getComponent<SettingsMenu>() : nullptr;
  if (!m) {
    fw::Log::line("NO SETTINGS IN TEMPLATE " + tmpl.name());
    // A clone without the menu component could not be closed by anyone, so it is removed again.
    if (go) fw::destroy(go);
    return nullptr;
  }
  // Set on the clone after it is made; start() reads allowReset to show or hide the reset button.
  m->allowReset = allowReset;
  m->onClose = std::move(onClose);
  return m;
}

namespace {
// The scene's settings screens, so the level's input can ask each frame without a scan of every
// component.
struct SettingsScreens : fw::SceneService {
  explicit SettingsScreens(fw::Scene&) {}
  // Entries can outlive their screens, so readers test each Ref before using it.
  std::vector<fw::Ref<SettingsMenu>> all;
};
}  // namespace

// Adds this screen to the scene's list. Nothing is removed when a screen is destroyed; dead
// entries are dropped here, when the next one wakes.
void SettingsMenu::awake() {
  auto& screens = scene().service<SettingsScreens>().all;
  std::erase_if(screens, [](const fw::Ref<SettingsMenu>& r) { return !r; });
  screens.emplace_back(this);
}

// Uses findService, which works on a const scene, and takes a missing list to mean that no screen
// has been opened. A screen that exists but is inactive in the hierarchy does not count as open.
bool SettingsMenu::isOpenIn(const fw::Scene& scene) {
  const SettingsScreens* screens = scene.findService<SettingsScreens>();
  if (!screens) return false;
  for (const auto& r : screens->all)
    if (r && r->isAlive() && r->gameObject().activeInHierarchy()) return true;
  return false;
}

// Action::Count has no button and gives null, as does an action whose reference is unset.
fw::GameObject* SettingsMenu::keyButton(Action a) const {
  switch (a) {
    case Action::Up: return upKeyBtn.get();
    case Action::Down: return downKeyBtn.get();
    case Action::Left: return leftKeyBtn.get();
    case Action::Right: return rightKeyBtn.get();
    case Action::Pause: return pauseKeyBtn.get();
    case Action::Count: break;
  }
  return nullptr;
}

namespace {
// The caption is taken to be the button's first child, so the order of children in the template
// matters. A button without children is its own caption, and null stays null.
fw::GameObject* captionOf(fw::GameObject* btn) {
  return btn && btn->transform().childCount() > 0 ? &btn->transform().child(0)->gameObject() : btn;
}
}  // namespace

void SettingsMenu::start() {
  // Every callback below holds this Ref rather than a bare pointer, and does nothing once the menu
  // is gone.
  fw::Ref<SettingsMenu> self(this);
  auto wire = [&](fw::GameObject* btn, void (SettingsMenu::*fn)()) {
    ui::onClick(btn, [self, fn] {
      if (self) (self.get()->*fn)();
    });
  };
  wire(fullscreenBtn.get(), &SettingsMenu::toggleFullscreen);
  wire(languageBtn.get(), &SettingsMenu::nextLanguage);
  wire(statsBtn.get(), &SettingsMenu::toggleStats);
  wire(defaultsBtn.get(), &SettingsMenu::defaults);
  wire(resetBtn.get(), &SettingsMenu::askReset);
  wire(backBtn.get(), &SettingsMenu::close);
  wire(closeBtn.get(), &SettingsMenu::close);
  // The index is captured by value, so each button keeps its own action.
  for (int i = 0; i < UserSettings::kActions; ++i)
    ui::onClick(keyButton(Action(i)), [self, i] {
      if (self) self->captureKey(Action(i));
    });
  if (musicSlider) {
    // The saved volume is put in without notifying, so opening the screen neither marks it dirty
    // nor triggers a save.
    musicSlider->setValue(userSettings().musicVolume);
    musicSlider->onChange = [self](float v) {
      if (self) self->setMusic(v);
    };
    musicSlider->onRelease = [self] {
      if (self) self->save();
    };
  }
  if (soundSlider) {
    soundSlider->setValue(userSettings().soundVolume);
    soundSlider->onChange = [self](float v) {
      if (self) self->setSound(v);
    };
    // The sample is played on release rather than on each drag step, so the player hears the
    // chosen volume once.
    soundSlider->onRelease = [self] {
      if (!self) return;
      if (self->sample) self->sample->play();
      self->save();
    };
  }
  if (resetBtn) resetBtn->setActive(allowReset);
  refresh();
}

// Rewrites every caption from the current state, so it can be called after any change. The sliders
// are not touched here.
void SettingsMenu::refresh() {
  const UserSettings& s = userSettings();
  ui::setText(head.get(), translator().getKey("settingsH"));
  ui::setText(musicLabel.get(), translator().getKey("musicVolume"));
  ui::setText(soundLabel.get(), translator().getKey("soundVolume"));
  ui::setText(fullscreenLabel.get(), translator().getKey("fullscreen"));
  ui::setText(languageLabel.get(), translator().getKey("language"));
  ui::setText(statsLabel.get(), translator().getKey("sendStats"));
  ui::setText(keysHead.get(), translator().getKey("keysH"));
  ui::setText(upLabel.get(), translator().getKey("keyUp"));
  ui::setText(downLabel.get(), translator().getKey("keyDown"));
  ui::setText(leftLabel.get(), translator().getKey("keyLeft"));
  ui::setText(rightLabel.get(), translator().getKey("keyRight"));
  ui::setText(pauseLabel.get(), translator().getKey("keyPause"));
  // Remembered so that update() can tell when the player switches device and the hint needs new
  // wording.
  hintDevice_ = fw::Input::lastDevice();
  ui::setText(hint.get(), translator().getForDevice(capture_ == Action::Count ? "keysHint" : "pressKey", hintDevice_));
  ui::setText(captionOf(defaultsBtn.get()), translator().getKey("keysDefault"));
  ui::setText(captionOf(resetBtn.get()), translator().getKey("resetProgress"));
  ui::setText(captionOf(backBtn.get()), translator().getKey("back"));
  ui::setText(captionOf(fullscreenBtn.get()), translator().getKey(fw::Display::fullscreen() ? "on" : "off"));
  ui::setText(captionOf(statsBtn.get()), translator().getKey(s.sendStats ? "on" : "off"));
  const char* lang = s.language == UserSettings::Language::English   ? "langEnglish"
                     : s.language == UserSettings::Language::Russian ? "langRussian"
                                                                     : "langSystem";
  ui::setText(captionOf(languageBtn.get()), translator().getKey(lang));
  for (int i = 0; i < UserSettings::kActions; ++i) {
    // The action awaiting a key shows "…", and a key without a name ends up as "—" below.
    std::string name = capture_ == Action(i) ? "…" : fw::scancodeName(s.keys[i]);
    // Escape is listed before the bound pause key, giving for example "Esc, P", except while a new
    // pause key is awaited.
    if (Action(i) == Action::Pause && capture_ != Action::Pause) name = "Esc, " + name;
    ui::setText(captionOf(keyButton(Action(i))), name.empty() ? "—" : name);
  }
}

void SettingsMenu::save() {
  userSettings().save();
  dirty_ = false;
}

// Called for each step of a drag, so the volume is applied at once but only marked dirty; writing
// the store waits for the release.
void SettingsMenu::setMusic(float v) {
  userSettings().musicVolume = std::clamp(v, 0.0f, 1.0f);
  fw::Audio::setMusicVolume(userSettings().musicVolume);
  if (musicSlider) musicSlider->setValue(userSettings().musicVolume);
  dirty_ = true;
}

void SettingsMenu::setSound(float v) {
  userSettings().soundVolume = std::clamp(v, 0.0f, 1.0f);
  fw::Audio::setSoundVolume(userSettings().soundVolume);
  if (soundSlider) soundSlider->setValue(userSettings().soundVolume);
  dirty_ = true;
}

void SettingsMenu::toggleFullscreen() {
  fw::Display::setFullscreen(!fw::Display::fullscreen());
  // The mode is read back from the display rather than assumed, so a refused switch is not saved
  // as done.
  userSettings().fullscreen = fw::Display::fullscreen();
  save();
  refresh();
}

void SettingsMenu::nextLanguage() {
  UserSettings& s = userSettings();
  // Cycles System, English, Russian and back to System.
  s.language = s.language == UserSettings::Language::System    ? UserSettings::Language::English
               : s.language == UserSettings::Language::English ? UserSettings::Language::Russian
                                                               : UserSettings::Language::System;
  save();
  // Must come before the captions are redone, since they read their texts from the translator.
  applyLanguage();
  // The fixed captions of the screens below take the new language too.
  for (auto* t : scene().findObjectsOfType<TranslatedText>(true)) t->awake();
  refresh();
}

// The new choice is saved before Stat::startSdk() is called, which happens on switching off as
// well as on.
void SettingsMenu::toggleStats() {
  userSettings().sendStats = !userSettings().sendStats;
  save();
  Stat::startSdk();
  refresh();
}

// Only starts the wait; update() takes the key. Choosing another action meanwhile moves the wait
// to that one.
void SettingsMenu::captureKey(Action a) {
  capture_ = a;
  refresh();
}

void SettingsMenu::defaults() {
  // Drops a pending capture, or the next key pressed would be bound over the restored defaults.
  capture_ = Action::Count;
  userSettings().defaultKeys();
  save();
  refresh();
}

// The menu stays active under the question, and update() ignores keys while that window is there.
// Refusing needs no action.
void SettingsMenu::askReset() {
  // Progress only: the settings live under their own key and stay.
  YesNoWindow::open(
      yesNoTemplate, gameObject(), "resetProgress", "reset_confirm",
      [] {
        localSettings().reset();
        fw::Log::line("PROGRESS RESET");
      },
      [] {});
}

void SettingsMenu::update() {
  if (fw::Input::lastDevice() != hintDevice_) refresh();
  // While a key is awaited the menu's focus keys are the key to bind.
  if (auto* nav = getComponent<fw::ui::KeyNavigation>()) nav->setEnabled(capture_ == Action::Count);
  // A dialog on top takes the keys.
  if (scene().findObjectOfType<YesNoWindow>(false)) return;
  if (capture_ != Action::Count) {
    // Zero means no key went down this frame, so the wait goes on.
    int sc = fw::Input::firstScancodeDown();
    if (!sc) return;
    // Escape gives up; any other key is taken (a key that cannot be bound leaves things as they were).
    if (sc != fw::scancode::Escape) userSettings().bind(capture_, sc);
    else fw::Input::consumeKey(fw::Key::Escape);
    // The wait ends whether a key was bound, refused or given up with Escape. Focus navigation
    // comes back only on the next update(), as it is set further up.
    capture_ = Action::Count;
    save();
    refresh();
    // Leaves before the check below, so the Escape that gave up a capture does not also close the
    // screen.
    return;
  }
  if (fw::Input::getKeyDown(fw::Key::Escape)) {
    fw::Input::consumeKey(fw::Key::Escape);  // closing the screen is all it does (the level stays paused)
    close();
  }
}

// A second call on a closed menu does nothing. The callback is moved into a local before the
// object is destroyed and is called last, so it no longer depends on the menu's own member and
// finds the volumes already saved.
void SettingsMenu::close() {
  if (!isAlive()) return;
  if (dirty_) save();
  auto f = std::move(onClose);
  onClose = nullptr;
  fw::destroy(&gameObject());
  if (f) f();
}

// Covers a menu destroyed without close(), for example with its scene. After a normal close dirty_
// is already false, so nothing is written twice.
void SettingsMenu::onDestroy() {
  if (dirty_) save();
}

FW_REGISTER(SettingsMenu, fw::Component) {
  t.field("head", &SettingsMenu::head);
  t.field("musicLabel", &SettingsMenu::musicLabel);
  t.field("soundLabel", &SettingsMenu::soundLabel);
  t.field("fullscreenLabel", &SettingsMenu::fullscreenLabel);
  t.field("languageLabel", &SettingsMenu::languageLabel);
  t.field("statsLabel", &SettingsMenu::statsLabel);
  t.field("keysHead", &SettingsMenu::keysHead);
  t.field("hint", &SettingsMenu::hint);
  t.field("musicSlider", &SettingsMenu::musicSlider);
  t.field("soundSlider", &SettingsMenu::soundSlider);
  t.field("fullscreenBtn", &SettingsMenu::fullscreenBtn);
  t.field("languageBtn", &SettingsMenu::languageBtn);
  t.field("statsBtn", &SettingsMenu::statsBtn);
  t.field("upLabel", &SettingsMenu::upLabel);
  t.field("downLabel", &SettingsMenu::downLabel);
  t.field("leftLabel", &SettingsMenu::leftLabel);
  t.field("rightLabel", &SettingsMenu::rightLabel);
  t.field("pauseLabel", &SettingsMenu::pauseLabel);
  t.field("upKeyBtn", &SettingsMenu::upKeyBtn);
  t.field("downKeyBtn", &SettingsMenu::downKeyBtn);
  t.field("leftKeyBtn", &SettingsMenu::leftKeyBtn);
  t.field("rightKeyBtn", &SettingsMenu::rightKeyBtn);
  t.field("pauseKeyBtn", &SettingsMenu::pauseKeyBtn);
  t.field("defaultsBtn", &SettingsMenu::defaultsBtn);
  t.field("resetBtn", &SettingsMenu::resetBtn);
  t.field("backBtn", &SettingsMenu::backBtn);
  t.field("closeBtn", &SettingsMenu::closeBtn);
  t.field("sample", &SettingsMenu::sample);
  t.field("yesNoTemplate", &SettingsMenu::yesNoTemplate);
  t.field("allowReset", &SettingsMenu::allowReset);
  t.message("toggleFullscreen", &SettingsMenu::toggleFullscreen);
  t.message("nextLanguage", &SettingsMenu::nextLanguage);
  t.message("toggleStats", &SettingsMenu::toggleStats);
  t.message("defaults", &SettingsMenu::defaults);
  t.message("askReset", &SettingsMenu::askReset);
  t.message("close", &SettingsMenu::close);
}

}  // namespace fallwise
