#pragma once
// Text lookup for every player-visible caption. One table is active at a time (English, or
// Russian on a Russian system); a key the table lacks reads as "#key".
#include <string>
#include <string_view>
#include <unordered_map>

namespace fallwise {

class Translator {
 public:
  static inline std::unordered_map<std::string, std::string> store;

  // Replaces the table with the JSON object in `text`; the first of two equal keys wins.
  // Answers false (table left empty) when the text is not a JSON object.
  static bool init(const std::string& text);
  // Adds the pairs of another table whose keys are not in the active one yet.
  static bool merge(const std::string& text);
  static std::string getKey(std::string_view key);
  static void resetForTests() { store.clear(); }
};

}  // namespace fallwise
