#pragma once

#include <QDialog>

class QLineEdit;
class QSpinBox;

namespace qb {

class AppState;

// "CardDAV Sync Settings": the address book's URL (CardDavUrl), the user
// name (CardDavUser), the password (CardDavPassword, never shown; left empty
// it stays as kept) and the minutes between syncs while the program runs
// (CardDavInterval, 0 for by hand only). "OK" (Ok) writes the first, second
// and last to the settings and keeps a typed password in the desktop's
// secret store, never in the settings file; "Cancel" (Cancel).
class CardDavSettingsDialog : public QDialog {
    Q_OBJECT
public:
    CardDavSettingsDialog(AppState& state, QWidget* parent = nullptr);

    // Shows the dialog modally; true when the settings were written.
    static bool run(AppState& state, QWidget* parent = nullptr);

    static inline const QString BadUrl =
        QStringLiteral("The address book's URL must begin with https:// or http:// and name a "
                       "server.");
    // When the secret store cannot keep the password: `why` the store's
    // problem, `file` the password file to use instead.
    static QString notKeptText(const QString& why, const QString& file);

private:
    void save();

    AppState& state_;
    QLineEdit* url_;
    QLineEdit* user_;
    QLineEdit* password_;
    QSpinBox* interval_;
};

} // namespace qb
