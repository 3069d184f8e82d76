/*
 * Parses JSON text into a shared, immutable document and answers typed lookups on it. The text
 * first passes a nesting check, then the library's event parser drives Builder, and the finished
 * tree moves into a shared pointer. Each Json pairs that pointer with the address of one node, so
 * a child lookup copies no data and keeps the whole document alive. A failed lookup yields a Json
 * on a static null node, which is why the readers dereference node_ without a check.
 */
#include "platform/json/json.h"

#include <algorithm>
#include <cfloat>
#include <climits>

#include "platform/json/json_node.h"

namespace fw {

using nlohmann::ordered_json;

namespace {

// The 512th nested bracket is still accepted; the 513th is an error.
constexpr int kMaxDepth = 512;

const ordered_json& nullNode() {
  // A function-local static is built on first use, so a Json created during static initialization
  // can already point at it.
  static const ordered_json n;
  return n;
}

// Builds the document from parser events. Differs from the library's own builder in one way:
// of two equal keys in an object the first is kept (the later value is skipped whole).
class Builder {
 public:
  using Int = ordered_json::number_integer_t;
  using Unsigned = ordered_json::number_unsigned_t;
  using Float = ordered_json::number_float_t;
  using String = ordered_json::string_t;
  using Binary = ordered_json::binary_t;

  ordered_json root;
  std::size_t errorPosition = 0;
  std::string errorMessage;

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(Int v) { return put(v); }
  bool number_unsigned(Unsigned v) { return put(v); }
  bool number_float(Float v, const String&) { return put(v); }
  bool string(String& v) { return put(std::move(v)); }
  bool binary(Binary& v) { return put(ordered_json::binary(std::move(v))); }

