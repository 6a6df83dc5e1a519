#include "data/AnywhereSearch.h"
#include "data/Card.h"
#include "data/RecordOperations.h"
#include "search/FindTestDatabase.h"
#include "search/RecordListView.h"
#include "search/widgets/FindDialog.h"
#include "search/widgets/SelectRecordsDialog.h"
#include "support/ModalDriver.h"
#include "ui/WidgetDialogHost.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace qb::test {
namespace {

// Looks the widget up by object name, at any depth below w. ASSERT_NE cannot be used in a function
// that returns a value, so a wrong name is reported with its text and null still goes back to the
// caller.
template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// The main window's record list as a plain list box: lines of three cells,
// two tabs and the record number.
class ListBoxView : public RecordListView {
public:
    // Keeps references only, so state and ops must outlive the view.
    ListBoxView(AppState& state, RecordOperations& ops) : state_(state), ops_(ops) {}

    bool isListViewShown() const override { return shown; }
    // Searches from the top and takes the first hit: "S" selects "Smith, John" although "SMITHERS,
    // Dr Ann" fits as well. When no line begins with the text, the earlier selection stays. An
    // empty text begins any line and would select row 0.
    void selectFirstStartingWith(const QString& text) override {
        for (int row = 0; row < list.count(); ++row) {
            if (list.item(row)->text().startsWith(text, Qt::CaseInsensitive)) {
                list.setCurrentRow(row);
                list.scrollToItem(list.item(row), QAbstractItemView::PositionAtTop);
                return;
            }
        }
    }
    void clearSelection() override {
        // Clearing the selection leaves the current row where it was, so that is reset too.
        // Otherwise currentRow() would still name a row while selectedLine() finds none.
        list.clearSelection();
        list.setCurrentRow(-1);
        list.scrollToTop();
    }
    // A QListWidget selects one row at a time unless told otherwise, so the first item is the
    // whole selection.
    std::optional<QString> selectedLine() const override {
        const auto items = list.selectedItems();
        if (items.isEmpty())
            return std::nullopt;
        return items.first()->text();
    }
    // Carries the list's selection over to the card: the line gives the number, the number moves
    // the main recordset, and only a successful move redraws the card. "Smith, John\t\t\t\t12"
    // leads to record 12. The list is hidden in each case, also without a selection.
    void LeaveListView() override {
        ++leaves;
        if (const auto line = selectedLine()) {
            if (const auto number = ListLineRecordNumber(*line)) {
                if (MoveToRecordNumber(*state_.mainRs, QString::number(*number)))
                    ops_.ShowCurrentRecord();
            }
        }
        shown = false;
    }

    QListWidget list;
    bool shown = true;
    // Lets a test tell a list that was left once from one that was not left at all.
    int leaves = 0;

private:
    AppState& state_;
    RecordOperations& ops_;
};

// Five records whose surnames sort as Brown, Green, Jones, Smith, SMITHERS. Searching for part of
// a name with "smith" finds three of them, Brown through the company Blacksmith Ltd, while "green"
// finds exactly one. Tests rely on these counts and on this order when they pick by row.
class FindDialogTest : public FindTestDatabase {
protected:
    void SetUp() override {
        FindTestDatabase::SetUp();
        add({{.number = 3,
              .firstName = "Bob",
              .surname = "Brown",
              .company = "Blacksmith Ltd",
              .address1 = "9 Forge Lane",
              .suburb = "Ironbridge",
              .telephone = "01952 433",
              .companyTelephone = "01952 999"},
             {.number = 5, .surname = "Green", .address1 = "2 Park Rd"},
             {.number = 8, .surname = "Jones", .address1 = "4 High St"},
             {.number = 12,
              .firstName = "John",
              .surname = "Smith",
              .address1 = "1 Main St",
              .mobile = "0400 123"},
             {.number = 1234,
              .title = "Dr",
              .firstName = "Ann",
              .surname = "SMITHERS",
              .address2 = "PO Box 77"}});
        // Works on the state that the base class has set up and is given the card and the host, so
        // it is made here and not with the fixture.
        ops = std::make_unique<RecordOperations>(state, card, &host);
        show(8); // the card shows Jones
    }
    void TearDown() override {
        // Released before the base class tears down the state it was built on.
        ops.reset();
        FindTestDatabase::TearDown();
    }

