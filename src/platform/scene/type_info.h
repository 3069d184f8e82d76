/*
 * Turns C++ member pointers into named fields and messages that can be used without knowing the
 * component's type. FW_REGISTER builds one static TypeInfo per component through TypeBuilder and
 * adds it to TypeRegistry; records get a plain field list through RecordBuilder. Each field's
 * functions come from makeField(), which picks the FieldTraits of the member's type, so lists and
 * records nest by calling the traits of their parts. Loading goes through a LoadContext, which
 * reports faults and sets references later; saving goes through a SaveContext. After a copy, remap
 * can point references at other objects.
 */
#pragma once
// Per-type reflection of components: a factory, the fields that scene files set (read, written,
// copied and re-pointed by name), and the operations reachable by name (named messages).
//
// In the header:   class Door : public fw::Component { FW_COMPONENT(Door) public: float speed = 1; ... };
// In the source:   FW_REGISTER(Door, fw::Component) { t.field("speed", &Door::speed); t.message("open", &Door::open); }
// Enumerations (at global scope):   FW_ENUM(Door::State, Open, Closed)
// Records:   FW_RECORD(Tutorial::Preset) { t.field("text", &Tutorial::Preset::text); }
#include <climits>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/game_object.h"
#include "platform/scene/node.h"
#include "platform/scene/ref.h"
#include "platform/scene/value.h"

namespace fw {

using RemapFn = std::function<Tracked*(Tracked*)>;
// A declaration is enough for naming Prefab as a return type here; code that calls or implements
// loadPrefab() needs the full class.
class Prefab;

// Reading fields from a scene file. fail() throws a LoadError that names the file and the place.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // The readers below count on this not returning: after a failed check they go straight on to use
  // the value. An implementation has to leave by exception.
  [[noreturn]] virtual void fail(const std::string& message) = 0;
  // References are resolved after the whole tree is built.
  virtual void deferRef(Node refSpec, std::function<void(GameObject*)> set) = 0;
  virtual Prefab loadPrefab(const std::string& path) = 0;
  virtual std::string readTextAsset(const std::string& path) = 0;
  // Path of the asset folder, for facilities that load their own files (sprites, sounds).
  virtual std::string assetPath(const std::string& relative) = 0;
  // Location of the value being read, pushed while reading nested values.
  virtual void pushPlace(const std::string& p) = 0;
  // Matches one pushPlace(). The readers pop only after the nested read succeeded, so on failure
  // the place still stands when fail() builds its message.
  virtual void popPlace() = 0;
};

// Decides how a reference is written, so field code need not know the form. refTo() may be asked
// about a null object; the implementation in type_info.cpp then gives a null value.
class SaveContext {
 public:
  virtual ~SaveContext() = default;
  virtual Value refTo(const GameObject* go) = 0;
};

// The operations on one member with its type erased. makeField() fills them in, and they hold just
// the member pointer, so one FieldInfo serves all objects of the type.
struct FieldInfo {
  std::string name;
  // `owner` is a Component* for component fields, the record itself for record fields.
  std::function<void(void* owner, Node, LoadContext&)> read;
  std::function<Value(const void* owner, SaveContext&)> write;
  // Plain assignment of the member: a copied reference still names the same target as the original
  // until remap changes it.
  std::function<void(const void* from, void* to)> copy;
  // Replaces each live reference in the field by what the function returns for it.
  std::function<void(void* owner, const RemapFn&)> remap;  // null when the field holds no refs
};

// With arity 0 the argument is ignored; with arity 1 it is converted first, and the call is
// dropped if that fails.
struct MessageInfo {
  int arity = 0;
  // The component is cast without a check, so it must be of the type whose table, or whose base's
  // table, this entry was found in.
  std::function<void(Component*, const MessageArg&)> call;
};

