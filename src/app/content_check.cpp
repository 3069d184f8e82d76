/*
 * Checks the content files in a fixed order and reports the first fault as one line of text.
 * checkContent does the tests on the file itself (present, regular, not too large), parses it and
 * hands the document to the check function its table names. Those functions return normally when
 * the shape is right and otherwise throw a Fault through Checker, which adds the file and the
 * place. Paths come from Resources, so its root must be set before the check runs.
 */
#include "app/content_check.h"

#include <filesystem>
#include <functional>
#include <set>

#include "platform/json/json.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_loader.h"

namespace fw {

namespace {

namespace fs = std::filesystem;

// The highest level index a character can be unlocked at (the catalogue's last level).
constexpr int kLastLevel = 16;

// Supplies the "found ..." half of a message, in the same wording the expectations use.
const char* kind(const Json& j) {
  if (j.isObject()) return "an object";
  if (j.isArray()) return "a list";
  if (j.isString()) return "a text";
  if (j.isBool()) return "true/false";
  if (j.isNull()) return "null";
  if (j.isNumber()) {
    // 3.0 is called "an integer" and 3.5 "a number". The limit of 9e15 lies just under 2^53, up to
    // which a double holds every whole number exactly; beyond it even a whole value is called "a
    // number".
    double d = j.asDouble();
    // The range first: converting a double beyond long long is undefined.
    return d >= -9e15 && d <= 9e15 && d == double((long long)d) ? "an integer" : "a number";
  }
  return "a value";
}

// Not derived from std::exception, so checkContent can tell a finished message from an error
// thrown by the reading code. It carries the complete line, file name included.
struct Fault {
  std::string text;
};

// Holds the path of the file being checked, so the check functions need to name just the place
// inside it.
class Checker {
 public:
  explicit Checker(std::string file) : file_(std::move(file)) {}

  // An empty place means the document as a whole and leaves out the middle part. With a place the
  // line reads like: levels.json: "LevelsProduction"[2]: "A" is listed twice.
  [[noreturn]] void fail(const std::string& place, const std::string& what) const {
    throw Fault{file_ + ": " + (place.empty() ? "" : place + ": ") + what};
  }
  void expect(bool ok, const std::string& place, const char* want, const Json& j) const {
    if (!ok) fail(place, std::string("expected ") + want + ", found " + kind(j));
  }
  // Catches misspelt names; it doesn't demand that the allowed ones are present, which is left to
  // field(). Callers first make sure that obj is an object, and run this before field(), so a
  // misspelt required key is reported as unknown rather than as missing.
  void onlyKeys(const Json& obj, const std::string& place, std::initializer_list<const char*> allowed) const {
    for (const std::string& k : obj.keys()) {
      bool known = false;
      for (const char* a : allowed) known = known || k == a;
      if (!known) fail(place, "unknown field \"" + k + "\"");
    }
  }
  // The type is tested before asString() is used. A text of blanks counts as non-empty.
  std::string text(const Json& j, const std::string& place) const {
    expect(j.isString(), place, "a text", j);
    if (j.asString().empty()) fail(place, "empty text");
    return j.asString();
  }
  Json field(const Json& obj, const std::string& place, const char* key) const {
    if (!obj.contains(key)) fail(place, std::string("missing field \"") + key + "\"");
    return obj[key];
  }

