#pragma once

#include <QString>
#include <QStringList>

namespace qb {

class RecordList;
class RecordOperations;

// The window the preferences take effect in: the main window puts the
// changed sort order and list lines into force (the tooltips and captions
// follow the settings store's change by themselves).
class PreferencesWindow {
public:
    virtual ~PreferencesWindow() = default;

    virtual RecordList& recordList() = 0;
    virtual RecordOperations& recordOperations() = 0;
    // The number of the record on the card, "" or "0" when none.
    virtual QString shownRecordNumber() const = 0;
    // The fixed-pitch fonts collected at start-up for the report's choice.
    virtual QStringList fixedPitchFonts() const = 0;
};

} // namespace qb
