/*
 * Shows the result lines of a search in a modal list and hands back the record number of the one
 * picked. The Select button, a double click and Enter in the list all lead to pick(), which stores
 * the number and then accepts; cancelling leaves chosen_ empty. run() keeps the dialog on its
 * stack and reads chosen_ once exec() returns, so it does not need the dialog's result code.
 */
#include "search/widgets/SelectRecordsDialog.h"

#include "widgets/ScreenCentre.h"
#include "widgets/TabStopDelegate.h"

#include "search/FindMatchingRecords.h"
#include "search/widgets/FindDialog.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTextOption>

namespace qb {

SelectRecordsDialog::SelectRecordsDialog(const QStringList& lines, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Select_Records"));
    setWindowTitle(QStringLiteral("Record Selection"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(FindDialog::dialogFont());

    list1_ = new QListWidget(this);
    list1_->setObjectName(QStringLiteral("List1"));
    list1_->setGeometry(10, 10, 600, 262);
    // The lines stay in the order the caller gave them.
    list1_->setSortingEnabled(false);
    list1_->setSelectionMode(QAbstractItemView::SingleSelection);
    list1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list1_->setUniformItemSizes(true);
    list1_->setTextElideMode(Qt::ElideNone);
    list1_->setItemDelegate(new TabStopDelegate(TabStopPixels, list1_));
    list1_->addItems(lines);

    auto button = [&](const char* name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, 282, 100, 26);
        // With no auto-default button, Enter in the list is left to the event filter below.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* command1 = button("Command1", QStringLiteral("&Select"), 400);
    QPushButton* command2 = button("Command2", QStringLiteral("&Cancel"), 510);
    connect(command1, &QPushButton::clicked, this, &SelectRecordsDialog::pick);
    connect(command2, &QPushButton::clicked, this, &SelectRecordsDialog::reject);
    // The signal's item is dropped: the first click of the pair has already selected the line, and
    // pick() reads the selection.
    connect(list1_, &QListWidget::itemDoubleClicked, this, &SelectRecordsDialog::pick);
    list1_->installEventFilter(this);
    setTabOrder(list1_, command1);
    setTabOrder(command1, command2);

    setFixedSize(620, 318);
    centreOnScreen(*this);

    list1_->setFocus();
}

std::optional<QString> SelectRecordsDialog::run(const QStringList& lines, QWidget* parent) {
    SelectRecordsDialog dialog(lines, parent);
    dialog.exec();
    return dialog.chosen();
}

bool SelectRecordsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list1_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in the list picks the selected line, as "&Select" does.
            pick();
            // Consumed even when nothing is selected: pick() then does nothing, and the dialog
            // stays open.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SelectRecordsDialog::pick() {
    const QList<QListWidgetItem*> selected = list1_->selectedItems();
    if (selected.isEmpty())
        return;
    // The number comes out of the line's own text, so a line of Smith, tab, Leeds, tab, 42 gives
    // 42.
    chosen_ = ResultLineRecordNumber(selected.first()->text());
    accept();
}

} // namespace qb
