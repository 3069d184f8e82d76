#include "ui/translator.h"

#include "platform/json/json.h"

namespace fallwise {

namespace {
// The top-level pairs whose values are texts; of two equal keys the first wins (the reader keeps
// the first). False when the text is not one JSON object.
bool readTable(const std::string& text, std::unordered_map<std::string, std::string>& out) {
  fw::JsonResult r = fw::Json::parse(text, "translation table");
  if (!r || !r.value.isObject()) return false;
  for (const std::string& key : r.value.keys()) {
    fw::Json v = r.value[key];
    if (v.isString()) out.emplace(key, v.asString());
  }
  return true;
}
}  // namespace

bool Translator::init(const std::string& text) {
  store.clear();
  std::unordered_map<std::string, std::string> table;
  if (!readTable(text, table)) return false;
  store = std::move(table);
  return true;
}

bool Translator::merge(const std::string& text) {
  std::unordered_map<std::string, std::string> table;
  if (!readTable(text, table)) return false;
  for (auto& [k, v] : table) store.emplace(k, v);
  return true;
}

std::string Translator::getKey(std::string_view key) const {
  auto it = store.find(std::string(key));
  if (it == store.end()) return "#" + std::string(key);
  return it->second;
}

std::string Translator::getForDevice(std::string_view key, fw::InputDevice device) const {
  std::string k(key);
  if (device == fw::InputDevice::Gamepad)
    if (auto it = store.find(k + "_pad"); it != store.end()) return it->second;
  if (device != fw::InputDevice::Pointer)
    if (auto it = store.find(k + "_keys"); it != store.end()) return it->second;
  return getKey(key);
}

}  // namespace fallwise
