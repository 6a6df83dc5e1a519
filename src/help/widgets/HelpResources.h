#pragma once

namespace qb {

// Registers the program's built-in resources (the help manual, the icon).
// The resources live in a static library, whose registration the linker
// drops unless something calls it; every user calls this first. Safe to
// call more than once.
void initHelpResources();

} // namespace qb
