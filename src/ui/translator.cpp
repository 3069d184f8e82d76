#include "ui/translator.h"

#include <nlohmann/json.hpp>

namespace fallwise {

bool Translator::init(const std::string& text) {
  store.clear();
  // A plain parser keeps every occurrence of a key in order, so the first one can win.
  using Json = nlohmann::ordered_json;
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.value().is_string()) store.emplace(it.key(), it.value().get<std::string>());
  return true;
}

std::string Translator::getKey(std::string_view key) {
  auto it = store.find(std::string(key));
  if (it == store.end()) return "#" + std::string(key);
  return it->second;
}

}  // namespace fallwise