  bool start_object(std::size_t) { return open(ordered_json::object()); }
  bool start_array(std::size_t) { return open(ordered_json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // A repeated key starts skipping with skipNest_ at 0, and the next value is then dropped. For
  // {"a":1,"a":{"b":[2]}} the second "a" sets skipping_, the object and array raise the nest to 2,
  // the inner key and the 2 are ignored, and the two closes bring it back to 0 and end the skip,
  // leaving {"a":1}.
  bool key(String& k) {
    if (skipping_) return true;
    const ordered_json& obj = *stack_.back();
    if (obj.contains(k)) {
      skipping_ = true;
      skipNest_ = 0;
    } else {
      key_ = std::move(k);
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    // The position is kept for parse() to turn into line and column; returning false makes the
    // parser stop.
    errorPosition = position;
    errorMessage = ex.what();
    return false;
  }

 private:
  // Places a finished value; answers where it went.
  ordered_json* place(ordered_json&& v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    ordered_json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    // key() has already ruled out a duplicate, so this inserts a new member, and an ordered_json
    // object appends it after the earlier ones.
    ordered_json& slot = parent[key_];
    slot = std::move(v);
    return &slot;
  }
  template <class V>
  bool put(V&& v) {
    if (skipping_) {
      // A plain value ends the skip only when it is itself the duplicate's value; inside a skipped
      // container the matching close does that.
      if (skipNest_ == 0) skipping_ = false;
      return true;
    }
    place(ordered_json(std::forward<V>(v)));
    return true;
  }
  bool open(ordered_json&& empty) {
    if (skipping_) {
      ++skipNest_;
      return true;
    }
    // Stores the address of the container within the tree, since the argument has been moved from
    // by then. Later values are added through this pointer.
    stack_.push_back(place(std::move(empty)));
    return true;
  }
  bool close() {
    if (skipping_) {
      if (--skipNest_ == 0) skipping_ = false;
      return true;
    }
    stack_.pop_back();
    return true;
  }

  // Parents of the value being read. Only the innermost grows while it is open, so the
  // pointers to its ancestors stay valid.
  std::vector<ordered_json*> stack_;
  String key_;
  bool skipping_ = false;
  int skipNest_ = 0;
};

// "line:column" (both from 1, columns in characters) of the byte at index.
std::string place(std::string_view text, std::size_t index) {
  // An index past the end is held at the end, so the loops below stay inside the text.
  if (index > text.size()) index = text.size();
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < index; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  // UTF-8 continuation bytes (10xxxxxx) are not counted, so a two-byte letter takes one column.
  // For "ab\ncde" and index 5, lineStart is 3 and the result is "2:3".
  std::size_t column = 1;
  for (std::size_t i = lineStart; i < index; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  return std::to_string(line) + ":" + std::to_string(column);
}

// The library's message without its "[json.exception...]" tag and its own position.
std::string cleanMessage(std::string m) {
  if (!m.empty() && m[0] == '[') {
    auto end = m.find("] ");
    if (end != std::string::npos) m.erase(0, end + 2);
  }
  // Drops everything up to the first ": ", which is where the library puts its own line and
  // column; parse() adds its own instead.
  if (m.rfind("parse error", 0) == 0) {
    auto colon = m.find(": ");
    if (colon != std::string::npos) m.erase(0, colon + 2);
  }
  // Keeps the error on one line, as JsonResult promises.
  for (auto& c : m)
    if (c == '\n' || c == '\r') c = ' ';
  return m;
}

// Index of the first bracket nested deeper than kMaxDepth, or npos. Keeps very deep input
// from reaching code that walks documents recursively.
std::size_t tooDeepAt(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so \" does not end the string and brackets within strings are
      // not counted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

}  // namespace

namespace {
const ordered_json* typed(const void* node) { return static_cast<const ordered_json*>(node); }
}  // namespace

// The friend through which wrapJson() and rawJson() reach the private constructor and node,
// keeping the library's type out of the public header.
struct JsonAccess {
  static const ordered_json& node(const Json& j) { return *typed(j.node_); }
  static Json make(std::shared_ptr<const void> root, const void* node) { return Json(std::move(root), node); }
};

Json::Json() : node_(&nullNode()) {}

Json::Json(std::shared_ptr<const void> root, const void* node)
    : root_(std::move(root)), node_(node ? node : &nullNode()) {}

Json wrapJson(JsonNode value) {
  auto root = std::make_shared<const ordered_json>(std::move(value));
  // Taken before root is moved into make(), after which root is empty.
  const ordered_json* node = root.get();
  return JsonAccess::make(std::move(root), node);
}

// The reference points into the shared document and is valid only while some Json still holds that
// document.
const JsonNode& rawJson(const Json& j) { return JsonAccess::node(j); }

JsonResult Json::parse(std::string_view text, std::string_view sourceName) {
  JsonResult r;
  std::string name(sourceName);
  // Has to run before the parser, as a deeply nested tree would be a risk to later recursion, down
  // to its destruction.
  if (std::size_t at = tooDeepAt(text); at != std::string_view::npos) {
    r.error = name + ":" + place(text, at) + ": nesting deeper than " + std::to_string(kMaxDepth) +
              " levels";
    return r;
  }
  Builder b;
  // The last argument asks for strict parsing: anything but whitespace after the value is an
  // error.
  bool ok = ordered_json::sax_parse(text, &b, nlohmann::json::input_format_t::json, true);
  if (!ok) {
    // The parser counts bytes from 1 while place() takes an index from 0, so position 7 becomes
    // index 6. Position 0 stays at 0 instead of wrapping round.
    std::size_t index = b.errorPosition > 0 ? b.errorPosition - 1 : 0;
    r.error = name + ":" + place(text, index) + ": " +
              (b.errorMessage.empty() ? std::string("parse error") : cleanMessage(b.errorMessage));
    return r;
  }
  r.value = wrapJson(std::move(b.root));
  return r;
}

bool Json::isObject() const { return typed(node_)->is_object(); }
bool Json::isArray() const { return typed(node_)->is_array(); }
bool Json::isString() const { return typed(node_)->is_string(); }
bool Json::isNumber() const { return typed(node_)->is_number(); }
bool Json::isBool() const { return typed(node_)->is_boolean(); }
bool Json::isNull() const { return typed(node_)->is_null(); }

bool Json::isInt() const {
  // Unsigned values are tested first because is_number_integer() is true for them as well. Read as
  // signed, 18446744073709551615 would turn into -1 and pass the range test. 2147483647 is
  // accepted, 2147483648 is not, and neither is 3.0, which is stored as a float.
  if (typed(node_)->is_number_unsigned()) return typed(node_)->get<ordered_json::number_unsigned_t>() <= unsigned(INT_MAX);
  if (typed(node_)->is_number_integer()) {
    auto v = typed(node_)->get<ordered_json::number_integer_t>();
    return v >= INT_MIN && v <= INT_MAX;
  }
  return false;
}

std::string Json::asString(const std::string& def) const {
  return typed(node_)->is_string() ? typed(node_)->get_ref<const std::string&>() : def;
}
int Json::asInt(int def) const { return isInt() ? int(typed(node_)->get<ordered_json::number_integer_t>()) : def; }
float Json::asFloat(float def) const {
  if (!typed(node_)->is_number()) return def;
  // Held at the float's ends: converting a double beyond them would be undefined.
  return float(std::clamp(typed(node_)->get<double>(), double(-FLT_MAX), double(FLT_MAX)));
}
double Json::asDouble(double def) const { return typed(node_)->is_number() ? typed(node_)->get<double>() : def; }
bool Json::asBool(bool def) const { return typed(node_)->is_boolean() ? typed(node_)->get<bool>() : def; }

Json Json::operator[](std::string_view key) const {
  if (!typed(node_)->is_object()) return Json();
  auto it = typed(node_)->find(std::string(key));
  // The null result can itself be indexed, so chains such as j["a"]["b"] need no checks in
  // between.
  if (it == typed(node_)->end()) return Json();
  return Json(root_, &*it);
}

Json Json::operator[](std::size_t index) const {
  if (!typed(node_)->is_array() || index >= typed(node_)->size()) return Json();
  return Json(root_, &(*typed(node_))[index]);
}

Json Json::operator[](int index) const {
  if (index < 0) return Json();
  return (*this)[std::size_t(index)];
}

// True also for a member whose value is null, which operator[] cannot tell from a missing one.
bool Json::contains(std::string_view key) const {
  return typed(node_)->is_object() && typed(node_)->find(std::string(key)) != typed(node_)->end();
}

std::size_t Json::size() const {
  // The type test is needed because the library reports a size of 1 for plain values such as
  // numbers and strings.
  return typed(node_)->is_array() || typed(node_)->is_object() ? typed(node_)->size() : 0;
}

std::vector<std::string> Json::keys() const {
  std::vector<std::string> out;
  if (!typed(node_)->is_object()) return out;
  out.reserve(typed(node_)->size());
  for (auto it = typed(node_)->begin(); it != typed(node_)->end(); ++it) out.push_back(it.key());
  return out;
}

std::vector<Json> Json::items() const {
  std::vector<Json> out;
  if (!typed(node_)->is_array()) return out;
  out.reserve(typed(node_)->size());
  // Each item carries root_, so it stays usable after the array's own Json is gone.
  for (auto& item : *typed(node_)) out.push_back(Json(root_, &item));
  return out;
}

std::string Json::dump() const {
  // An indent of -1 gives a single line, and non-ASCII text is written unescaped. Invalid UTF-8 is
  // replaced, where the library's default would throw.
  return typed(node_)->dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}


}  // namespace fw
