#pragma once

#include <QList>
#include <QStyledItemDelegate>

namespace qb {

// Draws each line of a list with its tabs expanded to fixed tab stops, so the
// columns of tab-separated lines start at one place on every line, and
// without eliding: whatever lies beyond the last tabs stays out of sight.
class TabStopDelegate : public QStyledItemDelegate {
public:
    TabStopDelegate(int tabStopPixels, QObject* parent)
        : QStyledItemDelegate(parent), tabStop_(tabStopPixels) {}
    // Tab stops at these places (pixels from the text's left edge), for
    // columns of different widths; past the last, every tabStopPixels.
    TabStopDelegate(QList<int> stops, int tabStopPixels, QObject* parent)
        : QStyledItemDelegate(parent), tabStop_(tabStopPixels), stops_(std::move(stops)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    int tabStop_;
    QList<int> stops_;
};

} // namespace qb
