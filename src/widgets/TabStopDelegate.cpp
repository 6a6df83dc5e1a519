/*
 * Has the style draw the item without its text, then draws the text over it with the tab stops
 * applied. The text is taken out of a copy of the option, so the caller's option stays unchanged.
 */
#include "widgets/TabStopDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextOption>

namespace qb {

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // With the text left in, the style would draw it too, beneath the tabbed one.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
    textOption.setWrapMode(QTextOption::NoWrap);
    textOption.setTabStopDistance(tabStop_);
    if (!stops_.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        for (const int stop : stops_)
            tabs.append(QTextOption::Tab(stop, QTextOption::LeftTab));
        textOption.setTabs(tabs);
    }
    // The view uses the same painter for other items, so the font, pen and clip set here must be
    // undone.
    painter->save();
    painter->setFont(opt.font);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(
        opt.palette.color(opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive,
                          selected ? QPalette::HighlightedText : QPalette::Text));
    // Without wrapping or eliding, a long line would otherwise run past its own area.
    painter->setClipRect(area);
    painter->drawText(QRectF(area.adjusted(2, 0, 0, 0)), text, textOption);
    painter->restore();
}

} // namespace qb
