/*
 * Drives the preferences dialog through its real widgets, found by object name, and checks what a
 * press of OK or Cancel leaves behind. A test first puts its starting settings in memory, then
 * builds the dialog with open(), changes widgets and calls ok(). The outcome is read in three
 * places: the live settings in `state`, the values written to the ini file, and the messages the
 * prompter recorded. An answer to a question has to be set before ok(), because the question is
 * asked inside that call. Settings also have to be in place before open(), since the dialog fills
 * its widgets from them when it is built.
 */
#include "data/RecordList.h"
#include "help/widgets/HelpWindow.h"
#include "prefs/widgets/PrefDialog.h"
#include "print/RecordingPrintSurface.h"
#include "support/IniValues.h"
#include "ui/main/MainWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace qb::test {
namespace {

// Adds the dialog to the main window fixture, which supplies the state, database, prompter and
// window the dialog works on. The helpers below look widgets up in the dialog now open, so they
// may be called only after open().
class PrefDialogTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // setInMemory changes the live settings without creating the ini file. A value found in
        // the file later was therefore written by the dialog, which the tests for unchanged and
        // cancelled settings rely on.
        state.settingsStore.setInMemory([](Settings& s) {
            s.NameFormat = QStringLiteral("1111");
            s.AddressFormat = QStringLiteral("1110");
            s.DisplayField1 = QStringLiteral("Full Name");
            s.DisplayField2 = QStringLiteral("Company Name");
            s.DisplayField3 = QStringLiteral("Telephone");
            s.PrinterCharacteristics = QStringLiteral("Courier,12,Portrait");
        });
        // Without this flag the tab of the Report page is disabled.
        state.FontListReady = true;
    }
    void TearDown() override {
        // The dialog holds references to the state and the main window, so it has to go before the
        // base class takes those down.
        dialog.reset();
        QDir::setCurrent(QDir::tempPath());
        MainWindowTest::TearDown();
    }
    // The dialog measures on the print surface the printouts use: here a
    // recording one, with its own fonts when `fonts` are given.
    PrefDialog& open(std::vector<RecordingPrintSurface::Font> fonts = {}) {
        // `fonts` is captured by value because the function stays in `state` after open() has
        // returned and may be called again while the dialog lives. An empty list leaves the
        // recording surface with its own default fonts.
        state.openPrintSurface = [fonts](const QString&) -> std::unique_ptr<PrintSurface> {
            auto surface = std::make_unique<RecordingPrintSurface>();
            if (!fonts.empty())
                surface->setFonts(fonts);
            return surface;
        };
        // The new dialog is built before the assignment destroys the old one. Tests that open a
        // second dialog therefore call dialog.reset() first, so that two never exist together and
        // the first has finished before settings change.
        dialog = std::make_unique<PrefDialog>(state, dialogs, *window, window.get());
        return *dialog;
    }
    QStringList sizeList() {
        QStringList out;
        auto* list = find<QListWidget>("List2");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Matches both the type and the object name, so a widget asked for under the wrong type is not
    // found either. The failure message then carries the name.
    template <class T> T* find(const char* name) {
        T* w = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Shown as the active window, as the keyboard needs it (the main window
    // of the fixture would otherwise keep the activation).
    void showActive() {
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    QString labelText(const char* name) { return find<QLabel>(name)->text(); }
    // Reads the file and not the live settings. A key that was never written comes back empty, and
    // an empty QString equals QString(), which is how the tests show that a setting was left
    // alone.
    QString ini(const QString& key) { return ReadIniValue(QStringLiteral("Options"), key); }

    std::unique_ptr<PrefDialog> dialog;
};

TEST_F(PrefDialogTest, UncheckingTitleStores1110AndTheSamplesDropIt) {
    open();
    EXPECT_EQ(labelText("Label26"), QStringLiteral("Example: Mr John L Smith"));
    // Check1 is the title box. It starts checked because the format is "1111", so one click clears
    // the last digit and gives "1110".
    find<QCheckBox>("Check1")->click();
    EXPECT_EQ(labelText("Label26"), QStringLiteral("Example: John L Smith"));
    for (const char* name : {"Label13", "Label25", "Label19"})
        EXPECT_EQ(labelText(name), QStringLiteral("John L Smith")) << name;
    dialog->ok();
    EXPECT_EQ(state.settings.NameFormat, QStringLiteral("1110"));
    EXPECT_EQ(ini(QStringLiteral("Name Format")), QStringLiteral("1110"));
}

TEST_F(PrefDialogTest, NoNameBoxCheckedLeavesTheExampleBare) {
    // Has to come before open(): a dialog already built would keep the boxes of the earlier
    // format.
    state.settingsStore.setInMemory([](Settings& s) { s.NameFormat = QStringLiteral("0000"); });
    open();
    EXPECT_EQ(labelText("Label26"), QStringLiteral("Example:"));
    // The sample label holds nothing but the name, so it becomes empty, while Label26 keeps its
    // leading word.
    EXPECT_EQ(labelText("Label13"), QString());
}

TEST_F(PrefDialogTest, OkWritesEverySettingOfThePages) {
    open();
    find<QRadioButton>("Option2")->click();
    find<QCheckBox>("Check5")->click(); // country off
    find<QCheckBox>("Check7")->click(); // tooltips on
    find<QCheckBox>("Check8")->click(); // start minimised
    find<QCheckBox>("Check10")->click();
    find<QComboBox>("Combo5")->setCurrentText(QStringLiteral("UK"));
    EXPECT_EQ(find<QSpinBox>("TrashDays")->value(), 30);
    find<QSpinBox>("TrashDays")->setValue(90);
    find<QRadioButton>("Option5")->click();
    // Clicking a sample line of layout 3 chooses that layout's option.
    EXPECT_FALSE(find<QLabel>("Label10")->isVisible());
    // The click goes to a label and not to the radio button, so this passes only if the dialog
    // passes clicks on its samples on to the option.
    QTest::mouseClick(find<QLabel>("Label16"), Qt::LeftButton);
    EXPECT_TRUE(find<QRadioButton>("Option3")->isChecked());
    // Goes back to layout 2, so that the address format stored below starts with 2 and not with
    // the 3 just chosen.
    find<QRadioButton>("Option2")->click();
    // The chosen layout is marked by bold type, so the bold has to move along with the option.
    EXPECT_TRUE(find<QLabel>("Label24")->font().bold());
    EXPECT_FALSE(find<QLabel>("Label18")->font().bold());
    dialog->ok();

    // Started as "1110": layout 1 became 2, the country was switched off (0), the company was left
    // on (1) and tooltips were switched on (1).
    EXPECT_EQ(ini(QStringLiteral("Address Format")), QStringLiteral("2011"));
    EXPECT_EQ(ini(QStringLiteral("Name Format")), QStringLiteral("1111"));
    EXPECT_EQ(ini(QStringLiteral("Start Minimized")), QStringLiteral("1"));
    // Never touched in this test, yet written with its present value. That differs from the sort
    // and display fields below, which are written only when they change.
    EXPECT_EQ(ini(QStringLiteral("Always On Top")), QStringLiteral("0"));
    EXPECT_EQ(ini(QStringLiteral("Auto Backup")), QStringLiteral("1"));
    EXPECT_EQ(ini(QStringLiteral("Country")), QStringLiteral("UK"));
    // Only the orientation was changed, by Option5; font and size are carried over from the stored
    // text.
    EXPECT_EQ(ini(QStringLiteral("Printer Characteristics")),
              QStringLiteral("Courier,12,Landscape"));
    EXPECT_EQ(state.settings.StartMinimized, 1);
    EXPECT_EQ(state.settings.AutoBackup, 1);
    EXPECT_EQ(ini(QStringLiteral("Trash Days")), QStringLiteral("90"));
    EXPECT_EQ(state.settings.TrashDays, 90);
    // These labels lie outside the dialog. They show that the UK choice takes effect as soon as
    // ok() returns, without a restart.
    EXPECT_EQ(Label5(7)->text(), QStringLiteral("Town"));
    EXPECT_EQ(Label5(8)->text(), QStringLiteral("County"));
    // Unchanged sort and display fields are not written.
    EXPECT_EQ(ini(QStringLiteral("Sort Sequence")), QString());
    EXPECT_EQ(ini(QStringLiteral("Display Field 1")), QString());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(PrefDialogTest, ExtraFieldCaptionAsSortStoresTheFieldAndReordersAtOnce) {
    // The extra field values run against the surnames: Adams gets "2" and Baker "1". By surname
    // Adams comes first, by the extra field Baker does, so the first record tells which order is
    // in force.
    const int b = addRecord(QStringLiteral("Adams"));
    const int a = addRecord(QStringLiteral("Baker"));
    state.db->Execute(
        QStringLiteral("UPDATE Records SET Extra_Field_1 = ? WHERE Record_Number = ?"),
        {QStringLiteral("2"), b});
    state.db->Execute(
        QStringLiteral("UPDATE Records SET Extra_Field_1 = ? WHERE Record_Number = ?"),
        {QStringLiteral("1"), a});
    open();
    find<QComboBox>("Combo1")->setCurrentText(QStringLiteral("Birthday"));
    dialog->ok();
    EXPECT_EQ(state.settings.SortSequence, QStringLiteral("Extra_Field_1"));
    EXPECT_EQ(ini(QStringLiteral("Sort Sequence")), QStringLiteral("Extra_Field_1"));
    // The shown record stays shown; the order is now by the extra field.
    EXPECT_EQ(window->card().Label22().toInt(), a);
    // Moves the record set only after the shown record has been checked, since the check above is
    // about where ok() left things.
    state.mainRs->MoveFirst();
    EXPECT_EQ(state.mainRs->text(QStringLiteral("Surname")), QStringLiteral("Baker"));
    // Opening again tests the way back: the stored Extra_Field_1 has to appear as its caption.
    dialog.reset();
    open();
    EXPECT_EQ(find<QComboBox>("Combo1")->currentText(), QStringLiteral("Birthday"));
}

TEST_F(PrefDialogTest, UnknownSortTextKeepsTheOrderAndSaysSo) {
    open();
    // The box takes free text, so a sort name that matches neither a field nor a caption can reach
    // ok().
    find<QComboBox>("Combo1")->setCurrentText(QStringLiteral("Shoe Size"));
    dialog->ok();
    EXPECT_EQ(state.settings.SortSequence, QStringLiteral("Surname"));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("\"Shoe Size\" is not a field of the database.\n"
                                                  "The records keep their present sort sequence."));
}

TEST_F(PrefDialogTest, ChangedOutputFieldAsksToRefreshTheList) {
    open();
    find<QComboBox>("Combo3")->setCurrentText(QStringLiteral("Account"));
    // Answers No to the refresh question. The new field is stored all the same; the answer decides
    // only about rebuilding the list now.
    prompter.setNextAnswer(Answer::No);
    dialog->ok();
    // In this database Account is the caption of extra field 10. The setting keeps the field's own
    // name, not the caption, which may differ in another database.
    EXPECT_EQ(state.settings.DisplayField2, QStringLiteral("Extra Field 10"));
    EXPECT_EQ(ini(QStringLiteral("Display Field 2")), QStringLiteral("Extra Field 10"));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text,
              QStringLiteral("Index data will need to be refreshed\nbefore changes will take "
                             "effect.\nDo you wish to do this now"));
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(prompter.messages[0].icon, Icon::Question);
    dialog.reset();
    open();
    EXPECT_EQ(find<QComboBox>("Combo3")->currentText(), QStringLiteral("Account"));
}

TEST_F(PrefDialogTest, FolderWithoutDatabaseDeclinedKeepsTheOldFolderSelected) {
    const QString other = root() + QStringLiteral("/elsewhere");
    // The folder exists but is empty, which leads to the offer to create a database. A folder that
    // is missing altogether is the case of the next test.
    QDir().mkpath(other);
    open();
    find<QLineEdit>("Text1")->setText(other);
    prompter.setNextAnswer(Answer::No);
    dialog->ok();
    // The folder was typed without a closing slash; the dialog adds it before it uses the path.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Database does not exist in ") + other +
                                       QStringLiteral("/\nDo you wish to create one?"));
    // After the refusal the dialog stays open on the page with the folder, where the old path is
    // put back and selected so that typing replaces it.
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->page(), PrefDialog::Network);
    QLineEdit* text1 = find<QLineEdit>("Text1");
    EXPECT_EQ(text1->text(), dbFolder());
    EXPECT_EQ(text1->selectedText(), dbFolder());
    EXPECT_EQ(state.DatabaseFolder, dbFolder());
    EXPECT_TRUE(state.db != nullptr);
    // The other settings of this "&Ok" are stored all the same.
    EXPECT_EQ(ini(QStringLiteral("Name Format")), QStringLiteral("1111"));
    // The refused folder must not be remembered, or the next start would look for a database
    // there.
    EXPECT_EQ(ini(QStringLiteral("NetworkPath32")), QString());
}

