/*
 * Registers fields and messages of the test components, so that scene files and sendMessage can
 * reach them by name. A member left out, such as Probe's updates, cannot be set from a scene file.
 */
#include "platform/scene/test_components.h"

namespace fwtest {

FW_REGISTER(Probe, fw::Component) {
  t.field("label", &Probe::label);
  t.message("ping", &Probe::ping);
  t.message("setLabel", &Probe::setLabel);
  t.message("addUpdates", &Probe::addUpdates);
  t.message("pair", &Probe::pair);
}

FW_REGISTER(Settings, fw::Component) {
  t.field("i", &Settings::i);
  t.field("f", &Settings::f);
  t.field("b", &Settings::b);
  t.field("s", &Settings::s);
  t.field("v2", &Settings::v2);
  t.field("v3", &Settings::v3);
  t.field("c", &Settings::c);
  t.field("mood", &Settings::mood);
  t.field("list", &Settings::list);
  t.field("entries", &Settings::entries);
  t.field("other", &Settings::other);
  t.field("probe", &Settings::probe);
  t.field("tmpl", &Settings::tmpl);
  t.field("text", &Settings::text);
}

}  // namespace fwtest

// Entry is no component but a record used as an item of Settings::entries; its fields are named
// the same way.
FW_DEFINE_RECORD(fwtest::Entry, TestEntry) {
  t.field("text", &fwtest::Entry::text);
  t.field("count", &fwtest::Entry::count);
  t.field("target", &fwtest::Entry::target);
}
