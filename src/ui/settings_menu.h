#pragma once
// The settings screen, opened over the start scene or the pause menu: music and sound volume
// (heard at once), fullscreen, language, statistics, the keys, and (from the start scene) a
// progress reset that asks first. Every change is kept in the store at once.
#include <functional>
#include <string>

#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/scene/prefab.h"
#include "platform/scene/type_info.h"
#include "platform/ui/ui.h"
#include "progress/user_settings.h"

namespace fallwise {

// A horizontal slider: pressing or dragging on it sets the value from the pointer's x; with the
// focus, left and right (keys, d-pad, stick) move it a step.
class SettingsSlider : public fw::Component, public fw::ui::PointerHandler, public fw::ui::Focusable {
  FW_COMPONENT(SettingsSlider)
 public:
  static constexpr float kKeyStep = 0.1f;

  float value = 1;  // 0..1
  fw::Ref<fw::GameObject> fill;  // an Image filled horizontally to the value
  fw::Ref<fw::GameObject> knob;  // moved along the slider's width
  std::function<void(float)> onChange;
  std::function<void()> onRelease;

  void setValue(float v, bool notify = false);
  // The value at a pixel of the screen (y up).
  float valueAt(fw::Vec2 pixel) const;

  void start() override { setValue(value); }
  void onPointerDown(const fw::ui::PointerEvent& e) override { setValue(valueAt(e.position), true); }
  void onPointerUp(const fw::ui::PointerEvent&) override;
  void onDrag(const fw::ui::PointerEvent& e, fw::Vec2) override { setValue(valueAt(e.position), true); }
  bool wantsDrag() const override { return true; }
  // Left and right step the value (and count as a release: heard and kept); up and down leave
  // the slider.
  bool focusMove(fw::Vec2 direction) override;
};

class SettingsMenu : public fw::Component {
  FW_COMPONENT(SettingsMenu)
 public:
  using Action = UserSettings::Action;

  fw::Ref<fw::GameObject> head, musicLabel, soundLabel, fullscreenLabel, languageLabel, statsLabel, keysHead, hint;
  fw::Ref<SettingsSlider> musicSlider, soundSlider;
  fw::Ref<fw::GameObject> fullscreenBtn, languageBtn, statsBtn;
  fw::Ref<fw::GameObject> upLabel, downLabel, leftLabel, rightLabel, pauseLabel;
  fw::Ref<fw::GameObject> upKeyBtn, downKeyBtn, leftKeyBtn, rightKeyBtn, pauseKeyBtn;
  fw::Ref<fw::GameObject> defaultsBtn, resetBtn, backBtn, closeBtn;
  fw::Ref<fw::AudioSource> sample;  // played when the sound volume changes
  fw::Prefab yesNoTemplate;
  bool allowReset = true;  // the start scene offers a progress reset; a level does not

  std::function<void()> onClose;

  // Clones the screen into `scene`; none when the template is missing or has no menu.
  static SettingsMenu* open(fw::Scene& scene, const fw::Prefab& tmpl, bool allowReset, std::function<void()> onClose);
  // Whether a settings screen is shown in the scene (the level's input stands aside).
  static bool isOpenIn(const fw::Scene& scene);
  // Russian texts? --lang first, then the setting, then the system.
  static bool russianChosen();
  // Loads the text tables of the chosen language into the translator and sets the game's
  // language code.
  static void applyLanguage();

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  // The screen's operations (its buttons, and tests).
  void setMusic(float v);
  void setSound(float v);
  void toggleFullscreen();
  void nextLanguage();
  void toggleStats();
  void captureKey(Action a);  // waits for the next key for that action
  Action capturing() const { return capture_; }
  void defaults();
  void askReset();
  void close();

 private:
  void refresh();
  void save();
  fw::GameObject* keyButton(Action a) const;
  Action capture_ = Action::Count;
  fw::InputDevice hintDevice_ = fw::InputDevice::Pointer;
  bool dirty_ = false;
};

}  // namespace fallwise