TEST_F(PrefDialogTest, FolderThatDoesNotExistIsReportedAndTheOldOneKept) {
    open();
    find<QLineEdit>("Text1")->setText(root() + QStringLiteral("/missing"));
    dialog->ok();
    // One message and no answer set for it. The database in use stays as it was.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(dialog->page(), PrefDialog::Network);
    EXPECT_EQ(state.DatabaseFolder, dbFolder());
    EXPECT_EQ(endedWith, -1);
}

TEST_F(PrefDialogTest, FolderWithADatabaseIsOpenedAndRemembered) {
    addRecord(QStringLiteral("Here"));
    // A second database, made in another folder.
    const QString other = root() + QStringLiteral("/other/");
    QDir().mkpath(other);
    // A separate state, so that making the second database does not disturb the one the main
    // window has open. It shares the prompter, so the check at the end for no messages covers the
    // creation as well as the change of folder.
    AppState second{prompter};
    second.DatabaseFolder = other;
    ASSERT_EQ(CreateAddressDatabase(second, dialogs), CreateOutcome::Created);

    open();
    find<QLineEdit>("Text1")->setText(other);
    dialog->ok();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(state.DatabaseFolder, other);
    EXPECT_EQ(ini(QStringLiteral("NetworkPath32")), other);
    // The first database holds one record and the new one none, so a count of 0 shows that the
    // header was read again from the new folder.
    EXPECT_EQ(state.header.Record_Count, 0);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.lastText().toStdString();
}

