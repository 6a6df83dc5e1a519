// Saves that cannot be written (a full disk, a folder made read-only): the
// program goes on, the card keeps what was typed, the claim stays this
// user's, and the save succeeds once the cause is mended.
#include "data/RecordTestFixture.h"
#include "support/OtherAccounts.h"
#include "support/PeerProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

namespace qb::test {
namespace {

const QString UpdateQuestion = QStringLiteral("Do You Wish To Update Your Changes");

// The database folder is a small tmpfs of its own (root only), so a test can
// fill it.
class FullDiskTest : public RecordTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small tmpfs for a full disk needs root";
        QDir().mkpath(dbFolder());
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=1m"), QStringLiteral("tmpfs"), dbFolder()}) !=
            0)
            GTEST_SKIP() << "tmpfs cannot be mounted here";
        mounted_ = true;
        RecordTest::SetUp();
        if (IsSkipped())
            return;
    }
    void TearDown() override {
        RecordTest::TearDown();
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dbFolder()});
    }
    // Writes a file into the database folder until the disk is full.
    void fillDisk() {
        QFile filler(dbFolder() + QStringLiteral("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    void freeDisk() { QFile::remove(dbFolder() + QStringLiteral("filler")); }

    bool mounted_ = false;
};

TEST_F(FullDiskTest, ASaveOnAFullDiskKeepsTheCardAndTheClaim) {
    const int adams = addRecord(QStringLiteral("Adams"));
    addRecord(QStringLiteral("Brown"));
    show(adams);
    ASSERT_FALSE(ops->claimForKeyPress('x'));
    const QString comment = QString(20000, QLatin1Char('c'));
    type(QStringLiteral("Comments"), comment);
    fillDisk();

    EXPECT_FALSE(ops->SaveRecord());
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("Insufficient disk space perform operation")});
    EXPECT_EQ(endedWith, -1);
    EXPECT_EQ(shown(QStringLiteral("Comments")), comment);
    EXPECT_TRUE(state.RecordClaimed);
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QStringLiteral("alice"));
    EXPECT_EQ(stored(adams, QStringLiteral("Comments")).toString(), QString());
    EXPECT_FALSE(state.db->inTransaction());

    // Leaving the record asks to save it; the save fails again and the user
    // stays on the record with the card as typed.
    prompter.messages.clear();
    ops->MoveToNextRecord();
    EXPECT_EQ(
        prompter.texts(),
        (QStringList{UpdateQuestion, QStringLiteral("Insufficient disk space perform operation")}));
    EXPECT_EQ(card.Label22(), QString::number(adams));
    EXPECT_EQ(shown(QStringLiteral("Comments")), comment);
    EXPECT_TRUE(state.RecordClaimed);

    // Space freed: the same move saves and goes on.
    freeDisk();
    prompter.messages.clear();
    ops->MoveToNextRecord();
    EXPECT_EQ(prompter.texts(), QStringList{UpdateQuestion});
    EXPECT_EQ(stored(adams, QStringLiteral("Comments")).toString(), comment);
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QString());
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));
    EXPECT_FALSE(state.RecordClaimed);
    auto check = otherConnection();
    EXPECT_EQ(check->scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
              QStringLiteral("ok"));
}

TEST_F(FullDiskTest, ANewRecordOnAFullDiskStaysOnTheCard) {
    addRecord(QStringLiteral("Adams"));
    ops->StartNewRecord();
    type(QStringLiteral("Surname"), QStringLiteral("Brown"));
    type(QStringLiteral("Comments"), QString(20000, QLatin1Char('c')));
    fillDisk();
    EXPECT_FALSE(ops->SaveRecord());
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("Insufficient disk space perform operation")});
    EXPECT_EQ(endedWith, -1);
    EXPECT_TRUE(card.Label22().isEmpty());
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 1);

    freeDisk();
    EXPECT_TRUE(ops->SaveRecord());
    EXPECT_EQ(card.Label22(), QStringLiteral("2"));
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 2);
}

// Two programs under two accounts (one when not root): the colleague's save
// meets a database folder made read-only, is told so, and keeps the card and
// the claim; once the folder is writable again the same save goes through.
class ReadOnlyFolderTest : public RecordTest {};

TEST_F(ReadOnlyFolderTest, ASaveIntoAReadOnlyFolderKeepsTheCardAndTheClaim) {
    std::optional<Account> colleague;
    if (::geteuid() == 0) {
        colleague = otherAccount(QStringLiteral("qbcolleague"));
        if (!colleague)
            GTEST_SKIP() << "root ignores folder permissions and no other account can be made";
    }
    const QString name = colleague ? colleague->name.left(10) : QStringLiteral("bob");
    const int adams = addRecord(QStringLiteral("Adams"));
    shareFolder();
    PeerProcess bob(QStringLiteral(QUILLBOX_PEER_PATH),
                    {QStringLiteral("save-twice"), dbPath(), QString::number(adams), name,
                     QStringLiteral("Telephone"), QStringLiteral("555 0199")},
                    colleague ? colleague->uid : -1, colleague ? colleague->gid : -1);
    ASSERT_EQ(bob.line(), QStringLiteral("claimed"));

    // The kept journal goes (as an administrator tidying the folder would
    // remove it), so the save needs a new file in the read-only folder.
    QFile::remove(dbPath() + QStringLiteral("-journal"));
    const QByteArray folder = QFile::encodeName(dbFolder());
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    bob.send();
    EXPECT_EQ(bob.untilOutcome(),
              (QStringList{QStringLiteral("message: Unable to write to disk.\\nDisk may be write "
                                          "protected."),
                           QStringLiteral("kept")}));
    EXPECT_EQ(bob.line(), QStringLiteral("card 555 0199"));
    EXPECT_EQ(bob.line(), QStringLiteral("claimed yes"));
    EXPECT_EQ(stored(adams, QStringLiteral("Telephone")).toString(), QString());
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), name);

    ASSERT_EQ(::chmod(folder.constData(), 01777), 0);
    bob.send();
    EXPECT_EQ(bob.untilOutcome(), QStringList{QStringLiteral("saved")});
    EXPECT_EQ(bob.line(), QStringLiteral("card 555 0199"));
    EXPECT_EQ(bob.line(), QStringLiteral("claimed no"));
    EXPECT_EQ(bob.finish(), 0);
    EXPECT_EQ(stored(adams, QStringLiteral("Telephone")).toString(), QStringLiteral("555 0199"));
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QString());
}

} // namespace
} // namespace qb::test
