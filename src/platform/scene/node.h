#pragma once
// Values of scene and template files as reflected fields see them, without the JSON library in
// sight: a Node reads a value of a loaded file, a Value is one that a field writes out. The
// engine converts between these and its JSON documents (platform/json/json_node.h).
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace fw {

enum class NodeKind : unsigned char { Null, Bool, Integer, Number, Text, List, Object };

// "a list", "an integer", ... for messages about a value of the wrong kind.
const char* kindName(NodeKind k);

// A read-only view of one value of a parsed file: cheap to copy, valid while the document is.
// Readers expect the matching kind (asText() of a number is empty, asNumber() of a text 0).
class Node {
 public:
  struct Member;
  template <class Item, NodeKind Of>
  class Range;
  using Items = Range<Node, NodeKind::List>;
  using Members = Range<Member, NodeKind::Object>;

  Node() = default;  // a null value
  explicit Node(const void* json) : p_(json) {}

  NodeKind kind() const;
  bool isNull() const { return kind() == NodeKind::Null; }
  bool isBool() const { return kind() == NodeKind::Bool; }
  bool isInteger() const { return kind() == NodeKind::Integer; }
  bool isNumber() const { return kind() == NodeKind::Integer || kind() == NodeKind::Number; }
  bool isText() const { return kind() == NodeKind::Text; }
  bool isList() const { return kind() == NodeKind::List; }
  bool isObject() const { return kind() == NodeKind::Object; }

  bool asBool() const;
  // Numbers only; a fraction is cut off, a number beyond long long is held at its end.
  long long asInteger() const;
  double asNumber() const;
  // Held at the float's ends for a number beyond them (readers check with fitsFloat first).
  float asFloat() const;
  std::string asText() const;
  // A number a float holds (finite, within +-FLT_MAX).
  bool fitsFloat() const;
  // An integer, or a number with no fraction, within long long; false for anything else.
  bool exactInteger(long long& out) const;
  // The number as the file wrote it, near enough for a message ("1e+39", "-7").
  std::string numberText() const;

  // Items of a list or members of an object; 0 for anything else.
  std::size_t size() const;
  Node operator[](std::size_t index) const;  // list item; null past the end
  bool contains(const std::string& key) const;
  Node operator[](const std::string& key) const;  // object member; null when absent
  Node operator[](const char* key) const { return (*this)[std::string(key)]; }

  // for (Node item : n.items())    for (auto m : n.members()) use(m.key, m.value)
  Items items() const;
  Members members() const;

  // The engine's JSON value underneath (null for a default Node).
  const void* handle() const { return p_; }

 private:
  const void* p_ = nullptr;
};

struct Node::Member {
  const std::string& key;
  Node value;
};

// A list's items or an object's members, walked by index.
template <class Item, NodeKind Of>
class Node::Range {
 public:
  class iterator {
   public:
    iterator(Node n, std::size_t i) : n_(n), i_(i) {}
    Item operator*() const { return Range::at(n_, i_); }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }

   private:
    Node n_;
    std::size_t i_;
  };
  explicit Range(Node n) : n_(n) {}
  iterator begin() const { return {n_, 0}; }
  iterator end() const { return {n_, n_.kind() == Of ? n_.size() : 0}; }

 private:
  static Item at(Node n, std::size_t i);
  Node n_;
};

template <>
inline Node Node::Items::at(Node n, std::size_t i) {
  return n[i];
}
template <>
Node::Member Node::Members::at(Node n, std::size_t i);

inline Node::Items Node::items() const { return Items(*this); }
inline Node::Members Node::members() const { return Members(*this); }

// A value that a field writes: the same kinds as a Node, owned. Objects keep their keys in the
// order they were set.
class Value {
 public:
  Value() = default;  // null
  Value(std::nullptr_t) {}
  Value(bool b) : kind_(NodeKind::Bool), bool_(b) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  Value(T i) : kind_(NodeKind::Integer), unsigned_(std::is_unsigned_v<T>), int_((long long)i) {}
  template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  Value(T d) : kind_(NodeKind::Number), number_(double(d)) {}
  Value(const char* s) : kind_(NodeKind::Text), text_(s) {}
  Value(std::string s) : kind_(NodeKind::Text), text_(std::move(s)) {}

  static Value list(std::vector<Value> items = {});
  static Value object() {
    Value v;
    v.kind_ = NodeKind::Object;
    return v;
  }

  NodeKind kind() const { return kind_; }
  bool isNull() const { return kind_ == NodeKind::Null; }
  bool asBool() const { return bool_; }
  long long asInteger() const { return kind_ == NodeKind::Number ? (long long)number_ : int_; }
  // An integer made from an unsigned type keeps its whole range.
  bool isUnsigned() const { return kind_ == NodeKind::Integer && unsigned_; }
  unsigned long long asUnsigned() const { return (unsigned long long)int_; }
  double asNumber() const {
    if (kind_ != NodeKind::Integer) return number_;
    return unsigned_ ? double((unsigned long long)int_) : double(int_);
  }
  const std::string& asText() const { return text_; }

  // Items of a list, values of an object's members (keys() in the same order).
  const std::vector<Value>& items() const { return items_; }
  const std::vector<std::string>& keys() const { return keys_; }
  std::size_t size() const { return items_.size(); }
  const Value& operator[](std::size_t i) const { return items_[i]; }
  const Value* find(const std::string& key) const;

  void push(Value v);                              // makes a list of a null value
  void set(const std::string& key, Value v);       // makes an object of a null value
  bool operator==(const Value& o) const;

  // JSON text: on one line for indent < 0, else `indent` spaces a level.
  std::string dump(int indent = -1) const;

 private:
  NodeKind kind_ = NodeKind::Null;
  bool bool_ = false;
  bool unsigned_ = false;
  long long int_ = 0;
  double number_ = 0;
  std::string text_;
  std::vector<Value> items_;
  std::vector<std::string> keys_;
};

}  // namespace fw
