// Special > "CardDAV Sync" and "CardDAV Sync Settings..." in the real main
// window, against a Radicale server on 127.0.0.1.
#include "core/IniFile.h"
#include "support/ModalDriver.h"
#include "support/RadicaleServer.h"
#include "support/SecretServiceEnv.h"
#include "sync/DavClient.h"
#include "sync/DavXml.h"
#include "sync/SyncPassword.h"
#include "sync/widgets/CardDavSettingsDialog.h"
#include "sync/widgets/CardDavSyncCommand.h"
#include "ui/main/MainWindowFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace qb::test {
namespace {

using bench::RadicaleServer;

// Joins the window's two CardDAV signals to the real command and dialog, so tests drive them
// through menu items. The server is not started in SetUp: a test that needs one calls
// startServer() itself.
class CardDavCommandTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, and the window may
        // then not exist to connect to.
        if (HasFatalFailure())
            return;
        // Wired as the program wires it.
        QObject::connect(window.get(), &MainWindow::cardDavSyncRequested, window.get(),
                         [this](bool byHand, bool* changed) {
                             // The optional is empty when the run gave no report, so it is tested
                             // before received is read. A run that only sent records also leaves
                             // *changed false: after "Sent: 2. Received: 0." it is false, after
                             // "Received: 1." it is true.
                             const std::optional<SyncReport> r =
                                 CardDavSyncCommand::run(state, window.get(),
                                                         byHand ? CardDavSyncCommand::Start::ByHand
                                                                : CardDavSyncCommand::Start::Timed);
                             *changed = r && r->received > 0;
                         });
        QObject::connect(window.get(), &MainWindow::cardDavSettingsRequested, window.get(),
                         [this] { CardDavSettingsDialog::run(state, window.get()); });
    }
    // Replaces any earlier file, so a test can call it again with another mode. The newline ends
    // the password's line and is not part of the password.
    void writeSecret(const QByteArray& password, mode_t mode) {
        QDir().mkpath(QFileInfo(SyncSecretFilePath()).absolutePath());
        QFile f(SyncSecretFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(password + '\n');
        f.close();
        ::chmod(QFile::encodeName(SyncSecretFilePath()).constData(), mode);
    }
    // False means only that Radicale is not installed, and the caller then skips its test. A
    // server that is installed but fails to start is recorded as a test failure, and the result is
    // still true.
    bool startServer() {
        if (!RadicaleServer::installed())
            return false;
        server = std::make_unique<RadicaleServer>(root() + QStringLiteral("/radicale"));
        EXPECT_TRUE(server->start()) << server->why().toStdString();
        EXPECT_TRUE(server->makeBook()) << server->why().toStdString();
        // Sets the address and user but no password; each test supplies that in its own way, by
        // file or by the settings dialog.
        state.settingsStore.setInMemory([this](Settings& s) {
            s.CardDavUrl = server->bookUrl().toString();
            s.CardDavUser = QString::fromLatin1(RadicaleServer::User);
        });
        return true;
    }
    void TearDown() override {
        // The base closes the window and the database first, so the server outlives the window
        // whose commands talk to it.
        MainWindowTest::TearDown();
        server.reset();
    }
    std::unique_ptr<RadicaleServer> server;
};

TEST_F(CardDavCommandTest, WithoutAnAddressBookTheCommandSaysWhereToSetIt) {
    trigger("Specialmenu_carddav");
    // Comparing the whole list also proves that no second message followed.
    EXPECT_EQ(prompter.texts(), QStringList{CardDavSyncCommand::NoAccount});
}

