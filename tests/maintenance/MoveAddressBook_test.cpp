// Moving an office's address book from its file to a server and back: the
// copy, the report, the question, and what the program then works on.
#include "core/Settings.h"
#include "data/DatabaseFiles.h"
#include "data/RecordTestFixture.h"
#include "engine/EngineTestSupport.h"
#include "engine/postgres/ServerLocation.h"
#include "maintenance/MoveAddressBook.h"
#include "support/IniValues.h"
#include "support/SmallTmpfs.h"

#include <QDir>
#include <QFile>

namespace qb::test {
namespace {

qint64 countOf(Database& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

const QString ServerQuestion =
    QStringLiteral("Do you wish to use the database on the server from now on?");
const QString FileQuestion = QStringLiteral("Do you wish to use the database file from now on?");

// The program on a database file, with an empty database of its own on the
// test cluster to move it to.
class MoveToServerTest : public RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        if (IsSkipped())
            return;
        target.emplace();
        if (!target->ok())
            GTEST_SKIP() << ServerDatabase::SkipReason;
        state.settingsStore.write(SettingKey::NetworkPath32,
                                  [this](Settings& s) { s.NetworkPath32 = dbFolder(); });
        prompter.messages.clear();
    }
    void TearDown() override {
        RecordTest::TearDown();
        target.reset();
        for (const QString& role : roles) {
            auto admin = PgConnection::open(testClusterUri(), PgConnection::Use::Plain);
            runQuoted(*admin, QStringLiteral("DROP ROLE IF EXISTS %I"), {role});
        }
    }
    QString described() const { return ServerLocation::parse(target->uri()).describe(); }
    // A login role of this test that may connect but create nothing.
    QString roleWithoutRights() {
        const QString role = uniqueName(QStringLiteral("qbrole_"));
        auto admin = PgConnection::open(testClusterUri(), PgConnection::Use::Plain);
        runQuoted(*admin, QStringLiteral("CREATE ROLE %I LOGIN"), {role});
        roles << role;
        return role;
    }
    std::optional<ServerDatabase> target;
    QStringList roles;
};

TEST_F(MoveToServerTest, FileToServerAndBackEachUsedFromThenOn) {
    addRecord(QStringLiteral("Adams"));
    const int oakes = addRecord(QStringLiteral("Oakes"));
    addRecord(QStringLiteral("Gone"));
    ops->DeleteRecord();
    show(oakes);
    prompter.messages.clear();

    CopyToServer(*ops, target->uri(), QString::number(oakes));
    EXPECT_EQ(prompter.texts(),
              (QStringList{QStringLiteral("2 records (and 1 deleted record) were copied to ") +
                               described() + QLatin1Char('.'),
                           ServerQuestion}));
    // Yes (the first button): the server's database is the program's now.
    EXPECT_TRUE(state.onServer());
    EXPECT_EQ(state.databasePath(), target->uri());
    EXPECT_EQ(state.settings.NetworkPath32, target->uri());
    EXPECT_EQ(ReadIniValue(key::Section, key::NetworkPath32), target->uri());
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->mode(), Database::Mode::Shared);
    EXPECT_EQ(card.Label22().toInt(), oakes);
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Oakes"));

    // A record saved now lands on the server; the file stays as it was.
    EXPECT_EQ(addRecord(QStringLiteral("Zander")), 4);
    {
        auto book = Database::open(target->uri());
        EXPECT_EQ(surnames(*book), (QStringList{QStringLiteral("Adams"), QStringLiteral("Oakes"),
                                                QStringLiteral("Zander")}));
        EXPECT_EQ(countOf(*book, QStringLiteral("Records_Trash")), 1);
        auto file = Database::open(dbPath());
        EXPECT_EQ(surnames(*file), (QStringList{QStringLiteral("Adams"), QStringLiteral("Oakes")}));
    }

