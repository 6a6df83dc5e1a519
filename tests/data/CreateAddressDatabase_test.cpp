/*
 * Runs CreateAddressDatabase on the test environment's database folder and checks the outcome it
 * returns, the messages it raises and the files it leaves. A scripted dialog host plays the user:
 * its createDialog hook can fill in the extra fields from which the tables are then built. Results
 * are read back in two ways, through the engine's Database and Recordset for names and rows, and
 * through SQLite itself for the declared types. The failure tests use a folder that takes no files
 * and a limit on file size, and expect a message instead of an end of the program.
 */
#include "core/AppState.h"
#include "data/CreateAddressDatabase.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "support/ScriptedDialogHost.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>

namespace qb::test {
namespace {

class CreateAddressDatabaseTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        state.DatabaseFolder = dbFolder();
        // Failure has to come back as an outcome. A request to end the program marks the test as
        // failed and lets the test run go on.
        state.endProgram = [](int) { ADD_FAILURE() << "the program was ended"; };
    }

    // Declared type and the index names of the new file, read with SQLite itself.
    QString declaredType(const QString& table, const QString& column) {
        // Read-only and without the create flag, so the check itself can neither make nor change
        // the file. An unknown table or column leaves the type null, which becomes an empty
        // string.
        sqlite3* h = nullptr;
        sqlite3_open_v2(dbPath().toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        const char* type = nullptr;
        sqlite3_table_column_metadata(h, nullptr, table.toUtf8().constData(),
                                      column.toUtf8().constData(), &type, nullptr, nullptr, nullptr,
                                      nullptr);
        // The type text belongs to the connection, so it is copied into a QString before the
        // handle is closed.
        const QString result = QString::fromUtf8(type ? type : "");
        sqlite3_close(h);
        return result;
    }
    QStringList indexNames() {
        auto db = Database::open(dbPath());
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"));
        QStringList names;
        // SQLite reserves the sqlite_ prefix for objects it makes itself, such as the indexes
        // behind UNIQUE constraints. They are skipped so that only indexes created by name are
        // compared.
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext())
            if (!rs->text(QStringLiteral("name")).startsWith(QLatin1String("sqlite_")))
                names << rs->text(QStringLiteral("name"));
        return names;
    }
    // Hidden entries count as well, so a leftover file whose name starts with a dot still shows up
    // in a comparison.
    QStringList folderEntries() const {
        return QDir(dbFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // The base class is built first, so its prompter already exists when the state is bound to it.
    AppState state{prompter};
    ScriptedDialogHost dialogs;
};

TEST_F(CreateAddressDatabaseTest, NoExtraFieldsBuildsBothTablesAndTheHeaderRow) {
    // Index 3 is extra field 4. If this old entry survived the dialog, XF4 and XFL4 would differ
    // from the unused values checked below.
    state.extraFields[3] = {QStringLiteral("Left over"),
                            QStringLiteral("9")}; // replaced by the dialog
    EXPECT_EQ(CreateAddressDatabase(state, dialogs), CreateOutcome::Created);

    EXPECT_EQ(dialogs.createDialogCalls, 1);
    EXPECT_TRUE(prompter.messages.isEmpty());
    // A single entry also shows that no journal or helper file stays beside the database.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("QUILLBOX.MDB")});

    auto db = Database::open(dbPath());
    QStringList records = {"Record_Number",
                           "Title",
                           "First_Name",
                           "Surname",
                           "Initials",
                           "Address_Line_1",
                           "Address_Line_2",
                           "Address_Line_3",
                           "Suburb",
                           "State",
                           "Postcode",
                           "Country",
                           "Telephone",
                           "Fax",
                           "Mobile_Telephone",
                           "Company_Name",
                           "Company_Telephone",
                           "Comments",
                           "Locked_Flag"};
    for (int n = 1; n <= 10; ++n)
        records << QStringLiteral("Extra_Field_%1").arg(n);
    // List equality covers the order too: 19 fixed columns, then Extra_Field_1 to Extra_Field_10,
    // 29 in all.
    EXPECT_EQ(db->fieldNames(QStringLiteral("Records")), records);
    QStringList header = {"Record_Count", "Next_Record_Number"};
    // Captions and lengths alternate (XF1, XFL1, XF2, XFL2), which gives 2 + 20 = 22 columns.
    for (int n = 1; n <= 10; ++n)
        header << QStringLiteral("XF%1").arg(n) << QStringLiteral("XFL%1").arg(n);
    EXPECT_EQ(db->fieldNames(QStringLiteral("Header")), header);

    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Header")).toInt(), 1);
    auto rs = db->OpenRecordset(QStringLiteral("Header"));
    rs->MoveFirst();
    EXPECT_EQ(rs->field(QStringLiteral("Record_Count")).toInt(), 0);
    EXPECT_EQ(rs->field(QStringLiteral("Next_Record_Number")).toInt(), 1);
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(rs->text(QStringLiteral("XF%1").arg(n)), QStringLiteral("#NOT USED#"));
        EXPECT_EQ(rs->field(QStringLiteral("XFL%1").arg(n)).toInt(), 0);
    }
    // The recordset goes before the database it reads from, and both are closed before the file is
    // opened again below.
    rs.reset();
    db.reset();

    EXPECT_EQ(indexNames(),
              (QStringList{"Company_Name_Index", "Record_Number_Index", "Surname_Index"}));
    // The declared type carries the field width, so looking for the number is enough. An extra
    // field that is not in use is declared with width 0.
    EXPECT_TRUE(declaredType("Records", "Surname").contains(QLatin1String("30")));
    EXPECT_TRUE(declaredType("Records", "Company_Name").contains(QLatin1String("50")));
    EXPECT_TRUE(declaredType("Records", "Extra_Field_1").contains(QLatin1String("0")));
    EXPECT_TRUE(declaredType("Header", "XF1").contains(QLatin1String("15")));
}

TEST_F(CreateAddressDatabaseTest, ExtraFieldsAndApostrophesReachTheHeaderRow) {
    dialogs.createDialog = [](AppState& s, ExtraFieldsMode) {
        s.extraFields = {};
        // An apostrophe ends an SQL string literal unless it is doubled or bound, so this caption
        // shows that user text gets through unchanged.
        s.extraFields[0] = {QStringLiteral("O'Brien's date"), QStringLiteral("12")};
        s.extraFields[9] = {QStringLiteral("Birthday"), QStringLiteral("8")};
    };
    ASSERT_EQ(CreateAddressDatabase(state, dialogs), CreateOutcome::Created);
    EXPECT_TRUE(prompter.messages.isEmpty());

    auto db = Database::open(dbPath());
    auto rs = db->OpenRecordset(QStringLiteral("Header"));
    rs->MoveFirst();
    EXPECT_EQ(rs->text(QStringLiteral("XF1")), QStringLiteral("O'Brien's date"));
    EXPECT_EQ(rs->field(QStringLiteral("XFL1")).toInt(), 12);
    EXPECT_EQ(rs->text(QStringLiteral("XF10")), QStringLiteral("Birthday"));
    EXPECT_EQ(rs->field(QStringLiteral("XFL10")).toInt(), 8);
    EXPECT_EQ(rs->text(QStringLiteral("XF2")), QStringLiteral("#NOT USED#"));
    rs.reset();
    db.reset();
    // The length entered in the dialog is used twice: as XFL1 in the header row and as the
    // declared width of the column in Records.
    EXPECT_TRUE(declaredType("Records", "Extra_Field_1").contains(QLatin1String("12")));
}

TEST_F(CreateAddressDatabaseTest, ExistingDatabaseIsKeptUntouched) {
    CreateAddressDatabase(state, dialogs);
    {
        auto db = Database::open(dbPath());
        db->Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname) VALUES (?, ?)"),
                    {1, QStringLiteral("Smith")});
    }
    const QStringList entries = folderEntries();
    QFile file(dbPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    // The time is kept besides the hash because rewriting the same bytes would change only the
    // time.
    const QDateTime modified = QFileInfo(dbPath()).lastModified();
    file.close();

    dialogs.createDialog = [](AppState& s, ExtraFieldsMode) {
        s.extraFields = {};
        s.extraFields[0] = {QStringLiteral("Unused"), QStringLiteral("5")};
    };
    EXPECT_EQ(CreateAddressDatabase(state, dialogs), CreateOutcome::AlreadyThere);

    // The dialog is shown on the second run as well, although its answers go unused once the file
    // is found.
    EXPECT_EQ(dialogs.createDialogCalls, 2);
    EXPECT_TRUE(prompter.messages.isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256), before);
    EXPECT_EQ(QFileInfo(dbPath()).lastModified(), modified);
    EXPECT_EQ(folderEntries(), entries);
}

