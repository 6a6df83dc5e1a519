#pragma once

#include "data/duplicates/FindDuplicates.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace qb {

class AppState;

// The "Duplicates" window: the groups of records that are probably one
// person or company (DuplicatesList), a line each with their record
// numbers, names, companies and why they were taken for the same.
// "&Merge..." (Merge, or Enter on a line) opens the group in the Merge
// dialog; a merged group leaves the list. "&Close" (Close).
class DuplicatesWindow : public QDialog {
    Q_OBJECT
public:
    DuplicatesWindow(AppState& state, const QList<DuplicateGroup>& groups,
                     QWidget* parent = nullptr);

    // Shows the window modally; returns the number of the record the last
    // merge kept (0 when none was made).
    static int run(AppState& state, const QList<DuplicateGroup>& groups, QWidget* parent = nullptr);

    int lastKept() const { return lastKept_; }

    // How many groups are listed at one time; the first part is there when
    // the window opens, each further one once the window answered its events.
    static constexpr int GroupsPerPart = 200;

    // What the user is told when fewer than two records of a group are left.
    static inline const QString GroupGone =
        QStringLiteral("The records of this group are no longer in the file (another user "
                       "deleted or merged them), so there is nothing to merge.");

private:
    // Lists the groups from `from` on, a part at a time.
    void fill(int from);
    void mergeSelected();
    void showError(const QString& description);

    AppState& state_;
    QList<DuplicateGroup> groups_;
    QTreeWidget* list_ = nullptr;
    QPushButton* merge_ = nullptr;
    int lastKept_ = 0;
};

} // namespace qb