// Describes one component type. Types are told apart by the address of this object, so a type must
// have exactly one, the static inside its staticType(); a copy would not count as the same type.
struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // null for abstract types
  std::vector<FieldInfo> fields;
  // The transparent comparison lets findMessage() search with a string_view without building a
  // string.
  std::map<std::string, MessageInfo, std::less<>> messages;

  // True for the type itself as well as for its bases.
  bool isA(const TypeInfo& other) const {
    for (auto* t = this; t; t = t->base)
      if (t == &other) return true;
    return false;
  }
  // Searches this type, then its bases.
  const FieldInfo* findField(std::string_view n) const;
  const MessageInfo* findMessage(std::string_view n) const;
  // Every field of the type and its bases, bases first.
  std::vector<const FieldInfo*> allFields() const;
};

// Finds component types by name. It stores the address passed to add(), so the TypeInfo must last
// as long as the program; registering the same object again does nothing, while a different one
// under a used name ends the program. find() returns null for an unknown name.
class TypeRegistry {
 public:
  static void add(const TypeInfo& info);
  static void alias(const std::string& oldName, const std::string& name);
  static const TypeInfo* find(std::string_view name);
  static std::vector<const TypeInfo*> all();
};

// Copies every reflected field of `from` into `to` (same type or `to` derived from it).
void copyFields(const Component& from, Component& to);
// Reads / writes one field by name; false when the type has no such field.
bool readField(const Component& c, std::string_view field, Value& out);
bool writeField(Component& c, std::string_view field, const Value& value, LoadContext& ctx);

// ---- value traits -----------------------------------------------------------------------

template <class T>
struct RecordInfo {
  // FW_DECLARE_RECORD specialises this to true and adds fields(). The declaration must come before
  // the first use of the type as a field, because that use selects its FieldTraits.
  static constexpr bool defined = false;
};

// Left without a body, so a field of an unsupported type stops the build. A specialisation
// supplies read() and write(), and also remap() if its values can hold references.
template <class T, class = void>
struct FieldTraits;  // specialised per supported value type

namespace detail {
[[noreturn]] void expected(LoadContext& ctx, const char* what, Node j);
// A number a float holds; anything else fails, naming the number when it is one.
float readFloat(Node j, LoadContext& ctx, const char* what = "a number");
// An integer (or a number without fraction) within lo..hi; anything else fails.
long long readInteger(Node j, LoadContext& ctx, long long lo, long long hi);
// Lower limit for reading a T: 0 for unsigned types, otherwise the type's own minimum.
template <class T>
constexpr long long lowestOf() {
  return std::is_signed_v<T> ? (long long)std::numeric_limits<T>::min() : 0;
}
// Compared as unsigned so that no maximum turns negative. Limits above that of long long are cut
// to it, as with an unsigned 64-bit type; an unsigned 8-bit type gives 255.
template <class T>
constexpr long long highestOf() {
  return (unsigned long long)std::numeric_limits<T>::max() > (unsigned long long)std::numeric_limits<long long>::max()
             ? std::numeric_limits<long long>::max()
             : (long long)std::numeric_limits<T>::max();
}
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static void read(Node j, bool& v, LoadContext& c) {
    if (!j.isBool()) detail::expected(c, "true or false", j);
    v = j.asBool();
  }
  static Value write(const bool& v, SaveContext&) { return v; }
};
// The range is checked before the cast, so 300 for an unsigned 8-bit field fails instead of
// wrapping to 44.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void read(Node j, T& v, LoadContext& c) {
    v = T(detail::readInteger(j, c, detail::lowestOf<T>(), detail::highestOf<T>()));
  }
  static Value write(const T& v, SaveContext&) { return v; }
};
// A float has its own range check, since a number that fits a double may be too large for it.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void read(Node j, T& v, LoadContext& c) {
    if constexpr (std::is_same_v<T, float>) {
      v = detail::readFloat(j, c);
    } else {
      if (!j.isNumber()) detail::expected(c, "a number", j);
      v = T(j.asNumber());  // a parsed number is always finite
    }
  }
  static Value write(const T& v, SaveContext&) { return v; }
};
template <>
struct FieldTraits<std::string> {
  static void read(Node j, std::string& v, LoadContext& c) {
    if (!j.isText()) detail::expected(c, "a text", j);
    v = j.asText();
  }
  static Value write(const std::string& v, SaveContext&) { return v; }
};

