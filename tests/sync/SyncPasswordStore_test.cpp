#include "support/SecretServiceEnv.h"
#include "sync/SyncPassword.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDirIterator>
#include <QFile>

namespace qb::test {

namespace {

const QString bookUrl = QStringLiteral("https://dav.example.org/ann/book/");

// The items the Secret Service holds under exactly these attributes.
QList<QDBusObjectPath> itemsWith(const QMap<QString, QString>& attributes) {
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(attributes);
    const QDBusMessage found = QDBusConnection::sessionBus().call(search);
    if (found.type() != QDBusMessage::ReplyMessage)
        return {};
    // (unlocked items, locked items)
    return qdbus_cast<QList<QDBusObjectPath>>(found.arguments().value(0)) +
           qdbus_cast<QList<QDBusObjectPath>>(found.arguments().value(1));
}

using SyncPasswordStore = SecretServiceEnv;

TEST_F(SyncPasswordStore, StoredAsTheSettingsDialogDoesItIsReadBackForASync) {
    ASSERT_EQ(startService(true).toStdString(), "");
    QString problem;
    ASSERT_TRUE(
        StoreSyncPassword(bookUrl, QStringLiteral("ann"), QStringLiteral("Pa ss:wörd"), &problem))
        << problem.toStdString();
    EXPECT_EQ(problem, QString());

    const PasswordLookup found = LookUpSyncPassword(bookUrl, QStringLiteral("ann"));
    ASSERT_TRUE(found.password.has_value()) << found.problem.toStdString();
    EXPECT_EQ(*found.password, QStringLiteral("Pa ss:wörd"));
    EXPECT_EQ(found.problem, QString());

    // Kept under the program's schema, the URL and the user, so other
    // programs' tools (seahorse, secret-tool) find it by them.
    EXPECT_EQ(itemsWith({{QStringLiteral("xdg:schema"), QStringLiteral("org.quillbox.CardDav")},
                         {QStringLiteral("url"), bookUrl},
                         {QStringLiteral("user"), QStringLiteral("ann")}})
                  .size(),
              1);

    // Changed in the dialog: the new one replaces it, no second item.
    ASSERT_TRUE(
        StoreSyncPassword(bookUrl, QStringLiteral("ann"), QStringLiteral("new one"), &problem))
        << problem.toStdString();
    EXPECT_EQ(LookUpSyncPassword(bookUrl, QStringLiteral("ann")).password,
              std::optional<QString>(QStringLiteral("new one")));
    EXPECT_EQ(itemsWith({{QStringLiteral("url"), bookUrl}}).size(), 1);
}

TEST_F(SyncPasswordStore, EachAccountAndAddressBookKeepsItsOwn) {
    ASSERT_EQ(startService(true).toStdString(), "");
    const QString otherBook = QStringLiteral("https://dav.example.org/ann/work/");
    const struct {
        QString url, user, password;
    } accounts[] = {{bookUrl, QStringLiteral("ann"), QStringLiteral("ann's")},
                    {bookUrl, QStringLiteral("bob"), QStringLiteral("bob's")},
                    {otherBook, QStringLiteral("ann"), QStringLiteral("ann's at work")}};
    for (const auto& a : accounts) {
        QString problem;
        ASSERT_TRUE(StoreSyncPassword(a.url, a.user, a.password, &problem))
            << problem.toStdString();
    }
    for (const auto& a : accounts) {
        const PasswordLookup found = LookUpSyncPassword(a.url, a.user);
        EXPECT_EQ(found.password, std::optional<QString>(a.password)) << a.user.toStdString();
    }
    // Nothing kept for bob at the other book, and that is no problem.
    const PasswordLookup none = LookUpSyncPassword(otherBook, QStringLiteral("bob"));
    EXPECT_FALSE(none.password.has_value());
    EXPECT_EQ(none.problem, QString());
    // A URL differing only by its trailing slash is another book.
    EXPECT_FALSE(LookUpSyncPassword(QStringLiteral("https://dav.example.org/ann/book"),
                                    QStringLiteral("ann"))
                     .password.has_value());
}

TEST_F(SyncPasswordStore, ThePasswordIsInNoFileInPlainText) {
    ASSERT_EQ(startService(true).toStdString(), "");
    const QByteArray password = "Never-In-A-File-7781";
    QString problem;
    ASSERT_TRUE(
        StoreSyncPassword(bookUrl, QStringLiteral("ann"), QString::fromLatin1(password), &problem))
        << problem.toStdString();
    ASSERT_TRUE(LookUpSyncPassword(bookUrl, QStringLiteral("ann")).password.has_value());

    // Neither in the config folder (Quillbox.ini, the secret file's place)
    // nor anywhere else in the test's folder, the keyrings included.
    EXPECT_FALSE(QFile::exists(SyncSecretFilePath()));
    int files = 0;
    QDirIterator it(root(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        ++files;
        EXPECT_FALSE(f.readAll().contains(password)) << f.fileName().toStdString();
    }
    EXPECT_GT(files, 0); // the keyring was written there, so the look was real
    EXPECT_TRUE(QFile::exists(keyringsDir() + QStringLiteral("/login.keyring")));
}

TEST_F(SyncPasswordStore, ALockedKeyringIsToldAsLockedNotAsNoPassword) {
    ASSERT_EQ(startService(true).toStdString(), "");
    QString problem;
    ASSERT_TRUE(StoreSyncPassword(bookUrl, QStringLiteral("ann"), QStringLiteral("kept"), &problem))
        << problem.toStdString();
    ASSERT_TRUE(lockAll());
    // No screen here for the keyring's unlock prompt: it fails at once.
    const PasswordLookup found = LookUpSyncPassword(bookUrl, QStringLiteral("ann"));
    EXPECT_FALSE(found.password.has_value());
    EXPECT_TRUE(found.locked);
    EXPECT_EQ(found.problem.toStdString(),
              "The desktop's secret store is locked: unlock its keyring (in the desktop's "
              "passwords program, or by logging in again) and try again.");
    // Another account's missing password is still simply not stored.
    const PasswordLookup other = LookUpSyncPassword(bookUrl, QStringLiteral("bob"));
    EXPECT_FALSE(other.password.has_value());
    EXPECT_FALSE(other.locked);
    EXPECT_EQ(other.problem, QString());

    EXPECT_FALSE(
        StoreSyncPassword(bookUrl, QStringLiteral("ann"), QStringLiteral("new"), &problem));
    EXPECT_EQ(problem.toStdString(), SecretStoreLockedText().toStdString());
}

TEST_F(SyncPasswordStore, NoKeyringToKeepItInIsToldSo) {
    // A first start without --unlock makes no login keyring: no default
    // collection at all.
    ASSERT_EQ(startService(false).toStdString(), "");
    const PasswordLookup found = LookUpSyncPassword(bookUrl, QStringLiteral("ann"));
    EXPECT_FALSE(found.password.has_value());
    EXPECT_FALSE(found.locked);
    EXPECT_EQ(found.problem, QString());

    QString problem;
    EXPECT_FALSE(
        StoreSyncPassword(bookUrl, QStringLiteral("ann"), QStringLiteral("new"), &problem));
    EXPECT_EQ(problem.toStdString(),
              "The desktop's secret store has no default keyring to keep the password in: make "
              "one in the desktop's passwords program and try again.");
    EXPECT_FALSE(QFile::exists(SyncSecretFilePath()));
}

} // namespace

} // namespace qb::test
