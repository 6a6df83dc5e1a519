/*
 * Drives the maintenance commands from the menu of the main window and checks what they leave in
 * the database, on the card and in the prompter. A test first arms whenModal with a handler, then
 * calls trigger; the handler works the dialog while trigger is still running, so it has to close
 * the dialog itself. Values seen inside a handler are copied to locals of the test and compared
 * after trigger returns. The create dialog and the folder choice are plugged in through hooks on
 * the shared dialogs object.
 */
#include "maintenance/widgets/LocksClearDialog.h"
#include "setup/widgets/CreateDialog.h"
#include "support/ModalDriver.h"
#include "ui/main/MainWindowFixture.h"
#include "ui/main/MaintenanceCommands.h"
#include "widgets/ProgressStrip.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace qb::test {
namespace {

// The maintenance commands as the program installs them, on the real main
// window and its real dialogs.
class MaintenanceWindowTest : public MainWindowTest {
protected:
    // The base set-up runs first because the commands are installed on *window, which is
    // dereferenced here.
    void SetUp() override {
        MainWindowTest::SetUp();
        installMaintenanceCommands(*window, dialogs);
    }
    // Counts in the database itself, not on the card. A NULL flag is not counted either, since
    // NULL <> '' is not true in SQL.
    int locked() {
        return state.db
            ->scalar(QStringLiteral("SELECT count(*) FROM Records WHERE Locked_Flag <> ''"))
            .toInt();
    }
    // Writes through the other connection, so the locks come from outside the window's own one.
    // With no WHERE clause, each record gets the same holder.
    void lockAll(const QString& who) {
        otherConnection()->Execute(QStringLiteral("UPDATE Records SET Locked_Flag = ?"), {who});
    }
    // A missing button fails the test with its name. ASSERT_NE leaves only this helper, so the
    // caller carries on.
    static void click(QWidget* dialog, const char* button) {
        auto* b = dialog->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_F(MaintenanceWindowTest, ClearLocksDialogCancelAndOk) {
    addRecord(QStringLiteral("Adams"));
    const int b = addRecord(QStringLiteral("Brown"));
    addRecord(QStringLiteral("Clark"));
    lockAll(QStringLiteral("bob"));
    // Brown is the middle of the three names, so the later Label22 checks would notice a jump to
    // the first or last record.
    show(b);

    QStringList listed;
    whenModal(QStringLiteral("Locks_Clear"), [&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Clear Quillbox Lock(s)"));
        auto* list = d->findChild<QListWidget*>(QStringLiteral("List1"));
        // Without a list, nothing is collected and the size check after the dialog fails.
        for (int i = 0; list && i < list->count(); ++i)
            listed << list->item(i)->text();
        EXPECT_TRUE(list && list->font().bold());
        auto* label2 = d->findChild<QLabel*>(QStringLiteral("Label2"));
        ASSERT_NE(label2, nullptr);
        EXPECT_EQ(label2->text(), QStringLiteral("Please ensure that no other users are editing "
                                                 "data before running this process."));
        EXPECT_TRUE(label2->font().bold());
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label3"))->text(),
                  QStringLiteral("The following locks exist in the database"));
        EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("Label1"))
                        ->text()
                        .startsWith(QStringLiteral("This process will clear all Quillbox record "
                                                   "locks")));
        d->grab().save(QStringLiteral("/tmp/quillbox-locks-clear.png"));
        // Command2 is the cancelling button: all three locks must survive it.
        click(d, "Command2");
    });
    trigger("Specialmenu_1");
    EXPECT_EQ(listed.size(), 3);
    // The tab ends the holder's name, so a longer name such as "bobby" would not match.
    EXPECT_TRUE(listed.first().startsWith(QStringLiteral("bob\t")));
    EXPECT_EQ(locked(), 3) << "Cancel changes nothing";
    EXPECT_EQ(window->card().Label22().toInt(), b);