TEST_F(PrefDialogTest, SizeListOffersWhereTheHeightChangesAndPicksTwelve) {
    // A scalable font changes its height at every size.
    state.settingsStore.setInMemory(
        [](Settings& s) { s.PrinterCharacteristics = QStringLiteral("Courier New,12,Portrait"); });
    open();
    QListWidget* sizes = find<QListWidget>("List2");
    // Sizes 5 to 20, both included, make 16 entries.
    ASSERT_EQ(sizes->count(), 16);
    EXPECT_EQ(sizes->item(0)->text(), QStringLiteral("5"));
    EXPECT_EQ(sizes->item(15)->text(), QStringLiteral("20"));
    EXPECT_EQ(sizes->currentItem()->text(), QStringLiteral("12"));
    EXPECT_EQ(labelText("Label41"), QStringLiteral("12"));
    // The surface's Courier is set in 10, 12 and 15 points only: 12 and 15
    // are where its height changes from the height at 4.
    dialog.reset();
    state.settingsStore.setInMemory(
        [](Settings& s) { s.PrinterCharacteristics = QStringLiteral("Courier,12,Portrait"); });
    open();
    // Asks for the list afresh through sizeList(), because `sizes` pointed into the dialog that
    // was just destroyed.
    EXPECT_EQ(sizeList(), (QStringList{"12", "15"}));
    EXPECT_EQ(labelText("Label41"), QStringLiteral("12"));
    // A font of one height lists the printer's size.
    dialog.reset();
    state.settingsStore.setInMemory(
        [](Settings& s) { s.PrinterCharacteristics = QStringLiteral("Courier,10,Portrait"); });
    // A Courier with the single size 7 never changes its height, so no size would be listed. The
    // stored 10 is then offered as the one entry.
    open({{QStringLiteral("Courier"), true, {7}}});
    EXPECT_EQ(sizeList(), QStringList{"10"});
    EXPECT_EQ(labelText("Label41"), QStringLiteral("10"));
}

