#include "sync/SyncPassword.h"

#include "core/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

// GLib names a member "signals", which Qt's keyword macro would turn into
// an access specifier.
#undef signals
#include <libsecret/secret.h>

namespace qb {

namespace {

const SecretSchema* schema() {
    static const SecretSchema s = {"org.quillbox.CardDav",
                                   SECRET_SCHEMA_NONE,
                                   {{"url", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

// `storing`: the error came from keeping a password in the default keyring,
// where a missing object is that keyring. (gnome-keyring names it with
// "UnknownMethod" on the default alias's path when there is no keyring.)
QString storeProblem(GError* error, bool storing) {
    QString text;
    if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED))
        text = SecretStoreLockedText();
    else if (storing && (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT) ||
                         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
                         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT)))
        text = SecretStoreWithoutKeyringText();
    else
        text = QStringLiteral("The desktop's secret store could not be reached (%1).")
                   .arg(QString::fromUtf8(error->message));
    g_error_free(error);
    return text;
}

// Whether the store holds an item under these attributes that is locked
// (asked without unlocking, so without a prompt).
bool lockedItemStored(const QByteArray& url, const QByteArray& user) {
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    if (!service)
        return false;
    GHashTable* attributes = secret_attributes_build(schema(), "url", url.constData(), "user",
                                                     user.constData(), nullptr);
    GList* items = secret_service_search_sync(service, schema(), attributes, SECRET_SEARCH_ALL,
                                              nullptr, nullptr);
    bool locked = false;
    for (GList* i = items; i; i = i->next)
        locked = locked || secret_item_get_locked(static_cast<SecretItem*>(i->data));
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    return locked;
}

// libsecret keeps one connection to the secret store for the whole program,
// with a session opened by the daemon that answered first and on the bus
// named when it was made. Once that daemon is replaced (the keyring
// restarted, the user logged in anew) every call would fail with "The
// session wrapping the secret does not exist" until the program ends. The
// password is wanted seldom (the settings dialog, each sync), so each use
// connects afresh: to the store on the bus as it is now.
struct FreshConnection {
    ~FreshConnection() { secret_service_disconnect(); }
};

} // namespace

QString SecretStoreLockedText() {
    return QStringLiteral("The desktop's secret store is locked: unlock its keyring (in the "
                          "desktop's passwords program, or by logging in again) and try again.");
}

QString SecretStoreWithoutKeyringText() {
    return QStringLiteral("The desktop's secret store has no default keyring to keep the password "
                          "in: make one in the desktop's passwords program and try again.");
}

QString SyncSecretFilePath() {
    return QFileInfo(settingsFilePath()).absolutePath() + QStringLiteral("/carddav.secret");
}

PasswordLookup ReadSyncSecretFile(const QString& path) {
    PasswordLookup out;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return out;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        out.problem = QStringLiteral("The password file %1 is not a file of your own.").arg(path);
        return out;
    }
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        out.problem = QStringLiteral("The password file %1 may be read by others (mode %2): make "
                                     "it yours alone (chmod 600 %1).")
                          .arg(path)
                          .arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'));
        return out;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.problem = QStringLiteral("The password file %1 could not be read (%2).")
                          .arg(path, file.errorString());
        return out;
    }
    QByteArray line = file.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    out.password = QString::fromUtf8(line);
    return out;
}

PasswordLookup LookUpSyncPassword(const QString& url, const QString& user) {
    const QString path = SyncSecretFilePath();
    if (QFileInfo::exists(path))
        return ReadSyncSecretFile(path);
    PasswordLookup out;
    GError* error = nullptr;
    const QByteArray u = url.toUtf8(), n = user.toUtf8();
    const FreshConnection fresh;
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "url", u.constData(),
                                                "user", n.constData(), nullptr);
    if (error) {
        out.locked = g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED);
        out.problem = storeProblem(error, false);
        return out;
    }
    // Kept, but in a keyring left locked (its unlock prompt dismissed or none
    // could be shown): that is no "not stored".
    if (!secret && lockedItemStored(u, n)) {
        out.locked = true;
        out.problem = SecretStoreLockedText();
        return out;
    }
    if (secret) {
        out.password = QString::fromUtf8(secret);
        secret_password_free(secret);
    }
    return out;
}

bool StoreSyncPassword(const QString& url, const QString& user, const QString& password,
                       QString* problem) {
    GError* error = nullptr;
    const QByteArray u = url.toUtf8(), n = user.toUtf8(), p = password.toUtf8();
    const QByteArray label = "Quillbox CardDAV " + n + " at " + u;
    const FreshConnection fresh;
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                               p.constData(), nullptr, &error, "url", u.constData(), "user",
                               n.constData(), nullptr);
    if (error) {
        if (problem)
            *problem = storeProblem(error, true);
        return false;
    }
    return true;
}

} // namespace qb
