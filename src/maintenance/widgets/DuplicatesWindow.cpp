/*
 * Lists groups of probable duplicates and hands the selected one to MergeDialog. The constructor
 * builds the widgets and calls fill(0), which lists the first part and queues the rest through the
 * event loop. A line carries the index of its group in groups_, and groups_ keeps its size and
 * order, so the index stays right when other lines are deleted. mergeSelected reads the records
 * afresh and removes the line once the group is merged or gone. lastKept_ carries the last merge's
 * result out to run.
 */
#include "maintenance/widgets/DuplicatesWindow.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "data/duplicates/MergeRecords.h"
#include "engine/EngineError.h"
#include "maintenance/widgets/MergeDialog.h"
#include "widgets/ScreenCentre.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qb {

namespace {

// The order must match the header labels set in the constructor. RecordsColumn also holds the
// group's index, under Qt::UserRole.
enum Column { RecordsColumn, NamesColumn, CompaniesColumn, ReasonsColumn };

// Empty parts are skipped so that no stray blank appears: "Mr", "" and "Smith" give "Mr Smith".
// With all three empty the result is empty, and distinctJoined drops it.
QString nameOf(const Contact& c) {
    QStringList parts;
    for (const Contact::Field f : {Contact::Title, Contact::FirstName, Contact::Surname})
        if (!c[f].isEmpty())
            parts << c[f];
    return parts.join(QLatin1Char(' '));
}

// The texts of the records, each once, in the records' order.
QString distinctJoined(const QStringList& texts) {
    QStringList out;
    // The comparison is exact, so "Smith" and "SMITH" both stay.
    for (const QString& t : texts)
        if (!t.isEmpty() && !out.contains(t))
            out << t;
    return out.join(QStringLiteral("; "));
}

// Collects the reasons of all pairs and lets distinctJoined drop repeats: one pair with reasons A
// and B and another with A give "A, B".
QString reasonsOf(const DuplicateGroup& group) {
    QStringList reasons;
    for (const DuplicatePair& pair : group.pairs)
        for (const DuplicateReason reason : pair.reasons)
            reasons << duplicateReasonText(reason);
    return distinctJoined(reasons).replace(QStringLiteral("; "), QStringLiteral(", "));
}

} // namespace

DuplicatesWindow::DuplicatesWindow(AppState& state, const QList<DuplicateGroup>& groups,
                                   QWidget* parent)
    : QDialog(parent), state_(state), groups_(groups) {
    setObjectName(QStringLiteral("Duplicates"));
    setWindowTitle(QStringLiteral("Duplicates"));
    setModal(true);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("DuplicatesList"));
    list_->setRootIsDecorated(false);
    // Spares the view from measuring every row, which matters for long lists; it requires all rows
    // to have the same height.
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHeaderLabels({QStringLiteral("Records"), QStringLiteral("Names"),
                            QStringLiteral("Companies"), QStringLiteral("Why")});
    list_->header()->setStretchLastSection(true);
    list_->header()->setSectionResizeMode(NamesColumn, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(CompaniesColumn, QHeaderView::Stretch);

    merge_ = new QPushButton(QStringLiteral("&Merge..."), this);
    merge_->setObjectName(QStringLiteral("Merge"));
    merge_->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("Close"));
    connect(merge_, &QPushButton::clicked, this, &DuplicatesWindow::mergeSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(list_, &QTreeWidget::itemActivated, this, &DuplicatesWindow::mergeSelected);
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { merge_->setEnabled(!list_->selectedItems().isEmpty()); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(merge_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(760, 420);
    centreOnScreen(*this);

    // Must come after the widgets are built, since fill uses both list_ and merge_.
    fill(0);
    list_->setFocus();
}

// The result of exec is ignored: merges are already done when the window closes, however it is
// closed.
int DuplicatesWindow::run(AppState& state, const QList<DuplicateGroup>& groups, QWidget* parent) {
    DuplicatesWindow window(state, groups, parent);
    window.exec();
    return window.lastKept();
}

// Lists groups `from` up to, not including, `to`, then queues the next part. With 450 groups the
// calls cover 0 to 199, 200 to 399 and 400 to 449.
void DuplicatesWindow::fill(int from) {
    // A long list is read in parts, each when the window has answered its
    // events; the first part is there when the window opens.
    const int to = std::min<int>(from + GroupsPerPart, groups_.size());
    for (int g = from; g < to; ++g) {
        const DuplicateGroup& group = groups_[g];
        QStringList numbers, names, companies;
        for (const int n : group.records)
            numbers << QString::number(n);
        // Without an open database the line still shows the record numbers and reasons.
        if (state_.db) {
            try {
                for (const MergeRecord& r : readMergeRecords(*state_.db, group.records)) {
                    names << nameOf(r.contact);
                    companies << r.contact[Contact::CompanyName];
                }
            } catch (const EngineError& e) {
                showError(e.description());
                // Leaving here also skips the timer below, so a failed read is told once and the
                // listing ends there.
                return;
            }
        }
        auto* item = new QTreeWidgetItem(list_);
        item->setText(RecordsColumn, numbers.join(QStringLiteral(", ")));
        item->setText(NamesColumn, distinctJoined(names));
        item->setText(CompaniesColumn, distinctJoined(companies));
        item->setText(ReasonsColumn, reasonsOf(group));
        item->setData(RecordsColumn, Qt::UserRole, g);
    }
    // Later parts skip this, so they do not move a selection the user has made meanwhile.
    if (from == 0) {
        list_->resizeColumnToContents(RecordsColumn);
        if (list_->topLevelItemCount() > 0)
            list_->setCurrentItem(list_->topLevelItem(0));
        merge_->setEnabled(!list_->selectedItems().isEmpty());
    }
    // With `this` as the context object, a queued call is dropped if the window is destroyed
    // first.
    if (to < groups_.size())
        QTimer::singleShot(0, this, [this, to] { fill(to); });
}

void DuplicatesWindow::mergeSelected() {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty() || !state_.db)
        return;
    QTreeWidgetItem* item = selected.first();
    const DuplicateGroup& group = groups_[item->data(RecordsColumn, Qt::UserRole).toInt()];
    QList<MergeRecord> records;
    try {
        // Read again because the records may have changed since the line was listed.
        records = readMergeRecords(*state_.db, group.records);
    } catch (const EngineError& e) {
        showError(e.description());
        return;
    }
    if (records.size() < 2) {
        state_.prompter->notify(GroupGone);
        delete item;
        merge_->setEnabled(!list_->selectedItems().isEmpty());
        return;
    }
    MergeDialog dialog(state_, records, this);
    dialog.exec();
    // 0 covers cancelling, a refusal and a failure alike; the line stays, so the group can be
    // tried again.
    if (dialog.kept() == 0)
        return;
    lastKept_ = dialog.kept();
    delete item;
    // Deleting the line can leave a current item that is not selected; selecting it lets the user
    // go straight on to the next merge.
    if (QTreeWidgetItem* current = list_->currentItem())
        current->setSelected(true);
    merge_->setEnabled(!list_->selectedItems().isEmpty());
}

void DuplicatesWindow::showError(const QString& description) {
    state_.prompter->ask(QStringLiteral("The records could not be read:\n") + description,
                         Buttons::Ok, Icon::Exclamation);
}

} // namespace qb
