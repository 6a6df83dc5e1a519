#include "ui/main/RecordLineModel.h"

namespace qb {

int RecordLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

QVariant RecordLineModel::data(const QModelIndex& index, int role) const {
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid() ||
        index.row() >= shown_)
        return {};
    return lines_.at(index.row());
}

void RecordLineModel::appendLines(PackedLines&& lines) {
    if (lines_.isEmpty()) {
        lines_ = std::move(lines);
        return;
    }
    for (int row = 0; row < lines.size(); ++row)
        lines_.append(lines.at(row));
}

void RecordLineModel::showWaiting() {
    const int count = lines_.size();
    if (count == shown_)
        return;
    beginInsertRows({}, shown_, count - 1);
    shown_ = count;
    endInsertRows();
}

void RecordLineModel::removeLine(int row) {
    if (row < 0 || row >= shown_)
        return;
    beginRemoveRows({}, row, row);
    lines_.removeAt(row);
    --shown_;
    endRemoveRows();
}

void RecordLineModel::clear() {
    beginResetModel();
    lines_.clear();
    shown_ = 0;
    endResetModel();
}

} // namespace qb
