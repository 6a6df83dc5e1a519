/*
 * Lists the deleted records of the open database and lets the user put one back or remove them for
 * good. The constructor builds the widgets, purges records past the time limit and then calls
 * reload, so expired ones leave before the list is filled. After an attempt to restore or to
 * empty, reload runs again whether it worked or not, so the rows and the enabled buttons follow a
 * fresh read. An EngineError from these actions is told through showError and goes no further. run
 * hands back lastRestored_, which stays 0 until a restore succeeds.
 */
#include "maintenance/widgets/TrashWindow.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "data/RecordHistory.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "widgets/ScreenCentre.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qb {

namespace {

// The order must match the header labels set in the constructor, since the values are used as
// column indexes.
enum Column { NumberColumn, NameColumn, CompanyColumn, DeletedByColumn, DeletedAtColumn };

// Empty parts are left out before joining, so a contact with a title and surname but no first name
// gives "Mr Smith" with a single blank.
QString nameOf(const Contact& c) {
    QStringList parts;
    for (const Contact::Field f : {Contact::Title, Contact::FirstName, Contact::Surname})
        if (!c[f].isEmpty())
            parts << c[f];
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString TrashWindow::emptyQuestion(int count) {
    return count == 1 ? QStringLiteral("Empty the trash?\nThe deleted record in it is removed for "
                                       "good.")
                      : QStringLiteral("Empty the trash?\nThe %1 deleted records in it are removed "
                                       "for good.")
                            .arg(count);
}

TrashWindow::TrashWindow(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("Trash"));
    setWindowTitle(QStringLiteral("Trash"));
    setModal(true);

    kept_ = new QLabel(this);
    kept_->setObjectName(QStringLiteral("Kept"));
    kept_->setWordWrap(true);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("TrashList"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHeaderLabels({QStringLiteral("Record"), QStringLiteral("Name"),
                            QStringLiteral("Company"), QStringLiteral("Deleted By"),
                            QStringLiteral("Deleted")});
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(CompanyColumn, QHeaderView::Stretch);

    restore_ = new QPushButton(QStringLiteral("&Restore"), this);
    restore_->setObjectName(QStringLiteral("Restore"));
    empty_ = new QPushButton(QStringLiteral("&Empty Trash"), this);
    empty_->setObjectName(QStringLiteral("Empty"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("Close"));
    close->setDefault(true);
    connect(restore_, &QPushButton::clicked, this, &TrashWindow::restoreSelected);
    connect(empty_, &QPushButton::clicked, this, &TrashWindow::emptyTrash);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { restore_->setEnabled(!list_->selectedItems().isEmpty()); });
    connect(list_, &QTreeWidget::itemActivated, this, &TrashWindow::restoreSelected);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(restore_);
    buttons->addWidget(empty_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kept_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(640, 360);
    centreOnScreen(*this);

    // A value of 0 or less means no time limit, which the text then says instead of a number of
    // days.
    const int days = state_.settings.TrashDays;
    kept_->setText(days > 0 ? QStringLiteral("Deleted records are kept here for %1 days, then "
                                             "removed for good (see Preferences).")
                                  .arg(days)
                            : QStringLiteral("Deleted records are kept here until the trash is "
                                             "emptied (see Preferences)."));
    // Without an open database the window still appears, with an empty list and both action
    // buttons disabled by reload.
    if (state_.db) {
        try {
            trash::purge(*state_.db, days);
        } catch (const EngineError&) {
            // Old records leave at the next opening instead.
        }
    }
    reload();
    list_->setFocus();
}

int TrashWindow::run(AppState& state, QWidget* parent) {
    TrashWindow window(state, parent);
    window.exec();
    return window.lastRestored();
}

void TrashWindow::reload() {
    list_->clear();
    // The list of records stays empty when reading fails, so after the message the window shows no
    // rows and offers neither restoring nor emptying.
    QList<trash::TrashedRecord> records;
    if (state_.db) {
        try {
            records = trash::records(*state_.db);
        } catch (const EngineError& e) {
            showError(e.description());
        }
    }
    for (const trash::TrashedRecord& r : records) {
        // Giving the tree as parent appends the row and makes the tree its owner; clear deletes it
        // at the next reload.
        auto* item = new QTreeWidgetItem(list_);
        item->setText(NumberColumn, QString::number(r.number));
        item->setTextAlignment(NumberColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(NameColumn, nameOf(r.contact));
        item->setText(CompanyColumn, r.contact[Contact::CompanyName]);
        item->setText(DeletedByColumn, r.deletedBy);
        item->setText(DeletedAtColumn,
                      r.deletedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        // The id travels with the row as hidden data. restoreSelected needs it because the record
        // number on display may have been taken by another record since.
        item->setData(NumberColumn, Qt::UserRole, r.id);
    }
    for (int c = 0; c < list_->columnCount(); ++c)
        if (c != NameColumn && c != CompanyColumn)
            list_->resizeColumnToContents(c);
    // The first row is selected so that Restore can be used at once. The button states are then
    // set directly, as an empty list may send no selection change.
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    restore_->setEnabled(!list_->selectedItems().isEmpty());
    empty_->setEnabled(list_->topLevelItemCount() > 0);
}

void TrashWindow::restoreSelected() {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty() || !state_.db)
        return;
    const qint64 id = selected.first()->data(NumberColumn, Qt::UserRole).toLongLong();
    const int oldNumber = selected.first()->text(NumberColumn).toInt();
    try {
        // The result is the number the record now has, or 0 when it has left the trash. A record
        // deleted as 12 and restored as 57 brings a message and sets lastRestored_ to 57; one that
        // gets 12 back is restored without a message.
        const int number = trash::restore(*state_.db, id);
        if (number == 0)
            state_.prompter->notify(NoLongerThere);
        else if (number != oldNumber)
            state_.prompter->notify(trash::restoredAsText(oldNumber, number));
        if (number != 0)
            lastRestored_ = number;
    } catch (const EngineError& e) {
        showError(e.description());
    }
    reload();
}

void TrashWindow::emptyTrash() {
    if (!state_.db)
        return;
    // The question names the number of rows on display, as read by the last reload.
    const int count = list_->topLevelItemCount();
    if (state_.prompter->ask(emptyQuestion(count), Buttons::YesNo, Icon::Question) != Answer::Yes)
        return;
    try {
        trash::empty(*state_.db);
    } catch (const EngineError& e) {
        showError(e.description());
    }
    reload();
}

void TrashWindow::showError(const QString& description) {
    state_.prompter->ask(QStringLiteral("The trash could not be read or changed:\n") + description,
                         Buttons::Ok, Icon::Exclamation);
}

} // namespace qb
