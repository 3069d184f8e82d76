// Texts that fit and tables that match: both translation tables have the same keys, every key
// the content or the code asks for is in both, and every caption of every screen, in both
// languages and in the wording of each device, fits its box at every window shape (16:9, 4:3,
// 5:4, 21:9, portrait) and never shows "#key".
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "menu_test_support.h"
#include "platform/device/device.h"
#include "platform/render/render_device.h"
#include "ui/level_ui.h"
#include "ui/settings_menu.h"
#include "ui/win_menu.h"
#include "ui/yes_no_window.h"

namespace {

namespace fs = std::filesystem;
using fallwise::LocalSettings;

nlohmann::json table(const std::string& file) {
  return nlohmann::json::parse(fwtest::readFile(fwtest::assetsDir() + "/data/lang/" + file));
}

std::set<std::string> keysOf(const nlohmann::json& t) {
  std::set<std::string> out;
  for (auto& [k, v] : t.items()) out.insert(k);
  return out;
}

TEST(Translations, BothTablesHaveTheSameKeys) {
  for (auto [en, ru] : {std::pair{"en.json", "ru.json"}, std::pair{"en_story.json", "ru_story.json"}}) {
    std::set<std::string> e = keysOf(table(en)), r = keysOf(table(ru));
    for (const std::string& k : e) EXPECT_TRUE(r.count(k)) << ru << " lacks \"" << k << "\"";
    for (const std::string& k : r) EXPECT_TRUE(e.count(k)) << en << " lacks \"" << k << "\"";
  }
}

// Keys named by scenes and templates (fields "key", "...Key", "startOkText") and by the code
// (getKey, showMessage, dialogs and the character names' table).
std::set<std::string> usedKeys() {
  std::set<std::string> keys;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      for (auto& [k, v] : j.items()) {
        bool keyField = k == "key" || k == "startOkText" || (k.size() > 3 && k.compare(k.size() - 3, 3, "Key") == 0);
        if (keyField && v.is_string() && !v.get<std::string>().empty()) keys.insert(v.get<std::string>());
        walk(v);
      }
    } else if (j.is_array()) {
      for (auto& v : j) walk(v);
    }
  };
  for (const char* dir : {"/scenes", "/templates"})
    for (auto& f : fs::recursive_directory_iterator(fwtest::assetsDir() + dir))
      if (f.path().extension() == ".json") walk(nlohmann::json::parse(fwtest::readFile(f.path().string())));

  const std::regex call(R"re((?:getKey|showMessage|startOkText\s*=)\s*\(?\s*"([A-Za-z0-9_]+)")re");
  const std::regex dialog(R"re(YesNoWindow::open\([^;]*?"([A-Za-z0-9_]+)")re");
  for (auto& f : fs::recursive_directory_iterator(fwtest::sourceDir() + "/src")) {
    if (f.path().extension() != ".cpp") continue;
    std::string text = fwtest::readFile(f.path().string());
    for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) keys.insert((*it)[1]);
    for (std::sregex_iterator it(text.begin(), text.end(), dialog), end; it != end; ++it) keys.insert((*it)[1]);
  }
  // Reached through tables and variables in the code.
  for (const char* k : {"Man", "Girl", "Fat", "Cap", "save_exit", "menu_exit", "levelSaved"}) keys.insert(k);
  return keys;
}

TEST(Translations, EveryKeyTheGameUsesIsInBothTables) {
  std::set<std::string> en = keysOf(table("en.json")), ru = keysOf(table("ru.json"));
  for (auto& k : keysOf(table("en_story.json"))) en.insert(k);
  for (auto& k : keysOf(table("ru_story.json"))) ru.insert(k);
  std::set<std::string> used = usedKeys();
  EXPECT_GT(used.size(), 20u);
  for (const std::string& k : used) {
    EXPECT_TRUE(en.count(k)) << "en lacks \"" << k << "\"";
    EXPECT_TRUE(ru.count(k)) << "ru lacks \"" << k << "\"";
  }
}

