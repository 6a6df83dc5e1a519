/*
 * Moves captions from a field list into an ordered layout list and out again. The layout list is
 * the only store of the layout: adding and removing read the entries with layout(), let
 * AddToLayout or RemoveFromLayout alter that copy, and hand it to setLayout(), which rebuilds the
 * whole list. Since setLayout() is the one place that fills the list, the warnings are worked out
 * anew for each position after every change.
 */
#include "widgets/LayoutListEditor.h"

#include "data/LayoutEntries.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// Where an item of the layout list keeps its entry, apart from what it shows.
constexpr int EntryRole = Qt::UserRole;

} // namespace

LayoutListEditor::LayoutListEditor(const ButtonNames& names, QWidget* parent) : QWidget(parent) {
    list1_ = new QListWidget(this);
    list1_->setObjectName(QStringLiteral("List1"));
    list1_->setSelectionMode(QAbstractItemView::MultiSelection);
    list2_ = new QListWidget(this);
    list2_->setObjectName(QStringLiteral("List2"));
    list2_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (QListWidget* l : {list1_, list2_})
        l->setMinimumSize(170, 200);

    auto button = [this](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Inside a dialog a push button is auto-default, so Enter could press one of these instead
        // of the dialog's own default button.
        b->setAutoDefault(false);
        return b;
    };
    add_ = button(QStringLiteral("Add ->"), names.add);
    remove_ = button(QStringLiteral("<- Remove"), names.remove);
    removeAll_ = button(QStringLiteral("Remove All"), names.removeAll);
    connect(add_, &QPushButton::clicked, this, &LayoutListEditor::addSelected);
    connect(remove_, &QPushButton::clicked, this, &LayoutListEditor::removeSelected);
    connect(removeAll_, &QPushButton::clicked, this, &LayoutListEditor::removeAll);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addWidget(removeAll_);
    buttons->addStretch();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(list1_);
    row->addLayout(buttons);
    row->addWidget(list2_);
}

void LayoutListEditor::setFields(const QStringList& captions) {
    list1_->clear();
    list1_->addItems(captions);
}

void LayoutListEditor::setEntryWarning(const EntryWarning& warning) {
    warning_ = warning;
    // Rebuilds from the entries already shown, so the new warning applies at once and the current
    // row is kept.
    setLayout(layout(), list2_->currentRow());
}

// Reads the entry kept under EntryRole, not the item's text, which may have a warning appended.
QStringList LayoutListEditor::layout() const {
    QStringList entries;
    for (int i = 0; i < list2_->count(); ++i)
        entries << list2_->item(i)->data(EntryRole).toString();
    return entries;
}

QStringList LayoutListEditor::layoutCaptions() const {
    QStringList captions;
    for (const QString& entry : layout())
        captions << LayoutEntryCaption(entry);
    return captions;
}

void LayoutListEditor::addSelected() {
    QStringList chosen;
    for (int i = 0; i < list1_->count(); ++i) {
        QListWidgetItem* item = list1_->item(i);
        if (item->isSelected()) {
            chosen << item->text();
            item->setSelected(false);
        }
    }
    QStringList entries = layout();
    AddToLayout(entries, chosen, repeatable_);
    // The current row is read before setLayout() clears the list; with no current row it is -1 and
    // nothing is selected afterwards.
    setLayout(entries, list2_->currentRow());
}

void LayoutListEditor::removeSelected() {
    const QList<QListWidgetItem*> selected = list2_->selectedItems();
    if (selected.isEmpty())
        return;
    // The row serves as the index into the entries, because setLayout() makes one item per entry
    // in the same order.
    const int row = list2_->row(selected.first());
    QStringList entries = layout();
    RemoveFromLayout(entries, row);
    setLayout(entries, -1);
}

void LayoutListEditor::removeAll() {
    setLayout({}, -1);
}

void LayoutListEditor::setLayout(const QStringList& entries, int selectRow) {
    list2_->clear();
    for (int i = 0; i < entries.size(); ++i) {
        auto* item = new QListWidgetItem(entries[i], list2_);
        item->setData(EntryRole, entries[i]);
        // The callback is tested first because calling an empty std::function throws.
        const QString warning = warning_ ? warning_(i, LayoutEntryCaption(entries[i])) : QString();
        if (!warning.isEmpty()) {
            item->setText(entries[i] + QStringLiteral("   ") + warning);
            item->setForeground(Qt::red);
            item->setToolTip(warning);
        }
    }
    // The list may have become shorter than the remembered row, so a row past the end selects
    // nothing.
    if (selectRow >= 0 && selectRow < list2_->count())
        list2_->setCurrentRow(selectRow);
}

} // namespace qb
