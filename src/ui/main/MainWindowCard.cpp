/*
 * Presents the main window's widgets as a card of numbered texts, so that record code can read and
 * fill the boxes without knowing which widget stands behind an index; focus, tab and deletion
 * calls pass straight on to the window.
 */
#include "ui/main/MainWindowCard.h"

#include "ui/main/CardBox.h"
#include "ui/main/CommentsBox.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/MainWindow.h"

#include <QLabel>

namespace qb {

// The array of pointers is copied here, so the boxes must already exist.
MainWindowCard::MainWindowCard(MainWindow& window,
                               const std::array<QWidget*, CardFieldCount>& boxes, QLabel* label22)
    : window_(window), boxes_(boxes), label22_(label22) {}

QString MainWindowCard::text(int index) const {
    QWidget* w = boxes_.at(index);
    if (auto* comments = qobject_cast<CommentsBox*>(w))
        return comments->text();
    return static_cast<CardBox*>(w)->text();
}

void MainWindowCard::setText(int index, const QString& text) {
    QWidget* w = boxes_.at(index);
    if (auto* comments = qobject_cast<CommentsBox*>(w)) {
        comments->setText(text);
        return;
    }
    // This cast is unchecked: a box that is no CommentsBox must be a CardBox.
    static_cast<CardBox*>(w)->setCardText(text);
}

QString MainWindowCard::Label22() const {
    return label22_->text();
}

void MainWindowCard::setLabel22(const QString& number) {
    label22_->setText(number);
}

void MainWindowCard::focusFirstBox() {
    window_.focusFirstBox();
}

void MainWindowCard::HighlightAlphabetTab(int tab) {
    window_.HighlightAlphabetTab(tab);
}

void MainWindowCard::recordDeleted() {
    window_.selectFirstListLine();
}

} // namespace qb
