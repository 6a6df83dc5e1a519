/*
 * Edits the CardDAV account in a modal dialog. The constructor fills the boxes from the settings,
 * and save, reached through OK, checks the URL, writes the settings and then stores a typed
 * password. The password travels one way: it is never loaded into its box. As the settings go
 * first, they stay written even when the password cannot be kept.
 */
#include "sync/widgets/CardDavSettingsDialog.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "sync/SyncPassword.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace qb {

CardDavSettingsDialog::CardDavSettingsDialog(AppState& state, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("CardDavSettings"));
    setWindowTitle(QStringLiteral("CardDAV Sync Settings"));
    // The form and the boxes are made without a parent; adding them to the layout of the dialog
    // below hands them over, and the dialog deletes them.
    auto* form = new QFormLayout;
    url_ = new QLineEdit(state.settings.CardDavUrl);
    url_->setObjectName(QStringLiteral("CardDavUrl"));
    url_->setPlaceholderText(QStringLiteral("https://dav.example.org/alice/contacts/"));
    user_ = new QLineEdit(state.settings.CardDavUser);
    user_->setObjectName(QStringLiteral("CardDavUser"));
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("CardDavPassword"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(QStringLiteral("(as kept)"));
    interval_ = new QSpinBox;
    interval_->setObjectName(QStringLiteral("CardDavInterval"));
    // Up to 1440 minutes, one day. The special text replaces the lowest value, so 0 reads "By hand
    // only" and not "0 min".
    interval_->setRange(0, 24 * 60);
    interval_->setSuffix(QStringLiteral(" min"));
    interval_->setSpecialValueText(QStringLiteral("By hand only"));
    // Has to come after setRange: a spin box starts with a range of 0 to 99 and would cut 240 down
    // to 99.
    interval_->setValue(state.settings.CardDavInterval);
    form->addRow(QStringLiteral("Address book &URL:"), url_);
    form->addRow(QStringLiteral("&User name:"), user_);
    form->addRow(QStringLiteral("&Password:"), password_);
    form->addRow(QStringLiteral("Sync &every:"), interval_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    // OK leads to save and not straight to accept, so a bad URL can keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &CardDavSettingsDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

bool CardDavSettingsDialog::run(AppState& state, QWidget* parent) {
    CardDavSettingsDialog dialog(state, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString CardDavSettingsDialog::notKeptText(const QString& why, const QString& file) {
    // Both texts go in with one arg call, so a "%2" inside `why` is not taken for the place of the
    // file name.
    return QStringLiteral("The password could not be kept: %1\nPut it in %2 instead, as the "
                          "file's only line, readable by you alone (chmod 600).")
        .arg(why, file);
}

void CardDavSettingsDialog::save() {
    const QString url = url_->text().trimmed();
    const QUrl parsed(url, QUrl::StrictMode);
    // An empty URL passes, which lets the user remove the account. Otherwise strict parsing, a
    // host and one of the two schemes are required; QUrl gives the scheme in lower case, so
    // "HTTPS" passes too.
    if (!url.isEmpty() &&
        (!parsed.isValid() || parsed.host().isEmpty() ||
         (parsed.scheme() != QLatin1String("https") && parsed.scheme() != QLatin1String("http")))) {
        state_.prompter->notify(BadUrl);
        url_->setFocus();
        return;
    }
    const QString user = user_->text().trimmed();
    state_.settingsStore.write(SettingKey::CardDavUrl | SettingKey::CardDavUser |
                                   SettingKey::CardDavInterval,
                               [&](Settings& s) {
                                   s.CardDavUrl = url;
                                   s.CardDavUser = user;
                                   s.CardDavInterval = interval_->value();
                               });
    // Stored under the same trimmed URL and user name that were just written, since a sync looks
    // the password up by those settings. The password itself is not trimmed.
    if (!password_->text().isEmpty()) {
        QString why;
        if (!StoreSyncPassword(url, user, password_->text(), &why))
            state_.prompter->notify(notKeptText(why, SyncSecretFilePath()));
        password_->clear();
    }
    // Reached even when the password was not kept, so run returns true whenever the settings were
    // written.
    accept();
}

} // namespace qb
