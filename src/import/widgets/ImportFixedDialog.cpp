/*
 * Collects the record layout of a fixed-width text file and starts its import. pickField appends
 * one List2 row per chosen caption, and the order of the rows is the order of the fields in a
 * record. The rows are the only store of the layout, so runImport parses it back from their texts
 * and calls RunFixedImport once the widths add up to the typed record length.
 */
#include "import/widgets/ImportFixedDialog.h"

#include "core/AppState.h"
#include "data/FieldCaptions.h"
#include "data/RecordOperations.h"
#include "import/TextFieldCutting.h"
#include "import/TextImport.h"
#include "import/widgets/FieldLenDialog.h"
#include "import/widgets/ImportDialogParts.h"
#include "widgets/ScreenCentre.h"
#include "widgets/TabStopDelegate.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace qb {

using namespace importui;

ImportFixedDialog::ImportFixedDialog(RecordOperations& ops, const QString& path, QWidget* parent)
    : QDialog(parent), ops_(ops), path_(path) {
    setUpDialog(this, "Import_Fixed", QStringLiteral("Import From Fixed Length File"), false);

    label(this, "Label1", QStringLiteral("Import Data From"), 12, 10, 120);
    label(this, "Label6", path, 132, 10, 400)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label(this, "Label2", QStringLiteral("Record Length"), 12, 38, 100);
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(112, 36, 60, 22);

    list1_ = list(this, "List1", 12, 70, 200, 260);
    const AppState& state = ops.state();
    list1_->addItems(
        FieldCaptionList(CaptionList::FixedImport, state.settings.Country, state.header));
    connect(list1_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { pickField(list1_->row(item)); });
    list2_ = list(this, "List2", 226, 70, 300, 260);
    // Position, caption and width in three columns: the width's column
    // begins past the widest caption, so no caption runs into its width.
    const QFontMetrics metrics = list2_->fontMetrics();
    // All captions of List1 are measured, since any of them can end up in List2. If "000" were 21
    // pixels wide and the widest caption 90, the tab stops would be 33 and 33 + 90 + 16 = 139.
    int widest = 0;
    for (int i = 0; i < list1_->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(list1_->item(i)->text()));
    const int captionAt = metrics.horizontalAdvance(QStringLiteral("000")) + 12;
    list2_->setItemDelegate(new TabStopDelegate({captionAt, captionAt + widest + 16}, 40, list2_));

    label(this, "Label3", QStringLiteral("Number Of Records Imported To Database"), 12, 346, 240);
    label4_ = label(this, "Label4", QStringLiteral("0"), 256, 346, 60);

    QPushButton* ok = button(this, "Command1", QStringLiteral("&Ok"), 320, 340);
    QPushButton* cancel = button(this, "Command2", QStringLiteral("&Cancel"), 430, 340);
    connect(ok, &QPushButton::clicked, this, &ImportFixedDialog::runImport);
    connect(cancel, &QPushButton::clicked, this, &ImportFixedDialog::reject);

    controls_ = {text1_, list1_, list2_, ok, cancel};
    setFixedSize(538, 380);
    centreOnScreen(*this);
}

QStringList ImportFixedDialog::layoutEntries() const {
    QStringList entries;
    for (int i = 0; i < list2_->count(); ++i)
        entries << list2_->item(i)->text();
    return entries;
}

void ImportFixedDialog::pickField(int row) {
    if (row < 0 || row >= list1_->count())
        return;
    AppState& state = ops_.state();
    const QString caption = list1_->item(row)->text();
    for (const QString& entry : layoutEntries()) {
        // The second part of an entry is its caption, so a caption can enter the layout only once,
        // whatever width it was given.
        if (SplitTabFields(entry).second == caption) {
            state.prompter->notify(QStringLiteral("This Has Already Been Selected"));
            return;
        }
    }
    // ReplyFlag carries data both ways: the caption goes in, and the width is read back from it
    // once the dialog closes. An empty reply adds nothing. With two rows already listed, the new
    // one gets position 3.
    state.ReplyFlag = caption;
    FieldLenDialog fieldLen(state, this);
    fieldLen.exec();
    const QString width = state.ReplyFlag;
    if (!width.isEmpty())
        list2_->addItem(FixedLayoutEntry(list2_->count() + 1, caption, width));
}

void ImportFixedDialog::setControlsEnabled(bool enabled) {
    for (QWidget* w : std::as_const(controls_))
        w->setEnabled(enabled);
}

void ImportFixedDialog::reject() {
    if (!running_)
        QDialog::reject();
}

void ImportFixedDialog::runImport() {
    Prompter& prompter = *ops_.state().prompter;
    if (text1_->text().isEmpty()) {
        prompter.notify(QStringLiteral("A Record Length Must Be Entered"));
        text1_->setFocus();
        return;
    }
    FixedLayout layout;
    layout.recordLength = LeadingNumber(text1_->text());
    // A record is at least one character long.
    if (layout.recordLength < 1) {
        prompter.notify(QStringLiteral("The Record Length Must Be Numeric"));
        text1_->clear();
        text1_->setFocus();
        return;
    }
    qint64 sum = 0;
    for (const QString& entry : layoutEntries()) {
        const TabFields parts = SplitTabFields(entry);
        FixedField field{parts.second, LeadingNumber(parts.third)};
        sum += field.width;
        layout.fields << field;
    }
    // Widths 30, 20 and 10 need a record length of exactly 60. With no field picked the sum is 0,
    // which a length of at least 1 cannot match, so an empty layout is refused here too.
    if (sum != layout.recordLength) {
        prompter.notify(QStringLiteral("Field Lengths Must Equal Record Lengths"));
        return;
    }

    // The progress callback lets window events through, so a click on Ok or an Escape could arrive
    // in mid-import. Both guards must be up before it starts.
    running_ = true;
    setControlsEnabled(false);
    const ImportProgress progress = importui::countingProgress(label4_);
    const TextImportResult result = RunFixedImport(ops_, path_, layout, progress);
    // The running count is painted in steps of ten: after 37 records it may still read 30, so the
    // final number is set here.
    label4_->setText(QString::number(result.imported));
    running_ = false;
    accept();
}

} // namespace qb