// The level menu names every level of the catalogue, in both languages.
TEST(Translations, EveryLevelHasANameInBothTables) {
  nlohmann::json catalogue = nlohmann::json::parse(fwtest::readFile(fwtest::assetsDir() + "/data/levels.json"));
  nlohmann::json en = table("en.json"), ru = table("ru.json");
  ASSERT_GE(catalogue["LevelsProduction"].size(), 17u);
  for (const auto& entry : catalogue["LevelsProduction"]) {
    std::string key = "level_" + entry.get<std::string>();
    EXPECT_TRUE(en.contains(key) && !en[key].get<std::string>().empty()) << key;
    EXPECT_TRUE(ru.contains(key) && !ru[key].get<std::string>().empty()) << key;
  }
}

class TextFit : public uitest::MenuTest {
 protected:
  void SetUp() override {
    uitest::MenuTest::SetUp();
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    fw::AppConfig::headless = true;
  }
  void TearDown() override {
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    TTF_Quit();
    fw::Device::resetForTests();
    fw::Input::useDevice(fw::InputDevice::Pointer);
    fw::Screen::setSize(1280, 720);
    uitest::MenuTest::TearDown();
  }

  void useLanguage(bool russian) {
    fw::Device::setLanguageOverride(russian ? "ru" : "en");
    fallwise::translator().init(fw::Resources::readText(russian ? "data/lang/ru.json" : "data/lang/en.json"));
    fallwise::translator().merge(fw::Resources::readText(russian ? "data/lang/ru_story.json" : "data/lang/en_story.json"));
    fallwise::localSettings().lang = russian ? LocalSettings::LANG_RUSSIAN : 10;
  }

  TTF_Font* font(int px, bool bold) {
    auto& f = fonts_[{px, bold}];
    if (!f) f = TTF_OpenFont(fw::uiFontPath(bold).c_str(), px);
    return f;
  }

  // Every shown caption: not a missing key, and as drawn (wrapped to its box) inside the box.
  void checkCaptions(const std::string& screen, int w, int h) {
    fw::Scene& s = *fw::Engine::instance().scene();
    for (fw::ui::Text* t : s.findObjectsOfType<fw::ui::Text>(false)) {
      if (t->text.empty()) continue;
      std::string where = screen + " " + std::to_string(w) + "x" + std::to_string(h) + ": " + pathOf(t->gameObject()) +
                          " \"" + t->text + "\"";
      EXPECT_NE(t->text[0], '#') << where;
      fw::ui::ElementPlacement p = fw::ui::placementOf(t->gameObject(), w, h);
      if (!p.valid || p.rect.w <= 0) continue;
      float sx = std::fabs(p.scale.x), sy = std::fabs(p.scale.y);
      int px = int(std::lround(t->fontSize * sy));
      TTF_Font* f = font(px, t->bold);
      ASSERT_NE(f, nullptr) << TTF_GetError();
      int wrapPx = t->wrap ? std::max(1, int(std::floor(p.rect.w * sx))) : 0;
      SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(f, t->text.c_str(), SDL_Color{255, 255, 255, 255}, Uint32(wrapPx));
      ASSERT_NE(surf, nullptr) << where;
      float tw = surf->w / sx, th = surf->h / sy;
      SDL_FreeSurface(surf);
      ++measured_;
      for (const char* k : {"clickToNext", "pressText", "tapToContinue"})
        if (t->text == fallwise::translator().getForDevice(k, fw::Input::lastDevice())) sawWording_ = true;
      // One unit of slack for rounding to whole pixels.
      EXPECT_LE(tw, p.rect.w + 1) << where << " is " << tw << " wide in a box " << p.rect.w << " wide";
      EXPECT_LE(th, p.rect.h + 1) << where << " is " << th << " high in a box " << p.rect.h << " high";
    }
  }

