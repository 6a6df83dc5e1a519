#pragma once

#include <QString>
#include <QStringList>

namespace qb {

class RecordList;
class RecordOperations;

// The window the preferences take effect in: the main window puts the
// changed tooltips, captions, sort order and list lines into force.
class PreferencesWindow {
public:
    virtual ~PreferencesWindow() = default;

    virtual void setTooltipsEnabled(bool enabled) = 0;
    // The suburb, state and postcode captions of `country`.
    virtual void setCountryCaptions(const QString& country) = 0;
    virtual RecordList& recordList() = 0;
    virtual RecordOperations& recordOperations() = 0;
    // The number of the record on the card, "" or "0" when none.
    virtual QString shownRecordNumber() const = 0;
    // The fixed-pitch fonts collected at start-up for the report's choice.
    virtual QStringList fixedPitchFonts() const = 0;
};

} // namespace qb
