/*
 * Runs the real quillbox-lookup program as a child process against a LookupService living in the
 * test process, and compares what it prints. Records are entered through the main window's menu
 * and card, so they are stored as typed entries would be. The client's request arrives over the
 * session bus and is answered from this thread's event loop, so the loop has to keep turning while
 * the client runs.
 */
#include "search/widgets/LookupService.h"

#include "search/widgets/FindDialog.h"
#include "support/ModalDriver.h"
#include "ui/main/MainWindowFixture.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>

namespace qb::test {
namespace {

const QString E = QString(QChar(27));
const QString T = QStringLiteral("\t");

// The text with the escape and tab characters made visible, for messages.
std::string visible(QString text) {
    // Both replacements work on the copy passed by value, so the caller's text keeps its real
    // separators.
    return text.replace(QChar(27), QStringLiteral("<ESC>"))
        .replace(QLatin1Char('\t'), QStringLiteral("<TAB>"))
        .toStdString();
}

struct ClientRun {
    // Stays -1 unless the client ended normally, so a crash can't pass for one of the statuses 0,
    // 1 or 2 the tests expect.
    int exitCode = -1;
    QString out;
    QString err;
};

// The main window with its lookup service on the session bus, asked through
// the real quillbox-lookup program.
class LookupServiceTest : public MainWindowTest {
protected:
    // A fatal assertion in the base SetUp only returns from that function, hence the check before
    // the window and state are used. TearDown also runs after a skip, when service is still null;
    // resetting it then does nothing.
    void SetUp() override {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        state.settingsStore.setInMemory([](Settings& s) {
            s.NameFormat = QStringLiteral("1111");
            s.AddressFormat = QStringLiteral("1110");
            s.Country = QStringLiteral("UK");
        });
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (run the tests under dbus-run-session)";
        // The process id keeps the name apart from a Quillbox, or another run of these tests, on
        // the same bus.
        application = QStringLiteral("lookup_test_%1").arg(QCoreApplication::applicationPid());
        service = std::make_unique<LookupService>(state, child<QLineEdit>("Text19"));
        ASSERT_TRUE(service->registerOnSessionBus(application)) << qPrintable(service->lastError());
    }
    void TearDown() override {
        // The service was built on state and a line edit of the window, so it goes before the base
        // class takes those down.
        service.reset();
        MainWindowTest::TearDown();
    }

    // Runs the client, letting this program's events run (and so the service
    // answer) until it ends.
    static ClientRun client(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(QUILLBOX_LOOKUP_PATH), args);
        EXPECT_TRUE(p.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        // Waits in slices of 5 ms with event handling between them. One long wait would block the
        // thread that has to answer, and client and service would wait for each other.
        while (!p.waitForFinished(5)) {
            QCoreApplication::processEvents();
            if (clock.elapsed() > 60000) {
                ADD_FAILURE() << "quillbox-lookup did not end";
                p.kill();
                p.waitForFinished();
                break;
            }
        }
        // exitCode() means something only after a normal exit; a crashed or killed client is
        // reported as -1.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    ClientRun lookup(const QString& text) {
        return client({QStringLiteral("--application"), application, text});
    }

    // A saved record with the columns given.
    int save(const QList<QPair<QString, QString>>& fields) {
        // The first menu entry must come before the card is filled and the second after it, as it
        // stores what the card holds. Label22 then shows the new record's number.
        trigger("addressmenu_2");
        for (const auto& [column, value] : fields)
            window->card().setText(cardIndexOfColumn(column), value);
        trigger("addressmenu_3");
        return window->card().Label22().toInt();
    }

