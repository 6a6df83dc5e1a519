/*
 * Shows the existing record locks under a warning and clears them once the user confirms. The
 * constructor builds the widgets and fills the list from lines the caller has already gathered, so
 * nothing is read from the database for display. The confirm button leads to okClicked, which
 * hands the stored RecordOperations reference to ClearAllLocks and then closes the dialog;
 * cancelling goes straight to reject. run keeps the dialog on the stack while exec runs, so the
 * reference must stay valid for that long.
 */
#include "maintenance/widgets/LocksClearDialog.h"

#include "core/Twips.h"
#include "maintenance/ClearAllLocks.h"
#include "widgets/ScreenCentre.h"
#include "widgets/TabStopDelegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

namespace {

constexpr int DialogWidth = twipsToPixels(6000);
constexpr int DialogHeight = twipsToPixels(5200);

} // namespace

LocksClearDialog::LocksClearDialog(RecordOperations& ops, const QStringList& lockLines,
                                   QWidget* parent)
    : QDialog(parent), ops_(ops) {
    setObjectName(QStringLiteral("Locks_Clear"));
    setWindowTitle(QStringLiteral("Clear Quillbox Lock(s)"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    QFont bold = f;
    bold.setBold(true);

    // Word wrap is needed because the dialog has a fixed width and the warning texts are longer
    // than one line.
    auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(true);
        return l;
    };
    QLabel* label1 = label(
        "Label1",
        QStringLiteral("This process will clear all Quillbox record locks and should only be used "
                       "if a record has been locked and the lock has not been released. This is "
                       "caused by a machine or power failure after starting to edit a record but "
                       "prior to saving it."));
    QLabel* label2 = label(
        "Label2",
        QStringLiteral("Please ensure that no other users are editing data before running this "
                       "process."));
    label2->setFont(bold);
    QLabel* label3 = label("Label3", QStringLiteral("The following locks exist in the database"));

    list1_ = new QListWidget(this);
    list1_->setObjectName(QStringLiteral("List1"));
    list1_->setFont(bold);
    // The delegate is given the list as its parent because setItemDelegate takes no ownership; the
    // list then deletes it.
    list1_->setItemDelegate(new TabStopDelegate(twipsToPixels(1800), list1_));
    list1_->addItems(lockLines);

    auto* command1 = new QPushButton(QStringLiteral("&Ok"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    auto* command2 = new QPushButton(QStringLiteral("&Cancel"), this);
    command2->setObjectName(QStringLiteral("Command2"));
    // Cancel is the default button, so Enter pressed in the list does not start the clearing.
    command2->setDefault(true);
    connect(command1, &QPushButton::clicked, this, &LocksClearDialog::okClicked);
    connect(command2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command1);
    buttons->addWidget(command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addWidget(label2);
    layout->addWidget(label3);
    layout->addWidget(list1_, 1);
    layout->addLayout(buttons);
    setFixedSize(DialogWidth, DialogHeight);

    centreOnScreen(*this);
}

void LocksClearDialog::run(RecordOperations& ops, const QStringList& lockLines, QWidget* parent) {
    LocksClearDialog dialog(ops, lockLines, parent);
    dialog.exec();
}

void LocksClearDialog::okClicked() {
    // The dialog is disabled while the locks are cleared, so a second click cannot start the
    // clearing again.
    setEnabled(false);
    ClearAllLocks(ops_);
    setEnabled(true);
    accept();
}

} // namespace qb
