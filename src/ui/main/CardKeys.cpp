/*
 * Sorts a key press into a kind and a code by testing from the specific to the general: fixed
 * keys, editing shortcuts, other modified keys, then printable characters. The first match wins,
 * so the order matters.
 */
#include "ui/main/CardKeys.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace qb {

CardKey classifyCardKey(const QKeyEvent& e) {
    switch (e.key()) {
    case Qt::Key_Escape:
        return {CardKeyKind::Escape, 27};
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return {CardKeyKind::Tab, 9};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {CardKeyKind::Enter, 13};
    default:
        break;
    }
    // The shortcuts must come before the modifier test, which would call Ctrl+V navigation, and
    // before plain Delete, so that Shift+Delete counts as a cut (24) where the platform binds it
    // so.
    if (e.matches(QKeySequence::Paste))
        return {CardKeyKind::Edit, 22};
    if (e.matches(QKeySequence::Cut))
        return {CardKeyKind::Edit, 24};
    if (e.matches(QKeySequence::Undo))
        return {CardKeyKind::Edit, 26};
    if (e.matches(QKeySequence::Redo))
        return {CardKeyKind::Edit, 25};
    if (e.matches(QKeySequence::DeleteEndOfLine) || e.matches(QKeySequence::DeleteEndOfWord) ||
        e.matches(QKeySequence::DeleteStartOfWord) || e.matches(QKeySequence::DeleteCompleteLine))
        return {CardKeyKind::Edit, 127};
    if (e.key() == Qt::Key_Backspace)
        return {CardKeyKind::Edit, 8};
    if (e.key() == Qt::Key_Delete)
        return {CardKeyKind::Edit, 127};
    // Other shortcuts (copy, select all, the menu shortcuts) change nothing.
    if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {CardKeyKind::Navigation, 0};
    const QString text = e.text();
    // "a" gives 97; keys with no text or a control character fall through to navigation.
    if (!text.isEmpty() && text.at(0).isPrint())
        return {CardKeyKind::Edit, static_cast<int>(text.at(0).unicode())};
    return {CardKeyKind::Navigation, 0};
}

} // namespace qb
