#pragma once
// A read-only JSON value for the game's content assets and translation tables. Copies share
// the parsed document. Lookups never throw: a missing field or item is a null value, and the
// as...() readers answer their default for a value of another type. Keys keep the order of the
// text; of two equal keys in one object the first is kept.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

struct JsonResult;

class Json {
 public:
  Json();  // null

  // On failure the result's error is one line: "sourceName:line:column: message".
  static JsonResult parse(std::string_view text, std::string_view sourceName);

  bool isObject() const;
  bool isArray() const;
  bool isString() const;
  bool isNumber() const;
  bool isInt() const;  // an integer number that fits an int
  bool isBool() const;
  bool isNull() const;

  std::string asString(const std::string& def = {}) const;
  int asInt(int def = 0) const;  // integers only (see isInt)
  float asFloat(float def = 0) const;  // a number beyond a float is held at its ends
  double asDouble(double def = 0) const;
  bool asBool(bool def = false) const;

  Json operator[](std::string_view key) const;
  Json operator[](std::size_t index) const;
  Json operator[](int index) const;
  bool contains(std::string_view key) const;
  // Items of an array or members of an object; 0 for anything else.
  std::size_t size() const;
  // An object's keys in the order of the text; empty for anything else.
  std::vector<std::string> keys() const;
  // An array's items; empty for anything else.
  std::vector<Json> items() const;

  // Compact text of the value.
  std::string dump() const;

 private:
  // The document and its node are the JSON library's (platform/json/json_node.h); this header
  // keeps it out of sight.
  friend struct JsonAccess;
  Json(std::shared_ptr<const void> root, const void* node);
  std::shared_ptr<const void> root_;
  const void* node_;
};

struct JsonResult {
  Json value;
  std::string error;  // empty when the text parsed
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

}  // namespace fw
