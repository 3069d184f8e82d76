#pragma once
// Text lookup for every player-visible caption. One table is active at a time (English, or
// Russian on a Russian system); a key the table lacks reads as "#key". The live one is part of
// the game's state (core/game_state.h): translator().
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/input/input.h"

namespace fallwise {

class Translator {
 public:
  std::unordered_map<std::string, std::string> store;

  // Replaces the table with the JSON object in `text`; the first of two equal keys wins.
  // Answers false (table left empty) when the text is not a JSON object.
  bool init(const std::string& text);
  // Adds the pairs of another table whose keys are not in the active one yet.
  bool merge(const std::string& text);
  std::string getKey(std::string_view key) const;
  bool has(std::string_view key) const { return store.count(std::string(key)) > 0; }
  // The variant of `key` for the device: "key_pad" for a gamepad, then "key_keys" for keys or a
  // gamepad, then the key itself (the pointer's wording).
  std::string getForDevice(std::string_view key, fw::InputDevice device) const;
};

// The running game's text table (that of GameState::current()).
Translator& translator();

}  // namespace fallwise
