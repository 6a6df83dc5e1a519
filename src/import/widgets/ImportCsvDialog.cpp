/*
 * Shows the headings of a comma separated file beside an editable layout and imports the file by
 * that layout. The constructor previews the file once, and that result fills the heading list, the
 * proposed layout and the warnings about discarded data. From then on the layout lives in editor_,
 * and runImport() reads its captions only when the user confirms. While the import runs, running_
 * and the disabled window keep the dialog from being closed or started a second time.
 */
#include "import/widgets/ImportCsvDialog.h"

#include "core/AppState.h"
#include "data/FieldCaptions.h"
#include "data/LayoutEntries.h"
#include "data/RecordOperations.h"
#include "import/CsvHeadings.h"
#include "import/CsvReader.h"
#include "import/TextImport.h"
#include "import/widgets/ImportDialogParts.h"
#include "widgets/LayoutListEditor.h"
#include "widgets/ScreenCentre.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace qb {

using namespace importui;

ImportCsvDialog::ImportCsvDialog(RecordOperations& ops, const QString& path, QWidget* parent)
    : QDialog(parent), ops_(ops), path_(path) {
    setUpDialog(this, "Import_Csv",
                QStringLiteral("Import From Comma Separated Values With Headings"), false);
    const AppState& state = ops.state();

    const CsvPreview table = PreviewCsvFile(path, 1, true);
    headings_ = table.headings;

    auto* label5 = new QLabel(QStringLiteral("Import Data From"), this);
    label5->setObjectName(QStringLiteral("Label5"));
    auto* label6 = new QLabel(path, this);
    label6->setObjectName(QStringLiteral("Label6"));
    label6->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* label7 = new QLabel(QStringLiteral("Headings Of The File"), this);
    label7->setObjectName(QStringLiteral("Label7"));
    list3_ = new QListWidget(this);
    list3_->setObjectName(QStringLiteral("List3"));
    list3_->setSelectionMode(QAbstractItemView::NoSelection);
    list3_->setMinimumSize(170, 200);
    // Numbers start at 01 for index 0. The number is put in before the heading, so a heading that
    // itself contains "%1" is shown as it stands.
    for (qsizetype i = 0; i < headings_.size(); ++i)
        list3_->addItem(
            QStringLiteral("%1 %2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(headings_[i]));

    editor_ = new LayoutListEditor(
        {QStringLiteral("Command1"), QStringLiteral("Command2"), QStringLiteral("Command3")}, this);
    editor_->setFields(
        FieldCaptionList(CaptionList::DelimitedImport, state.settings.Country, state.header));
    // Several columns may be dropped, so this one caption can stand in the layout more than once.
    editor_->setRepeatableCaption(DiscardFieldCaption);
    // A column with data that is to be discarded says so, whatever the layout
    // becomes.
    const QList<bool> hasData = table.columnHasData;
    // hasData is captured by value because the preview is local to the constructor, while the
    // editor keeps the callback. value() gives false for a position past the last column, so an
    // extra layout entry gets no warning and headings_ is not indexed for it.
    editor_->setEntryWarning([this, hasData](int position, const QString& caption) {
        if (caption != DiscardFieldCaption || !hasData.value(position))
            return QString();
        return QStringLiteral("(") + headings_[position] + QStringLiteral(": Data Discarded)");
    });
    // rows.value(0) is an empty row when the file has headings but no data, so the proposal then
    // rests on the headings alone. Entries are numbered from 1: proposed[0] becomes entry 1.
    QStringList layout;
    const QStringList proposed =
        ProposeCsvCaptions(headings_, table.rows.value(0), state.settings.Country, state.header);
    for (qsizetype i = 0; i < proposed.size(); ++i)
        layout << LayoutEntryText(int(i + 1), proposed[i]);
    editor_->setLayoutEntries(layout);

    auto* label3 = new QLabel(QStringLiteral("Number Of Records Imported"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    label4_ = new QLabel(QStringLiteral("0"), this);
    label4_->setObjectName(QStringLiteral("Label4"));
    // The position 0, 0 does not matter here, as the grid below places both buttons.
    QPushButton* ok = button(this, "Command4", QStringLiteral("&Ok"), 0, 0);
    QPushButton* cancel = button(this, "Command5", QStringLiteral("&Cancel"), 0, 0);
    connect(ok, &QPushButton::clicked, this, &ImportCsvDialog::runImport);
    connect(cancel, &QPushButton::clicked, this, &ImportCsvDialog::reject);

    auto* grid = new QGridLayout(this);
    auto* source = new QHBoxLayout;
    source->addWidget(label5);
    source->addWidget(label6, 1);
    grid->addLayout(source, 0, 0, 1, 2);
    grid->addWidget(label7, 1, 0);
    grid->addWidget(list3_, 2, 0);
    grid->addWidget(editor_, 2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(label3);
    bottom->addWidget(label4_);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    grid->addLayout(bottom, 3, 0, 1, 2);
    // The window keeps the size its contents ask for and cannot be resized. adjustSize() applies
    // that size before centring, which needs the final measurements.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    centreOnScreen(*this);
}

// Escape and "&Cancel" both end up here. The import handles pending events while it works, so a
// close request can arrive in the middle of it and is ignored.
void ImportCsvDialog::reject() {
    if (!running_)
        QDialog::reject();
}

void ImportCsvDialog::runImport() {
    // Both steps come before the import, since its first round of event handling could otherwise
    // deliver another click on "&Ok" or a close.
    running_ = true;
    setEnabled(false);
    const ImportProgress progress = importui::countingProgress(label4_);
    const TextImportResult result = RunCsvImport(ops_, path_, editor_->layoutCaptions(), progress);
    // The running count shows only multiples of ten: with 37 records it stops at 30, and this line
    // sets 37.
    label4_->setText(QString::number(result.imported));
    running_ = false;
    setEnabled(true);
    accept();
}

} // namespace qb
