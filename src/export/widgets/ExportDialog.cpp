/*
 * Shows the modal export window and drives one export from it. The constructor builds the controls
 * and wires the buttons; ok() gathers path, layout and format into a request, runs ExportData
 * synchronously and uses the outcome to decide whether the dialog stays open. While that call
 * runs, its callbacks draw the progress and let window events through, so the running_ flag keeps
 * a second start or a close from cutting in.
 */
#include "export/widgets/ExportDialog.h"

#include "core/AppState.h"
#include "core/DialogHost.h"
#include "core/EventPacer.h"
#include "core/FileChoice.h"
#include "core/Hourglass.h"
#include "data/FieldCaptions.h"
#include "data/RecordOperations.h"
#include "export/ExportData.h"
#include "widgets/LayoutListEditor.h"
#include "widgets/ProgressStrip.h"
#include "widgets/ScreenCentre.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace qb {

ExportDialog::ExportDialog(RecordOperations& ops, DialogHost& dialogs, QWidget* parent)
    : QDialog(parent), ops_(ops), dialogs_(dialogs) {
    setObjectName(QStringLiteral("Export"));
    setWindowTitle(QStringLiteral("Export Data"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    AppState& state = ops_.state();

    auto* label3 = new QLabel(QStringLiteral("Please enter the full filename including the path "
                                             "in which the exported data is to be written."),
                              this);
    label3->setObjectName(QStringLiteral("Label3"));
    label3->setWordWrap(true);
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    command1_ = new QPushButton(QStringLiteral("&Browse..."), this);
    command1_->setObjectName(QStringLiteral("Command1"));

    editor_ = new LayoutListEditor(
        {QStringLiteral("Command2"), QStringLiteral("Command3"), QStringLiteral("Command4")}, this);
    editor_->setFields(FieldCaptionList(CaptionList::Export, state.settings.Country, state.header));
    // Access keys, one letter each in the dialog: B, A, R, L, D, F, V, S, O, C.
    const std::pair<const char*, QString> editorKeys[] = {
        {"Command2", QStringLiteral("&Add ->")},
        {"Command3", QStringLiteral("<- &Remove")},
        {"Command4", QStringLiteral("Remove A&ll")},
    };
    // The buttons are found by the object names handed to the editor above. The result is used
    // without a null test, so the two sets of names must stay the same.
    for (const auto& [name, caption] : editorKeys)
        editor_->findChild<QPushButton*>(QLatin1String(name))->setText(caption);

    option2_ = new QRadioButton(QStringLiteral("Text &Delimited"), this);
    option2_->setObjectName(QStringLiteral("Option2"));
    option2_->setChecked(true);
    option1_ = new QRadioButton(QStringLiteral("&Fixed Length"), this);
    option1_->setObjectName(QStringLiteral("Option1"));
    option3_ = new QRadioButton(QStringLiteral("&vCard 4.0"), this);
    option3_->setObjectName(QStringLiteral("Option3"));
    option4_ = new QRadioButton(QStringLiteral("Comma &Separated Values with Headings"), this);
    option4_->setObjectName(QStringLiteral("Option4"));
    // The handler looks at both buttons instead of the signal's argument, because switching from
    // one whole-record format to the other fires a signal from each; whichever comes last, the
    // layout editor stays disabled.
    for (QRadioButton* o : {option3_, option4_})
        connect(o, &QRadioButton::toggled, this,
                [this] { editor_->setEnabled(!option3_->isChecked() && !option4_->isChecked()); });
    picture1_ = new ProgressStrip(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    command6_ = new QPushButton(QStringLiteral("&OK"), this);
    command6_->setObjectName(QStringLiteral("Command6"));
    command5_ = new QPushButton(QStringLiteral("&Cancel"), this);
    command5_->setObjectName(QStringLiteral("Command5"));
    // In a QDialog, Enter can press an auto-default button even when the focus is in a line edit.
    // Turning this off keeps Enter in the path field from setting off these three.
    for (QPushButton* b : {command1_, command5_, command6_})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label3, 0, 0, 1, 2);
    grid->addWidget(text1_, 1, 0);
    grid->addWidget(command1_, 1, 1);
    grid->addWidget(editor_, 2, 0, 1, 2);
    auto* options = new QHBoxLayout;
    options->addWidget(option2_);
    options->addWidget(option1_);
    options->addWidget(option3_);
    options->addWidget(option4_);
    options->addStretch();
    grid->addLayout(options, 3, 0, 1, 2);
    grid->addWidget(picture1_, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command6_);
    buttons->addWidget(command5_);
    grid->addLayout(buttons, 5, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(command1_, &QPushButton::clicked, this, &ExportDialog::browse);
    connect(command6_, &QPushButton::clicked, this, &ExportDialog::ok);
    connect(command5_, &QPushButton::clicked, this, &ExportDialog::reject);

    // The dialog takes its final size first, so that centring works with the size that will be
    // shown.
    adjustSize();
    centreOnScreen(*this);
    text1_->setFocus();
}

void ExportDialog::run(RecordOperations& ops, DialogHost& dialogs, QWidget* parent) {
    ExportDialog dialog(ops, dialogs, parent);
    dialog.exec();
}

// Cancel, Esc and the window's close button all arrive here. Closing while events are being
// offered would hide the dialog with ok() still at work.
void ExportDialog::reject() {
    if (running_)
        return; // the export runs to its end
    QDialog::reject();
}

void ExportDialog::browse() {
    QString chosen;
    {
        // The inner block limits the wait pointer to the file choice; `chosen` is declared outside
        // so that it outlives the block.
        Hourglass wait;
        chosen = dialogs_.chooseFile(
            ops_.state(), {QString(), QDir::currentPath(), QStringLiteral("Export Data")});
    }
    // An empty result leaves the path already typed as it was.
    if (!chosen.isEmpty())
        text1_->setText(chosen);
    else
        text1_->setFocus();
}

void ExportDialog::ok() {
    if (running_)
        return;
    ExportRequest request;
    request.path = text1_->text();
    request.layout = editor_->layout();
    // Text Delimited is what remains when none of the other three buttons is checked.
    request.format = option1_->isChecked()   ? ExportFormat::FixedLength
                     : option3_->isChecked() ? ExportFormat::VCard
                     : option4_->isChecked() ? ExportFormat::Csv
                                             : ExportFormat::Delimited;
    // Starting at -1 makes the first call draw even at 0 percent. With 1000 records about ten rows
    // share a percentage, so the strip is redrawn roughly a hundred times instead of a thousand.
    int shown = -1;
    request.progress = [this, &shown](qint64 row, qint64 total) {
        // Drawn when the percentage moves, not for every record.
        const int percent = ProgressStrip::percent(row, total);
        if (percent != shown) {
            shown = percent;
            picture1_->drawPercent(row, total);
        }
    };
    // std::function needs a callable that can be copied; the shared pointer allows that and lets
    // all copies use one pacer for the whole run.
    request.processEvents = [pacer = std::make_shared<EventPacer>()] { pacer->offer(); };

    // The flag is set before any event can be processed. The dialog is enabled again before the
    // outcome is handled, since a disabled widget cannot take the focus.
    running_ = true;
    setEnabled(false);
    const OutputOutcome outcome = ExportData(ops_, request);
    setEnabled(true);
    running_ = false;

    switch (outcome) {
    // These outcomes concern the file name, so the dialog stays open with the path selected, ready
    // to be typed over.
    case OutputOutcome::NoFileName:
    case OutputOutcome::Declined:
    case OutputOutcome::CannotOpen:
        text1_->selectAll();
        text1_->setFocus();
        return;
    case OutputOutcome::NoFields:
        editor_->fieldList()->setFocus();
        return;
    // A failed export closes the dialog just as a finished one does.
    case OutputOutcome::Written:
    case OutputOutcome::Failed:
        accept();
        return;
    }
}

} // namespace qb