    void show(int number) {
        // A failed ASSERT leaves only this function. The failure is recorded, the card keeps its
        // old record and the calling test goes on.
        ASSERT_TRUE(MoveToRecordNumber(*state.mainRs, QString::number(number)));
        ops->ShowCurrentRecord();
    }
    // Reads the card and not the recordset, so a move without a following ShowCurrentRecord() does
    // not count as shown.
    QString shownSurname() const { return card.textOf(QStringLiteral("Surname")); }

    // Types text into Text1, chooses the options and presses Enter.
    static void search(QWidget* findrec, const QString& text, bool matching = false,
                       bool telephone = false) {
        // False does not switch back; it leaves the option as it stands. A new dialog begins with
        // Containing and Address, but a second search in the same dialog keeps what the first one
        // chose.
        if (matching)
            child<QRadioButton>(findrec, "Option1")->click();
        if (telephone)
            child<QRadioButton>(findrec, "Option4")->click();
        auto* text1 = child<QLineEdit>(findrec, "Text1");
        text1->setText(text);
        // The search runs within this key press, so a caller can check the message and the dialog
        // straight after the call.
        QTest::keyClick(text1, Qt::Key_Return);
    }

    MemoryCard card;
    WidgetDialogHost host;
    std::unique_ptr<RecordOperations> ops;
};

TEST_F(FindDialogTest, ControlsAndCaptionsOfBothModes) {
    ListBoxView list(state, *ops);
    for (const bool listMode : {false, true}) {
        SCOPED_TRACE(listMode ? "list mode" : "search mode");
        // The dialog takes its mode from the view, so this must be set before the dialog is made.
        list.shown = listMode;
        FindDialog dialog(state, nullptr, &list);
        EXPECT_EQ(dialog.objectName(), "Findrec");
        EXPECT_EQ(dialog.windowTitle(), "Find An Address");
        EXPECT_TRUE(dialog.font().bold());
        EXPECT_DOUBLE_EQ(dialog.font().pointSizeF(), 8.25);
        EXPECT_EQ(dialog.listMode(), listMode);
        // isVisible() is false for a widget whose window is not shown, so the visibility checks
        // below need this first.
        dialog.show();

        EXPECT_EQ(child<QLabel>(&dialog, "Label1")->text(),
                  listMode ? "Enter text you wish to search for"
                           : "Enter either a Surname or Company name");
        EXPECT_EQ(child<QLineEdit>(&dialog, "Text1")->isVisible(), !listMode);
        EXPECT_EQ(child<QLineEdit>(&dialog, "Text2")->isVisible(), listMode);
        const std::pair<const char*, const char*> options[] = {{"Option1", "Matching"},
                                                               {"Option2", "Containing"},
                                                               {"Option3", "Address"},
                                                               {"Option4", "Telephone"}};
        for (const auto& [name, caption] : options) {
            auto* option = child<QRadioButton>(&dialog, name);
            EXPECT_EQ(option->text(), caption);
            EXPECT_EQ(option->isVisible(), !listMode) << name;
        }
        // Option2 and Option3 are checked together because they belong to different pairs. This
        // holds in list mode too, where the buttons are hidden.
        EXPECT_TRUE(child<QRadioButton>(&dialog, "Option2")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(&dialog, "Option3")->isChecked());
        auto* frame2 = child<QGroupBox>(&dialog, "Frame2");
        EXPECT_EQ(frame2->title(), "Search Result Display");
        EXPECT_EQ(frame2->isVisible(), !listMode);
        EXPECT_EQ(child<QPushButton>(&dialog, "Command1")->text(), listMode ? "&Select" : "&Ok");
        EXPECT_EQ(child<QPushButton>(&dialog, "Command2")->text(), listMode ? "&Close" : "&Cancel");
    }

    // The window can be made from ready lines alone, without a search. Until a line is picked,
    // chosen() holds nothing.
    SelectRecordsDialog select({"a\t\t\t\t\t 1"});
    EXPECT_EQ(select.objectName(), "Select_Records");
    EXPECT_EQ(select.windowTitle(), "Record Selection");
    EXPECT_FALSE(select.chosen());
    EXPECT_EQ(child<QListWidget>(&select, "List1")->count(), 1);
    EXPECT_EQ(child<QPushButton>(&select, "Command1")->text(), "&Select");
    EXPECT_EQ(child<QPushButton>(&select, "Command2")->text(), "&Cancel");
}

TEST_F(FindDialogTest, OneMatchIsShownAtOnce) {
    whenModal("Findrec", [](QWidget* findrec) {
        // "Matching" only moves the focus to the search text.
        findrec->activateWindow();
        // Takes the focus away from Text1 first, so that finding it there afterwards proves that
        // the click moved it.
        child<QPushButton>(findrec, "Command1")->setFocus();
        child<QRadioButton>(findrec, "Option1")->click();
        // The dialog's own focus child: the window need not be the active one.
        EXPECT_EQ(findrec->focusWidget(), child<QLineEdit>(findrec, "Text1"));
        // Matching compares the whole name but not its letter case, so "GREEN" finds Green. As the
        // only match it opens no selection window.
        search(findrec, "GREEN", true);
    });
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::RecordShown);
    EXPECT_EQ(shownSurname(), "Green");
    EXPECT_EQ(card.Label22(), "5");
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FindDialogTest, SeveralMatchesArePickedInTheRecordSelectionWindow) {
    // Pick with "&Select": the record numbered 1234.
    QStringList listed;
    whenModal("Findrec", [&](QWidget* findrec) {
        whenModal("Select_Records", [&](QWidget* select) {
            // The search window is out of sight while its results are offered.
            EXPECT_FALSE(findrec->isVisible());
            auto* list1 = child<QListWidget>(select, "List1");
            for (int row = 0; row < list1->count(); ++row)
                listed << list1->item(row)->text();
            child<QPushButton>(select, "Command1")->click(); // nothing selected: nothing
            EXPECT_TRUE(select->isVisible());
            // Rows follow the surnames: 0 is Brown, 1 is Smith and 2 is SMITHERS with number 1234.
            list1->setCurrentRow(2);
            child<QPushButton>(select, "Command1")->click();
        });
        search(findrec, "smith");
    });
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::RecordShown);
    // The lines are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(listed.size(), 3);
    // The padding depends on the measured width of the text, so the expected column is built with
    // the dialog's own measure and not from a fixed number of blanks.
    const QString pad = FitColumnText("Blacksmith Ltd", FindDialog::textWidth());
    EXPECT_EQ(listed[0], pad + "\t9 Forge Lane, Ironbridge\t\t\t\t 3");
    EXPECT_TRUE(listed[1].startsWith("John Smith"));
    // This record has no first address line, and its address column therefore begins with the
    // comma.
    EXPECT_TRUE(listed[2].endsWith("\t, PO Box 77\t\t\t\t 1234"));
    EXPECT_EQ(shownSurname(), "SMITHERS");
    EXPECT_EQ(card.Label22(), "1234");

    // A double click picks too; the telephone display lists the numbers.
    show(8);
    whenModal("Findrec", [&](QWidget* findrec) {
        whenModal("Select_Records", [&](QWidget* select) {
            auto* list1 = child<QListWidget>(select, "List1");
            listed.clear();
            for (int row = 0; row < list1->count(); ++row)
                listed << list1->item(row)->text().section('\t', 1, 1);
            // A real double click: the first click, then the second one that
            // the window system reports as a double click.
            const QPoint at = list1->visualItemRect(list1->item(0)).center();
            // visualItemRect() gives viewport coordinates, so the clicks go to the viewport and
            // not to the list itself.
            QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list1->viewport(), Qt::LeftButton, {}, at);
            // A window left open would keep FindRecordCommand() from returning, so it is closed by
            // hand after the failure is noted.
            if (select->isVisible()) {
                ADD_FAILURE() << "the double click picked nothing";
                static_cast<QDialog*>(select)->reject();
            }
        });
        // The telephone option changes only the second column. The same three records come in the
        // same order.
        search(findrec, "SMITH", false, true);
    });
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::RecordShown);
    // Brown has a private and a company number, joined by a comma, Smith has only a mobile, and
    // SMITHERS has none and gives an empty column.
    EXPECT_EQ(listed, QStringList({"01952 433, 01952 999", "0400 123", ""}));
    EXPECT_EQ(shownSurname(), "Brown");
    EXPECT_EQ(card.Label22(), "3");
}