    // And back to a file in another folder.
    const QString folder = root() + QStringLiteral("/back/");
    QDir().mkpath(folder);
    QStringList chooserFolders;
    dialogs.fileChooser = [&](const FileChoiceRequest& request) {
        chooserFolders << request.folder;
        return folder;
    };
    prompter.messages.clear();
    CopyToFile(*ops, dialogs, QString::number(oakes));
    EXPECT_EQ(chooserFolders, QStringList{QDir::homePath() + QLatin1Char('/')});
    const QString file = folder + QStringLiteral("QUILLBOX.MDB");
    EXPECT_EQ(prompter.texts(),
              (QStringList{QStringLiteral("3 records (and 1 deleted record) were copied to ") +
                               file + QLatin1Char('.'),
                           FileQuestion}));
    EXPECT_EQ(quillboxDatabaseProblem(file, true), QString());
    // Only the database and what the engine keeps beside an open one: the
    // temporary copy left nothing.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(name.startsWith(QLatin1String("QUILLBOX."))) << name.toStdString();
    EXPECT_FALSE(state.onServer());
    EXPECT_EQ(state.DatabaseFolder, folder);
    EXPECT_EQ(ReadIniValue(key::Section, key::NetworkPath32), folder);
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Oakes"));
    EXPECT_EQ(addRecord(QStringLiteral("Young")), 5);
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 4);
    {
        auto copy = Database::open(file);
        EXPECT_EQ(surnames(*copy),
                  (QStringList{QStringLiteral("Adams"), QStringLiteral("Oakes"),
                               QStringLiteral("Young"), QStringLiteral("Zander")}));
        EXPECT_EQ(countOf(*copy, QStringLiteral("Records_Trash")), 1);
        auto book = Database::open(target->uri());
        EXPECT_EQ(countOf(*book, QStringLiteral("Records")), 3);
    }
}

TEST_F(MoveToServerTest, NoKeepsTheFileInUse) {
    const int adams = addRecord(QStringLiteral("Adams"));
    prompter.setNextAnswer(Answer::Ok);
    prompter.setNextAnswer(Answer::No);
    CopyToServer(*ops, target->uri(), QString::number(adams));
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("1 record was copied to ") +
                                                 described() + QLatin1Char('.'),
                                             ServerQuestion}));
    EXPECT_FALSE(state.onServer());
    EXPECT_EQ(ReadIniValue(key::Section, key::NetworkPath32), dbFolder());
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->mode(), Database::Mode::Shared);
    EXPECT_EQ(card.Label22().toInt(), adams);
    auto book = Database::open(target->uri());
    EXPECT_EQ(surnames(*book), QStringList{QStringLiteral("Adams")});
}

TEST_F(MoveToServerTest, AServerThatHoldsAnAddressBookIsRefused) {
    addRecord(QStringLiteral("Adams"));
    prompter.setNextAnswer(Answer::Ok);
    prompter.setNextAnswer(Answer::No);
    CopyToServer(*ops, target->uri(), QStringLiteral("1"));
    const int brown = addRecord(QStringLiteral("Brown"));
    prompter.messages.clear();

    CopyToServer(*ops, target->uri(), QString::number(brown));
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("The address book could not be copied to the server.\n"
                                         "There is an address book in ") +
                          described() + QStringLiteral(" already.")});
    auto book = Database::open(target->uri());
    EXPECT_EQ(surnames(*book), QStringList{QStringLiteral("Adams")});
    EXPECT_EQ(book->scalar(QStringLiteral("SELECT Record_Count FROM Header")).toInt(), 1);
    EXPECT_FALSE(state.onServer());
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->mode(), Database::Mode::Shared);
    EXPECT_EQ(card.Label22().toInt(), brown);
}

