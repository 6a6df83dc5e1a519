// The built programs together: the real quillbox executable started on a
// database in the test's folder, asked by the real quillbox-lookup through
// the session bus the suite runs under.
#include "core/AppState.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "data/CreateAddressDatabase.h"
#include "engine/Database.h"
#include "search/LookupBus.h"
#include "support/ScriptedDialogHost.h"
#include "support/TestEnv.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace qb::test {
namespace {

// What quillbox-lookup printed, with the escape and tab characters made
// visible for the messages of a failed compare.
std::string visible(const QByteArray& bytes) {
    QByteArray out = bytes;
    out.replace('\x1b', "<ESC>").replace('\t', "<TAB>");
    return out.toStdString();
}

class LookupProgramTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        if (HasFatalFailure())
            return;
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (run the tests under dbus-run-session)";
        service = lookupbus::serviceName(lookupbus::DefaultApplication);
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(service))
            GTEST_SKIP() << "another Quillbox is already on this session bus";

        // The database the program finds through its settings file: made as
        // the program makes it, the records written straight into it.
        {
            ScriptedPrompter quiet;
            AppState state(quiet);
            ScriptedDialogHost dialogs;
            state.DatabaseFolder = dbFolder();
            ASSERT_EQ(CreateAddressDatabase(state, dialogs), CreateOutcome::Created);
            auto db = Database::open(dbPath());
            const QList<QList<QPair<QString, QString>>> records{
                {{"Title", "Mr"},
                 {"First_Name", "John"},
                 {"Initials", "L"},
                 {"Surname", "Smith"},
                 {"Company_Name", "Acme Ltd"},
                 {"Address_Line_1", "10 Highett Street"},
                 {"Suburb", "Marlow"},
                 {"State", "Bucks"},
                 {"Postcode", "SL7 6JS"},
                 {"Country", "United Kingdom"}},
                {{"Surname", "Jones"},
                 {"Company_Name", "SMITHERS"},
                 {"Address_Line_1", "1 Rue"},
                 {"Suburb", "Paris"},
                 {"Country", "FRANCE"}},
                {{"Surname", "Blacksmith"}},
                {{"Surname", "O'Neil"}, {"Address_Line_1", "3 Quay"}},
            };
            int number = 1;
            for (const auto& record : records) {
                QStringList columns{QStringLiteral("Record_Number"), QStringLiteral("Locked_Flag")};
                QVariantList values{number++, QString()};
                for (const auto& [column, value] : record) {
                    columns << column;
                    values << value;
                }
                db->Execute(QStringLiteral("INSERT INTO Records (") + columns.join(',') +
                                QStringLiteral(") VALUES (") +
                                QStringList(columns.size(), QStringLiteral("?")).join(',') + ')',
                            values);
            }
            db->Execute(
                QStringLiteral("UPDATE Header SET Record_Count = ?, Next_Record_Number = ?"),
                {number - 1, number});
        }

        // Settings that open that database without asking anything.
        IniFile ini(iniPath());
        ASSERT_TRUE(ini.load());
        const QList<QPair<QString, QString>> settings{{key::NetworkPath32, dbFolder()},
                                                      {key::HomePath32, root()},
                                                      {key::Country, QStringLiteral("UK")},
                                                      {key::NameFormat, QStringLiteral("1111")},
                                                      {key::AddressFormat, QStringLiteral("1110")},
                                                      {key::AutoBackup, QStringLiteral("0")},
                                                      {key::StartMinimized, QStringLiteral("0")}};
        for (const auto& [k, v] : settings)
            ini.setValue(key::Section, k, v);
        ASSERT_TRUE(ini.save()) << qPrintable(ini.errorString());

        // The settings folder and the database come to the program through
        // the environment this test set up (XDG_CONFIG_HOME).
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(root());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(QUILLBOX_PROGRAM_PATH), {});
        ASSERT_TRUE(program.waitForStarted(30000)) << qPrintable(program.errorString());

        // Start-up is done when the service is on the bus.
        QElapsedTimer clock;
        clock.start();
        while (!QDBusConnection::sessionBus().interface()->isServiceRegistered(service)) {
            ASSERT_EQ(program.state(), QProcess::Running)
                << "quillbox ended during start-up, status " << program.exitCode();
            ASSERT_LT(clock.elapsed(), 60000) << "quillbox did not offer its lookup service";
            QThread::msleep(20);
        }
    }

    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            if (!program.waitForFinished(10000)) {
                program.kill();
                program.waitForFinished(10000);
            }
        }
        TestEnv::TearDown();
    }

    // quillbox-lookup run as a user runs it: only the search text.
    QByteArray lookup(const QString& text) {
        QProcess client;
        client.start(QStringLiteral(QUILLBOX_LOOKUP_PATH), {text});
        EXPECT_TRUE(client.waitForFinished(60000));
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
        return client.readAllStandardOutput();
    }

    QString service;
    QProcess program;
};

TEST_F(LookupProgramTest, RunningProgramAnswersTheLookupClient) {
    // The count, then one block per record after an escape, its fields
    // separated by tabs (the country of the home country "UK" left out), the
    // escape and a tab at the end.
    EXPECT_EQ(visible(lookup(QStringLiteral("smi"))),
              visible("2\x1b"
                      "Mr John L Smith\tAcme Ltd\t10 Highett Street\tMarlow , Bucks , SL7 6JS\x1b"
                      "Jones\tSMITHERS\t1 Rue\tParis \tFRANCE\x1b\t"));
    EXPECT_EQ(visible(lookup(QStringLiteral("zz"))), visible("[NO MATCHES]\t"));
    EXPECT_EQ(visible(lookup(QStringLiteral("O'N"))), visible("1\x1bO'Neil\t3 Quay\x1b\t"));
    // The program is still running after answering.
    EXPECT_EQ(program.state(), QProcess::Running);
}

} // namespace
} // namespace qb::test
