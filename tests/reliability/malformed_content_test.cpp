// Every kind of content file broken on purpose, the way a bad edit, a failed download or a
// disk fault breaks it, against the real program: a catalogue or table fails the start with
// exit status 2 and one line naming the file; a level, template or animation that cannot load
// sends the player from the level menu back to it with the "level not ready" message. Never a
// crash, never a sanitizer report, and the saved progress is never touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "platform/http/local_http_server.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct Mutation {
  const char* name;
  std::function<std::string(const std::string& original)> apply;
};

std::string deep(int n) { return std::string(size_t(n), '[') + std::string(size_t(n), ']'); }

std::string junk() {
  std::mt19937 rng(7);
  std::string s(4096, '\0');
  for (auto& c : s) c = char(rng());
  return s;
}

// The first number in the text replaced by `with` (texts that have none get it appended where
// a value goes, which also breaks them).
std::string firstNumber(const std::string& text, const std::string& with) {
  for (size_t i = 0; i < text.size(); ++i) {
    bool inString = false;
    for (size_t j = 0; j < i; ++j)
      if (text[j] == '"' && (j == 0 || text[j - 1] != '\\')) inString = !inString;
    if (!inString && (std::isdigit((unsigned char)text[i]) || text[i] == '-') && i > 0 &&
        std::string(":[, \n").find(text[i - 1]) != std::string::npos) {
      size_t end = i + 1;
      while (end < text.size() && std::string("0123456789.eE+-").find(text[end]) != std::string::npos) ++end;
      return text.substr(0, i) + with + text.substr(end);
    }
  }
  return text + with;
}

// The first number with a fraction (a float field in scenes and templates) replaced by `with`;
// the text as it is when it has none.
std::string firstFraction(const std::string& text, const std::string& with) {
  for (size_t i = 1; i < text.size(); ++i) {
    if (!std::isdigit((unsigned char)text[i]) || std::string(":[, \n-").find(text[i - 1]) == std::string::npos) continue;
    size_t begin = text[i - 1] == '-' ? i - 1 : i, end = i;
    while (end < text.size() && std::string("0123456789.eE+-").find(text[end]) != std::string::npos) ++end;
    if (text.substr(begin, end - begin).find('.') == std::string::npos) {
      i = end;
      continue;
    }
    bool inString = false;
    for (size_t j = 0; j < begin; ++j)
      if (text[j] == '"' && (j == 0 || text[j - 1] != '\\')) inString = !inString;
    if (!inString) return text.substr(0, begin) + with + text.substr(end);
    i = end;
  }
  return text;
}

// The value of the first of the integer fields below replaced by `with`; the text as it is
// when it has none of them.
std::string firstIntegerField(const std::string& text, const std::string& with) {
  size_t best = std::string::npos;
  for (const char* key : {"\"fontSize\": ", "\"sortOrder\": ", "\"count\": "})
    best = std::min(best, text.find(key));
  if (best == std::string::npos) return text;
  size_t begin = text.find(": ", best) + 2, end = begin;
  while (end < text.size() && std::string("0123456789-").find(text[end]) != std::string::npos) ++end;
  return end == begin ? text : text.substr(0, begin) + with + text.substr(end);
}

// The first text value "..." (after a colon or in a list) replaced by "".
std::string firstTextEmptied(const std::string& text) {
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    size_t back = text.find_last_not_of(" \n\t", i - 1);
    if (back == std::string::npos || (text[back] != ':' && text[back] != '[' && text[back] != ',')) continue;
    if (text[back] == ',' || text[back] == '[') {
      // a list item only if not a key: the next non-space after the closing quote is not ':'
      size_t close = text.find('"', i + 1);
      size_t after = text.find_first_not_of(" \n\t", close + 1);
      if (after != std::string::npos && text[after] == ':') continue;
    }
    size_t close = text.find('"', i + 1);
    return text.substr(0, i + 1) + text.substr(close);
  }
  return "\"\"";
}

// The first key of the top object (or of the first object in a top list) removed with its value.
std::string firstKeyRemoved(const std::string& text) {
  size_t open = text.find('{');
  if (open == std::string::npos) return "{}";
  size_t k = text.find('"', open);
  int depth = 0;
  size_t i = text.find(':', k);
  for (++i; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      i = text.find('"', i + 1);
      continue;
    }
    if (c == '[' || c == '{') ++depth;
    if (c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    }
    if (c == ',' && depth == 0) {
      ++i;
      break;
    }
  }
  return text.substr(0, k) + text.substr(i);
}

const std::vector<Mutation>& mutations() {
  static const std::vector<Mutation> m = {
      {"truncated", [](const std::string& t) { return t.substr(0, t.size() / 2); }},
      {"wrong_type", [](const std::string& t) { return t.find('{') < t.find('[') ? "[1, 2]" : "{\"a\": 1}"; }},
      {"missing_key", firstKeyRemoved},
      {"beyond_double", [](const std::string& t) { return firstNumber(t, "1e999"); }},
      {"beyond_float", [](const std::string& t) { return firstNumber(t, "1e39"); }},
      {"float_field_beyond", [](const std::string& t) { return firstFraction(t, "1e39"); }},
      {"int_field_beyond", [](const std::string& t) { return firstIntegerField(t, "1e20"); }},
      {"empty_text", firstTextEmptied},
      {"deep_nesting", [](const std::string&) { return deep(100000); }},
      {"binary_junk", [](const std::string&) { return junk(); }},
      {"huge", [](const std::string& t) { return t + std::string(10u << 20, ' '); }},
      {"empty_file", [](const std::string&) { return std::string(); }},
  };
  return m;
}

