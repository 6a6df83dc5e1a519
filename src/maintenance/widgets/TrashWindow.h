#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace qb {

class AppState;

// The "Trash" window: the records deleted from the database, the latest
// first, with who deleted them and when (TrashList). "&Restore" (Restore)
// puts the selected record back under its old number (a new one, and the
// user told, when that is taken); "&Empty Trash" (Empty) removes every
// record for good after asking; "&Close" (Close). The records are kept for
// the days the preferences say ("Trash Days"); older ones leave the trash
// when the window opens.
class TrashWindow : public QDialog {
    Q_OBJECT
public:
    TrashWindow(AppState& state, QWidget* parent = nullptr);

    // Shows the window modally; returns the number of the last record
    // restored (0 when none was).
    static int run(AppState& state, QWidget* parent = nullptr);

    int lastRestored() const { return lastRestored_; }

    // The texts the window asks and tells through the prompter.
    static QString emptyQuestion(int count);
    static inline const QString NoLongerThere =
        QStringLiteral("The record is no longer in the trash: another user restored it or "
                       "emptied the trash.");

private:
    void reload();
    void restoreSelected();
    void emptyTrash();
    void showError(const QString& description);

    AppState& state_;
    QLabel* kept_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPushButton* restore_ = nullptr;
    QPushButton* empty_ = nullptr;
    int lastRestored_ = 0;
};

} // namespace qb
