#pragma once

#include "core/PackedLines.h"

#include <QAbstractListModel>
#include <QVector>
#include <optional>
#include <utility>
#include <vector>

namespace qb {

// The lines of List1 as its model, kept packed (PackedLines). Lines are
// added at the end and wait there, counted by lineCount() but not yet rows
// of the model, until showWaiting() makes them rows in one insertion: the
// list box then lays out its lines once for a whole build.
//
// The list can be narrowed to the lines of some records (a search's
// results): only those lines are rows then, in the list's order, and the
// row numbers of line(), lineCount() and removeLine() count them alone.
// widen() gives the whole list back; clear() does too.
class RecordLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The lines shown and waiting (of a narrowed list: the lines shown).
    int lineCount() const;
    QString line(int row) const;
    void appendLine(const QString& line) { lines_.append(line); }
    // Appends many lines; they wait as appended ones do. With no lines yet
    // they are taken over as they are, without a copy.
    // `numbers`: the record number of each line (or none given).
    void appendLines(PackedLines&& lines, const std::vector<qint64>& numbers = {});
    // Makes the waiting lines rows of the model.
    void showWaiting();
    // Removes row `row` (a shown line).
    void removeLine(int row);
    void clear();

    // Shows only the lines whose record number is among `numbers` (any
    // order). Returns how many of the numbers have no line (records added
    // since the list was built).
    int narrowTo(const QVector<qint64>& numbers);
    void widen();
    bool isNarrowed() const { return narrowed_.has_value(); }

private:
    // The line of each record number, sorted by number; made when a
    // narrowing first needs it, dropped when the lines change.
    const std::vector<std::pair<qint64, int>>& linesByNumber();
    int lineOf(int row) const { return narrowed_ ? (*narrowed_)[row] : row; }

    PackedLines lines_;
    int shown_ = 0;
    std::optional<std::vector<int>> narrowed_;
    std::vector<std::pair<qint64, int>> byNumber_;
    bool byNumberValid_ = false;
    // The lines of a build whose numbers byNumber_ holds until they are
    // shown; -1: none.
    int byNumberReady_ = -1;
};

} // namespace qb
