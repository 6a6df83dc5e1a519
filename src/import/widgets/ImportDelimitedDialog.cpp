/*
 * Lets the user put together the field order of a delimited text file and then imports the file
 * with it. The entries of list2_ are the only store of the layout: add() and remove() keep them
 * numbered from 1 without gaps, and runImport() turns them back into captions. The two delimiters
 * are read from their boxes at the same moment. During the import the controls are disabled and
 * running_ blocks closing, because events are still being handled.
 */
#include "import/widgets/ImportDelimitedDialog.h"

#include "core/AppState.h"
#include "data/FieldCaptions.h"
#include "data/RecordOperations.h"
#include "import/TextFieldCutting.h"
#include "import/TextImport.h"
#include "import/widgets/ImportDialogParts.h"
#include "widgets/ScreenCentre.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace qb {

using namespace importui;

ImportDelimitedDialog::ImportDelimitedDialog(RecordOperations& ops, const QString& path,
                                             QWidget* parent)
    : QDialog(parent), ops_(ops), path_(path) {
    setUpDialog(this, "Import_Delimited", QStringLiteral("Import From Text Delimited File"), false);

    label(this, "Label5", QStringLiteral("Import Data From"), 12, 10, 120);
    label(this, "Label6", path, 132, 10, 400)->setTextInteractionFlags(Qt::TextSelectableByMouse);

    label(this, "Label1", QStringLiteral("Field Delimeter"), 12, 38, 100);
    text1_ = new QLineEdit(QStringLiteral(","), this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(112, 36, 40, 22);
    label(this, "Label2", QStringLiteral("Text Delimiter"), 180, 38, 100);
    text2_ = new QLineEdit(QStringLiteral("\""), this);
    text2_->setObjectName(QStringLiteral("Text2"));
    text2_->setGeometry(280, 36, 40, 22);

    list1_ = list(this, "List1", 12, 70, 190, 260);
    // Each click toggles one caption, so a single "Add ->" can move several.
    list1_->setSelectionMode(QAbstractItemView::MultiSelection);
    const AppState& state = ops.state();
    list1_->addItems(
        FieldCaptionList(CaptionList::DelimitedImport, state.settings.Country, state.header));
    list2_ = list(this, "List2", 330, 70, 210, 260);
    list2_->setSelectionMode(QAbstractItemView::SingleSelection);

    QPushButton* add = button(this, "Command1", QStringLiteral("Add ->"), 218, 110);
    QPushButton* remove = button(this, "Command2", QStringLiteral("<- Remove"), 218, 150);
    QPushButton* removeAll = button(this, "Command3", QStringLiteral("Remove All"), 218, 190);
    connect(add, &QPushButton::clicked, this, &ImportDelimitedDialog::add);
    connect(remove, &QPushButton::clicked, this, &ImportDelimitedDialog::remove);
    connect(removeAll, &QPushButton::clicked, this, &ImportDelimitedDialog::removeAll);

    label(this, "Label3", QStringLiteral("Number Of Records Imported"), 12, 346, 180);
    label4_ = label(this, "Label4", QStringLiteral("0"), 196, 346, 80);

    QPushButton* ok = button(this, "Command4", QStringLiteral("&Ok"), 334, 340);
    QPushButton* cancel = button(this, "Command5", QStringLiteral("&Cancel"), 444, 340);
    connect(ok, &QPushButton::clicked, this, &ImportDelimitedDialog::runImport);
    connect(cancel, &QPushButton::clicked, this, &ImportDelimitedDialog::reject);

    // Holds the widgets that take input, for setControlsEnabled(). A new input control belongs
    // here too, or it stays usable during an import. The labels are left out, so the count is not
    // greyed.
    controls_ = {text1_, text2_, list1_, list2_, add, remove, removeAll, ok, cancel};
    setFixedSize(552, 380);
    centreOnScreen(*this);
}

QStringList ImportDelimitedDialog::layoutEntries() const {
    QStringList entries;
    for (int i = 0; i < list2_->count(); ++i)
        entries << list2_->item(i)->text();
    return entries;
}

void ImportDelimitedDialog::add() {
    // Captions are added in the order of list1_, from top to bottom, not in the order they were
    // clicked.
    for (int i = 0; i < list1_->count(); ++i) {
        QListWidgetItem* item = list1_->item(i);
        if (!item->isSelected())
            continue;
        const QString caption = item->text();
        bool present = false;
        // A caption may appear once, except the discard caption, which can skip any number of
        // fields. mid(11) cuts the prefix: in "Field 01 - Surname" the part "Field 01 - " has 11
        // characters, which leaves "Surname".
        if (caption != DiscardFieldCaption)
            for (const QString& entry : layoutEntries())
                present = present || entry.mid(11) == caption;
        if (!present)
            list2_->addItem(DelimitedLayoutEntry(list2_->count() + 1, caption));
        // Cleared also for a caption that was already present, so the next "Add ->" starts with
        // nothing selected.
        item->setSelected(false);
    }
}

void ImportDelimitedDialog::remove() {
    const int row = list2_->currentRow();
    // The row is -1 when there is no current entry. A current entry can also be unselected, and
    // then nothing is removed.
    if (row < 0 || !list2_->item(row)->isSelected())
        return;
    // takeItem() gives up ownership of the item, so it has to be deleted here.
    delete list2_->takeItem(row);
    // Closes the gap: after entry 02 of three is removed, the old 03 becomes 02. add() counts on
    // this when it numbers a new entry as count + 1.
    for (int i = 0; i < list2_->count(); ++i)
        list2_->item(i)->setText(RenumberedLayoutEntry(list2_->item(i)->text(), i + 1));
}

void ImportDelimitedDialog::removeAll() {
    list2_->clear();
}

void ImportDelimitedDialog::setControlsEnabled(bool enabled) {
    for (QWidget* w : std::as_const(controls_))
        w->setEnabled(enabled);
}

void ImportDelimitedDialog::reject() {
    // Events are handled during the import, so Escape can arrive while it is still using ops_ and
    // label4_.
    if (!running_)
        QDialog::reject();
}

void ImportDelimitedDialog::runImport() {
    DelimitedLayout layout;
    for (const QString& entry : layoutEntries())
        layout.captions << DelimitedLayoutCaption(entry);
    layout.fieldDelimiter = text1_->text();
    layout.textDelimiter = text2_->text();

    // Set before the import starts handling events. The controls are not enabled again afterwards,
    // as accept() closes the dialog.
    running_ = true;
    setControlsEnabled(false);
    const ImportProgress progress = importui::countingProgress(label4_);
    const TextImportResult result = RunDelimitedImport(ops_, path_, layout, progress);
    // Adds what the count in steps of ten leaves out, such as the last 4 of 54 records.
    label4_->setText(QString::number(result.imported));
    running_ = false;
    accept();
}

} // namespace qb