namespace detail {
// Writes through the address of v as if it were an array, so V must consist of N floats in a row
// from its start. Elements missing beyond minN keep their old values, and those read before a
// failure stay written.
template <class V, size_t N>
void readFloats(Node j, V& v, LoadContext& c, const char* what, size_t minN) {
  if (!j.isList() || j.size() < minN || j.size() > N) expected(c, what, j);
  float* f = reinterpret_cast<float*>(&v);
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].isNumber()) expected(c, what, j);
    c.pushPlace("[" + std::to_string(i) + "]");
    f[i] = readFloat(j[i], c);
    c.popPlace();
  }
}
}  // namespace detail

template <>
struct FieldTraits<Vec2> {
  static void read(Node j, Vec2& v, LoadContext& c) { detail::readFloats<Vec2, 2>(j, v, c, "[x, y]", 2); }
  static Value write(const Vec2& v, SaveContext&) { return Value::list({v.x, v.y}); }
};
template <>
struct FieldTraits<Vec3> {
  static void read(Node j, Vec3& v, LoadContext& c) {
    // A two-element list does not touch z, so it is cleared first: [1, 2] gives (1, 2, 0) whatever
    // the field held before.
    v.z = 0;
    detail::readFloats<Vec3, 3>(j, v, c, "[x, y] or [x, y, z]", 2);
  }
  static Value write(const Vec3& v, SaveContext&) { return Value::list({v.x, v.y, v.z}); }
};
template <>
struct FieldTraits<Vec4> {
  static void read(Node j, Vec4& v, LoadContext& c) { detail::readFloats<Vec4, 4>(j, v, c, "[x, y, z, w]", 4); }
  static Value write(const Vec4& v, SaveContext&) { return Value::list({v.x, v.y, v.z, v.w}); }
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
  static void read(Node j, Color& v, LoadContext& c);
  static Value write(const Color& v, SaveContext&) { return Value::list({v.r, v.g, v.b, v.a}); }
};

// Accepts a listed name or an integer. The integer is not compared with the list, and write()
// falls back to a number for a value without a name, so such values survive saving and loading. If
// two names share a value, the first listed is written.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void read(Node j, E& v, LoadContext& c) {
    static_assert(EnumNames<E>::defined, "declare the enumeration with FW_ENUM");
    if (j.isText()) {
      auto s = j.asText();
      for (auto& [n, e] : EnumNames<E>::list())
        if (n == s) {
          v = e;
          return;
        }
      c.fail("unknown value \"" + s + "\"");
    }
    if (j.isInteger()) {
      v = E(int(detail::readInteger(j, c, INT_MIN, INT_MAX)));
      return;
    }
    detail::expected(c, "a name", j);
  }
  static Value write(const E& v, SaveContext&) {
    for (auto& [n, e] : EnumNames<E>::list())
      if (e == v) return n;
    return int(v);
  }
};

// Reading replaces the whole list. Because references are set later through the addresses of
// elements, the vector must not be resized or moved until the context has run its deferred
// setters.
template <class T>
struct FieldTraits<std::vector<T>> {
  static void read(Node j, std::vector<T>& v, LoadContext& c) {
    if (!j.isList()) detail::expected(c, "a list", j);
    v.clear();
    v.resize(j.size());  // sized first: deferred refs point into the elements
    for (size_t i = 0; i < j.size(); ++i) {
      c.pushPlace("[" + std::to_string(i) + "]");
      FieldTraits<T>::read(j[i], v[i], c);
      c.popPlace();
    }
  }
  static Value write(const std::vector<T>& v, SaveContext& s) {
    Value a = Value::list();
    for (auto& e : v) a.push(FieldTraits<T>::write(e, s));
    return a;
  }
  // Present for every element type, even one without references. A list field therefore always has
  // a remap function, which does nothing for a list of numbers, say.
  static void remap(std::vector<T>& v, const RemapFn& f) {
    if constexpr (requires(T& t) { FieldTraits<T>::remap(t, f); })
      for (auto& e : v) FieldTraits<T>::remap(e, f);
  }
};

