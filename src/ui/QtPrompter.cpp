/*
 * Puts the program's questions to the user as Qt message boxes and manages the pointer around
 * them. ask() finds a window to stand over, maps the program's icon and button sets to Qt's, runs
 * the box and translates the pressed button back to an Answer. installHourglass() supplies the
 * pointer change behind Hourglass; both use Qt's stack of override cursors, so a push needs its
 * matching pop.
 */
#include "ui/QtPrompter.h"

#include "core/Hourglass.h"

#include <QApplication>
#include <QMessageBox>

namespace qb {

// Tries the active modal window first, since a box with another parent could end up behind it,
// then the prompter's own parent window, the active window and finally any window on show. Null
// means none was found.
QWidget* QtPrompter::windowShown() const {
    auto shown = [](QWidget* w) {
        if (!w || !w->isVisible() || w->isMinimized())
            return false;
        // Popups, tool tips and splash screens are top-level widgets too, but they are
        // short-lived, so they are passed over as parents.
        const Qt::WindowType type = w->windowType();
        return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
    };
    if (QWidget* modal = QApplication::activeModalWidget(); shown(modal))
        return modal;
    if (parent_ && shown(parent_->window()))
        return parent_->window();
    if (QWidget* active = QApplication::activeWindow(); shown(active))
        return active;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (shown(w))
            return w;
    }
    return nullptr;
}

Answer QtPrompter::ask(const QString& text, Buttons buttons, Icon icon) {
    // Over the window the user sees: at start-up the main window is still
    // hidden and the identification window is up; with none, the box stands
    // in the middle of the screen.
    QMessageBox box(windowShown());
    box.setWindowTitle(Prompter::title());
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case Buttons::Ok:
        set = QMessageBox::Ok;
        break;
    case Buttons::OkCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Buttons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case Buttons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case Buttons::RetryCancel:
        set = QMessageBox::Retry | QMessageBox::Cancel;
        break;
    }
    box.setStandardButtons(set);

    // A wait pointer may be on when the question comes; the arrow is stacked over it and popped
    // afterwards, which brings the wait pointer back.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int r = box.exec();
    QApplication::restoreOverrideCursor();
    switch (r) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Retry:
        return Answer::Retry;
    default:
        // The close box of a Yes/No question answers No, of the others Cancel.
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

void QtPrompter::beep() {
    QApplication::beep();
}

void QtPrompter::installHourglass() {
    // The lambda captures nothing, so the hook does not depend on this prompter staying alive.
    Hourglass::hook() = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    };
}

} // namespace qb
