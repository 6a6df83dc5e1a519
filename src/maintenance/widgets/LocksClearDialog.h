#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace qb {

class RecordOperations;

// The "Clear Quillbox Lock(s)" dialog (Locks_Clear): explains what clearing
// does, lists the claimed records (List1: lock name, tab, record number, as
// the menu command gathered them), and on "&Ok" (Command1) clears every lock
// of the database (ClearAllLocks); "&Cancel" (Command2) changes nothing.
class LocksClearDialog : public QDialog {
    Q_OBJECT
public:
    LocksClearDialog(RecordOperations& ops, const QStringList& lockLines,
                     QWidget* parent = nullptr);

    // Shows the dialog modally.
    static void run(RecordOperations& ops, const QStringList& lockLines, QWidget* parent = nullptr);

    QListWidget* list() const { return list1_; }

private:
    void okClicked();

    RecordOperations& ops_;
    QListWidget* list1_ = nullptr;
};

} // namespace qb
