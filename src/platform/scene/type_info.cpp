/*
 * Looks up fields and messages along a type's chain of bases, keeps the process-wide table of
 * component types by name, and moves field values between components, Values and JSON. The
 * single-field functions find a FieldInfo and call its stored functions. The parsing helpers
 * report bad input through LoadContext::fail(), which throws, so code after a failed check does
 * not run.
 */
#include "platform/scene/type_info.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/json/json_node.h"

namespace fw {

// The root of the component types: it has no base, which ends every walk along the chain, and no
// fields or factory of its own.
const TypeInfo& Component::staticType() {
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = "Component";
    return t;
  }();
  return info;
}
const TypeInfo& Component::typeInfo() const { return staticType(); }

// The derived type is searched first, so its field hides a base field of the same name. The result
// points into the type's own list and lives as long as that does.
const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (auto* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MessageInfo* TypeInfo::findMessage(std::string_view n) const {
  for (auto* t = this; t; t = t->base) {
    auto it = t->messages.find(n);
    if (it != t->messages.end()) return &it->second;
  }
  return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
  std::vector<const TypeInfo*> chain;
  for (auto* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (auto& f : (*it)->fields) out.push_back(&f);
  return out;
}

namespace {
struct Registry {
  std::unordered_map<std::string, const TypeInfo*> types;
  std::unordered_map<std::string, std::string> aliases;
};
// Built on first use, because add() is called from static initialisers, whose order across source
// files is not fixed.
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

void TypeRegistry::add(const TypeInfo& info) {
  auto [it, added] = registry().types.emplace(info.name, &info);
  if (added || it->second == &info) return;
  // Two types under one name would make scene files build whichever registered last. This runs
  // from static initialisers, before any log exists, so it stops the program right here.
  std::fprintf(stderr, "fallwise: two component types are registered as \"%s\"\n", info.name.c_str());
  std::exit(2);
}
void TypeRegistry::alias(const std::string& oldName, const std::string& name) { registry().aliases[oldName] = name; }

// An alias wins over a type of the same name and is followed once: with A to B and B to C, looking
// up A searches for the type B.
const TypeInfo* TypeRegistry::find(std::string_view name) {
  auto& r = registry();
  std::string n(name);
  if (auto a = r.aliases.find(n); a != r.aliases.end()) n = a->second;
  auto it = r.types.find(n);
  return it == r.types.end() ? nullptr : it->second;
}

// The order is that of a hash table, so sort the result where order matters.
std::vector<const TypeInfo*> TypeRegistry::all() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : registry().types) out.push_back(t);
  return out;
}

// Works in either direction of inheritance and copies the fields of the more basic type; unrelated
// types are left alone. The stored functions cast the void pointer back to Component, so exactly
// that pointer must go in.
void copyFields(const Component& from, Component& to) {
  if (!to.typeInfo().isA(from.typeInfo()) && !from.typeInfo().isA(to.typeInfo())) return;
  const TypeInfo& common = to.typeInfo().isA(from.typeInfo()) ? from.typeInfo() : to.typeInfo();
  for (const FieldInfo* f : common.allFields())
    f->copy(static_cast<const void*>(&from), static_cast<void*>(&to));
}

namespace {
struct PathSave : SaveContext {
  Value refTo(const GameObject* go) override {
    if (!go) return nullptr;
    Value r = Value::object();
    r.set("ref", go->transform().path());
    return r;
  }
};
}  // namespace

// A field's `write` goes from the component to a Value, hence its use for reading here. `out` is
// untouched when the result is false.
bool readField(const Component& c, std::string_view field, Value& out) {
  const FieldInfo* f = c.typeInfo().findField(field);
  if (!f) return false;
  PathSave s;
  out = f->write(static_cast<const void*>(&c), s);
  return true;
}

// The value passes through JSON, so it meets the same checks as a scene file. A bad value leaves
// through ctx.fail(), not through a false result.
bool writeField(Component& c, std::string_view field, const Value& value, LoadContext& ctx) {
  const FieldInfo* f = c.typeInfo().findField(field);
  if (!f) return false;
  JsonNode j = toJson(value);
  f->read(static_cast<void*>(&c), nodeOf(j), ctx);
  return true;
}

void FieldTraits<Color>::read(Node j, Color& v, LoadContext& c) {
  if (j.isText()) {
    std::string s = j.asText();
    auto hex = [&](size_t i) -> float {
      auto h = [&](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        ch = char(std::tolower(ch));
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        c.fail("bad colour \"" + s + "\"");
        return 0;
      };
      return float(h(s[i]) * 16 + h(s[i + 1])) / 255.0f;
    };
    // The length is checked first, since the indexing below depends on it. "#ff8000" gives 1,
    // 128/255 and 0, with alpha 1 because no fourth pair is there.
    if (s.size() != 7 && s.size() != 9) c.fail("bad colour \"" + s + "\"");
    if (s[0] != '#') c.fail("bad colour \"" + s + "\"");
    v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    return;
  }
  if (!j.isList() || (j.size() != 3 && j.size() != 4)) detail::expected(c, "[r, g, b, a] or \"#rrggbb\"", j);
  // Alpha starts at 1 for three-number lists. Collecting here first leaves the colour unchanged if
  // a later element fails.
  float f[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].isNumber()) detail::expected(c, "[r, g, b, a]", j);
    c.pushPlace("[" + std::to_string(i) + "]");
    f[i] = detail::readFloat(j[i], c);
    c.popPlace();
  }
  v = {f[0], f[1], f[2], f[3]};
}

namespace detail {

// The closing zero is handled like a comma, so the last name is stored too. "Open, Closed = 4,"
// gives "Open" and "Closed": values are cut off and blank parts dropped. A comma inside a value
// would split it.
std::vector<std::string> splitEnumNames(const char* text) {
  std::vector<std::string> out;
  std::string cur;
  for (const char* p = text;; ++p) {
    if (*p == ',' || *p == 0) {
      size_t eq = cur.find('=');
      if (eq != std::string::npos) cur.resize(eq);
      size_t b = cur.find_first_not_of(" \t\n");
      size_t e = cur.find_last_not_of(" \t\n");
      if (b != std::string::npos) out.push_back(cur.substr(b, e - b + 1));
      cur.clear();
      if (*p == 0) break;
    } else {
      cur += *p;
    }
  }
  return out;
}

void expected(LoadContext& ctx, const char* what, Node j) {
  ctx.fail(std::string("expected ") + what + ", found " + kindName(j.kind()));
  std::abort();  // fail() throws
}

float readFloat(Node j, LoadContext& ctx, const char* what) {
  if (!j.isNumber()) expected(ctx, what, j);
  if (!j.fitsFloat()) ctx.fail(j.numberText() + " is beyond the range of a float");
  return j.asFloat();
}

long long readInteger(Node j, LoadContext& ctx, long long lo, long long hi) {
  if (!j.isNumber()) expected(ctx, "an integer", j);
  long long x = 0;
  if (j.exactInteger(x) && x >= lo && x <= hi) return x;
  double d = j.asNumber();
  // Picks the message: 2.5 is reported as not an integer, while 300 for the range 0..255 is
  // reported as outside it.
  if (j.kind() == NodeKind::Number && d != std::trunc(d)) expected(ctx, "an integer", j);
  ctx.fail(j.numberText() + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
  std::abort();  // fail() throws
}

}  // namespace detail
}  // namespace fw