TEST_F(PrefDialogTest, TabsFollowTheListBuildAndTheFontList) {
    // The two flags act on different tabs: a list being built disables Image3, the List page, and
    // a font list not yet ready disables Image5, the Report page.
    state.listBuilding = true;
    state.FontListReady = false;
    open();
    EXPECT_FALSE(find<QWidget>("Image3")->isEnabled());
    EXPECT_FALSE(find<QWidget>("Image5")->isEnabled());
    QTest::mouseClick(find<QWidget>("Image4"), Qt::LeftButton);
    EXPECT_EQ(dialog->page(), PrefDialog::Network);
    // Tab pictures and lines are numbered from 1 but pages from 0, so the Network page, number 3,
    // belongs to Image4, Line4 and Picture3. isVisibleTo() is used because the dialog itself is
    // never shown here, and isVisible() would be false for all of them.
    EXPECT_TRUE(find<QWidget>("Picture3")->isVisibleTo(dialog.get()));
    EXPECT_FALSE(find<QWidget>("Picture1")->isVisibleTo(dialog.get()));
    EXPECT_FALSE(find<QWidget>("Line1")->isVisibleTo(dialog.get()));
    EXPECT_TRUE(find<QWidget>("Line4")->isVisibleTo(dialog.get()));
}

TEST_F(PrefDialogTest, OkKeepsTheStoredPrinterSizeWhenTheReportPageWasNotTouched) {
    // The surface's Courier lists 12 and 15; 10 is not listed but stored.
    const struct {
        const char* stored;
        const char* listed; // the size chosen in List2, "" for none
    } cases[] = {
        {"Courier,15,Portrait", "15"},
        {"Courier,10,Landscape", ""},
        {"Courier,12,Portrait", "12"},
    };
    for (const auto& c : cases) {
        state.settingsStore.setInMemory(
            [&](Settings& s) { s.PrinterCharacteristics = QString::fromLatin1(c.stored); });
        open();
        // Takes the middle part of the text, for example "15" from "Courier,15,Portrait".
        const QString size = QString::fromLatin1(c.stored).section(QLatin1Char(','), 1, 1);
        EXPECT_EQ(labelText("Label41"), size) << c.stored;
        // Null when the stored size is not in the list, as with 10. The label still shows 10, and
        // ok() has to write that size back and not one from the list.
        QListWidgetItem* chosen = find<QListWidget>("List2")->currentItem();
        EXPECT_EQ(chosen ? chosen->text() : QString(), QString::fromLatin1(c.listed)) << c.stored;
        dialog->ok();
        EXPECT_EQ(ini(QStringLiteral("Printer Characteristics")), QString::fromLatin1(c.stored));
        EXPECT_EQ(state.settings.PrinterCharacteristics, QString::fromLatin1(c.stored));
        dialog.reset();
    }
    // Choosing another font lists its sizes afresh and picks 12.
    state.settingsStore.setInMemory(
        [](Settings& s) { s.PrinterCharacteristics = QStringLiteral("Courier,15,Portrait"); });
    open();
    auto* fonts = find<QListWidget>("List1");
    fonts->addItem(QStringLiteral("Courier New"));
    QListWidgetItem* courierNew = fonts->item(fonts->count() - 1);
    // Sends the signal directly, since a real click would need the item laid out in a visible
    // list.
    emit fonts->itemClicked(courierNew);
    // The stored 15 is a size Courier New offers as well, but a change of font starts again from
    // 12 and does not keep the old size.
    EXPECT_EQ(labelText("Label41"), QStringLiteral("12"));
}

