/*
 * The form gathers the choices for a report and turns them into a ReportRequest for RunReport.
 * Both lists hold plain captions; the Selected Fields list alone decides the columns and their
 * order, and each caption is resolved against the database header when a width or column is
 * needed. Every change to that list ends in refreshWidth(), which keeps the displayed width in
 * step. A run uses the form once: it is disabled, shows progress while the report is compiled, and
 * then closes.
 */
#include "print/widgets/ReportDialog.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/FieldCaptions.h"
#include "data/RecordOperations.h"
#include "print/PagedPrinting.h"
#include "print/RecordPrintout.h"
#include "print/ReportColumns.h"
#include "print/ReportRun.h"
#include "widgets/ProgressStrip.h"
#include "widgets/ScreenCentre.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qb {

// Only a reference to ops is kept, so it must outlive the dialog.
ReportDialog::ReportDialog(RecordOperations& ops, QWidget* parent) : QDialog(parent), ops_(ops) {
    Hourglass hourglass;
    AppState& state = ops_.state();
    setObjectName(QStringLiteral("Report"));
    setWindowTitle(QStringLiteral("Report Generator"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    // The boxes begin right of the wider of the two captions before them.
    auto* headingLabel = new QLabel(QStringLiteral("Report Heading"), this);
    auto* sortLabel = new QLabel(QStringLiteral("Report Sort Sequence"), this);
    const int captionWidth =
        std::max(headingLabel->sizeHint().width(), sortLabel->sizeHint().width());
    // Captions 100 wide would put the boxes at 120, so the minimum of 140 applies; captions 150
    // wide put them at 170.
    const int boxLeft = std::max(140, 12 + captionWidth + 8);
    headingLabel->setGeometry(12, 12, captionWidth, 20);
    sortLabel->setGeometry(12, 44, captionWidth, 20);
    text2_ = new QLineEdit(this);
    text2_->setObjectName(QStringLiteral("Text2"));
    text2_->setMaxLength(40);
    // The width is worked out from a fixed right edge at 470, so a box that starts further right
    // gets narrower and does not run out of the form.
    text2_->setGeometry(boxLeft, 10, 470 - boxLeft, 24);
    headingLabel->setBuddy(text2_);

    combo1_ = new QComboBox(this);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setEditable(true);
    // The user may type a sort field of their own; NoInsert keeps Enter from adding that text to
    // the choices.
    combo1_->setInsertPolicy(QComboBox::NoInsert);
    combo1_->setGeometry(boxLeft, 42, 200, 24);
    sortLabel->setBuddy(combo1_);

    check1_ = new QCheckBox(QStringLiteral("Double Space"), this);
    check1_->setObjectName(QStringLiteral("Check1"));
    // The right edge is 508, the same as that of the Selected Fields frame (318 + 190).
    check1_->setGeometry(boxLeft + 216, 42, 508 - (boxLeft + 216), 24);

    // The frames cover 12 to 202 and 318 to 508; the gap between them holds the three buttons,
    // which reach from 210 to 310.
    auto listFrame = [this](const QString& title, const char* name, int left) {
        auto* frame = new QGroupBox(title, this);
        frame->setGeometry(left, 76, 190, 250);
        auto* list = new QListWidget(frame);
        list->setObjectName(QLatin1String(name));
        // Each click switches one entry on or off, so several fields can be moved with one press
        // of a button.
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        auto* layout = new QVBoxLayout(frame);
        layout->addWidget(list);
        return list;
    };
    list1_ = listFrame(QStringLiteral("Available Fields"), "List1", 12);
    list2_ = listFrame(QStringLiteral("Selected Fields"), "List2", 318);

    auto button = [this](const char* name, const QString& caption, int left, int top) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, top, 100, 28);
        // In a QDialog push buttons are auto-default, and Enter in the heading box would otherwise
        // press one of them.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* command6 = button("Command6", QStringLiteral("&Add ->"), 210, 130);
    QPushButton* command7 = button("Command7", QStringLiteral("<- R&emove"), 210, 170);
    QPushButton* command8 = button("Command8", QStringLiteral("Re&move All"), 210, 210);
    connect(command6, &QPushButton::clicked, this, &ReportDialog::addSelected);
    connect(command7, &QPushButton::clicked, this, &ReportDialog::removeSelected);
    connect(command8, &QPushButton::clicked, this, &ReportDialog::removeAll);
    connect(list1_, &QListWidget::itemDoubleClicked, this, &ReportDialog::addSelected);

    auto* widthLabel = new QLabel(QStringLiteral("Report Width"), this);
    widthLabel->setGeometry(318, 334, 100, 22);
    text3_ = new QLineEdit(QStringLiteral("0"), this);
    text3_->setObjectName(QStringLiteral("Text3"));
    // Disabled because it only displays a result: refreshWidth() writes it.
    text3_->setEnabled(false);
    text3_->setGeometry(420, 332, 88, 24);

    // The output format has a line of its own: a long font name fits.
    label4_ = new QLabel(this);
    label4_->setObjectName(QStringLiteral("Label4"));
    label4_->setGeometry(12, 362, 496, 22);

    picture1_ = new ProgressStrip(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setGeometry(12, 390, 496, 22);

    QPushButton* command3 = button("Command3", QStringLiteral("&Cancel"), 300, 422);
    QPushButton* command5 = button("Command5", QStringLiteral("&Run Report"), 408, 422);
    connect(command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(command5, &QPushButton::clicked, this, &ReportDialog::runReport);

    // The controls are placed at fixed coordinates without a layout for the form, so a resized
    // window would not rearrange them.
    setFixedSize(520, 462);
    centreOnScreen(*this);

    list1_->addItems(FieldCaptionList(CaptionList::Report, state.settings.Country, state.header));
    combo1_->addItems(
        FieldCaptionList(CaptionList::ReportSort, state.settings.Country, state.header));
    // In an editable box this sets the text even if the list has no such entry.
    combo1_->setCurrentText(QStringLiteral("Surname"));

    const PrinterSetting pc = parsePrinterSetting(state.settings.PrinterCharacteristics);
    // The three values go into one arg() call, which replaces all the markers in a single pass; a
    // "%2" inside a font name would stay as it is.
    label4_->setText(QStringLiteral("Output Format : %1 (%2 point) %3")
                         .arg(pc.fontName, QString::number(pc.fontSize), pc.orientationWord));
    text2_->setFocus();
}

void ReportDialog::run(RecordOperations& ops, QWidget* parent) {
    ReportDialog dialog(ops, parent);
    dialog.exec();
}

// New entries go to the end of the selected list in the order of the available list, not in the
// order they were clicked.
void ReportDialog::addSelected() {
    for (int i = 0; i < list1_->count(); ++i) {
        QListWidgetItem* item = list1_->item(i);
        if (!item->isSelected())
            continue;
        // A field already selected is not added again, but its mark is still cleared below.
        if (list2_->findItems(item->text(), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
            list2_->addItem(item->text());
        item->setSelected(false);
    }
    refreshWidth();
}

void ReportDialog::removeSelected() {
    // The index moves on only when the row stays. With rows 0 and 1 marked, removing row 0 brings
    // the old row 1 to index 0, where the next pass finds it.
    for (int i = 0; i < list2_->count();) {
        QListWidgetItem* item = list2_->item(i);
        // An entry without text ends the pass, and the rows after it are left alone.
        if (item->text().isEmpty())
            break;
        if (item->isSelected())
            delete list2_->takeItem(i);
        else
            ++i;
    }
    refreshWidth();
}

void ReportDialog::removeAll() {
    list2_->clear();
    refreshWidth();
}

// An empty list gives 0, which matches the text the width box starts with.
int ReportDialog::reportWidth() const {
    int width = 0;
    for (int i = 0; i < list2_->count(); ++i)
        width += reportDisplayWidth(list2_->item(i)->text(), ops_.state().header);
    return width;
}

void ReportDialog::refreshWidth() {
    text3_->setText(QString::number(reportWidth()));
}

void ReportDialog::runReport() {
    AppState& state = ops_.state();
    // With no records there is nothing to print: the user is told, and the form closes without
    // opening a print surface.
    if (state.header.Record_Count == 0) {
        state.prompter->notify(QStringLiteral("There Are No Records Within The Database"));
        accept();
        return;
    }
    ReportRequest request;
    // The columns follow the order of the list, one for each caption.
    for (int i = 0; i < list2_->count(); ++i)
        request.columns << reportColumnForCaption(list2_->item(i)->text(), state.header);
    request.heading = text2_->text();
    request.sortField = reportSortField(combo1_->currentText(), state.header);
    request.doubleSpacing = check1_->isChecked();
    // The callback uses the dialog itself, so it may only be called while the dialog exists; here
    // the request is a local of this method.
    request.progress = [this](qint64 done, qint64 total) {
        // Once the form is hidden there is no strip to draw.
        if (!isVisible())
            return;
        DrawProgressStrip(*picture1_, QStringLiteral("Compiling Report ("), done, total);
        // Lets the strip repaint during the run, which otherwise keeps the event loop waiting. It
        // delivers other waiting events too.
        QCoreApplication::processEvents();
    };
    // Since the progress callback processes events, an enabled form could take a second press of
    // Run Report in the middle of a run.
    setEnabled(false);
    // The function that opens a surface may be unset; the user then gets a message instead of a
    // report.
    if (state.openPrintSurface) {
        std::unique_ptr<PrintSurface> surface = state.openPrintSurface(QStringLiteral("Report"));
        RunReport(ops_, *surface, request);
    } else {
        state.prompter->notify(UnableToPrint);
    }
    // The form is not enabled again: run() builds a new one each time.
    accept();
}

} // namespace qb