struct Kind {
  const char* rel;   // under assets/
  bool atStartUp;    // read at start-up (exit 2) or when a level is entered (back to the menu)
};

const Kind kKinds[] = {
    {"data/levels.json", true},          {"data/characters.json", true},
    {"data/comics.json", true},          {"data/build.json", true},
    {"data/settings.json", true},        {"data/lang/en.json", true},
    {"scenes/LevelsProduction/L01_Upside.json", false},
    {"templates/objects/Exit.json", false},
    {"templates/ui/WinMenu.json", false},
};

void mirror(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (auto& e : fs::directory_iterator(from)) {
    if (e.is_directory()) mirror(e.path(), to / e.path().filename());
    else if (std::error_code ec; fs::create_hard_link(e.path(), to / e.path().filename(), ec), ec)
      fs::copy_file(e.path(), to / e.path().filename());
  }
}

class MalformedContent : public ::testing::TestWithParam<std::tuple<Kind, Mutation>> {};

TEST_P(MalformedContent, IsNamedAndSurvived) {
  const auto& [kind, mutation] = GetParam();
  fwtest::TempDir tmp;
  const fs::path assets = fs::path(tmp.path()) / "assets";
  mirror(fwtest::assetsDir(), assets);
  const std::string original = fwtest::readFile(fwtest::assetsDir() + "/" + kind.rel);
  const std::string broken = mutation.apply(original);
  if (broken == original) GTEST_SKIP() << "this mutation leaves " << kind.rel << " as it is";
  fs::remove(assets / kind.rel);
  std::ofstream(assets / kind.rel, std::ios::binary) << broken;

  // Saved progress from before: level 0 won, the tutorial done.
  const std::string data = tmp.file("data");
  const std::string stats = "http://127.0.0.1:" + std::to_string(fwtest::LocalHttpServer::closedPort()) + "/";
  {
    std::ofstream(tmp.file("win.txt")) << fwtest::readFile(fwtest::assetsDir() + "/solutions/L00_FirstFall.txt");
    auto r = fwtest::runGame({"--headless", "--data-dir", data, "--frames", "1200", "--input", tmp.file("win.txt"),
                              "--stats-url", stats, "--scene", "L00_FirstFall"});
    ASSERT_EQ(r.status, 0) << r.output;
  }
  const std::string storeBefore = fwtest::readFile(data + "/progress.db");
  ASSERT_FALSE(storeBefore.empty());

  // Into level 1 (the menu's second) from the level menu.
  std::ofstream(tmp.file("menu.txt")) << "scene LevelMenu\n10 press 2\n";
  const std::string log = tmp.file("log.txt");
  auto r = fwtest::runGame({"--headless", "--assets", assets.string(), "--data-dir", data, "--frames", "900", "--log",
                            log, "--input", tmp.file("menu.txt"), "--stats-url", stats, "--scene", "LevelMenu"});
  const std::string file = fs::path(kind.rel).filename().string();
  EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << r.output;
  // Still sound content after the change: a huge level file (the cap is for data files), an
  // empty or a missing translation.
  const std::string m = mutation.name;
  const bool stillSound = (m == "huge" && !kind.atStartUp) || ((m == "empty_text" || m == "missing_key") && file == "en.json");
  if (stillSound) {
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(fwtest::readFile(log).find("LOAD FAILED"), std::string::npos) << fwtest::readFile(log);
  } else if (kind.atStartUp) {
    EXPECT_EQ(r.status, 2) << r.output;
    // build.json is also read by the scene index, which says its own line first.
    EXPECT_LE(std::count(r.output.begin(), r.output.end(), '\n'), file == "build.json" ? 2 : 1) << r.output;
    EXPECT_NE(r.output.find(file), std::string::npos) << "no line names " << file << ":\n" << r.output;
  } else {
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string text = fwtest::readFile(log);
    // A scene or template is broken for sure by these; the others may leave an optional field
    // out or change a value the loader accepts, and then the level simply plays.
    const bool surelyBroken = m == "truncated" || m == "wrong_type" || m == "beyond_double" ||
                              m == "float_field_beyond" || m == "int_field_beyond" ||
                              m == "deep_nesting" || m == "binary_junk" || m == "empty_file";
    if (!surelyBroken && text.find("LOAD FAILED") == std::string::npos) {
      EXPECT_NE(text.find("SCENE LevelsProduction/L01_Upside"), std::string::npos) << text;
      EXPECT_EQ(fwtest::readFile(data + "/progress.db"), storeBefore);
      return;
    }
    EXPECT_NE(text.find("LOAD FAILED LevelsProduction/L01_Upside"), std::string::npos) << text;
    EXPECT_NE(text.rfind("SCENE LevelMenu"), text.find("SCENE LevelMenu")) << "not back at the menu:\n" << text;
    EXPECT_NE(r.output.find(file), std::string::npos) << "no line names " << file << ":\n" << r.output;
  }
  EXPECT_EQ(fwtest::readFile(data + "/progress.db"), storeBefore);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Kind, Mutation>>& info) {
  std::string n = std::string(std::get<0>(info.param).rel) + "_" + std::get<1>(info.param).name;
  for (char& c : n)
    if (!std::isalnum((unsigned char)c)) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Kinds, MalformedContent,
                         ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(mutations())), caseName);

}  // namespace
