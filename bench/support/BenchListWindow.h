#pragma once

#include "core/AppState.h"
#include "core/EventPacer.h"
#include "data/RecordListWindow.h"
#include "widgets/ProgressStrip.h"

#include <QString>

namespace qb::bench {

// The list settings of the list benchmarks: by surname, the name, the
// company and the telephone shown.
inline void useListSettings(AppState& state) {
    state.settingsStore.setInMemory([](Settings& s) {
        s.SortSequence = QStringLiteral("Surname");
        s.DisplayField1 = QStringLiteral("Full Name");
        s.DisplayField2 = QStringLiteral("Company Name");
        s.DisplayField3 = QStringLiteral("Telephone");
    });
}

// The window as the program has it: the status strip and window events
// (paced as the main window paces them; `events` false runs none).
class BenchListWindow : public RecordListWindow {
public:
    explicit BenchListWindow(ProgressStrip& strip) : strip_(strip) {}
    void processEvents() override {
        if (events)
            pacer_.offer();
    }
    void drawProgress(const QString& caption, qint64 done, qint64 total) override {
        DrawProgressStrip(strip_, caption, done, total);
    }
    void clearProgress() override { strip_.clear(); }
    bool events = true;

private:
    ProgressStrip& strip_;
    EventPacer pacer_;
};

} // namespace qb::bench