TEST_F(FindDialogTest, CancellingGoesBackToTheRecordShownBefore) {
    // Cancel in the Record Selection window.
    whenModal("Findrec", [](QWidget* findrec) {
        whenModal("Select_Records",
                  [](QWidget* select) { child<QPushButton>(select, "Command2")->click(); });
        search(findrec, "smith");
    });
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::NoChoice);
    EXPECT_EQ(shownSurname(), "Jones");

    // The record picked was deleted by another user meanwhile: said so, and
    // the record shown before comes back.
    whenModal("Findrec", [this](QWidget* findrec) {
        whenModal("Select_Records", [this](QWidget* select) {
            // Deleted after the lines were made, so row 2 still offers number 1234 although the
            // record is gone.
            state.db->Execute(QStringLiteral("DELETE FROM Records WHERE Record_Number = 1234"));
            child<QListWidget>(select, "List1")->setCurrentRow(2);
            child<QPushButton>(select, "Command1")->click();
        });
        search(findrec, "smith");
    });
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::NoChoice);
    EXPECT_EQ(prompter.texts(), QStringList{RecordDeletedByOther});
    EXPECT_EQ(shownSurname(), "Jones");
    // The prompter collects messages over the whole test, so it is emptied before the counts
    // below.
    prompter.messages.clear();

    // No match: the message, the dialog stays with its text selected; then
    // a text with quotes finds nothing either, and "&Cancel" closes.
    whenModal("Findrec", [this](QWidget* findrec) {
        search(findrec, "Nobody");
        EXPECT_EQ(prompter.lastText(), "No Records Found Matching Your Criteria");
        EXPECT_EQ(prompter.messages.last().icon, Icon::Exclamation);
        EXPECT_TRUE(findrec->isVisible());
        EXPECT_EQ(child<QLineEdit>(findrec, "Text1")->selectedText(), "Nobody");
        // Setting the text replaces "Nobody" completely. This search also switches to Matching, so
        // both ways of comparing end in the same message.
        search(findrec, "O'Neil \"Jr\"", true);
        EXPECT_EQ(prompter.texts(), QStringList(2, "No Records Found Matching Your Criteria"));
        // The dialog stays open after a search without matches, so it takes this click to let
        // FindRecordCommand() return.
        child<QPushButton>(findrec, "Command2")->click();
    });
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::NoChoice);
    EXPECT_EQ(shownSurname(), "Jones");
}

