/*
 * Puts the key gate in front of a multi-line editor and converts line breaks between the stored
 * text and the document. setText remembers the original text and its line-break style, and text()
 * uses both to read the box back. Keys, input methods and menu edits ask the gate in their own
 * handlers, whereas pastes are checked in insertFromMimeData.
 */
#include "ui/main/CommentsBox.h"

#include "ui/main/CardKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>

namespace qb {

CommentsBox::CommentsBox(int index, CardKeyGate& gate, QWidget* parent)
    : QPlainTextEdit(parent), index_(index), gate_(gate) {
    setAcceptDrops(false);
    setTabChangesFocus(false);
}

// The document's modified flag chooses the result. Undoing all the edits clears the flag again, so
// the original text comes back then too.
QString CommentsBox::text() const {
    // Untouched since it was shown: exactly the text it was given.
    if (!document()->isModified())
        return given_;
    // Raw text keeps non-breaking spaces, which toPlainText would turn into ordinary ones, but it
    // separates paragraphs with U+2029, hence the replacement.
    QString t = document()->toRawText();
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // "a\r\nb" is held as two lines and, after typing c at its end, reads back as "a\r\nbc". One
    // CR LF in the given text is enough to make all breaks CR LF after an edit.
    if (crlf_)
        t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void CommentsBox::setText(const QString& text) {
    given_ = text;
    crlf_ = text.contains(QLatin1String("\r\n"));
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(t);
    // Has to follow setPlainText, so that text() returns given_ until the user changes something.
    document()->setModified(false);
}

bool CommentsBox::focusNextPrevChild(bool /*next*/) {
    // Tab stays in the box: the key handler decides (Shift+Tab leaves it).
    return false;
}

void CommentsBox::keyPressEvent(QKeyEvent* event) {
    // Shift+Tab still leaves the box backwards, so the keyboard never traps
    // the user in it.
    if (event->key() == Qt::Key_Backtab ||
        (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier))) {
        // Names the QWidget version because this class's override returns false without moving the
        // focus. The gate is not asked about this key.
        QWidget::focusNextPrevChild(false);
        event->accept();
        return;
    }
    if (!gate_.cardKeyPress(index_, event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CommentsBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    // Asked only once something is committed, with the first character's code; a refusal drops the
    // whole commit.
    if (!commit.isEmpty() && !gate_.cardEdit(index_, commit.at(0).unicode())) {
        event->ignore();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

// A paste by shortcut has already passed cardKeyPress as a key, so the gate is asked twice and may
// stop it at either point.
void CommentsBox::insertFromMimeData(const QMimeData* source) {
    // Every paste (keys, menu, middle button) ends here.
    if (!gate_.cardEdit(index_, 22))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

void CommentsBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const bool hasSelection = textCursor().hasSelection();
    auto edit = [this](int code, auto change) {
        return [this, code, change] {
            if (gate_.cardEdit(index_, code))
                change();
        };
    };
    QAction* a = menu.addAction(tr("&Undo"), this, edit(26, [this] { undo(); }));
    a->setEnabled(document()->isUndoAvailable());
    a = menu.addAction(tr("&Redo"), this, edit(25, [this] { redo(); }));
    a->setEnabled(document()->isRedoAvailable());
    menu.addSeparator();
    a = menu.addAction(tr("Cu&t"), this, edit(24, [this] { cut(); }));
    a->setEnabled(hasSelection);
    a = menu.addAction(tr("&Copy"), this, [this] { copy(); });
    a->setEnabled(hasSelection);
    // paste() reaches insertFromMimeData, which asks the gate.
    a = menu.addAction(tr("&Paste"), this, [this] { paste(); });
    a->setEnabled(canPaste());
    // textCursor() returns a copy: removing the selection through it changes the document, and
    // setTextCursor then moves the visible cursor to match.
    a = menu.addAction(tr("Delete"), this, edit(127, [this] {
                           QTextCursor c = textCursor();
                           c.removeSelectedText();
                           setTextCursor(c);
                       }));
    a->setEnabled(hasSelection);
    menu.addSeparator();
    a = menu.addAction(tr("Select All"), this, [this] { selectAll(); });
    a->setEnabled(!document()->isEmpty());
    menu.exec(event->globalPos());
}

} // namespace qb
