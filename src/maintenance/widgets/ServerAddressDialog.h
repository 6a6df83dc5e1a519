#pragma once

#include <QDialog>

class QLineEdit;

namespace qb {

class AppState;

// The "Copy To Server" dialog (Server_Address): the user types the address
// of the server's database (Text1, e.g. postgresql://server/quillbox). "&Copy"
// (Command1, also Enter) takes it unless the engine refuses it (no
// postgresql:// address, not valid, a password in it): the engine's reason is
// told through the prompter and the dialog stays open on the address.
// "&Cancel" (Command2, Escape) takes nothing.
class ServerAddressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServerAddressDialog(AppState& state, QWidget* parent = nullptr);

    // Shows the dialog modally: the address taken, "" when cancelled.
    static QString run(AppState& state, QWidget* parent = nullptr);

    QString address() const;

private:
    void copyClicked();

    AppState& state_;
    QLineEdit* text1_ = nullptr;
};

} // namespace qb
