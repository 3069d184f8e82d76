// Every scene and template under assets/ builds without an error, and every asset file a scene,
// template or animation names is there: a broken shipped file fails here, not in front of a player.
#include <filesystem>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/scene/scene_loader.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Names of the JSON files under assets/<folder>/, relative to it and without ".json".
std::set<std::string> jsonFiles(const std::string& folder) {
  std::set<std::string> out;
  fs::path base = fs::path(fwtest::assetsDir()) / folder;
  for (const auto& e : fs::recursive_directory_iterator(base))
    if (e.is_regular_file() && e.path().extension() == ".json")
      out.insert(fs::relative(e.path(), base).replace_extension("").generic_string());
  return out;
}

class ShippedAssets : public fwtest::EngineTest {};

TEST_F(ShippedAssets, EverySceneBuilds) {
  std::set<std::string> scenes = jsonFiles("scenes");
  ASSERT_FALSE(scenes.empty());
  for (const std::string& name : scenes) {
    try {
      fw::SceneLoader::load(name, false);
    } catch (const fw::LoadError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST_F(ShippedAssets, EveryTemplateBuilds) {
  std::set<std::string> templates = jsonFiles("templates");
  ASSERT_FALSE(templates.empty());
  for (const std::string& name : templates) {
    try {
      fw::Resources::loadTemplate(name);
    } catch (const fw::LoadError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// Strings that look like a path under assets/ ("sprites/x/y.svg", "audio/a.wav", ...).
void collectPaths(const nlohmann::json& j, std::set<std::string>& out) {
  static const char* const kFolders[] = {"sprites/", "audio/", "anim/", "data/", "fonts/", "shaders/"};
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    for (const char* f : kFolders)
      if (s.rfind(f, 0) == 0 && fs::path(s).has_extension()) out.insert(s);
  } else if (j.is_structured()) {
    for (const auto& v : j) collectPaths(v, out);
  }
}

TEST_F(ShippedAssets, EveryNamedAssetFileExists) {
  size_t named = 0;
  for (const char* folder : {"scenes", "templates", "anim"}) {
    for (const std::string& name : jsonFiles(folder)) {
      std::string file = fwtest::assetsDir() + "/" + folder + "/" + name + ".json";
      nlohmann::json doc = nlohmann::json::parse(fwtest::readFile(file), nullptr, false);
      ASSERT_FALSE(doc.is_discarded()) << file;
      std::set<std::string> paths;
      collectPaths(doc, paths);
      named += paths.size();
      for (const std::string& p : paths)
        EXPECT_TRUE(fs::exists(fwtest::assetsDir() + "/" + p)) << file << " names " << p;
    }
  }
  EXPECT_GT(named, 0u);
}

}  // namespace