// {"ref": "Path/To/Object"} in scene files; null for none.
template <class T>
struct FieldTraits<Ref<T>> {
  // The reference is empty until the context runs the deferred setter. That setter holds the
  // address of v and a reference to the context, so both must still exist then. For a component
  // reference it also needs a non-null object, and it fails if the object lacks a component of
  // type T.
  static void read(Node j, Ref<T>& v, LoadContext& c) {
    v.reset();
    if (j.isNull()) return;
    if (!j.isObject() || !j.contains("ref")) detail::expected(c, "{\"ref\": path} or null", j);
    Ref<T>* slot = &v;
    c.deferRef(j, [slot, &c](GameObject* go) {
      if constexpr (std::is_same_v<T, GameObject>) {
        slot->reset(go);
      } else {
        T* comp = go->getComponent<T>();
        if (!comp) c.fail("\"" + go->transform().path() + "\" has no " + T::staticType().name);
        slot->reset(comp);
      }
    });
  }
  // A component is saved as the path of its object; reading finds the component again from the
  // field's type T.
  static Value write(const Ref<T>& v, SaveContext& s) {
    if (!v) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) return s.refTo(v.get());
    else return s.refTo(&v->gameObject());
  }
  // An empty reference is skipped. The result is cast without a check, so the function must return
  // null or an object that really is a T.
  static void remap(Ref<T>& v, const RemapFn& f) {
    if (T* p = v.get()) v.reset(static_cast<T*>(f(p)));
  }
};

// A text file under assets/, read whole when the scene loads.
struct TextAsset {
  // The path alone decides whether the asset is set: a file without content still counts as not
  // empty.
  std::string path;
  std::string text;
  bool empty() const { return path.empty(); }
};
template <>
struct FieldTraits<TextAsset> {
  static void read(Node j, TextAsset& v, LoadContext& c) {
    if (j.isNull()) {
      v = {};
      return;
    }
    if (!j.isText()) detail::expected(c, "a file path", j);
    v.path = j.asText();
    v.text = c.readTextAsset(v.path);
  }
  // Only the path is saved; the text is fetched again when the field is read.
  static Value write(const TextAsset& v, SaveContext&) { return v.path.empty() ? Value() : Value(v.path); }
};

// Members missing from the JSON keep what the record already holds, so its initialisers act as
// defaults, while an unknown key fails. Places build up while nesting: a fault in the field "text"
// of a list's third record is found under "[2]" and then ".text".
template <class T>
struct FieldTraits<T, std::enable_if_t<RecordInfo<T>::defined>> {
  static void read(Node j, T& v, LoadContext& c) {
    if (!j.isObject()) detail::expected(c, "an object", j);
    for (auto m : j.members()) {
      const FieldInfo* f = nullptr;
      for (auto& fi : RecordInfo<T>::fields())
        if (fi.name == m.key) f = &fi;
      if (!f) c.fail("unknown field \"" + m.key + "\"");
      c.pushPlace("." + m.key);
      // A record passes its own address, unlike component fields, which expect a Component
      // pointer; ownerCast() makes the same distinction.
      f->read(&v, m.value, c);
      c.popPlace();
    }
  }
  static Value write(const T& v, SaveContext& s) {
    Value o = Value::object();
    for (auto& f : RecordInfo<T>::fields()) o.set(f.name, f.write(&v, s));
    return o;
  }
  // Fields that cannot hold references have a null remap and are passed over.
  static void remap(T& v, const RemapFn& fn) {
    for (auto& f : RecordInfo<T>::fields())
      if (f.remap) f.remap(&v, fn);
  }
};

