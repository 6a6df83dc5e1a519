/*
 * Drives the card of the real main window with keys, clicks and menu items, then compares boxes,
 * labels and focus with the stored rows and the shared state. Each test starts on a fresh database
 * without records, so the first one saved gets number 1. Records go in through the window's own
 * new and save items, while a second connection plays another program. An editing key on a stored
 * record claims it, which shows both in state.RecordClaimed and in the row's Locked_Flag. Messages
 * collect in the prompter, so an empty list there means that nothing was refused.
 */
#include "ui/main/AlphabetTabStrip.h"
#include "ui/main/CardBox.h"
#include "ui/main/CommentsBox.h"
#include "ui/main/MainWindowFixture.h"
#include "ui/main/SideTab.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

using namespace qb;
using qb::test::MainWindowTest;

TEST_F(MainWindowTest, CardHasItsBoxesCaptionsAndLengths) {
    for (const CardField& f : cardFields()) {
        SCOPED_TRACE(f.box);
        QWidget* box = child(f.box);
        // Goes from box name to index and back to a box; a lookup that finds another field's entry
        // would end at a different widget.
        EXPECT_EQ(box, child(cardFields()[cardIndexOfBox(QString::fromLatin1(f.box))].box));
        EXPECT_TRUE(box->font().bold());
        // Read as a fractional size, since pointSize() can't express 8.25.
        EXPECT_DOUBLE_EQ(box->font().pointSizeF(), 8.25);
        // A limit above 0 also demands a QLineEdit, as the cast gives null for any other widget.
        if (f.maxLength > 0) {
            EXPECT_EQ(qobject_cast<QLineEdit*>(box)->maxLength(), f.maxLength);
        }
    }
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(child("Text18")), nullptr);
    const QStringList design{"Title",          "First Name",     "Surname",       "Initials",
                             "Address Line 3", "Address Line 1", "Address Line 2"};
    for (int i = 0; i < design.size(); ++i)
        EXPECT_EQ(Label5(i)->text(), design[i]);
    EXPECT_EQ(Label5(12)->text(), QStringLiteral("Facsimile"));
    EXPECT_EQ(Label5(15)->text(), QStringLiteral("Company Name"));
    EXPECT_EQ(label("Label6"), QStringLiteral("Number Of Records In Database"));
    // Hidden widgets are still found by name and still carry text; other tests read the record
    // number from Label22 and the next number from Label20.
    EXPECT_FALSE(child("Label22")->isVisible());
    EXPECT_FALSE(child("Label20")->isVisible());
    EXPECT_FALSE(child("Text19")->isVisible());
    EXPECT_TRUE(child("Picture1")->isVisible());
    EXPECT_TRUE(child("Image100")->isVisible());
    EXPECT_EQ(child<AlphabetTabStrip>("alphabetTabs")->tab(26)->text(), QStringLiteral("Other"));
    EXPECT_EQ(child<AlphabetTabStrip>("alphabetTabs")->tab(0)->text(), QStringLiteral("A"));

    struct Country {
        const char* name;
        QStringList captions;
    };
    // The fixture opens with USA, so UK goes first; this way each call has at least one caption to
    // change and can't pass by doing nothing.
    for (const Country& c : {Country{"UK", {"Town", "County", "Postcode"}},
                             Country{"USA", {"City", "State", "Zipcode"}},
                             Country{"Australia", {"City", "State", "Postcode"}}}) {
        window->setCountryCaptions(QString::fromLatin1(c.name));
        EXPECT_EQ(QStringList({Label5(7)->text(), Label5(8)->text(), Label5(9)->text()}),
                  c.captions)
            << c.name;
    }
}

