// Backup and restore of a server's database: the backup is an ordinary
// database file, as a file's is, and restore reads one back.
#include "data/DatabaseFiles.h"
#include "data/RecordTestFixture.h"
#include "engine/EngineTestSupport.h"
#include "maintenance/BackupDatabase.h"
#include "maintenance/RestoreDatabase.h"

#include <QDir>

namespace qb::test {
namespace {

class ServerBackupRestoreTest : public RecordTest {
protected:
    EngineForm engineForm() const override { return EngineForm::Server; }
    void SetUp() override {
        RecordTest::SetUp();
        if (IsSkipped())
            return;
        addRecord(QStringLiteral("Adams"));
        second = addRecord(QStringLiteral("Oakes"));
        show(second);
        prompter.messages.clear();
    }
    void chooserAnswers(const QString& path) {
        dialogs.fileChooser = [this, path](const FileChoiceRequest& request) {
            chooserFolders << request.folder;
            return path;
        };
    }
    int second = 0;
    QStringList chooserFolders;
};

TEST_F(ServerBackupRestoreTest, TheBackupIsAFileAndRestoreBringsItBack) {
    const QString backups = root() + QStringLiteral("/backups/");
    QDir().mkpath(backups);
    chooserAnswers(backups);
    BackupDatabase(*ops, dialogs, QString::number(second));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral(
                                    "A Backup of the Quillbox database was successfully made.")});
    // The chooser starts in this user's home: a server has no folder.
    EXPECT_EQ(chooserFolders, QStringList{QDir::homePath() + QLatin1Char('/')});
    const QString backup = backups + QStringLiteral("QBBACKUP.MDB");
    EXPECT_EQ(quillboxDatabaseProblem(backup, true), QString());
    {
        auto file = Database::open(backup);
        EXPECT_EQ(surnames(*file), (QStringList{QStringLiteral("Adams"), QStringLiteral("Oakes")}));
    }
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->mode(), Database::Mode::Shared);

    // Changes after the backup go when it is restored.
    addRecord(QStringLiteral("Zander"));
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 3);
    prompter.messages.clear();
    chooserAnswers(backup);
    RestoreDatabase(*ops, dialogs, QString::number(second));
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("The Quillbox database was successfully Restored.")});
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->mode(), Database::Mode::Shared);
    EXPECT_EQ(surnames(*state.db), (QStringList{QStringLiteral("Adams"), QStringLiteral("Oakes")}));
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 2);
    EXPECT_EQ(state.header.Record_Count, 2);
    // The restored book numbers on from where the backup stood.
    EXPECT_EQ(addRecord(QStringLiteral("Young")), 3);
}

} // namespace
} // namespace qb::test
