/*
 * Asks for an output file and its format, then writes the mail-merge file while the dialog stays
 * on screen. The OK handler packs the choices and two callbacks into a request and makes one
 * blocking call, during which the callbacks draw progress and let window events through. A running
 * flag, together with disabling the dialog, keeps those events from starting a second run or
 * closing the window. The outcome decides whether the dialog closes or returns to the path box.
 */
#include "print/widgets/MMergeDialog.h"

#include "core/AppState.h"
#include "core/DialogHost.h"
#include "core/EventPacer.h"
#include "core/FileChoice.h"
#include "core/Hourglass.h"
#include "data/RecordOperations.h"
#include "print/MailMerge.h"
#include "widgets/ProgressStrip.h"
#include "widgets/ScreenCentre.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qb {

MMergeDialog::MMergeDialog(RecordOperations& ops, DialogHost& dialogs, QWidget* parent)
    : QDialog(parent), ops_(ops), dialogs_(dialogs) {
    setObjectName(QStringLiteral("MMerge"));
    setWindowTitle(QStringLiteral("Create A Mailmerge File"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    auto* label1 = new QLabel(QStringLiteral("Output MailMerge Filename"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setMinimumWidth(300);
    // Lets eventFilter see the keys of the path box before the box handles them.
    text1_->installEventFilter(this);
    label1->setBuddy(text1_);
    command3_ = new QPushButton(QStringLiteral("&Browse..."), this);
    command3_->setObjectName(QStringLiteral("Command3"));
    option1_ = new QRadioButton(QStringLiteral("Word For Windows"), this);
    option1_->setObjectName(QStringLiteral("Option1"));
    option1_->setChecked(true);
    option2_ = new QRadioButton(QStringLiteral("Word Perfect/Comma Delimited"), this);
    option2_->setObjectName(QStringLiteral("Option2"));
    picture1_ = new ProgressStrip(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    command1_ = new QPushButton(QStringLiteral("&Ok"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command2_ = new QPushButton(QStringLiteral("&Cancel"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    // Without this, Qt could treat one of the buttons as the default and press it on Enter.
    for (QPushButton* b : {command1_, command2_, command3_})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label1, 0, 0, 1, 2);
    grid->addWidget(text1_, 1, 0);
    grid->addWidget(command3_, 1, 1);
    auto* options = new QHBoxLayout;
    options->addWidget(option1_);
    options->addWidget(option2_);
    options->addStretch();
    grid->addLayout(options, 2, 0, 1, 2);
    grid->addWidget(picture1_, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command1_);
    buttons->addWidget(command2_);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // The layout fixes the window at its preferred size. The size is then applied before centring,
    // which needs the final measurements.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(command3_, &QPushButton::clicked, this, &MMergeDialog::browse);
    connect(command1_, &QPushButton::clicked, this, &MMergeDialog::ok);
    connect(command2_, &QPushButton::clicked, this, &MMergeDialog::reject);

    adjustSize();
    centreOnScreen(*this);
    text1_->setFocus();
}

void MMergeDialog::run(RecordOperations& ops, DialogHost& dialogs, QWidget* parent) {
    // The dialog lives on the stack for the length of exec(), so the references it keeps must last
    // only until this call returns.
    MMergeDialog dialog(ops, dialogs, parent);
    dialog.exec();
}

// Cancel, Escape and the window's close button all come through here, so this one test holds the
// dialog open during a run.
void MMergeDialog::reject() {
    if (running_)
        return; // the file is being written; it ends by itself
    QDialog::reject();
}

bool MMergeDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text1_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            command1_->click();
            // The key counts as handled, so QDialog does not act on the same Enter again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MMergeDialog::browse() {
    QString chosen;
    {
        // The inner braces end the wait cursor as soon as the file choice returns.
        Hourglass wait;
        chosen = dialogs_.chooseFile(ops_.state(), {QString(), QDir::currentPath(),
                                                    QStringLiteral("Select Mailmerge File")});
    }
    // A cancelled choice leaves the typed path as it was and only gives the box the focus.
    if (!chosen.isEmpty())
        text1_->setText(chosen);
    else
        text1_->setFocus();
}

void MMergeDialog::ok() {
    // Guards against a second start from an event that is let through during the run.
    if (running_)
        return;
    MailMergeRequest request;
    request.path = text1_->text();
    request.style =
        option1_->isChecked() ? MailMergeStyle::WordForWindows : MailMergeStyle::CommaDelimited;
    // No percentage equals -1, so the first report is drawn even at 0.
    int shown = -1;
    // Holds `shown` by reference, which works because the request is used only within this
    // function. Ten records in a row with the same percentage cause a single draw.
    request.progress = [this, &shown](qint64 written, qint64 total) {
        // Drawn when the percentage moves, not for every record.
        const int percent = ProgressStrip::percent(written, total);
        if (percent != shown) {
            shown = percent;
            picture1_->drawPercent(written, total);
        }
    };
    // The pacer sits behind a shared pointer, so that copies of the callback use the same one and
    // its state carries on from call to call.
    request.processEvents = [pacer = std::make_shared<EventPacer>()] { pacer->offer(); };

    running_ = true;
    // Disabling the dialog blocks clicks and keys, while `running_` covers closing, which reject()
    // checks for itself.
    setEnabled(false);
    const OutputOutcome outcome = CreateMailMergeFile(ops_, request);
    // Enabled again before the outcome is handled, as a disabled path box could not take the
    // focus.
    setEnabled(true);
    running_ = false;

    switch (outcome) {
    case OutputOutcome::NoFileName:
    case OutputOutcome::Declined:
    case OutputOutcome::CannotOpen:
    case OutputOutcome::NoFields: // not given by a mail merge
        // The run ended without writing, so the dialog stays open with the path selected, ready to
        // be typed over.
        text1_->selectAll();
        text1_->setFocus();
        return;
    case OutputOutcome::Written:
    case OutputOutcome::Failed:
        // A failed write closes the dialog just as a finished one does.
        accept();
        return;
    }
}

} // namespace qb
