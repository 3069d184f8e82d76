#pragma once
// The comics player: one per comics scene ("Comics/<name>"). Shows the pages in order; a page's
// speech cloud flies in from the left and its text is typed in screenfuls (sub-pages) of a few
// short lines. A tap completes the typing, the next one goes on; after the last page the comics
// hands over to comicsScheduler().loadAfterComics, through a character announcement when
// persOpener names one.
#include <set>
#include <string>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"

namespace fallwise {

class ComicsMainObject : public fw::Component {
  FW_COMPONENT(ComicsMainObject)
 public:
  struct Page {
    std::string translatorKey;       // the page's text
    fw::Ref<fw::GameObject> graphic;  // the picture
    fw::Ref<fw::GameObject> cloud;    // the speech cloud; none: the page has no text
    fw::Ref<fw::GameObject> textDst;  // UI text inside the cloud
    fw::Ref<fw::GameObject> pressText;  // UI text: the tap prompt
  };

  // Settings (comics scenes).
  int lineCount = 2;  // line breaks allowed in one sub-page
  int lineLen = 26;   // base line width in characters, adjusted at start
  float cloudTime = 0.35f;
  float textTime = 0.03f;
  std::vector<Page> pages;
  fw::Color color1{1, 1, 1, 1};
  fw::Color color2{1, 1, 1, 0.25f};
  std::string persOpener;  // announcement scene shown after this comics; empty for none

  static constexpr float CLOUD_SHIFT = 4.5f;  // the fly-in starts this far to the left
  static constexpr int RU_FONT_REDUCTION = 5;

  // Run-time state.
  int currentPage = 0;
  fw::TaskHandle printer;
  fw::TaskHandle cloudTransition;
  fw::Vec3 cloudFinPos{};
  fw::Vec3 cloudFinScale{1, 1, 1};
  std::vector<std::string> subPages;
  int activeSubpage = 0;
  bool allowClick = false;

  void showPage();
  void initPage(Page& page);
  fw::Task startPrintText(Page& page);
  fw::Task showCloud(Page& page);
  fw::Task shineText(fw::GameObject* pressText);
  void finalizer();

  void awake() override;
  void update() override;

  bool finished() const { return finished_; }

 private:
  void onTap();
  void nextPage();
  void startTyping(Page& page);
  std::set<int> reducedFonts_;  // text fields already made smaller for Russian
  bool finished_ = false;
};

// Keeps a UI text over a world object (the comics' speech cloud): the text's pivot sits on the
// screen point of the object's position plus `offset` (world units, times the object's scale),
// and the text scales with the object and with the camera's zoom, so it stays inside the cloud.
class CloudLabel : public fw::Component {
  FW_COMPONENT(CloudLabel)
 public:
  fw::Ref<fw::GameObject> anchor;
  fw::Vec2 offset{};
  fw::Vec3 baseScale{1, 1, 1};      // the anchor's local scale at which the text has scale 1
  float designUnitsPerWorld = 72;  // reference units per world unit the text was laid out for

  void update() override;
  void place();
};

}  // namespace fallwise

FW_DECLARE_RECORD(fallwise::ComicsMainObject::Page)
