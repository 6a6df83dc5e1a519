#pragma once

#include <QElapsedTimer>
#include <chrono>

namespace qb {

// Lets window events run during a long piece of work that offers them after
// every step (a record listed, cleaned or found). Running the event loop when
// nothing waits costs about as much as the step itself, so the events run
// when `interval` has passed since they last ran, and at the latest after
// `maxSteps` offers, so a short run lets them through as well. Typing and
// clicks are answered within the interval either way.
class EventPacer {
public:
    static constexpr std::chrono::milliseconds DefaultInterval{10};
    static constexpr int DefaultMaxSteps = 16;

    explicit EventPacer(std::chrono::milliseconds interval = DefaultInterval,
                        int maxSteps = DefaultMaxSteps);

    // One offer: runs QCoreApplication::processEvents when it is due.
    void offer();
    // Whether the next offer would run the events.
    bool due() const;

private:
    qint64 intervalNs_;
    int maxSteps_;
    int steps_ = 0;
    QElapsedTimer sinceEvents_;
};

} // namespace qb
