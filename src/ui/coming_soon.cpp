/*
 * Fills the screen's four captions from the translation table, then serves its two buttons: rate()
 * opens the store link that the settings give for the running platform, and toMenu() loads the
 * level menu.
 */
#include "ui/coming_soon.h"

#include "core/screen_utils.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "ui/game_settings.h"
#include "ui/translator.h"
#include "ui/ui_seam.h"

namespace fallwise {

void ComingSoon::awake() {
  Utils::fixCamerasSize();
  ui::setText(head.get(), translator().getKey("coming_soon_head"));
  ui::setText(body.get(), translator().getKey("coming_soon_body"));
  ui::setText(menuBtn.get(), translator().getKey("menu"));
  ui::setText(rateBtn.get(), translator().getKey("rate"));
}

std::string ComingSoon::storeLink(const std::string& family) {
  const auto& links = gameSettings().storeLinks;
  // iOS has its own store; every other platform falls back to the Android market link.
  for (const std::string& key : {family, std::string("Android")}) {
    // A family with a link of its own returns on the first pass, so "Android" is tried only when
    // that lookup finds nothing.
    auto it = links.find(key);
    if (it != links.end()) return it->second;
  }
  // Neither key has a link: rate() takes the empty string as its cue to log and open nothing.
  return {};
}

void ComingSoon::rate() {
  std::string link = storeLink(ui::platformFamily());
  if (link.empty()) {
    fw::Log::line("NO STORE LINK");
    return;
  }
  if (!ui::openUrl(link)) fw::Log::line("OPEN FAILED " + link);
}

void ComingSoon::toMenu() { fw::SceneManager::loadScene("LevelMenu"); }

FW_REGISTER(ComingSoon, fw::Component) {
  t.field("head", &ComingSoon::head);
  t.field("body", &ComingSoon::body);
  t.field("menuBtn", &ComingSoon::menuBtn);
  t.field("rateBtn", &ComingSoon::rateBtn);
  t.message("rate", &ComingSoon::rate);
  t.message("toMenu", &ComingSoon::toMenu);
}

}  // namespace fallwise