TEST_F(CardDavCommandTest, SyncByHandReportsAndShowsWhatCameFromTheServer) {
    if (!startServer())
        GTEST_SKIP() << "radicale is not installed (apt-get install radicale)";
    // The number is kept to find this record again after the server's copy has changed. Both
    // records are new to the server, which is why the first successful sync reports "Sent: 2".
    const int adams = addRecord(QStringLiteral("Adams"), QStringLiteral("Ann"));
    addRecord(QStringLiteral("Brown"), QStringLiteral("Bob"));

    // No password kept yet: where to put it.
    prompter.messages.clear();
    trigger("Specialmenu_carddav");
    ASSERT_EQ(prompter.messages.size(), 1);
    // (With no secret store on the test's bus, why it had none follows.)
    EXPECT_TRUE(prompter.lastText().startsWith(
        CardDavSyncCommand::noPasswordText(QString::fromLatin1(RadicaleServer::User),
                                           server->bookUrl().toString(), SyncSecretFilePath())))
        << prompter.lastText().toStdString();

    // A password file others may read is refused.
    writeSecret(RadicaleServer::Password, 0644);
    trigger("Specialmenu_carddav");
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("The password file ")))
        << prompter.lastText().toStdString();
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("may be read by others")));

    // Same password and path as in the refused attempt; only the mode differs, so the mode alone
    // decides whether the sync goes ahead.
    writeSecret(RadicaleServer::Password, 0600);
    prompter.messages.clear();
    trigger("Specialmenu_carddav");
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("CardDAV sync finished.\nSent: 2. Received: 0. Deleted here: 0. "
                             "Deleted on the server: 0.\nConflicts: 0. Errors: 0."));

    // Another client changes Adams: the card shows it after the next sync.
    DavClient other(server->bookUrl(), QString::fromLatin1(RadicaleServer::User),
                    QString::fromLatin1(RadicaleServer::Password));
    const DavReply listing =
        other.send("PROPFIND", server->bookUrl(), EtagPropfindBody(), {{"Depth", "1"}});
    QString adamsPath;
    // The test does not know under which path the sync stored the card, so it fetches the listed
    // entries and picks the one whose name field holds Adams.
    for (const DavEntry& e : ParseMultistatus(listing.body).entries) {
        const QByteArray card = other.send("GET", other.urlOf(e.path)).body;
        if (card.contains("N:Adams;"))
            adamsPath = e.path;
    }
    ASSERT_FALSE(adamsPath.isEmpty());
    QByteArray card = other.send("GET", other.urlOf(adamsPath)).body;
    // The closing semicolon makes the whole given name match, and the rest of the card goes back
    // as it was fetched. The new name is what the next sync has to bring in.
    card.replace("N:Adams;Ann;", "N:Adams;Annette;");
    ASSERT_TRUE(
        other.send("PUT", other.urlOf(adamsPath), card, {{"Content-Type", "text/vcard"}}).ok());
    // Puts Adams on the card before the sync, so the checks below cover both the stored record and
    // the refresh of a card already on display.
    show(adams);
    prompter.messages.clear();
    trigger("Specialmenu_carddav");
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("CardDAV sync finished.\nSent: 0. Received: 1. Deleted here: 0. "
                             "Deleted on the server: 0.\nConflicts: 0. Errors: 0."));
    EXPECT_EQ(stored(adams, QStringLiteral("First_Name")).toString(), QStringLiteral("Annette"));
    EXPECT_EQ(shown(QStringLiteral("First_Name")), QStringLiteral("Annette"));

    // A timed sync with nothing to tell says nothing.
    prompter.messages.clear();
    // The previous sync left both sides equal, so this run has nothing to send or receive.
    window->timedCardDavSync();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.lastText().toStdString();
}

