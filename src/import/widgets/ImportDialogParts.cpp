/*
 * Builds the common pieces of the import dialogs: the window frame and font, named labels, buttons
 * and lists at fixed positions, and the progress callbacks of an import. Widgets are created with
 * a parent, which owns and deletes them. setUpDialog() belongs at the start of a constructor,
 * since changing the flags of a visible window hides it.
 */
#include "import/widgets/ImportDialogParts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace qb::importui {

void setUpDialog(QDialog* dialog, const char* name, const QString& caption, bool closeBox) {
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(caption);
    // CustomizeWindowHint switches off the default title bar buttons, so a close button appears
    // only when closeBox asks for it.
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                            Qt::CustomizeWindowHint;
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    dialog->setModal(true);
    QFont f = dialog->font();
    f.setPointSizeF(8.25);
    dialog->setFont(f);
}

ImportProgress countingProgress(QLabel* count) {
    ImportProgress progress;
    // Keeps the bare pointer, so the label must outlive the import. Only counts such as 10 and 20
    // are written, and repaint() draws them at once without waiting for the event loop.
    progress.recordStored = [count](qint64 stored) {
        if (stored % 10 == 0) {
            count->setText(QString::number(stored));
            count->repaint();
        }
    };
    progress.processEvents = [] { QCoreApplication::processEvents(); };
    return progress;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, h);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                    int h) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, w, h);
    // Buttons in a dialog are otherwise pressed by Enter. With this off, Enter in a text box does
    // only what that box connects to it.
    b->setAutoDefault(false);
    return b;
}

QListWidget* list(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, h);
    return l;
}

} // namespace qb::importui
