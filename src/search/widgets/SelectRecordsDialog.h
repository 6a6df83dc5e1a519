#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace qb {

class AppState;

// The "Record Selection" window (Select_Records): the result lines of a
// search in List1, one of which the user picks. Sets state.ReplyFlag to "1"
// when it opens. A double click on a line, or "&Select" with a line selected,
// puts the record number after the line's last tab into
// state.SelectedRecordNumber, sets ReplyFlag to "0" and closes; "&Cancel"
// (and the close box, and Escape) closes and leaves both as they are.
class SelectRecordsDialog : public QDialog {
    Q_OBJECT
public:
    SelectRecordsDialog(AppState& state, const QStringList& lines, QWidget* parent = nullptr);

    static void run(AppState& state, const QStringList& lines, QWidget* parent = nullptr);

    // Where the result list puts its tab stops, in pixels: every name column
    // (at most 2450 twips) ends before the first.
    static constexpr int TabStopPixels = 180;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick();

    AppState& state_;
    QListWidget* list1_ = nullptr;
};

} // namespace qb