    // Second run, this time confirmed with Command1: the count drops from 3 to 0 while the card
    // stays on Brown.
    whenModal(QStringLiteral("Locks_Clear"), [&](QWidget* d) { click(d, "Command1"); });
    trigger("Specialmenu_1");
    EXPECT_EQ(locked(), 0);
    EXPECT_EQ(window->card().Label22().toInt(), b);
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(MaintenanceWindowTest, ModifyExtraFieldsThroughTheCreateDialog) {
    const int a = addRecord(QStringLiteral("Neil"));
    // Stored by another tool, with an apostrophe the card would have removed.
    state.db->Execute(
        QStringLiteral("UPDATE Records SET Surname = ?, Extra_Field_1 = ? WHERE Record_Number = ?"),
        {QStringLiteral("O'Neil"), QStringLiteral("12 March 1960"), a});
    // Comes after the direct UPDATE, so the record being shown already holds the apostrophe and
    // the long text.
    show(a);
    dialogs.createDialog = [this](AppState& s, ExtraFieldsMode mode) {
        CreateDialog::run(s, mode, window.get());
    };
    // Starts false, so the check after trigger also fails if the handler never ran.
    bool loaded = false;
    whenModal(QStringLiteral("Create"), [&](QWidget* w) {
        auto* d = static_cast<CreateDialog*>(w);
        // The dialog must open filled from the existing definitions: field 1 in use with length
        // 12, field 2 unused, which reads as an empty caption and length 0.
        loaded = d->modifyMode() && d->captionBox(1)->text() == QLatin1String("Birthday") &&
                 d->lengthBox(1)->text() == QLatin1String("12") &&
                 d->captionBox(2)->text().isEmpty() &&
                 d->lengthBox(2)->text() == QLatin1String("0");
        // Shortens field 1 from 12 to 5, which forces stored data to be cut; field 2 goes from
        // unused to a caption with an apostrophe.
        d->lengthBox(1)->setText(QStringLiteral("5"));
        d->captionBox(2)->setText(QStringLiteral("Boss's name"));
        d->lengthBox(2)->setText(QStringLiteral("25"));
        d->clearDataBox(10)->setChecked(true);
        click(d, "Command1");
    });
    trigger("fileprefmenu_1");
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
    // Stops the test here if no database is open, as the next line dereferences it.
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->mode(), Database::Mode::Shared);
    EXPECT_EQ(label("Label23"), QStringLiteral("Birthday"));
    EXPECT_EQ(label("Label24"), QStringLiteral("Boss's name"));
    EXPECT_EQ(child<QLineEdit>("Text23")->maxLength(), 5);
    EXPECT_EQ(child<QLineEdit>("Text24")->maxLength(), 25);
    EXPECT_EQ(window->card().Label22().toInt(), a);
    // The first five characters of "12 March 1960", counting the space, are "12 Ma".
    EXPECT_EQ(stored(a, QStringLiteral("Extra_Field_1")).toString(), QStringLiteral("12 Ma"));
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("O'Neil"));
}

TEST_F(MaintenanceWindowTest, ModifyRefusesALengthAndStaysOpen) {
    addRecord(QStringLiteral("Adams"));
    dialogs.createDialog = [this](AppState& s, ExtraFieldsMode mode) {
        CreateDialog::run(s, mode, window.get());
    };
    QString focusedBox;
    bool enabledAgain = false;
    whenModal(QStringLiteral("Create"), [&](QWidget* w) {
        auto* d = static_cast<CreateDialog*>(w);
        d->captionBox(8)->setText(QStringLiteral("Region"));
        // Starts with digits but is not a number, and is refused with the same message as a length
        // that is not above zero.
        d->lengthBox(8)->setText(QStringLiteral("12a"));
        click(d, "Command1");
        // Read straight after the refused click and before Command2 closes the dialog; later there
        // would be nothing left to ask.
        enabledAgain = d->isEnabled() && d->isVisible();
        if (d->focusWidget())
            focusedBox = d->focusWidget()->objectName();
        click(d, "Command2");
    });
    trigger("fileprefmenu_1");
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("Field 8 length must be greater than zero")});
    EXPECT_TRUE(enabledAgain);
    EXPECT_EQ(focusedBox, QStringLiteral("Text18"));
    ASSERT_TRUE(state.db);
    EXPECT_EQ(state.db->mode(), Database::Mode::Shared);
    // The refused entry followed by Command2 leaves the captions on the card as they were.
    EXPECT_EQ(label("Label23"), QStringLiteral("Birthday"));
}

TEST_F(MaintenanceWindowTest, BackupFromTheMenu) {
    const int a = addRecord(QStringLiteral("Adams"));
    // The trailing slash matters: the file name is appended directly when the backup is looked up
    // below.
    const QString folder = root() + QStringLiteral("/backups/");
    QDir().mkpath(folder);
    dialogs.fileChooser = [&](const FileChoiceRequest&) { return folder; };
    trigger("Specialmenu_4");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral(
                                    "A Backup of the Quillbox database was successfully made.")});
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("QBBACKUP.MDB")));
    // The backup must leave the same record on the card and the database open in shared mode.
    EXPECT_EQ(window->card().Label22().toInt(), a);
    EXPECT_EQ(state.db->mode(), Database::Mode::Shared);
}

} // namespace
} // namespace qb::test
