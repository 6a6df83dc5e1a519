/*
 * Asks for the address of a server database and hands it back; the copying itself is not done
 * here. run() shows the dialog and returns the address once copyClicked has accepted it. The check
 * and the result both go through address(), so the text checked is the text returned.
 */
#include "maintenance/widgets/ServerAddressDialog.h"

#include "core/AppState.h"
#include "maintenance/MoveAddressBook.h"
#include "widgets/ScreenCentre.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

ServerAddressDialog::ServerAddressDialog(AppState& state, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("Server_Address"));
    setWindowTitle(QStringLiteral("Copy To Server"));
    // CustomizeWindowHint turns off the default title bar hints, so those wanted, the title and
    // the close button, are named one by one.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    auto* label1 = new QLabel(
        QStringLiteral("The address book is copied into the database named here, which must not "
                       "hold one yet. The password comes from ~/.pgpass, never from the "
                       "address."),
        this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setWordWrap(true);
    auto* label2 = new QLabel(QStringLiteral("Server &address:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setPlaceholderText(QStringLiteral("postgresql://server/quillbox"));
    // Makes the "&a" in the label's caption a shortcut that moves the focus to the address field.
    label2->setBuddy(text1_);

    auto* command1 = new QPushButton(QStringLiteral("C&opy"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setDefault(true);
    auto* command2 = new QPushButton(QStringLiteral("&Cancel"), this);
    command2->setObjectName(QStringLiteral("Command2"));
    connect(command1, &QPushButton::clicked, this, &ServerAddressDialog::copyClicked);
    connect(command2, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(label2);
    row->addWidget(text1_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command1);
    buttons->addWidget(command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addLayout(row);
    layout->addLayout(buttons);
    // Room for about 60 characters in the dialog's own font: with an "x" 7 pixels wide, 420
    // pixels.
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);

    text1_->setFocus(Qt::OtherFocusReason);
    centreOnScreen(*this);
}

// Closing the window counts as cancelling, since anything but Accepted gives "".
QString ServerAddressDialog::run(AppState& state, QWidget* parent) {
    ServerAddressDialog dialog(state, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.address() : QString();
}

// Blanks around a pasted address are dropped here, for the check as well as for the caller.
QString ServerAddressDialog::address() const {
    return text1_->text().trimmed();
}

// An empty problem text means the address is acceptable. Otherwise the dialog stays open with the
// whole address selected, so that typing replaces it.
void ServerAddressDialog::copyClicked() {
    const QString problem = serverAddressProblem(address());
    if (!problem.isEmpty()) {
        state_.prompter->notify(problem);
        text1_->setFocus(Qt::OtherFocusReason);
        text1_->selectAll();
        return;
    }
    accept();
}

} // namespace qb
