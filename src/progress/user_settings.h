#pragma once
// The player's own settings (sound, screen, language, statistics, keys, the window's place),
// kept in the key-value store beside progress as one JSON text under "settings". Progress keys
// are never touched here, and resetting progress leaves these alone.
#include <optional>
#include <string>
#include <string_view>

namespace fallwise {

class UserSettings {
 public:
  static constexpr const char* KEY = "settings";

  enum class Language { System, English, Russian };

  // The actions a key can be bound to, in the order the settings screen lists them.
  enum class Action { Up, Down, Left, Right, Pause, Count };
  static constexpr int kActions = int(Action::Count);

  // Window placement; none until the window has been shown once.
  struct WindowPlace {
    int x = 0, y = 0, width = 1280, height = 720;
    bool operator==(const WindowPlace&) const = default;
  };

  bool sendStats = true;
  float musicVolume = 1;  // 0..1
  float soundVolume = 1;  // 0..1
  bool fullscreen = false;
  Language language = Language::System;
  // Physical key positions (scancodes), so a binding stays in place on any layout.
  int keys[kActions] = {};
  std::optional<WindowPlace> window;

  UserSettings();

  static int defaultKey(Action a);
  int key(Action a) const { return keys[int(a)]; }
  // Binds the key to the action; an action that held the key takes this action's old one.
  // Escape always pauses and is bound to nothing else (answers false); the pause binding is a
  // second pause key.
  bool bind(Action a, int scancode);
  void defaultKeys();
  // The action bound to the key, or Action::Count.
  Action actionOf(int scancode) const;

  // Text form kept in the store. fromText starts from the defaults and takes every field it can
  // read, so a damaged or older text loses only what it lacks.
  std::string toText() const;
  static UserSettings fromText(std::string_view text);

  // Reads "settings" from the game's store (defaults when absent) / writes it and flushes.
  void load();
  void save() const;

  bool operator==(const UserSettings& o) const;
};

// The running game's settings (those of GameState::current()).
UserSettings& userSettings();

}  // namespace fallwise
