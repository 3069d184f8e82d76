#include "ui/translator.h"

#include <nlohmann/json.hpp>

namespace fallwise {

namespace {
// Reads the top-level pairs in text order; the DOM parser would let a later equal key win.
struct TableReader : nlohmann::json::json_sax_t {
  std::unordered_map<std::string, std::string>& out;
  int depth = 0;
  bool topIsObject = false;
  std::string lastKey;
  explicit TableReader(std::unordered_map<std::string, std::string>& o) : out(o) {}

  bool start_object(std::size_t) override {
    if (depth == 0) {
      topIsObject = true;
      ++depth;
      return true;
    }
    ++depth;
    return true;
  }
  bool end_object() override {
    --depth;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth == 0) return false;  // not a table
    ++depth;
    return true;
  }
  bool end_array() override {
    --depth;
    return true;
  }
  bool key(string_t& k) override {
    if (depth == 1) lastKey = k;
    return true;
  }
  bool string(string_t& v) override {
    if (depth == 0) return false;
    if (depth == 1) out.emplace(lastKey, v);
    return true;
  }
  bool scalar() { return depth != 0; }
  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_unsigned(number_unsigned_t) override { return scalar(); }
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return scalar(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};
}  // namespace

bool Translator::init(const std::string& text) {
  store.clear();
  std::unordered_map<std::string, std::string> table;
  TableReader reader(table);
  bool ok = nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, false);
  if (!ok || !reader.topIsObject) return false;
  store = std::move(table);
  return true;
}

bool Translator::merge(const std::string& text) {
  std::unordered_map<std::string, std::string> table;
  TableReader reader(table);
  bool ok = nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, false);
  if (!ok || !reader.topIsObject) return false;
  for (auto& [k, v] : table) store.emplace(k, v);
  return true;
}

std::string Translator::getKey(std::string_view key) {
  auto it = store.find(std::string(key));
  if (it == store.end()) return "#" + std::string(key);
  return it->second;
}

}  // namespace fallwise
