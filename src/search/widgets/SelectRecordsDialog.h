#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QListWidget;

namespace qb {

// The "Record Selection" window (Select_Records): the result lines of a
// search in List1, one of which the user picks. A double click on a line, or
// "&Select" with a line selected, chooses the record number after the line's
// last tab and closes; "&Cancel" (and the close box, and Escape) closes with
// no choice.
class SelectRecordsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SelectRecordsDialog(const QStringList& lines, QWidget* parent = nullptr);

    // The record number chosen, nothing when the window closed without one.
    static std::optional<QString> run(const QStringList& lines, QWidget* parent = nullptr);

    const std::optional<QString>& chosen() const { return chosen_; }

    // Where the result list puts its tab stops, in pixels: every name column
    // (at most 2450 twips) ends before the first.
    static constexpr int TabStopPixels = 180;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick();

    QListWidget* list1_ = nullptr;
    std::optional<QString> chosen_;
};

} // namespace qb