TEST_F(FindDialogTest, EngineErrorEmptiesTheTextAndCancelStopsALongSearch) {
    // An engine error before the first match: the message, the text emptied.
    {
        FindDialog dialog(state, nullptr, nullptr);
        dialog.show();
        // A closed recordset makes the search fail at its first read, which stands for an engine
        // error.
        state.mainRs->Close();
        search(&dialog, "smith");
        EXPECT_EQ(prompter.lastText(), "Your Selection Criteria Contained\nInvalid Characters.");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(child<QLineEdit>(&dialog, "Text1")->text(), "");
        // The second half searches the same recordset, so it has to be open again.
        openMainRecordset();
    }

    // "&Cancel" pressed while the search runs stops it and closes the dialog.
    QList<Contact> many;
    // Three hundred more matches keep the search busy long enough for the click on Command2 to
    // fall into the middle of it.
    for (int i = 0; i < 300; ++i)
        many.append({.surname = QStringLiteral("Smithson%1").arg(i)});
    add(many);
    prompter.messages.clear();
    // The timer below is tied to this object. When the test ends sooner than five seconds, guard
    // goes out of scope and the timer dies with it, so it cannot close a window of a later test.
    QObject guard;
    QTimer::singleShot(5000, &guard, [] {
        // Should the search not stop, its result window is closed here.
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            d && d->objectName() == "Select_Records") {
            ADD_FAILURE() << "the search ran on after Cancel";
            d->reject();
        }
    });
    whenModal("Findrec", [](QWidget* findrec) {
        // Queued before the search begins, this click cannot run until the search lets window
        // events through. It therefore arrives while matches are still being gathered.
        QTimer::singleShot(0, findrec,
                           [findrec] { child<QPushButton>(findrec, "Command2")->click(); });
        search(findrec, "smith");
    });
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::NoChoice);
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(shownSurname(), "Jones");
}