namespace detail {
// True when the traits of T have a remap(), as those of references, lists and records do.
// makeField() uses it to decide whether a field gets one.
template <class T>
concept Remappable = requires(T& t, const RemapFn& f) { FieldTraits<T>::remap(t, f); };

// Owner access: component fields receive a Component*, record fields the record itself.
template <class Owner>
Owner* ownerCast(void* p) {
  // A void pointer must be cast back to the type it came from. Going through Component first lets
  // the compiler adjust the address when the Component part does not lie at the start of Owner.
  if constexpr (std::is_base_of_v<Component, Owner>) return static_cast<Owner*>(static_cast<Component*>(p));
  else return static_cast<Owner*>(p);
}
template <class Owner>
const Owner* ownerCast(const void* p) {
  if constexpr (std::is_base_of_v<Component, Owner>) return static_cast<const Owner*>(static_cast<const Component*>(p));
  else return static_cast<const Owner*>(p);
}

// Owner is the class that declares the member, which may be a base of the registered type. The
// choice of traits is made here at compile time; afterwards the field is reached by name alone.
template <class Owner, class M>
FieldInfo makeField(std::string name, M Owner::*member) {
  FieldInfo f;
  f.name = std::move(name);
  f.read = [member](void* o, Node j, LoadContext& c) { FieldTraits<M>::read(j, ownerCast<Owner>(o)->*member, c); };
  f.write = [member](const void* o, SaveContext& s) { return FieldTraits<M>::write(ownerCast<Owner>(o)->*member, s); };
  f.copy = [member](const void* from, void* to) { ownerCast<Owner>(to)->*member = ownerCast<Owner>(from)->*member; };
  if constexpr (Remappable<M>)
    f.remap = [member](void* o, const RemapFn& fn) { FieldTraits<M>::remap(ownerCast<Owner>(o)->*member, fn); };
  return f;
}

// Returns false when the argument does not suit the receiver, leaving `out` as it was. Apart from
// component pointers and the two number conversions, the stored type must match exactly.
template <class Arg>
bool convertArg(const MessageArg& a, Arg& out) {
  using A = std::remove_cvref_t<Arg>;
  // A receiver taking a particular component type gets it only when the argument is a live
  // component of that type (or derived from it).
  if constexpr (std::is_pointer_v<A> && std::is_base_of_v<Component, std::remove_cv_t<std::remove_pointer_t<A>>>) {
    auto* p = std::get_if<Component*>(&a);
    // A missing or dead component is turned away before the cast looks at its type.
    if (!p || !*p || !(*p)->isAlive()) return false;
    auto* t = dynamic_cast<A>(*p);
    if (!t) return false;
    out = t;
    return true;
  } else {
    if (auto* p = std::get_if<A>(&a)) {
      out = *p;
      return true;
    }
    if constexpr (std::is_same_v<A, float>) {
      // A whole number also suits a float receiver: 2 arrives as 2.0.
      if (auto* i = std::get_if<int>(&a)) { out = float(*i); return true; }
    }
    if constexpr (std::is_same_v<A, int>) {
      // The fraction is cut off toward zero: 2.9 arrives as 2 and -2.9 as -2.
      if (auto* f = std::get_if<float>(&a)) { out = int(*f); return true; }
    }
    return false;
  }
}
}  // namespace detail

