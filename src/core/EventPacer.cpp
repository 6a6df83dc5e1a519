/*
 * Counts offers and keeps a clock, and runs the waiting window events once either reaches its
 * limit.
 */
#include "core/EventPacer.h"

#include <QCoreApplication>

namespace qb {

EventPacer::EventPacer(std::chrono::milliseconds interval, int maxSteps)
    : intervalNs_(std::chrono::nanoseconds(interval).count()), maxSteps_(maxSteps) {
    sinceEvents_.start();
}

bool EventPacer::due() const {
    // With maxSteps 16, fifteen offers are counted and the sixteenth runs the events.
    return steps_ + 1 >= maxSteps_ || sinceEvents_.nsecsElapsed() >= intervalNs_;
}

void EventPacer::offer() {
    if (!due()) {
        ++steps_;
        return;
    }
    steps_ = 0;
    QCoreApplication::processEvents();
    sinceEvents_.restart();
}

} // namespace qb
