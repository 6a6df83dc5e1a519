#pragma once

#include <chrono>

namespace qb {

// How long a bulk run (import, enhancement) leaves the file's write lock free
// after committing a batch. Without the pause the next batch would take the
// lock again at once, and other users' claims and saves, which wait for it
// polling now and then, would wait until the run ends.
inline constexpr std::chrono::milliseconds WriteLockHandOverPause{2};

} // namespace qb