 private:
  std::string file_;
};

std::string inQuotes(const std::string& k) { return "\"" + k + "\""; }
// Gives "scenes"[2] for the third element; with an empty list name it gives just [2], which suits
// a file whose root is the list.
std::string item(const std::string& list, std::size_t i) { return list + "[" + std::to_string(i) + "]"; }

// Each listed name must resolve to a scene. An empty list or a repeated name passes.
void checkBuild(const Checker& c, const Json& doc) {
  c.expect(doc.isObject(), "", "an object {\"scenes\": [...]}", doc);
  c.onlyKeys(doc, "", {"scenes"});
  Json scenes = c.field(doc, "", "scenes");
  c.expect(scenes.isArray(), "\"scenes\"", "a list of scene names", scenes);
  std::size_t i = 0;
  for (const Json& s : scenes.items()) {
    std::string place = item("\"scenes\"", i);
    std::string name = c.text(s, place);
    if (SceneLoader::resolve(name).empty()) c.fail(place, "no scene " + inQuotes(name) + " under scenes/");
    ++i;
  }
}

// Names must be unique and there must be at least one, but they aren't resolved: a catalogue entry
// may have no scene yet.
void checkLevels(const Checker& c, const Json& doc) {
  c.expect(doc.isObject(), "", "an object {\"LevelsProduction\": [...]}", doc);
  c.onlyKeys(doc, "", {"LevelsProduction"});
  Json levels = c.field(doc, "", "LevelsProduction");
  c.expect(levels.isArray(), "\"LevelsProduction\"", "a list of level names", levels);
  if (levels.size() == 0) c.fail("\"LevelsProduction\"", "no levels");
  std::set<std::string> seen;
  std::size_t i = 0;
  for (const Json& l : levels.items()) {
    std::string place = item("\"LevelsProduction\"", i++);
    std::string name = c.text(l, place);
    // insert() answers false in second when the name is already in the set, so the place reported
    // is the repeat, not the first mention.
    if (!seen.insert(name).second) c.fail(place, inQuotes(name) + " is listed twice");
  }
}

// All four characters are required. The names stand in two lists below, and a new character has to
// go into both: missing from the first it would be an unknown field, missing from the second it
// would go unchecked.
void checkCharacters(const Checker& c, const Json& doc) {
  c.expect(doc.isObject(), "", "an object of level indices by character", doc);
  c.onlyKeys(doc, "", {"boy", "girl", "fat", "captain"});
  for (const char* k : {"boy", "girl", "fat", "captain"}) {
    Json v = c.field(doc, "", k);
    c.expect(v.isInt(), inQuotes(k), "an integer", v);
    // Both ends are allowed: with the last level at 16, 16 passes and 17 is refused.
    if (v.asInt() < 0 || v.asInt() > kLastLevel)
      c.fail(inQuotes(k), "level index " + std::to_string(v.asInt()) + " is outside 0.." + std::to_string(kLastLevel));
  }
}

void checkComics(const Checker& c, const Json& doc) {
  c.expect(doc.isArray(), "", "a list of {\"name\", \"before\" or \"after\"}", doc);
  std::size_t i = 0;
  for (const Json& e : doc.items()) {
    std::string place = item("", i++);
    c.expect(e.isObject(), place, "an object", e);
    c.onlyKeys(e, place, {"name", "before", "after"});
    c.text(c.field(e, place, "name"), place + ".name");
    bool before = e.contains("before"), after = e.contains("after");
    // The two flags are equal when both fields are present and also when neither is, so one
    // comparison refuses both cases. After it, which can be chosen by looking at before alone.
    if (before == after) c.fail(place, "needs exactly one of \"before\" and \"after\"");
    const char* which = before ? "before" : "after";
    c.text(e[which], place + "." + which);
  }
}

// The two addresses must be present even when empty, while socialAppId must have text. storeLinks
// may be left out, but a link listed in it can't be empty.
void checkSettings(const Checker& c, const Json& doc) {
  c.expect(doc.isObject(), "", "an object", doc);
  c.onlyKeys(doc, "", {"statsUrl", "statsTestUrl", "socialAppId", "storeLinks"});
  // An empty statistics address means none is configured: nothing is sent.
  for (const char* k : {"statsUrl", "statsTestUrl"}) {
    Json v = c.field(doc, "", k);
    c.expect(v.isString(), inQuotes(k), "a text (empty for none)", v);
  }
  c.text(c.field(doc, "", "socialAppId"), "\"socialAppId\"");
  if (doc.contains("storeLinks")) {
    Json links = doc["storeLinks"];
    c.expect(links.isObject(), "\"storeLinks\"", "an object of links by platform", links);
    for (const std::string& k : links.keys()) c.text(links[k], "\"storeLinks\"." + inQuotes(k));
  }
}

// Keys are free, so a key that one language has and another lacks isn't noticed. An empty text is
// accepted, an empty key is not.
void checkTable(const Checker& c, const Json& doc) {
  c.expect(doc.isObject(), "", "an object of texts by key", doc);
  for (const std::string& k : doc.keys()) {
    if (k.empty()) c.fail("", "empty key");
    c.expect(doc[k].isString(), inQuotes(k), "a text", doc[k]);
  }
}

}  // namespace

std::string checkContent() {
  struct File {
    const char* rel;
    bool required;
    void (*check)(const Checker&, const Json&);
  };
  // The order decides which fault is reported when several files are bad. The flag marks the files
  // a game folder can't do without; the story tables are optional, but are checked when present.
  static const File files[] = {
      {"data/build.json", true, checkBuild},           {"data/levels.json", true, checkLevels},
      {"data/characters.json", true, checkCharacters}, {"data/comics.json", true, checkComics},
      {"data/settings.json", true, checkSettings},     {"data/lang/en.json", true, checkTable},
      {"data/lang/ru.json", true, checkTable},         {"data/lang/en_story.json", false, checkTable},
      {"data/lang/ru_story.json", false, checkTable},
  };
  // A folder without a level catalogue holds bare scenes (test fixtures, tools): what it has is
  // checked, nothing is required.
  std::error_code ec;
  const bool gameFolder = fs::exists(Resources::path("data/levels.json"), ec);
  for (const File& f : files) {
    const std::string path = Resources::path(f.rel);
    if (!fs::exists(path, ec)) {
      if (!f.required || !gameFolder) continue;
      return path + ": missing";
    }
    if (!fs::is_regular_file(path, ec)) return path + ": not a file";
    // On failure file_size returns the largest unsigned value, which would turn into -1 in the
    // cast below and pass the size test, so ec has to be looked at first.
    auto bytes = fs::file_size(path, ec);
    if (ec) return path + ": cannot read file";
    if ((long long)bytes > kMaxContentBytes)
      return path + ": too large (" + std::to_string(bytes) + " bytes; at most " +
             std::to_string(kMaxContentBytes) + ")";
    try {
      std::string textOf = Resources::readText(f.rel);
      // The path is handed to the parser for its own message, which is returned unchanged.
      JsonResult r = Json::parse(textOf, path);
      if (!r) return r.error;
      f.check(Checker(path), r.value);
    } catch (const Fault& fault) {
      return fault.text;
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  return {};
}

}  // namespace fw