TEST_F(PrefDialogTest, TypedCountryIsKeptAsTyped) {
    open();
    showActive();
    auto* country = find<QComboBox>("Combo5");
    country->setFocus();
    // The box starts with the stored country, so it is emptied before typing.
    country->lineEdit()->clear();
    // An editable QComboBox completes typed text inline by default, which could turn the start of
    // a country's name into the whole name. Real key presses are needed to bring that out;
    // setCurrentText() would pass it by.
    QTest::keyClicks(country->lineEdit(), QStringLiteral("AUST"));
    EXPECT_EQ(country->currentText(), QStringLiteral("AUST"));
    dialog->ok();
    EXPECT_EQ(state.settings.Country, QStringLiteral("AUST"));
    EXPECT_EQ(ini(QStringLiteral("Country")), QStringLiteral("AUST"));
}

TEST_F(PrefDialogTest, ExtraFieldThisDatabaseLacksKeepsItsSettings) {
    // Chosen in another database, whose third extra field this one does not
    // use (here only fields 1 and 10 are in use).
    state.settingsStore.setInMemory([](Settings& s) {
        s.DisplayField1 = QStringLiteral("Extra Field 3");
        s.DisplayField3 = QStringLiteral("Extra Field 10");
        s.SortSequence = QStringLiteral("Extra_Field_3");
    });
    open();
    // A field without a caption here is shown under its stored name, while extra field 10, which
    // is in use, appears as Account.
    EXPECT_EQ(find<QComboBox>("Combo2")->currentText(), QStringLiteral("Extra Field 3"));
    EXPECT_EQ(find<QComboBox>("Combo4")->currentText(), QStringLiteral("Account"));
    EXPECT_EQ(find<QComboBox>("Combo1")->currentText(), QStringLiteral("Extra_Field_3"));
    dialog->ok();
    EXPECT_EQ(state.settings.DisplayField1, QStringLiteral("Extra Field 3"));
    EXPECT_EQ(state.settings.DisplayField3, QStringLiteral("Extra Field 10"));
    EXPECT_EQ(state.settings.SortSequence, QStringLiteral("Extra_Field_3"));
    // Nothing was changed, so none of the three is written, even though two of them name a field
    // this database does not use.
    for (const char* key : {"Display Field 1", "Display Field 3", "Sort Sequence"})
        EXPECT_EQ(ini(QString::fromLatin1(key)), QString()) << key;
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.lastText().toStdString();
    // A choice the user does change is written, an extra field by its number.
    dialog.reset();
    open();
    // Changes one of the three display fields. The last check makes sure that writing it does not
    // carry the untouched third one along.
    find<QComboBox>("Combo2")->setCurrentText(QStringLiteral("Birthday"));
    // A changed display field brings up the question about refreshing the index data.
    prompter.setNextAnswer(Answer::No);
    dialog->ok();
    EXPECT_EQ(ini(QStringLiteral("Display Field 1")), QStringLiteral("Extra Field 1"));
    EXPECT_EQ(ini(QStringLiteral("Display Field 3")), QString());
}