TEST_F(MoveToServerTest, AddressesThatCannotBeUsedChangeNothing) {
    const int adams = addRecord(QStringLiteral("Adams"));
    struct Case {
        const char* address;
        const char* startsWith;
    };
    const Case cases[] = {
        {"postgresql://bob:secret@127.0.0.1/quillbox",
         "The server address in NetworkPath32 holds a password."},
        {"postgresql://127.0.0.1/quillbox?password=secret",
         "The server address in NetworkPath32 holds a password."},
        {"/srv/office/", "The location is not a postgresql:// address."},
        // Nothing listens on port 1.
        {"postgresql://127.0.0.1:1/quillbox",
         "The address book could not be copied to the server.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        prompter.messages.clear();
        CopyToServer(*ops, QString::fromUtf8(c.address), QString::number(adams));
        ASSERT_EQ(prompter.messages.size(), 1) << prompter.texts().join('|').toStdString();
        EXPECT_TRUE(prompter.lastText().startsWith(QString::fromUtf8(c.startsWith)))
            << prompter.lastText().toStdString();
        EXPECT_FALSE(prompter.lastText().contains(QLatin1String("secret")));
        EXPECT_EQ(serverAddressProblem(QString::fromUtf8(c.address)).isEmpty(),
                  QByteArray(c.startsWith).startsWith("The address book"));
        EXPECT_FALSE(state.onServer());
        ASSERT_TRUE(state.db);
        EXPECT_EQ(state.db->mode(), Database::Mode::Shared);
        EXPECT_EQ(card.Label22().toInt(), adams);
    }
    EXPECT_EQ(ReadIniValue(key::Section, key::NetworkPath32), dbFolder());
    EXPECT_THROW(Database::open(target->uri()), EngineError) << "no address book was made";
}

TEST_F(MoveToServerTest, ARoleWithoutRightsIsToldTheGrantItNeeds) {
    const int adams = addRecord(QStringLiteral("Adams"));
    const QString address =
        ServerLocation::parse(target->uri()).withRole(roleWithoutRights()).uri();
    CopyToServer(*ops, address, QString::number(adams));
    ASSERT_EQ(prompter.messages.size(), 1) << prompter.texts().join('|').toStdString();
    const QString text = prompter.lastText();
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("The address book could not be copied to the server.\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("may not create the address book's tables")) &&
                text.contains(QLatin1String("GRANT CREATE ON SCHEMA")))
        << text.toStdString();
    EXPECT_FALSE(state.onServer());
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->mode(), Database::Mode::Shared);
    EXPECT_EQ(card.Label22().toInt(), adams);
    QString why;
    EXPECT_EQ(engineErrorOf([&] { Database::open(target->uri()); }, &why), err::FileNotFound)
        << why.toStdString();
}

TEST_F(MoveToServerTest, CopyToFileSaysWhyItDoesNotApplyToAFile) {
    CopyToFile(*ops, dialogs, QStringLiteral("0"));
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("The database in use is already a file (") + dbPath() +
                          QStringLiteral(").\nCopy To File copies a database on a server; Copy "
                                         "To Server takes this one to a server.")});
    EXPECT_EQ(dialogs.fileChooserCalls, 0);
}

// The program on a server's database.
class MoveToFileTest : public RecordTest {
protected:
    EngineForm engineForm() const override { return EngineForm::Server; }
};

TEST_F(MoveToFileTest, AFolderThatHoldsADatabaseIsRefusedAndLeftAlone) {
    const int adams = addRecord(QStringLiteral("Adams"));
    prompter.messages.clear();
    for (const char* name : {"QUILLBOX.MDB", "quillbox.mdb"}) {
        SCOPED_TRACE(name);
        const QString folder =
            root() + QStringLiteral("/taken-") + QString::fromLatin1(name) + QLatin1Char('/');
        QDir().mkpath(folder);
        const QString existing = folder + QString::fromLatin1(name);
        {
            QFile f(existing);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("a colleague's database");
        }
        dialogs.fileChooser = [&](const FileChoiceRequest&) { return folder; };
        prompter.messages.clear();
        CopyToFile(*ops, dialogs, QString::number(adams));
        EXPECT_EQ(prompter.texts(),
                  QStringList{QStringLiteral("A database already exists in ") + folder.chopped(1) +
                              QStringLiteral(".\nNothing was copied.")});
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("a colleague's database"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QString::fromLatin1(name)});
        EXPECT_TRUE(state.onServer());
        ASSERT_TRUE(state.db);
        EXPECT_EQ(card.Label22().toInt(), adams);
    }
}

TEST_F(MoveToFileTest, AFullDiskLeavesTheFolderAsItWas) {
    const int adams = addRecord(QStringLiteral("Adams"));
    const QString folder = root() + QStringLiteral("/small/");
    SmallTmpfs disk(folder, 256);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    ASSERT_TRUE(disk.fill());
    dialogs.fileChooser = [&](const FileChoiceRequest&) { return folder; };
    prompter.messages.clear();
    CopyToFile(*ops, dialogs, QString::number(adams));
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("The address book could not be copied to ") +
                          folder.chopped(1) +
                          QStringLiteral(".\nThere is not enough room on the disk.")});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral(".filler")});
    EXPECT_TRUE(state.onServer());
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->mode(), Database::Mode::Shared);
    EXPECT_EQ(card.Label22().toInt(), adams);
}

TEST_F(MoveToFileTest, CopyToServerSaysWhyItDoesNotApplyToAServer) {
    CopyToServer(*ops, location(), QStringLiteral("0"));
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("The database in use is already on a server (") +
                          ServerLocation::parse(location()).describe() +
                          QStringLiteral(").\nCopy To Server copies a database file; Copy To "
                                         "File brings this one back to a file.")});
}

} // namespace
} // namespace qb::test