// Collects fields and messages while a registration body runs. It writes straight into the
// TypeInfo it was given and so must not outlive it; every call returns the builder to allow
// chaining.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class Owner, class M>
  TypeBuilder& field(std::string name, M Owner::*member) {
    // Lets T list a member inherited from a base. If the base has registered that field too,
    // allFields() returns both entries.
    static_assert(std::is_base_of_v<Owner, T>);
    info_.fields.push_back(detail::makeField<Owner, M>(std::move(name), member));
    return *this;
  }
  template <class Owner>
  TypeBuilder& message(const std::string& name, void (Owner::*fn)()) {
    // Assignment means that a later message of the same name within this type replaces the earlier
    // one, whatever its arity.
    info_.messages[name] = {0, [fn](Component* c, const MessageArg&) { (static_cast<Owner*>(c)->*fn)(); }};
    return *this;
  }
  template <class Owner, class Arg>
  TypeBuilder& message(const std::string& name, void (Owner::*fn)(Arg)) {
    info_.messages[name] = {1, [fn, name](Component* c, const MessageArg& a) {
                              // The argument is converted into a local value, so a receiver taking
                              // a reference sees this copy and not the sender's data.
                              std::remove_cvref_t<Arg> v{};
                              // An unsuitable argument skips the receiver without an error.
                              if (!detail::convertArg(a, v)) return;
                              (static_cast<Owner*>(c)->*fn)(v);
                            }};
    return *this;
  }

  // Name and base are set before the description runs. The result is returned by value, and
  // staticType() keeps it in a static whose address becomes the type's identity.
  static TypeInfo build(const char* name, const TypeInfo* base, void (*describe)(TypeBuilder<T>&)) {
    TypeInfo info;
    info.name = name;
    info.base = base;
    // An abstract type, or one without an accessible default constructor, keeps a null `create`;
    // code that builds components by name has to test for that.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      info.create = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> b(info);
    describe(b);
    return info;
  }

 private:
  TypeInfo& info_;
};

// The counterpart of TypeBuilder for records, which have neither bases nor messages. The member
// must be declared in T itself, since a base's member pointer does not match the parameter.
template <class T>
class RecordBuilder {
 public:
  explicit RecordBuilder(std::vector<FieldInfo>& f) : fields_(f) {}
  template <class M>
  RecordBuilder& field(std::string name, M T::*member) {
    fields_.push_back(detail::makeField<T, M>(std::move(name), member));
    return *this;
  }

 private:
  // Belongs to the caller. Its order is the order in which the record's fields are written out.
  std::vector<FieldInfo>& fields_;
};

}  // namespace fw

// Ends in the header of the describing function, so the braces after the macro become its body.
// Asking for BASE::staticType() builds the base's description first, whatever the order of source
// files, and initialising the bool registers the type. T is pasted into identifiers and must be a
// plain name without "::"; FW_DEFINE_RECORD takes a separate TAG so that its T may be qualified.
#define FW_REGISTER(T, BASE)                                                                   \
  static void fwDescribe_##T(::fw::TypeBuilder<T>& t);                                       \
  const ::fw::TypeInfo& T::staticType() {                                                      \
    static const ::fw::TypeInfo info = ::fw::TypeBuilder<T>::build(#T, &BASE::staticType(), &fwDescribe_##T); \
    return info;                                                                               \
  }                                                                                            \
  const ::fw::TypeInfo& T::typeInfo() const { return staticType(); }                           \
  [[maybe_unused]] static const bool fwRegistered_##T = (::fw::TypeRegistry::add(T::staticType()), true); \
  static void fwDescribe_##T([[maybe_unused]] ::fw::TypeBuilder<T>& t)

// In a header, at global scope: FW_DECLARE_RECORD(Tutorial::Preset)
#define FW_DECLARE_RECORD(T)                                                                   \
  namespace fw {                                                                               \
  template <>                                                                                  \
  struct RecordInfo<T> {                                                                       \
    static constexpr bool defined = true;                                                      \
    static const std::vector<FieldInfo>& fields();                                             \
  };                                                                                           \
  }

// In one source, at global scope: FW_DEFINE_RECORD(Tutorial::Preset, TutorialPreset) { t.field(...); }
#define FW_DEFINE_RECORD(T, TAG)                                                               \
  static void fwDescribeRecord_##TAG(::fw::RecordBuilder<T>& t);                               \
  const std::vector<::fw::FieldInfo>& fw::RecordInfo<T>::fields() {                            \
    static const std::vector<::fw::FieldInfo> f = [] {                                         \
      std::vector<::fw::FieldInfo> v;                                                          \
      ::fw::RecordBuilder<T> b(v);                                                             \
      fwDescribeRecord_##TAG(b);                                                               \
      return v;                                                                                \
    }();                                                                                       \
    return f;                                                                                  \
  }                                                                                            \
  static void fwDescribeRecord_##TAG([[maybe_unused]] ::fw::RecordBuilder<T>& t)