  static std::string pathOf(fw::GameObject& go) {
    std::string p = go.name();
    for (fw::Transform* t = go.transform().parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
  }

  // Shows every hidden menu and panel of the running scene, lets their start-up set the captions,
  // and fills the win menu as a win would.
  void showEverything() {
    fw::Scene& s = *fw::Engine::instance().scene();
    std::function<void(fw::Transform&)> on = [&](fw::Transform& t) {
      t.gameObject().setActive(true);
      for (int i = 0; i < t.childCount(); ++i) on(*t.child(i));
    };
    for (fw::Transform* r : s.roots()) on(*r);
    frames(2);
    for (auto* m : s.findObjectsOfType<fallwise::WinMenu>(false)) m->run();
  }

  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  int measured_ = 0;
  bool sawWording_ = false;
};

// Every wording a device brings ("Click…", "Press Enter…", "Press A…"), in both languages.
struct Wording {
  bool russian;
  fw::InputDevice device;
};

class TextFitFor : public TextFit, public ::testing::WithParamInterface<Wording> {};

TEST_P(TextFitFor, EveryCaptionOfEveryScreenFitsAtEveryShape) {
  const Wording wording = GetParam();
  std::vector<std::string> screens = {"Start", "LevelMenu", "LoadScene", "ComingSoon"};
  for (const char* dir : {"/scenes/PersOpen", "/scenes/Comics"})
    for (auto& f : fs::directory_iterator(fwtest::assetsDir() + dir))
      screens.push_back(std::string(dir).substr(8) + "/" + f.path().stem().string());
  for (const auto& level : fwtest::shippedLevels()) screens.push_back("LevelsProduction/" + level.entry);
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{1280, 1024}, std::pair{1920, 1080},
                      std::pair{2560, 1080}, std::pair{720, 1280}}) {
    for (const std::string& screen : screens) {
      SCOPED_TRACE(screen);
      useLanguage(wording.russian);
      fw::Input::useDevice(wording.device);
      fw::Screen::setSize(w, h);
      fw::Engine::instance().loadNow(screen);
      // Tutorial windows and dialogs open on their own at a level's start.
      frames(40);
      fw::Scene& scene = *fw::Engine::instance().scene();
      if (scene.findObjectOfType<fallwise::LevelUI>(true)) {
        // What only a demonstration or a checkpoint shows.
        scene.instantiate(fw::Resources::loadTemplate("ui/DemoBanner"));
        for (auto* ui : scene.findObjectsOfType<fallwise::LevelUI>(true)) ui->showMessage("levelSaved");
      }
      showEverything();
      checkCaptions(screen, w, h);
      // The confirmation dialogs of the pause and character menus.
      if (auto* menu = fw::Engine::instance().scene()->find("PauseMenu")) {
        auto tmpl = fw::Resources::loadTemplate("ui/YesNoWindow");
        for (const char* msg : {"menu_exit", "save_exit"}) {
          fallwise::YesNoWindow::open(tmpl, *menu, "pauseH", msg, [] {}, [] {});
          frames(2);
          checkCaptions(screen + " dialog " + msg, w, h);
        }
      }
      // The settings screen (one template wherever it opens), waiting for a key, and its
      // reset dialog.
      if (screen == "Start") {
        auto* menu = fallwise::SettingsMenu::open(*fw::Engine::instance().scene(),
                                                  fw::Resources::loadTemplate("ui/SettingsMenu"), true, {});
        ASSERT_NE(menu, nullptr);
        frames(2);
        checkCaptions(screen + " settings", w, h);
        menu->captureKey(fallwise::UserSettings::Action::Pause);
        menu->askReset();
        frames(2);
        checkCaptions(screen + " settings dialog", w, h);
      }
      fw::Engine::instance().reset();
    }
  }
  EXPECT_GT(measured_, 100);
  // The device's own wording was among them.
  EXPECT_TRUE(sawWording_) << "no caption in the wording for this device";
}

std::string wordingName(const ::testing::TestParamInfo<Wording>& info) {
  static const char* const kDevices[] = {"Mouse", "Keys", "Pad"};
  return std::string(info.param.russian ? "ru_" : "en_") + kDevices[int(info.param.device)];
}

INSTANTIATE_TEST_SUITE_P(DevicesAndLanguages, TextFitFor,
                         ::testing::Values(Wording{false, fw::InputDevice::Pointer}, Wording{false, fw::InputDevice::Keyboard},
                                           Wording{false, fw::InputDevice::Gamepad}, Wording{true, fw::InputDevice::Pointer},
                                           Wording{true, fw::InputDevice::Keyboard}, Wording{true, fw::InputDevice::Gamepad}),
                         wordingName);

}  // namespace
