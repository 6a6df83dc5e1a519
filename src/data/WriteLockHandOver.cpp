#include "data/WriteLockHandOver.h"

#include "engine/Database.h"

#include <chrono>
#include <thread>

namespace qb {

void handOverWriteLock(const Database& db) {
    // A waiting program polls at most 6 ms apart.
    constexpr auto Step = std::chrono::milliseconds(1);
    constexpr int MostSteps = 7;
    for (int step = 0; step < MostSteps && db.othersWaiting(); ++step)
        std::this_thread::sleep_for(Step);
}

} // namespace qb