TEST_F(MainWindowTest, EnterMovesOnAndTabStaysInTheComments) {
    struct Move {
        const char* from;
        const char* to;
        MainWindow::SidePanel panel;
    };
    // Text5 leads to Text6 or to Text23 depending on the panel. The last box wraps round: Text17
    // to Text2 on the address panel, but Text32 to Text23 on the extra fields.
    const std::vector<Move> moves{
        {"Text2", "Text3", MainWindow::SidePanel::Address},
        {"Text5", "Text6", MainWindow::SidePanel::Address},
        {"Text16", "Text17", MainWindow::SidePanel::Address},
        {"Text17", "Text2", MainWindow::SidePanel::Address},
        {"Text5", "Text23", MainWindow::SidePanel::ExtraFields},
        {"Text23", "Text32", MainWindow::SidePanel::ExtraFields}, // unused ones are skipped
        {"Text32", "Text23", MainWindow::SidePanel::ExtraFields},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(std::string(m.from) + " -> " + m.to);
        // The panel comes first, because a box on a hidden panel can't take the focus.
        window->setSidePanel(m.panel);
        child(m.from)->setFocus();
        QTest::keyClick(child(m.from), Qt::Key_Return);
        EXPECT_EQ(focused(), child(m.to));
        EXPECT_TRUE(qobject_cast<QLineEdit*>(child(m.from))->text().isEmpty());
    }

    window->setSidePanel(MainWindow::SidePanel::Comments);
    auto* comments = child<CommentsBox>("Text18");
    comments->setFocus();
    QTest::keyClicks(comments, QStringLiteral("one"));
    QTest::keyClick(comments, Qt::Key_Tab);
    QTest::keyClick(comments, Qt::Key_Return);
    QTest::keyClicks(comments, QStringLiteral("two"));
    EXPECT_EQ(focused(), comments);
    // Tab neither left the box nor added a character, while Return put in the line break.
    EXPECT_EQ(comments->text(), QStringLiteral("one\ntwo"));
    // Shift+Tab remains the way out of the comments by keyboard.
    QTest::keyClick(comments, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(focused(), comments);
}

TEST_F(MainWindowTest, OnlyEditingKeysClaimAndEscapeNeverDoes) {
    const int n = addRecord(QStringLiteral("Smith"), QStringLiteral("Ann"));
    show(n);
    auto* surname = child<CardBox>("Text4");
    surname->setFocus();
    surname->setCursorPosition(0);
    // Home must stay last: it brings the cursor back to the start after End, and the Delete below
    // would otherwise find no letter to remove.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Right, Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(surname, key);
        EXPECT_FALSE(state.RecordClaimed) << key;
        EXPECT_EQ(stored(n, QStringLiteral("Locked_Flag")).toString(), QString()) << key;
    }
    // Copy involves a letter key but changes nothing, so it must not claim.
    QTest::keyClick(surname, Qt::Key_C, Qt::ControlModifier); // copy
    EXPECT_FALSE(state.RecordClaimed);

    QTest::keyClick(surname, Qt::Key_Delete);
    EXPECT_TRUE(state.RecordClaimed);
    EXPECT_EQ(stored(n, QStringLiteral("Locked_Flag")).toString(), QStringLiteral("alice"));
    // The key that claims the record also does its own edit, so the first keystroke isn't lost.
    EXPECT_EQ(surname->text(), QStringLiteral("mith"));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(MainWindowTest, RefusedClaimSwallowsTheKey) {
    const int n = addRecord(QStringLiteral("Smith"));
    show(n);
    // The lock is written after the card was shown, so the refusal has to come from the row as it
    // is when the key arrives, not from what the card read earlier.
    otherConnection()->Execute(
        QStringLiteral("UPDATE Records SET Locked_Flag = ? WHERE Record_Number = ?"),
        {QStringLiteral("bob"), n});
    auto* surname = child<CardBox>("Text4");
    auto* comments = child<CommentsBox>("Text18");
    QTest::keyClicks(surname, QStringLiteral("x"));
    window->setSidePanel(MainWindow::SidePanel::Comments);
    QTest::keyClick(comments, Qt::Key_Return);
    EXPECT_EQ(surname->text(), QStringLiteral("Smith"));
    EXPECT_EQ(comments->text(), QString());
    const QString locked =
        QStringLiteral("This record is currently locked by bob.\nNo modifications are allowed.");
    // One message for each refused key: the x in the surname and the Return in the comments.
    EXPECT_EQ(prompter.texts(), QStringList({locked, locked}));
    EXPECT_FALSE(state.RecordClaimed);
}

TEST_F(MainWindowTest, TypedNewRecordIsSavedThroughTheMenu) {
    EXPECT_EQ(label("Label21"), QStringLiteral("0"));
    trigger("addressmenu_2");
    EXPECT_EQ(focused(), child("Text2"));
    QTest::keyClicks(child("Text2"), QStringLiteral("Mr"));
    QTest::keyClick(child("Text2"), Qt::Key_Return);
    // Typing goes to whichever box has the focus, so the text lands in the right columns only if
    // Return moved on from Text2 to Text3 and then to Text4.
    QTest::keyClicks(focused(), QStringLiteral("Sean"));
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_EQ(focused(), child("Text4"));
    QTest::keyClicks(focused(), QStringLiteral(" O'Brien "));
    EXPECT_FALSE(state.RecordClaimed); // a new record claims nothing
    trigger("addressmenu_3");

    EXPECT_EQ(window->card().Label22(), QStringLiteral("1"));
    EXPECT_EQ(label("Label21"), QStringLiteral("1"));
    // Saving strips the outer spaces and the apostrophe from the stored value.
    EXPECT_EQ(stored(1, QStringLiteral("Surname")).toString(), QStringLiteral("OBrien"));
    EXPECT_EQ(stored(1, QStringLiteral("First_Name")).toString(), QStringLiteral("Sean"));
    EXPECT_EQ(stored(1, QStringLiteral("Title")).toString(), QStringLiteral("Mr"));
    // The boxes keep the text as typed.
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral(" O'Brien "));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(MainWindowTest, DeletingTheOnlyRecordLeavesAnEmptyCard) {
    addRecord(QStringLiteral("Smith"), QStringLiteral("Ann"));
    EXPECT_EQ(label("Label21"), QStringLiteral("1"));
    trigger("addressmenu_4");
    EXPECT_EQ(label("Label21"), QStringLiteral("0"));
    EXPECT_TRUE(window->card().Label22().isEmpty());
    for (int i = 0; i < CardFieldCount; ++i)
        EXPECT_TRUE(window->card().text(i).isEmpty()) << i;
    // Deleting the blank card is refused.
    trigger("addressmenu_4");
    // The trigger helper insists that the item is enabled, so the refusal comes as this message
    // and not as a greyed menu item.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("This Record Has Not Been Saved"));
}

TEST_F(MainWindowTest, HeaderLabelsFollowTheHeader) {
    // As opened: extra fields 1 and 10 are in use.
    EXPECT_EQ(label("Label23"), QStringLiteral("Birthday"));
    EXPECT_EQ(label("Label32"), QStringLiteral("Account"));
    // The fixture gave these lengths as the texts "12" and "8" when the database was created.
    EXPECT_EQ(child<QLineEdit>("Text23")->maxLength(), 12);
    EXPECT_EQ(child<QLineEdit>("Text32")->maxLength(), 8);
    window->setSidePanel(MainWindow::SidePanel::ExtraFields);
    EXPECT_TRUE(child("Text23")->isVisible());
    EXPECT_FALSE(child("Text24")->isVisible());
    EXPECT_FALSE(child("Label24")->isVisible());

    state.header.Record_Count = 42;
    state.header.Next_Record_Number = 57;
    // The arrays count from 0: XF[0] belongs to Label23 and Text23, XF[1] with its length XFL[1]
    // to Label24 and Text24.
    state.header.XF[0] = NotUsed;
    state.header.XF[1] = QStringLiteral("Member No");
    state.header.XFL[1] = 6;
    // The window picks up the edited header through this call. The count and the next number
    // differ, so labels that were mixed up would show.
    state.headerChanged();
    EXPECT_EQ(label("Label21"), QStringLiteral("42"));
    EXPECT_EQ(label("Label20"), QStringLiteral("57"));
    EXPECT_FALSE(child("Text23")->isVisible());
    EXPECT_FALSE(child("Label23")->isVisible());
    EXPECT_TRUE(child("Text24")->isVisible());
    EXPECT_EQ(label("Label24"), QStringLiteral("Member No"));
    EXPECT_EQ(child<QLineEdit>("Text24")->maxLength(), 6);
    // The first box of the extra-field panel is now Text24.
    trigger("addressmenu_2");
    // A new record puts the focus in the open panel's first usable box, not always in Text2.
    EXPECT_EQ(focused(), child("Text24"));
}

TEST_F(MainWindowTest, SideTabsChooseThePanel) {
    struct Tab {
        const char* tab;
        bool frame1, frame2;
        const char* firstBox;
    };
    // Label2 comes last so that its click has another panel to leave.
    for (const Tab& t : {Tab{"Label3", true, false, "Text23"}, Tab{"Label4", false, true, "Text18"},
                         Tab{"Label2", false, false, "Text2"}}) {
        SCOPED_TRACE(t.tab);
        QTest::mouseClick(child(t.tab), Qt::LeftButton);
        EXPECT_EQ(child("Frame1")->isVisible(), t.frame1);
        EXPECT_EQ(child("Frame2")->isVisible(), t.frame2);
        // Text6 stands for the address boxes, which show only when neither frame does.
        EXPECT_EQ(child("Text6")->isVisible(), !t.frame1 && !t.frame2);
        for (const char* tab : {"Label2", "Label3", "Label4"})
            EXPECT_EQ(child<SideTab>(tab)->isSelected(), QString::fromLatin1(tab) == t.tab);
        window->focusFirstBox();
        EXPECT_EQ(focused(), child(t.firstBox));
    }
}

TEST_F(MainWindowTest, ShownRecordHighlightsItsAlphabetTab) {
    addRecord(QStringLiteral("Morris"));
    // Saving the record has not highlighted a tab; that comes with the menu item below.
    EXPECT_EQ(child<AlphabetTabStrip>("alphabetTabs")->highlighted(), -1);
    trigger("addressmenu_7");
    // M is letter 12 when A counts as 0.
    EXPECT_EQ(child<AlphabetTabStrip>("alphabetTabs")->highlighted(), 12);
    EXPECT_EQ(
        child<AlphabetTabStrip>("alphabetTabs")->tab(12)->palette().color(QPalette::WindowText),
        QColor(Qt::red));
    EXPECT_EQ(child<AlphabetTabStrip>("alphabetTabs")->line(0)->palette().color(QPalette::Window),
              QColor(Qt::white));
}

TEST_F(MainWindowTest, CommentsReadBackAsStoredSoAClaimSeesNoChange) {
    const int n = addRecord(QStringLiteral("Smith"));
    // Holds what a QPlainTextEdit would change by itself: CR LF pairs become single line feeds,
    // and a no-break space reads back as a plain one.
    const QString comment = QStringLiteral("Line one\r\nLine\u00A0two\r\n");
    otherConnection()->Execute(
        QStringLiteral("UPDATE Records SET Comments = ? WHERE Record_Number = ?"), {comment, n});
    show(n);
    auto* comments = child<CommentsBox>("Text18");
    EXPECT_EQ(comments->text(), comment);
    // A key in another box claims the record while the comment is untouched. The claim must pass
    // without a message, which a comment that read back differently would put at risk.
    QTest::keyClicks(child("Text4"), QStringLiteral("x"));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_TRUE(state.RecordClaimed);

    // An edited comment keeps the line breaks it came with.
    window->setSidePanel(MainWindow::SidePanel::Comments);
    // The stored comment ends in a line break, so the end of the text is an empty third line and
    // "three" is typed there.
    comments->moveCursor(QTextCursor::End);
    QTest::keyClicks(comments, QStringLiteral("three"));
    EXPECT_EQ(comments->text(), comment + QStringLiteral("three"));
}