TEST_F(FindDialogTest, ListModePicksByTypeAhead) {
    ListBoxView list(state, *ops);
    // The number after the last tab of each line is that of a record in the database, which is how
    // leaving the list finds the card to show.
    list.list.addItems({"Brown, Bob\tBlacksmith Ltd\t01952 433\t\t3", "Green\t\t\t\t5",
                        "Jones\t\t\t\t8", "Smith, John\t\t\t\t12", "SMITHERS, Dr Ann\t\t\t\t1234"});
    // With this view handed to the host, and shown still true, FindRecordCommand() opens the
    // dialog in list mode.
    host.setRecordListView(&list);

    whenModal("Findrec", [&](QWidget* findrec) {
        auto* text2 = child<QLineEdit>(findrec, "Text2");
        // The selection follows each key: "s" to "smith" stay on row 3, "Smith, John", and the "e"
        // moves on to row 4.
        QTest::keyClicks(text2, "smithe");
        EXPECT_EQ(list.list.currentRow(), 4);
        QTest::keyClicks(text2, "x"); // no line begins so: the selection stays
        EXPECT_EQ(list.list.currentRow(), 4);
        text2->clear();
        EXPECT_FALSE(list.selectedLine());
        QTest::keyClick(text2, Qt::Key_Return); // nothing selected: nothing happens
        EXPECT_TRUE(findrec->isVisible());
        EXPECT_EQ(list.leaves, 0);
        QTest::keyClicks(text2, "S");
        EXPECT_EQ(list.list.currentRow(), 3);
        QTest::keyClick(text2, Qt::Key_Return);
    });
    // This answer differs from RecordShown because the list itself moved to the record, in
    // LeaveListView().
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::ListRecordShown);
    EXPECT_EQ(list.leaves, 1);
    EXPECT_FALSE(list.shown);
    EXPECT_EQ(shownSurname(), "Smith");

    // "&Close", and "&Select" without a selection, close with no choice.
    for (const char* button : {"Command2", "Command1"}) {
        // The first part left the list hidden with a line selected. Both are put back for each
        // button, or the dialog would open in search mode or find a line to pick.
        list.shown = true;
        list.clearSelection();
        FindDialog dialog(state, nullptr, &list);
        child<QPushButton>(&dialog, button)->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(dialog.answer(), FindAnswer::NoChoice);
        // Still the one call from the first part, so neither button has left the list.
        EXPECT_EQ(list.leaves, 1);
    }
}

TEST_F(FindDialogTest, AnywhereFindsAnyFieldAndNamesTheFieldThatMatched) {
    // Any part of any field, telephone numbers by their digits; one match is
    // shown at once, several are offered with the field that matched.
    whenModal("Findrec", [](QWidget* findrec) {
        auto* anywhere = child<QRadioButton>(findrec, "Option5");
        EXPECT_EQ(anywhere->text(), "Anywhere");
        anywhere->click();
        // The second column names the field that matched in this mode, so the choice between
        // address and telephone has no use.
        EXPECT_FALSE(child<QGroupBox>(findrec, "Frame2")->isEnabled());
        EXPECT_EQ(child<QLabel>(findrec, "Label1")->text(),
                  "Enter any part of a name, address, telephone number or note");
        // Blanks do not count in a number: "0195 2433" and "01952 433" both come down to 01952433.
        // The company number 01952 999 does not fit.
        search(findrec, "0195 2433"); // the digits of "01952 433"
    });
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::RecordShown);
    EXPECT_EQ(shownSurname(), "Brown");

    QStringList listed;
    whenModal("Findrec", [&](QWidget* findrec) {
        whenModal("Select_Records", [&](QWidget* select) {
            auto* list1 = child<QListWidget>(select, "List1");
            for (int row = 0; row < list1->count(); ++row)
                listed << list1->item(row)->text().section('\t', 1, 1);
            child<QPushButton>(select, "Command2")->click();
        });
        child<QRadioButton>(findrec, "Option5")->click();
        search(findrec, "ITH"); // Blacksmith Ltd, Smith, SMITHERS
    });
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::NoChoice);
    // The field's caption stands before its value. Brown is offered through the company, as the
    // surname holds no "ith".
    EXPECT_EQ(listed,
              QStringList({"Company Name: Blacksmith Ltd", "Surname: Smith", "Surname: SMITHERS"}));

    // A text too short to look up: said so, and the dialog stays.
    whenModal("Findrec", [this](QWidget* findrec) {
        child<QRadioButton>(findrec, "Option5")->click();
        // Two characters are refused, while the three of "ITH" above were enough.
        search(findrec, "ab");
        EXPECT_EQ(prompter.lastText(), anywheretext::tooShort());
        EXPECT_TRUE(findrec->isVisible());
        search(findrec, "nowhere at all");
        EXPECT_EQ(prompter.lastText(), "No Records Found Matching Your Criteria");
        child<QPushButton>(findrec, "Command2")->click();
    });
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::NoChoice);
}