TEST_F(CardDavCommandTest, APasswordTypedInTheSettingsIsKeptInTheSecretStoreForTheSync) {
    const QString why = SecretServiceDaemon::unavailable();
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    if (!startServer())
        GTEST_SKIP() << "radicale is not installed (apt-get install radicale)";
    SecretServiceDaemon store(root() + QStringLiteral("/secrets"));
    // start() gives its error as text, empty on success; comparing strings puts the reason in the
    // test's log.
    ASSERT_EQ(store.start(true).toStdString(), "");
    addRecord(QStringLiteral("Adams"), QStringLiteral("Ann"));

    // Must be set up before the trigger, since the modal dialog holds up the code below until it
    // closes. The address and user are already in the settings from startServer(), so only the
    // password is typed.
    whenModal("CardDavSettings", [](QWidget* d) {
        d->findChild<QLineEdit*>(QStringLiteral("CardDavPassword"))
            ->setText(QString::fromLatin1(RadicaleServer::Password));
        d->findChild<QPushButton*>(QStringLiteral("Ok"))->click();
    });
    prompter.messages.clear();
    trigger("Specialmenu_carddav_settings");
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.lastText().toStdString();
    // With no file written, the sync below can only get its password from the secret store.
    EXPECT_FALSE(QFile::exists(SyncSecretFilePath()));

    prompter.messages.clear();
    trigger("Specialmenu_carddav");
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("CardDAV sync finished.\nSent: 1. Received: 0. Deleted here: 0. "
                             "Deleted on the server: 0.\nConflicts: 0. Errors: 0."));

    // The keyring locked: said so alone, not that no password is kept.
    ASSERT_TRUE(store.lockAll());
    prompter.messages.clear();
    trigger("Specialmenu_carddav");
    EXPECT_EQ(prompter.texts(), QStringList{SecretStoreLockedText()});
}

TEST_F(CardDavCommandTest, TheSettingsDialogWritesTheKeysButNeverThePassword) {
    // No session bus: no secret store to keep the password in.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Done before the dialog opens, so that pressing Ok finds no bus; the old value is put back at
    // the end of the test.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    whenModal("CardDavSettings", [](QWidget* d) {
        // An ftp address is refused with a message, which becomes messages[0]. The dialog is still
        // open afterwards, so the same handler can correct the address and press Ok a second time.
        d->findChild<QLineEdit*>(QStringLiteral("CardDavUrl"))->setText(QStringLiteral("ftp://x"));
        d->findChild<QPushButton*>(QStringLiteral("Ok"))->click();
        // Refused: the dialog stays; now a good one.
        d->findChild<QLineEdit*>(QStringLiteral("CardDavUrl"))
            ->setText(QStringLiteral("https://dav.example.org/ann/book/"));
        d->findChild<QLineEdit*>(QStringLiteral("CardDavUser"))->setText(QStringLiteral("ann"));
        d->findChild<QLineEdit*>(QStringLiteral("CardDavPassword"))
            ->setText(QStringLiteral("Never-In-The-Ini"));
        d->findChild<QSpinBox*>(QStringLiteral("CardDavInterval"))->setValue(15);
        d->findChild<QPushButton*>(QStringLiteral("Ok"))->click();
    });
    trigger("Specialmenu_carddav_settings");
    ASSERT_GE(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, CardDavSettingsDialog::BadUrl);
    // The settings are kept although the password could not be.
    EXPECT_EQ(state.settings.CardDavUrl, QStringLiteral("https://dav.example.org/ann/book/"));
    EXPECT_EQ(state.settings.CardDavUser, QStringLiteral("ann"));
    EXPECT_EQ(state.settings.CardDavInterval, 15);
    QFile ini(settingsFilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Searches the raw text of the file, so the password would be found under whatever key it had
    // been written.
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("CardDAV URL=https://dav.example.org/ann/book/"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("CardDAV User=ann"));
    EXPECT_TRUE(text.contains("CardDAV Interval=15"));
    EXPECT_FALSE(text.contains("Never-In-The-Ini"));
    // Where no secret store answers, the user is told where the password may go.
    ASSERT_EQ(prompter.messages.size(), 2);
    // Only the start and the end are compared, as the reason in the brackets between them comes
    // from the failed connection and may differ between machines.
    EXPECT_TRUE(prompter.messages[1].text.startsWith(
        QStringLiteral("The password could not be kept: The desktop's secret store could not be "
                       "reached (")))
        << prompter.messages[1].text.toStdString();
    EXPECT_TRUE(prompter.messages[1].text.endsWith(
        QStringLiteral(").\nPut it in %1 instead, as the file's only line, readable by you alone "
                       "(chmod 600).")
            .arg(SyncSecretFilePath())));
    // qgetenv gives an empty array for a variable that was not set, so that case is restored by
    // unsetting it rather than by setting it to an empty value.
    if (bus.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

} // namespace
} // namespace qb::test
