#pragma once

#include "data/duplicates/MergeRecords.h"

#include <QDialog>
#include <QMap>

class QButtonGroup;

namespace qb {

class AppState;

// The "Merge" dialog: the records of one group side by side, a row per
// field under its caption, the lowest record first (it is the one kept).
// A row whose values differ is marked (its caption bold and starred) and
// offers each record's value as a radio button (Choice_<column>_<record>;
// the arrow keys move between them, Tab to the next row); the lowest
// record's value is chosen where it has one, else the first that is not
// empty. "&Merge" (Merge) merges the records (mergeRecords) and closes the
// dialog; "&Cancel" (Cancel) closes it without a change. A refusal or a
// failure is told through the prompter and closes it too.
class MergeDialog : public QDialog {
    Q_OBJECT
public:
    MergeDialog(AppState& state, const QList<MergeRecord>& records, QWidget* parent = nullptr);

    // The values the kept record takes as the dialog stands (before the
    // values not chosen are added, see mergedContact).
    Contact chosen() const;
    // The number of the kept record after a merge, 0 before or without one.
    int kept() const { return kept_; }

private:
    void merge();

    AppState& state_;
    QList<MergeRecord> records_;
    // Per differing field, the buttons; a button's id is its record's index.
    QMap<int, QButtonGroup*> choices_;
    int kept_ = 0;
};

} // namespace qb