// Pictures of both windows for looking at them by eye. Runs only when
// QUILLBOX_SCREENSHOTS names a folder to write them into.
TEST_F(FindDialogTest, EachOptionPairIsOneChoiceThatAClickNeverEmpties) {
    FindDialog dialog(state, nullptr, nullptr);
    dialog.show();
    auto* containing = child<QRadioButton>(&dialog, "Option2");
    auto* matching = child<QRadioButton>(&dialog, "Option1");
    auto* address = child<QRadioButton>(&dialog, "Option3");
    auto* telephone = child<QRadioButton>(&dialog, "Option4");
    // What must be checked after a click. The steps run on one dialog, so each starts from the
    // state that the step before it left.
    struct Step {
        QRadioButton* click;
        bool containing, matching, address, telephone;
    } steps[] = {
        {containing, true, false, true, false}, // the chosen one clicked again
        {matching, false, true, true, false},   {matching, false, true, true, false},
        {address, false, true, true, false},    {telephone, false, true, false, true},
        {telephone, false, true, false, true},  {containing, true, false, false, true},
    };
    // The fifth step switches to Telephone while Matching stays, and the last one goes back to
    // Containing while Telephone stays: a click in one pair does not touch the other.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.click->objectName().toStdString());
        QTest::mouseClick(step.click, Qt::LeftButton);
        EXPECT_EQ(containing->isChecked(), step.containing);
        EXPECT_EQ(matching->isChecked(), step.matching);
        EXPECT_EQ(address->isChecked(), step.address);
        EXPECT_EQ(telephone->isChecked(), step.telephone);
    }
}

TEST_F(FindDialogTest, EnterOnAnOptionRunsTheSearch) {
    // Ok is the default button; Enter on Cancel cancels.
    whenModal("Findrec", [](QWidget* findrec) {
        EXPECT_TRUE(child<QPushButton>(findrec, "Command1")->isDefault());
        child<QLineEdit>(findrec, "Text1")->setText("green");
        auto* matching = child<QRadioButton>(findrec, "Option1");
        matching->click();
        // Clicking the option sends the focus to Text1, so it is brought back before Enter is
        // pressed on the option itself.
        matching->setFocus();
        QTest::keyClick(matching, Qt::Key_Return);
    });
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::RecordShown);
    EXPECT_EQ(shownSurname(), "Green");

    whenModal("Findrec", [](QWidget* findrec) {
        // "brown" would find a record, so a card that still shows Green proves that Enter
        // cancelled and did not search.
        child<QLineEdit>(findrec, "Text1")->setText("brown");
        auto* cancel = child<QPushButton>(findrec, "Command2");
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
    });
    EXPECT_EQ(ops->FindRecordCommand(), FindAnswer::NoChoice);
    EXPECT_EQ(shownSurname(), "Green");
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join("|").toStdString();
}

TEST_F(FindDialogTest, Screenshots) {
    const QString dir = qEnvironmentVariable("QUILLBOX_SCREENSHOTS");
    // A variable that is not set reads as an empty string, so both cases skip the test.
    if (dir.isEmpty())
        GTEST_SKIP() << "set QUILLBOX_SCREENSHOTS to a folder";
    // Saving a picture does not create folders. mkpath() makes the missing ones and accepts a
    // folder that is already there.
    QDir().mkpath(dir);
    FindDialog findrec(state, nullptr, nullptr);
    findrec.show();
    child<QLineEdit>(&findrec, "Text1")->setText("smith");
    ASSERT_TRUE(findrec.grab().save(dir + "/findrec.png"));

    ListBoxView list(state, *ops);
    FindDialog listMode(state, nullptr, &list);
    listMode.show();
    ASSERT_TRUE(listMode.grab().save(dir + "/findrec_list.png"));

    FindRequest request;
    // One letter is enough to find several records, such as Jones and Brown of Blacksmith Ltd, so
    // row 1 exists when it is selected below.
    request.text = "s";
    request.width = FindDialog::textWidth();
    SelectRecordsDialog select(FindMatchingRecords(state, request).lines);
    select.show();
    child<QListWidget>(&select, "List1")->setCurrentRow(1);
    ASSERT_TRUE(select.grab().save(dir + "/select_records.png"));
}

} // namespace
} // namespace qb::test
