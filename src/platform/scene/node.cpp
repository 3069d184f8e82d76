/*
 * Reads parsed JSON through Node and carries values to be written in Value, with toJson() and
 * toValue() converting whole trees recursively. Node's readers get their JSON through jsonOf(),
 * which turns an empty handle into a shared null, and they answer a default on a kind mismatch. A
 * Node points into the document and owns nothing, while a Value owns its tree. For an object, a
 * Value's keys_ and items_ run in parallel; a list fills only items_.
 */
#include "platform/scene/node.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "platform/json/json_node.h"

namespace fw {

const char* kindName(NodeKind k) {
  switch (k) {
    case NodeKind::Null: return "null";
    case NodeKind::Bool: return "true/false";
    case NodeKind::Integer: return "an integer";
    case NodeKind::Number: return "a number";
    case NodeKind::Text: return "a text";
    case NodeKind::List: return "a list";
    case NodeKind::Object: return "an object";
  }
  return "something else";
}

const JsonNode& jsonOf(Node n) {
  static const JsonNode null;
  return n.handle() ? *static_cast<const JsonNode*>(n.handle()) : null;
}

NodeKind Node::kind() const {
  switch (jsonOf(*this).type()) {
    case JsonNode::value_t::boolean: return NodeKind::Bool;
    case JsonNode::value_t::number_integer:
    case JsonNode::value_t::number_unsigned: return NodeKind::Integer;
    case JsonNode::value_t::number_float: return NodeKind::Number;
    case JsonNode::value_t::string: return NodeKind::Text;
    case JsonNode::value_t::array: return NodeKind::List;
    case JsonNode::value_t::object: return NodeKind::Object;
    default: return NodeKind::Null;
  }
}

bool Node::asBool() const {
  const JsonNode& j = jsonOf(*this);
  return j.is_boolean() && j.get<bool>();
}

long long Node::asInteger() const {
  const JsonNode& j = jsonOf(*this);
  // Unsigned comes first because is_number_integer() is true for unsigned values too. 2^64-1 then
  // gives LLONG_MAX and does not wrap to -1.
  if (j.is_number_unsigned()) {
    auto u = j.get<unsigned long long>();
    return u > (unsigned long long)LLONG_MAX ? LLONG_MAX : (long long)u;
  }
  if (j.is_number_integer()) return j.get<long long>();
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (std::isnan(d)) return 0;
    // 2^63 is the first double beyond long long; converting one past it would be undefined.
    if (d >= 9223372036854775808.0) return LLONG_MAX;
    if (d < -9223372036854775808.0) return LLONG_MIN;
    return (long long)d;
  }
  return 0;
}

double Node::asNumber() const {
  const JsonNode& j = jsonOf(*this);
  return j.is_number() ? j.get<double>() : 0.0;
}

float Node::asFloat() const {
  double d = asNumber();
  // std::clamp() lets a NaN through, so it is caught first. The clamp works on the double: 1e39
  // becomes FLT_MAX, where converting it directly would be undefined.
  if (std::isnan(d)) return 0;
  return float(std::clamp(d, double(-FLT_MAX), double(FLT_MAX)));
}

bool Node::fitsFloat() const {
  if (!isNumber()) return false;
  double d = asNumber();
  return std::isfinite(d) && std::fabs(d) <= double(FLT_MAX);
}

