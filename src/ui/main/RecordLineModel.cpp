/*
 * Serves the list box its rows from packed lines, of which the first shown_ have been announced to
 * the view. Appending only fills lines_, and showWaiting() announces what has gathered there.
 * While narrowed_ is set it maps each row to a line index, and lineOf() does that translation for
 * reading and removing. narrowTo() fills it from byNumber_, a sorted index of record number and
 * line that is rebuilt on demand once the lines have changed.
 */
#include "ui/main/RecordLineModel.h"

#include "data/ListLineText.h"

#include <algorithm>

namespace qb {

int RecordLineModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return narrowed_ ? int(narrowed_->size()) : shown_;
}

QVariant RecordLineModel::data(const QModelIndex& index, int role) const {
    // The bound is rowCount(), not lineCount(), so waiting lines are not served to the view.
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid() ||
        index.row() >= rowCount())
        return {};
    return lines_.at(lineOf(index.row()));
}

int RecordLineModel::lineCount() const {
    return narrowed_ ? int(narrowed_->size()) : lines_.size();
}

QString RecordLineModel::line(int row) const {
    return lines_.at(lineOf(row));
}

void RecordLineModel::appendLines(PackedLines&& lines, const std::vector<qint64>& numbers) {
    byNumberValid_ = false;
    byNumberReady_ = -1;
    if (lines_.isEmpty()) {
        lines_ = std::move(lines);
        // A build's lines come with their numbers: the search's narrowing
        // then need not read a million lines for them.
        if (numbers.size() == size_t(lines_.size())) {
            byNumber_.clear();
            byNumber_.reserve(numbers.size());
            for (size_t row = 0; row < numbers.size(); ++row)
                byNumber_.emplace_back(numbers[row], int(row));
            std::sort(byNumber_.begin(), byNumber_.end());
            byNumberReady_ = lines_.size();
        }
        return;
    }
    for (int row = 0; row < lines.size(); ++row)
        lines_.append(lines.at(row));
}

void RecordLineModel::showWaiting() {
    const int count = lines_.size();
    if (count == shown_)
        return;
    byNumberValid_ = false;
    if (narrowed_) {
        // Lines added to a narrowed list are not among its results.
        shown_ = count;
        return;
    }
    // The bounds are inclusive: with 3 lines shown and 5 held, rows 3 to 4 are announced. shown_
    // may change only between the begin and end calls, as rowCount() reads it.
    beginInsertRows({}, shown_, count - 1);
    shown_ = count;
    endInsertRows();
}

void RecordLineModel::removeLine(int row) {
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    // Must be read before narrowed_ loses the row, since lineOf() looks it up there.
    const int removed = lineOf(row);
    lines_.removeAt(removed);
    byNumberReady_ = -1;
    --shown_;
    if (narrowed_) {
        narrowed_->erase(narrowed_->begin() + row);
        for (int& line : *narrowed_)
            if (line > removed)
                --line;
    }
    byNumberValid_ = false;
    endRemoveRows();
}

void RecordLineModel::clear() {
    beginResetModel();
    lines_.clear();
    byNumberReady_ = -1;
    shown_ = 0;
    narrowed_.reset();
    byNumber_.clear();
    byNumberValid_ = false;
    endResetModel();
}

const std::vector<std::pair<qint64, int>>& RecordLineModel::linesByNumber() {
    // The numbers a build gave, once its lines are all shown.
    if (!byNumberValid_ && byNumberReady_ >= 0 && byNumberReady_ == shown_ &&
        shown_ == lines_.size()) {
        byNumberValid_ = true;
        byNumberReady_ = -1;
    }
    if (!byNumberValid_) {
        byNumber_.clear();
        byNumber_.reserve(size_t(shown_));
        // Only each line's last field is read (a million lines made whole
        // would keep the window from answering for half a second).
        for (int row = 0; row < shown_; ++row)
            if (const QString field = lines_.afterLast(row, QLatin1Char('\t')); !field.isNull())
                byNumber_.emplace_back(ListLineNumberField(field), row);
        std::sort(byNumber_.begin(), byNumber_.end());
        byNumberValid_ = true;
    }
    return byNumber_;
}

int RecordLineModel::narrowTo(const QVector<qint64>& numbers) {
    const auto& byNumber = linesByNumber();
    std::vector<int> rows;
    rows.reserve(size_t(numbers.size()));
    int missing = 0;
    for (const qint64 number : numbers) {
        auto at =
            std::lower_bound(byNumber.begin(), byNumber.end(), std::pair<qint64, int>(number, -1));
        if (at == byNumber.end() || at->first != number)
            ++missing;
        for (; at != byNumber.end() && at->first == number; ++at)
            rows.push_back(at->second);
    }
    // Restores list order, and drops the repeats that a number asked for twice would give.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    beginResetModel();
    narrowed_ = std::move(rows);
    endResetModel();
    return missing;
}

void RecordLineModel::widen() {
    if (!narrowed_)
        return;
    beginResetModel();
    narrowed_.reset();
    endResetModel();
}

} // namespace qb
