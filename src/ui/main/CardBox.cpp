/*
 * Puts a gate in front of the ways a user can change a single-line box. Key presses go to
 * cardKeyPress; input methods, middle-click pastes and the context menu go to cardEdit with a key
 * code standing for the edit. Only when the gate agrees does QLineEdit carry the change out. Text
 * set by the program through setCardText bypasses the gate.
 */
#include "ui/main/CardBox.h"

#include "ui/main/CardKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

namespace qb {

CardBox::CardBox(int index, CardKeyGate& gate, QWidget* parent)
    : QLineEdit(parent), index_(index), gate_(gate) {
    // A drop would change the text without asking the gate.
    setAcceptDrops(false);
}

void CardBox::setLimit(int limit) {
    limit_ = limit;
    // Shows the same text again so that the new limit takes effect, which also moves the cursor to
    // the start.
    setCardText(text());
}

void CardBox::setCardText(const QString& text) {
    constexpr int widgetLimit = 32767;
    const int base = limit_ > 0 ? limit_ : widgetLimit;
    // Must precede setText, which cuts text to the maximum length. With a limit of 20, a stored
    // text of 25 characters raises the maximum to 25, and the next text of 20 or fewer brings it
    // back to 20.
    setMaxLength(std::max(base, static_cast<int>(text.size())));
    setText(text);
    // Makes a long text show its beginning rather than its end.
    setCursorPosition(0);
}

void CardBox::keyPressEvent(QKeyEvent* event) {
    if (!gate_.cardKeyPress(index_, event)) {
        // Accepting a refused key keeps it from travelling on to the parent widget.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CardBox::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    emit keyReleased();
}

void CardBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    // The first character stands for the whole commit. Composition that has committed nothing yet
    // passes without asking.
    if (!commit.isEmpty() && !gate_.cardEdit(index_, commit.at(0).unicode())) {
        event->ignore();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void CardBox::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection on X11.
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection() &&
        !gate_.cardEdit(index_, 22)) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CardBox::contextMenuEvent(QContextMenuEvent* event) {
    // The usual edit menu, with every change going through the gate first.
    QMenu menu(this);
    const bool hasSelection = hasSelectedText();
    // Wraps a change so that the gate is asked when the entry is chosen, not when the menu opens.
    // Copy and Select All do without it because they alter no text.
    auto edit = [this](int code, auto change) {
        return [this, code, change] {
            if (gate_.cardEdit(index_, code))
                change();
        };
    };
    QAction* a = menu.addAction(tr("&Undo"), this, edit(26, [this] { undo(); }));
    a->setEnabled(isUndoAvailable());
    a = menu.addAction(tr("&Redo"), this, edit(25, [this] { redo(); }));
    a->setEnabled(isRedoAvailable());
    menu.addSeparator();
    a = menu.addAction(tr("Cu&t"), this, edit(24, [this] { cut(); }));
    a->setEnabled(hasSelection);
    a = menu.addAction(tr("&Copy"), this, [this] { copy(); });
    a->setEnabled(hasSelection);
    a = menu.addAction(tr("&Paste"), this, edit(22, [this] { paste(); }));
    a->setEnabled(!QApplication::clipboard()->text().isEmpty());
    a = menu.addAction(tr("Delete"), this, edit(127, [this] { del(); }));
    a->setEnabled(hasSelection);
    menu.addSeparator();
    a = menu.addAction(tr("Select All"), this, [this] { selectAll(); });
    a->setEnabled(!text().isEmpty());
    menu.exec(event->globalPos());
}

} // namespace qb