TEST_F(PrefDialogTest, PagesAreReachedFromTheKeyboard) {
    state.listBuilding = true; // the List page is passed over
    open();
    showActive();
    // Sends the key to the widget with the focus, as the window system would, and to the dialog
    // itself when nothing has it. The keys are thus tested from inside a page as well.
    auto key = [&](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get();
        QTest::keyClick(target, Qt::Key(k), m);
    };
    // The steps depend on each other: each starts on the page where the one before ended. From
    // Startup, Ctrl+Tab leads to Mailmerge, the next key skips List to Network, and the one after
    // Report wraps round to Startup. A step put in between changes what the later ones must
    // expect.
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } steps[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, PrefDialog::Mailmerge},
        {"Ctrl+PgDn over the disabled List", Qt::Key_PageDown, Qt::ControlModifier,
         PrefDialog::Network},
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, PrefDialog::Report},
        {"Ctrl+PgDn round to the first", Qt::Key_PageDown, Qt::ControlModifier,
         PrefDialog::Startup},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, PrefDialog::Report},
        {"Alt+N", Qt::Key_N, Qt::AltModifier, PrefDialog::Network},
        {"Alt+L on the disabled List", Qt::Key_L, Qt::AltModifier, PrefDialog::Network},
        {"Alt+M", Qt::Key_M, Qt::AltModifier, PrefDialog::Mailmerge},
        {"Alt+S", Qt::Key_S, Qt::AltModifier, PrefDialog::Startup},
    };
    for (const auto& step : steps) {
        key(step.key, step.modifiers);
        EXPECT_EQ(dialog->page(), step.page) << step.what;
        // The focus is on the page shown; the Startup controls under the
        // other pages are out of the Tab order.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << step.what;
        if (step.page == PrefDialog::Startup) {
            EXPECT_EQ(focus->objectName(), QStringLiteral("Check7")) << step.what;
        } else {
            const QString page = QStringLiteral("Picture%1").arg(step.page);
            // The Startup controls have no picture of their own in this check, so that page is
            // recognised by Check7 and the others by the picture that contains the focus.
            EXPECT_TRUE(find<QWidget>(page.toLatin1().constData())->isAncestorOf(focus))
                << step.what;
        }
        EXPECT_EQ(find<QWidget>("Check7")->isVisible(), step.page == PrefDialog::Startup)
            << step.what;
    }
    // The ampersand before the first letter of each tab caption is what gives the page its Alt
    // key.
    for (int i = 1; i <= 5; ++i) {
        const QString name = QStringLiteral("Label%1").arg(i);
        EXPECT_TRUE(find<QLabel>(name.toLatin1().constData())->text().startsWith(QLatin1Char('&')));
    }

    key(Qt::Key_F1);
    // The help window is looked for among the dialog's children, so it also closes with the
    // dialog.
    auto* help = dialog->findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->currentPage(), QStringLiteral("preferences.html"));
}