// Writes out only when it returns true. 3.0 gives 3 and -2^63 passes, while 3.5 and 2^63 are
// refused where asInteger() would cut or hold them.
bool Node::exactInteger(long long& out) const {
  const JsonNode& j = jsonOf(*this);
  if (j.is_number_unsigned()) {
    auto u = j.get<unsigned long long>();
    if (u > (unsigned long long)LLONG_MAX) return false;
    out = (long long)u;
    return true;
  }
  if (j.is_number_integer()) {
    out = j.get<long long>();
    return true;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (!std::isfinite(d) || d != std::trunc(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
      return false;
    out = (long long)d;
    return true;
  }
  return false;
}

std::string Node::numberText() const {
  const JsonNode& j = jsonOf(*this);
  return j.is_number() ? j.dump() : std::string();
}

std::string Node::asText() const {
  const JsonNode& j = jsonOf(*this);
  return j.is_string() ? j.get_ref<const std::string&>() : std::string();
}

std::size_t Node::size() const {
  const JsonNode& j = jsonOf(*this);
  // The library's size() is 1 for a scalar, hence the kind check.
  return j.is_array() || j.is_object() ? j.size() : 0;
}

Node Node::operator[](std::size_t index) const {
  const JsonNode& j = jsonOf(*this);
  if (!j.is_array() || index >= j.size()) return Node();
  return nodeOf(j[index]);
}

// True also for a member whose value is null, which reads the same as an absent one through
// operator[].
bool Node::contains(const std::string& key) const {
  const JsonNode& j = jsonOf(*this);
  return j.is_object() && j.contains(key);
}

Node Node::operator[](const std::string& key) const {
  const JsonNode& j = jsonOf(*this);
  if (!j.is_object()) return Node();
  auto it = j.find(key);
  return it == j.end() ? Node() : nodeOf(*it);
}

// Range::end() is at 0 for anything but an object, so a walk from begin to end does not reach
// get_ref() on another kind, where it would throw. The key is a reference into the document.
template <>
Node::Member Node::Members::at(Node n, std::size_t i) {
  // ordered_json keeps an object's members in a vector, in the order of the text.
  const auto& obj = jsonOf(n).get_ref<const JsonNode::object_t&>();
  auto it = obj.begin() + std::ptrdiff_t(i);
  return {it->first, nodeOf(it->second)};
}

Value Value::list(std::vector<Value> items) {
  Value v;
  v.kind_ = NodeKind::List;
  v.items_ = std::move(items);
  return v;
}

// The pointer goes into items_, so a later set() or push() on this value can invalidate it. A list
// has no keys and finds nothing.
const Value* Value::find(const std::string& key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return &items_[i];
  return nullptr;
}

void Value::push(Value v) {
  if (kind_ == NodeKind::Null) kind_ = NodeKind::List;
  items_.push_back(std::move(v));
}

// Setting a key again replaces its value and keeps its place: a, b, then a again leaves the order
// a, b.
void Value::set(const std::string& key, Value v) {
  if (kind_ == NodeKind::Null) kind_ = NodeKind::Object;
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) {
      items_[i] = std::move(v);
      return;
    }
  keys_.push_back(key);
  items_.push_back(std::move(v));
}

bool Value::operator==(const Value& o) const {
  if (kind_ != o.kind_) {
    // 1 and 1.0 are the same number, as in the files.
    bool numbers = (kind_ == NodeKind::Integer || kind_ == NodeKind::Number) &&
                   (o.kind_ == NodeKind::Integer || o.kind_ == NodeKind::Number);
    return numbers && asNumber() == o.asNumber();
  }
  switch (kind_) {
    case NodeKind::Null: return true;
    case NodeKind::Bool: return bool_ == o.bool_;
    // int_ holds an unsigned value's bits, so 2^64-1 is stored as -1. Equal bits are equal numbers
    // only if the signedness agrees or int_ is not negative: 5 equals 5u, but -1 is not 2^64-1.
    case NodeKind::Integer: return int_ == o.int_ && (unsigned_ == o.unsigned_ || int_ >= 0);
    case NodeKind::Number: return number_ == o.number_;
    case NodeKind::Text: return text_ == o.text_;
    case NodeKind::List: return items_ == o.items_;
    case NodeKind::Object: return keys_ == o.keys_ && items_ == o.items_;
  }
  return false;
}

// Text that is not valid UTF-8 gets replacement characters, where the default handler would throw;
// valid non-ASCII characters are written as they are.
std::string Value::dump(int indent) const {
  return toJson(*this).dump(indent, ' ', false, JsonNode::error_handler_t::replace);
}

JsonNode toJson(const Value& v) {
  switch (v.kind()) {
    case NodeKind::Null: return nullptr;
    case NodeKind::Bool: return v.asBool();
    case NodeKind::Integer: return v.isUnsigned() ? JsonNode(v.asUnsigned()) : JsonNode(v.asInteger());
    case NodeKind::Number: return v.asNumber();
    case NodeKind::Text: return v.asText();
    case NodeKind::List: {
      // Made as an array from the start, so that an empty list is written as [] and not as null.
      JsonNode a = JsonNode::array();
      for (auto& e : v.items()) a.push_back(toJson(e));
      return a;
    }
    case NodeKind::Object: {
      JsonNode o = JsonNode::object();
      for (std::size_t i = 0; i < v.size(); ++i) o[v.keys()[i]] = toJson(v[i]);
      return o;
    }
  }
  return nullptr;
}

Value toValue(const JsonNode& j) {
  switch (j.type()) {
    case JsonNode::value_t::boolean: return j.get<bool>();
    case JsonNode::value_t::number_integer: return j.get<long long>();
    // The library's parser gives non-negative integers this type, so a 5 read from a file arrives
    // unsigned, and operator== has to match it with a signed 5.
    case JsonNode::value_t::number_unsigned: return j.get<unsigned long long>();
    case JsonNode::value_t::number_float: return j.get<double>();
    case JsonNode::value_t::string: return j.get<std::string>();
    case JsonNode::value_t::array: {
      Value a = Value::list();
      for (auto& e : j) a.push(toValue(e));
      return a;
    }
    case JsonNode::value_t::object: {
      Value o = Value::object();
      for (auto it = j.begin(); it != j.end(); ++it) o.set(it.key(), toValue(it.value()));
      return o;
    }
    default: return nullptr;
  }
}

}  // namespace fw
