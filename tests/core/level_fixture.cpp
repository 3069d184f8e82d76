/*
 * Registers HeroRegistrar in one source file, since several include its header.
 */
#include "core/level_fixture.h"

using coretest::HeroRegistrar;
FW_REGISTER(HeroRegistrar, fw::Component) {}