    QString application;
    std::unique_ptr<LookupService> service;
};

TEST_F(LookupServiceTest, ClientPrintsTheCountAndOneBlockPerRecord) {
    save({{"Title", "Mr"},
          {"First_Name", "John"},
          {"Initials", "L"},
          {"Surname", "Smith"},
          {"Company_Name", "Acme Ltd"},
          {"Address_Line_1", "10 Highett Street"},
          {"Suburb", "Marlow"},
          {"State", "Bucks"},
          {"Postcode", "SL7 6JS"},
          {"Country", "United Kingdom"}});
    save({{"Surname", "Jones"},
          {"Company_Name", "SMITHERS"},
          {"Address_Line_1", "1 Rue"},
          {"Suburb", "Paris"},
          {"Country", "FRANCE"}});
    save({{"Surname", "Blacksmith"}});
    const int shown = save({{"Surname", "Zander"}});

    // "smi" is compared with the start of a field, whatever the case: Smith matches by surname and
    // Jones by the company SMITHERS, which gives the count 2. Blacksmith has it only in the middle
    // and is left out.
    const ClientRun run = lookup(QStringLiteral("smi"));
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // The blank after a suburb stays when the country follows it.
    const QString expected = "2" + E + "Mr John L Smith" + T + "Acme Ltd" + T +
                             "10 Highett Street" + T + "Marlow , Bucks , SL7 6JS" + E + "Jones" +
                             T + "SMITHERS" + T + "1 Rue" + T + "Paris " + T + "FRANCE" + E + T;
    EXPECT_EQ(visible(run.out), visible(expected));
    // The service also leaves its answer in the line edit it was given, equal to what the client
    // printed.
    EXPECT_EQ(visible(child<QLineEdit>("Text19")->text()), visible(expected));
    // The shown record is the same.
    EXPECT_EQ(window->card().Label22().toInt(), shown);
    EXPECT_EQ(state.mainRs->field(QStringLiteral("Record_Number")).toInt(), shown);
}

TEST_F(LookupServiceTest, NoMatchesAndSearchTextsWithApostrophesAndWildcards) {
    save({{"Surname", "O'Neil"}, {"Address_Line_1", "3 Quay"}});
    save({{"Surname", "Oakes"}});
    // Saving takes apostrophes out of what is typed; a record from another
    // program may keep them.
    state.db->Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname) VALUES (99, ?)"),
                      {QStringLiteral("O'Hara")});
    EXPECT_EQ(visible(lookup(QStringLiteral("zz")).out), "[NO MATCHES]<TAB>");
    // Were * or % taken as a wildcard, every stored record would match; as plain characters they
    // match nothing here.
    EXPECT_EQ(visible(lookup(QStringLiteral("*")).out), "[NO MATCHES]<TAB>");
    EXPECT_EQ(visible(lookup(QStringLiteral("%")).out), "[NO MATCHES]<TAB>");
    // O'Hara was inserted without an address, so the tab after the name is followed directly by
    // the closing escape.
    EXPECT_EQ(visible(lookup(QStringLiteral("O'H")).out), "1<ESC>O'Hara<TAB><ESC><TAB>");
    EXPECT_EQ(visible(lookup(QStringLiteral("ONe")).out), "1<ESC>ONeil<TAB>3 Quay<ESC><TAB>");
}

TEST_F(LookupServiceTest, LookupIsAnsweredWhileTheFindDialogIsOpen) {
    save({{"Surname", "Smith"}});
    ClientRun run;
    bool asked = false;
    // Registered before FindDialog::run, which doesn't return until the dialog closes. The lookup
    // is made inside that modal loop, and reject() then ends it.
    whenModal(QStringLiteral("Findrec"), [&](QWidget* dialog) {
        asked = true;
        run = lookup(QStringLiteral("Smi"));
        static_cast<QDialog*>(dialog)->reject();
    });
    FindDialog::run(state, nullptr, nullptr, window.get());
    // Without this check a dialog that never came up would show only as an empty client run.
    ASSERT_TRUE(asked);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(visible(run.out), "1<ESC>Smith<TAB><ESC><TAB>");
}

TEST_F(LookupServiceTest, ClientWithoutAProgramEndsWithStatusOne) {
    const ClientRun run = client({QStringLiteral("--application"),
                                  application + QStringLiteral("_absent"), QStringLiteral("smi")});
    // Status 1 means nobody owns the bus name: the reason goes to standard error and standard
    // output stays empty. Status 2 below is for a call without arguments.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("is running"))) << qPrintable(run.err);
    EXPECT_EQ(client({}).exitCode, 2);
}

TEST_F(LookupServiceTest, SeveralWordsAreOneSearchText) {
    save({{"Surname", "Van Der Berg"}});
    // The separate arguments are joined with a blank to "van der", which matches the start of "Van
    // Der Berg".
    const ClientRun run = client({QStringLiteral("--application"), application,
                                  QStringLiteral("van"), QStringLiteral("der")});
    EXPECT_EQ(visible(run.out), "1<ESC>Van Der Berg<TAB><ESC><TAB>");
}

} // namespace
} // namespace qb::test