TEST_F(PrefDialogTest, CancelStoresNothing) {
    open();
    find<QCheckBox>("Check1")->click();
    find<QComboBox>("Combo5")->setCurrentText(QStringLiteral("UK"));
    find<QPushButton>("Command2")->click();
    EXPECT_EQ(state.settings.NameFormat, QStringLiteral("1111"));
    EXPECT_EQ(state.settings.Country, QStringLiteral("USA"));
    // Stronger than comparing single keys: the file itself must not have been created.
    EXPECT_FALSE(QFile::exists(iniPath()));
}

} // namespace
} // namespace qb::test

namespace qb::test {
namespace {

// Pictures of the five pages, for looking at the dialog as a user does;
// written only when QUILLBOX_SCREENSHOTS names a folder.
TEST_F(PrefDialogTest, Screenshots) {
    // An unset variable and an empty one both read as empty, and both skip the test.
    const QString dir = qEnvironmentVariable("QUILLBOX_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set QUILLBOX_SCREENSHOTS to a folder";
    QDir().mkpath(dir);
    open();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    for (int page = 0; page < 5; ++page) {
        dialog->selectPage(page);
        // Lets the change of page be laid out and painted before the picture is taken.
        QCoreApplication::processEvents();
        ASSERT_TRUE(dialog->grab().save(dir + QStringLiteral("/prefs_%1.png").arg(page)));
    }
}

} // namespace
} // namespace qb::test
