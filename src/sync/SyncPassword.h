#pragma once

#include <QString>
#include <optional>

namespace qb {

// Where the CardDAV password is kept: never in the settings file, but in a
// file only the user may read, or in the desktop's secret store (the Secret
// Service on the session bus, through libsecret), under the address book's
// URL and the user name.

// $XDG_CONFIG_HOME/quillbox/carddav.secret, beside the settings file.
QString SyncSecretFilePath();

struct PasswordLookup {
    std::optional<QString> password;
    QString problem;     // why there is none, for the user ("" when simply not stored)
    bool locked = false; // kept in the secret store, but its keyring is locked
};

// What the user is told when the secret store's keyring is locked, and when
// it has no default keyring to keep a password in.
QString SecretStoreLockedText();
QString SecretStoreWithoutKeyringText();

// The password in `path`: its first line. Refused, with the problem named,
// when the file is not a regular file of this user's or its group or others
// may read or write it. No password and no problem when there is no file.
PasswordLookup ReadSyncSecretFile(const QString& path);

// The password of `user` at `url`: from the secret file when there is one,
// else from the secret store.
PasswordLookup LookUpSyncPassword(const QString& url, const QString& user);

// Keeps the password in the secret store; false, with the problem named,
// when there is no store to keep it in.
bool StoreSyncPassword(const QString& url, const QString& user, const QString& password,
                       QString* problem);

} // namespace qb
