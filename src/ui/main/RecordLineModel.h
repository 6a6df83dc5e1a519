#pragma once

#include "core/PackedLines.h"

#include <QAbstractListModel>

namespace qb {

// The lines of List1 as its model, kept packed (PackedLines). Lines are
// added at the end and wait there, counted by lineCount() but not yet rows
// of the model, until showWaiting() makes them rows in one insertion: the
// list box then lays out its lines once for a whole build.
class RecordLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The lines shown and waiting.
    int lineCount() const { return lines_.size(); }
    QString line(int row) const { return lines_.at(row); }
    void appendLine(const QString& line) { lines_.append(line); }
    // Appends many lines; they wait as appended ones do. With no lines yet
    // they are taken over as they are, without a copy.
    void appendLines(PackedLines&& lines);
    // Makes the waiting lines rows of the model.
    void showWaiting();
    // Removes row `row` (a shown line).
    void removeLine(int row);
    void clear();

private:
    PackedLines lines_;
    int shown_ = 0;
};

} // namespace qb