TEST_F(CreateAddressDatabaseTest, FolderThatCannotHoldFilesIsReportedWithoutEnding) {
    // /proc exists but accepts no new files, not even from root, so the failure does not depend on
    // who runs the tests.
    state.DatabaseFolder = QStringLiteral("/proc/");
    EXPECT_EQ(CreateAddressDatabase(state, dialogs), CreateOutcome::Failed);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/QUILLBOX.MDB")));
}

// Lets the process write files only up to `bytes` while it lives, so that
// building the tables runs out of room part way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write fails with an error that SQLite can report. This comes before
        // the limit is set, so no write can meet the default action.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard limit stays, so an unprivileged process may
        // raise the soft one again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(CreateAddressDatabaseTest, FailureWhileBuildingLeavesNoFileBehind) {
    // The file itself is made (it starts empty); each limit stops the writing
    // of the tables at another point.
    for (rlim_t bytes : {rlim_t(0), rlim_t(8192), rlim_t(16384), rlim_t(24576)}) {
        SCOPED_TRACE(bytes);
        prompter.messages.clear();
        CreateOutcome outcome;
        {
            // The limit applies to the whole process, so it is lifted again before the results are
            // checked.
            FileSizeLimit limit(bytes);
            outcome = CreateAddressDatabase(state, dialogs);
        }
        if (outcome == CreateOutcome::Created) {
            // The limit was large enough for the whole file: fine, but then
            // it must be complete.
            auto db = Database::open(dbPath());
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Header")).toInt(), 1);
            db.reset();
            // Removed so that the next limit starts without a database; otherwise that run would
            // find the file already there.
            QFile::remove(dbPath());
            continue;
        }
        EXPECT_EQ(outcome, CreateOutcome::Failed);
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
        EXPECT_TRUE(folderEntries().isEmpty())
            << folderEntries().join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
} // namespace qb::test
