/*
 * Builds a row of letter tabs from plain labels, each with a thin line below it, and turns mouse
 * releases on the labels into tabClicked. The strip installs itself as event filter on the labels
 * and draws their raised edges in its own paintEvent. A click only emits the signal; the colours
 * change when the receiver calls HighlightAlphabetTab.
 */
#include "ui/main/AlphabetTabStrip.h"

#include "ui/main/CardStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace qb {

AlphabetTabStrip::AlphabetTabStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("alphabetTabs"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < TabCount; ++i) {
        // The letter follows from the index: 0 gives "A", 2 gives "C" and 25 gives "Z".
        const QString caption = i == OtherTab ? QStringLiteral("Other") : QString(QChar(u'A' + i));
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(cardstyle::captionFont());
        label->setContentsMargins(i == OtherTab ? 6 : 2, 3, i == OtherTab ? 6 : 2, 2);
        label->setCursor(Qt::PointingHandCursor);
        // A QLabel has no click signal, so the strip watches its mouse events.
        label->installEventFilter(this);
        auto* line = new QFrame(this);
        line->setObjectName(QStringLiteral("Line1_%1").arg(i));
        line->setFixedHeight(2);
        // Without this the Window colour set for the highlight would not be painted.
        line->setAutoFillBackground(true);
        column->addWidget(label);
        column->addWidget(line);
        // The letter tabs share the spare width equally, while "Other" keeps its own size.
        row->addLayout(column, i == OtherTab ? 0 : 1);
        tabs_[i] = label;
        lines_[i] = line;
    }
    HighlightAlphabetTab(-1);
}

void AlphabetTabStrip::HighlightAlphabetTab(int index) {
    // An index out of range becomes -1, which matches no tab, so the loop below paints them all
    // unhighlighted.
    highlighted_ = index >= 0 && index < TabCount ? index : -1;
    for (int i = 0; i < TabCount; ++i) {
        const bool on = i == highlighted_;
        QPalette lp = tabs_[i]->palette();
        lp.setColor(QPalette::WindowText, on ? QColor(Qt::red) : QColor(Qt::black));
        tabs_[i]->setPalette(lp);
        QPalette linePalette = lines_[i]->palette();
        linePalette.setColor(QPalette::Window, on ? cardstyle::grey() : QColor(Qt::white));
        lines_[i]->setPalette(linePalette);
    }
    update();
}

bool AlphabetTabStrip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        for (int i = 0; i < TabCount; ++i) {
            // A label keeps receiving the mouse after a press on it, so a release outside its
            // rectangle means the user dragged away, and it does not count as a click.
            if (watched == tabs_[i] && me->button() == Qt::LeftButton &&
                tabs_[i]->rect().contains(me->position().toPoint())) {
                emit tabClicked(i, tabs_[i]->text());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The labels do not fill their background, so what the strip paints beneath them shows through.
void AlphabetTabStrip::paintEvent(QPaintEvent*) {
    // Each tab is a small raised shape: light edge on the left and top, dark
    // edge on the right.
    QPainter p(this);
    for (int i = 0; i < TabCount; ++i) {
        const QRect r = tabs_[i]->geometry();
        p.setPen(Qt::white);
        p.drawLine(r.left(), r.top() + 2, r.left(), r.bottom());
        // Stops two pixels short of both sides for rounded corners: a label spanning x 0 to 19
        // gets a top edge from 2 to 17 and corner points at 1 and 18.
        p.drawLine(r.left() + 2, r.top(), r.right() - 2, r.top());
        p.drawPoint(r.left() + 1, r.top() + 1);
        p.setPen(cardstyle::darkGrey());
        p.drawLine(r.right(), r.top() + 2, r.right(), r.bottom());
        p.drawPoint(r.right() - 1, r.top() + 1);
    }
}

} // namespace qb
