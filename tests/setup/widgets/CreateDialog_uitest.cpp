/*
 * Drives CreateDialog in its two modes: Create, which collects the extra fields for a new
 * database, and Modify, which starts from the fields in the header. The tests fill rows through
 * the caption and length boxes, press Command1, and read the outcome from state.extraFields, the
 * dialog's result and the messages caught by the prompter. Rows on the dialog count from 1 but the
 * arrays in state count from 0, so row 10 ends up at index 9.
 */
#include "core/AppState.h"
#include "setup/widgets/CreateDialog.h"
#include "support/TestEnv.h"
#include "widgets/ProgressStrip.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace qb::test {
namespace {

// The title in the bold window title font, with room for a close button
// and the window icon, fits across the dialog.
void expectTitleShowsWhole(const QWidget& d) {
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    EXPECT_LE(QFontMetrics(titleFont).horizontalAdvance(d.windowTitle()) + 64, d.width())
        << d.windowTitle().toStdString();
}

const QString NeedLength = QStringLiteral("A Field Length Must Be Specified For Extra Fields");

class CreateDialogTest : public TestEnv {
protected:
    // Uses EXPECT_NE because the ASSERT forms can't be used in a function that returns a value;
    // the message names the widget that was not found.
    template <typename T> T* child(QWidget& dialog, const QString& name) {
        T* w = dialog.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Sets the texts directly, without key events, so the focus stays where it was. The row counts
    // from 1.
    void type(CreateDialog& d, int row, const QString& caption, const QString& length) {
        d.captionBox(row)->setText(caption);
        d.lengthBox(row)->setText(length);
    }
    // Writes a picture for a person to look at. Nothing is asserted on it, so a failed write
    // doesn't fail the test.
    void save(QWidget& w, const char* file) {
        w.grab().save(QStringLiteral("/tmp/") + QLatin1String(file));
    }

    AppState state{prompter};
};

TEST_F(CreateDialogTest, CreateModeLayout) {
    CreateDialog d(state, ExtraFieldsMode::Create);
    d.show();
    save(d, "quillbox-create-dialog.png");

    EXPECT_EQ(d.objectName(), QStringLiteral("Create"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Create New Quillbox Database"));
    EXPECT_FALSE(d.modifyMode());
    // The height is exact, 4965 / 15 = 331, but the width is only a minimum, 4290 / 15 = 286,
    // because the dialog may grow to show its whole title.
    EXPECT_EQ(d.height(), 4965 / 15);
    EXPECT_GE(d.width(), 4290 / 15);
    expectTitleShowsWhole(d);
    EXPECT_EQ(child<QPushButton>(d, "Command1")->text(), QStringLiteral("&Create Database"));
    // The button's left edge may lie at 2715 / 15 = 181 or further left, which leaves it room to
    // be wider, while its right edge must stay inside the dialog.
    EXPECT_LE(child<QPushButton>(d, "Command1")->x(), 2715 / 15);
    EXPECT_LE(child<QPushButton>(d, "Command1")->geometry().right(), d.width());
    EXPECT_FALSE(child<QPushButton>(d, "Command2")->isVisible());
    // Goes with the Escape check at the end: neither a close button nor the key offers a way out
    // of create mode.
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    const QStringList labels = {
        "You may specify up to 10 extra pieces of data to be stored within the database.",
        "Description", "Length", "Clear Data"};
    QStringList shown;
    // Collects the text of each label and then asks only that the wanted ones are among them, so
    // their order and further labels don't matter.
    for (QLabel* l : d.findChildren<QLabel*>())
        shown << l->text();
    for (const QString& l : labels)
        EXPECT_TRUE(shown.contains(l)) << l.toStdString();
    for (int n = 1; n <= 10; ++n) {
        // Caption and length boxes are numbered 10 apart: the row with caption Text3 has its
        // length in Text13. Three characters allow lengths up to 999.
        EXPECT_EQ(child<QLineEdit>(d, QStringLiteral("Text%1").arg(n))->maxLength(), 15);
        EXPECT_EQ(child<QLineEdit>(d, QStringLiteral("Text%1").arg(n + 10))->maxLength(), 3);
        // The "Clear Data" column is not part of the cut-down dialog.
        EXPECT_FALSE(child<QCheckBox>(d, QStringLiteral("Check%1").arg(n))->isVisible());
    }
    EXPECT_NE(child<ProgressStrip>(d, "Picture1"), nullptr);

    // Escape does not close it: create mode has no way back.
    QTest::keyClick(d.captionBox(1), Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
}

TEST_F(CreateDialogTest, CreateModeLeavesTheDefinitions) {
    // A definition left from before, in a row the user doesn't fill; the loop below expects it to
    // be overwritten with the unused marker.
    state.extraFields[4] = {QStringLiteral("Old"), QStringLiteral("9")};
    CreateDialog d(state, ExtraFieldsMode::Create);
    d.show();
    type(d, 1, QStringLiteral("O'Brien's"), QStringLiteral("12"));
    type(d, 2, QString(), QStringLiteral("25")); // a length beside no caption is ignored
    type(d, 10, QStringLiteral("Birthday"), QStringLiteral("8"));
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);

    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    // Index 0 is row 1 and index 9 is row 10. The others must read as unused, including index 1,
    // where a length of 25 was typed without a caption, and index 4, which held "Old".
    for (int n = 0; n < 10; ++n) {
        const ExtraFieldDefinition& f = state.extraFields[n];
        if (n == 0) {
            EXPECT_EQ(f.caption, QStringLiteral("O'Brien's"));
            EXPECT_EQ(f.length, QStringLiteral("12"));
        } else if (n == 9) {
            EXPECT_EQ(f.caption, QStringLiteral("Birthday"));
            EXPECT_EQ(f.length, QStringLiteral("8"));
        } else {
            EXPECT_EQ(f.caption, QStringLiteral("#NOT USED#")) << n;
            EXPECT_EQ(f.length, QStringLiteral("0")) << n;
        }
    }
}

TEST_F(CreateDialogTest, CreateModeRefusesCaptionWithoutLength) {
    // None of these gives a length above zero: a plain zero, letters, nothing, a negative number,
    // and a zero after a blank.
    for (const char* length : {"0", "abc", "", "-5", " 0"}) {
        SCOPED_TRACE(length);
        // The prompter and state outlive one pass of the loop, so both are reset; otherwise the
        // count of one message would fail from the second pass on.
        prompter.messages.clear();
        state.extraFields = {};
        CreateDialog d(state, ExtraFieldsMode::Create);
        d.show();
        type(d, 1, QStringLiteral("Fine"), QStringLiteral("10"));
        type(d, 3, QStringLiteral("Bad"), QString::fromUtf8(length));
        // A second faulty row after row 3, so that a check which went on past the first fault
        // would show two messages or move the focus.
        type(d, 4, QStringLiteral("Also bad"), QStringLiteral("0"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);

        // Only the first faulty row is named.
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_EQ(prompter.messages[0].text, NeedLength);
        EXPECT_EQ(prompter.messages[0].buttons, Buttons::Ok);
        EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.isEnabled());
        // The focus goes to the length box of the faulty row, ready for the correction.
        EXPECT_EQ(d.focusWidget(), d.lengthBox(3));
        // Row 1 was valid, yet it is not stored either: the rows are taken over together or not at
        // all.
        EXPECT_EQ(state.extraFields[0].caption, QStringLiteral("#NOT USED#"));
    }
}

TEST_F(CreateDialogTest, NumericLengthIsStoredAsNumber) {
    CreateDialog d(state, ExtraFieldsMode::Create);
    d.show();
    // The leading digits count and the rest is dropped, so "12a" becomes 12. Text without leading
    // digits, such as "abc" in the test above, is refused instead.
    type(d, 1, QStringLiteral("Code"), QStringLiteral("12a"));
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(state.extraFields[0].length, QStringLiteral("12"));
}

TEST_F(CreateDialogTest, CreateModeTabsOnlyThroughTheBoxesTheUserSees) {
    CreateDialog d(state, ExtraFieldsMode::Create);
    d.show();
    d.activateWindow();
    // activateWindow() only asks the window system; this makes the dialog the active window within
    // Qt at once, so that the Tab keys move a real focus.
    QApplication::setActiveWindow(&d);
    QStringList expected;
    // The order goes row by row, caption then length: Text1, Text11, Text2, Text12 and so on to
    // Text20, with the button last, 21 stops in all.
    for (int n = 1; n <= 10; ++n)
        expected << QStringLiteral("Text%1").arg(n) << QStringLiteral("Text%1").arg(n + 10);
    expected << QStringLiteral("Command1");
    // The first stop is where the focus lies on opening, before a Tab is pressed, which is why the
    // loop starts at 1 and sends 20 Tabs.
    QStringList visited{d.focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
        visited << d.focusWidget()->objectName();
    }
    EXPECT_EQ(visited, expected);
    for (int n = 1; n <= 10; ++n)
        EXPECT_FALSE(d.clearDataBox(n)->isVisibleTo(&d)) << n;

    // Typing after a Tab lands in the next caption box.
    d.captionBox(1)->setFocus();
    // From caption 1 the Tab leads to length 1, which takes "12"; the next one leads to caption 2,
    // which takes "Birthday".
    QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(d.focusWidget(), QStringLiteral("12"));
    QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(d.focusWidget(), QStringLiteral("Birthday"));
    EXPECT_EQ(d.lengthBox(1)->text(), QStringLiteral("12"));
    EXPECT_EQ(d.captionBox(2)->text(), QStringLiteral("Birthday"));
}

TEST_F(CreateDialogTest, ACaptionOfBlanksOnlyCountsAsEmpty) {
    CreateDialog d(state, ExtraFieldsMode::Create);
    d.show();
    // Captions are trimmed before they are judged. Row 1 becomes empty and needs no length, row 2
    // becomes empty and loses its 10, and row 3 is stored as "Birthday" without its outer blanks.
    type(d, 1, QStringLiteral("   "), QString()); // no length asked for
    type(d, 2, QStringLiteral(" "), QStringLiteral("10"));
    type(d, 3, QStringLiteral("  Birthday "), QStringLiteral("8"));
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(state.extraFields[0].caption, QStringLiteral("#NOT USED#"));
    EXPECT_EQ(state.extraFields[1].caption, QStringLiteral("#NOT USED#"));
    EXPECT_EQ(state.extraFields[1].length, QStringLiteral("0"));
    EXPECT_EQ(state.extraFields[2].caption, QStringLiteral("Birthday"));
    EXPECT_EQ(state.extraFields[2].length, QStringLiteral("8"));
}

TEST_F(CreateDialogTest, ModifyModeLoadsTheHeaderRow) {
    // Marks all ten fields unused first, so that only indexes 0 and 7, shown as rows 1 and 8,
    // carry a definition.
    for (int n = 0; n < 10; ++n) {
        state.header.XF[n] = NotUsed;
        state.header.XFL[n] = 0;
    }
    state.header.XF[0] = QStringLiteral("Birthday");
    state.header.XFL[0] = 10;
    state.header.XF[7] = QStringLiteral("Member No");
    state.header.XFL[7] = 250;
    // Differs from the header on purpose: the boxes must show "Birthday" from the header, and
    // after Cancel this entry must still read "Kept".
    state.extraFields[0] = {QStringLiteral("Kept"), QStringLiteral("4")};

    CreateDialog d(state, ExtraFieldsMode::Modify);
    d.show();
    save(d, "quillbox-modify-dialog.png");

    EXPECT_TRUE(d.modifyMode());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Modify Quillbox Database Extra Fields"));
    // Here 5010 / 15 = 334 is the exact height and 5235 / 15 = 349 the least width.
    EXPECT_EQ(d.height(), 5010 / 15);
    EXPECT_GE(d.width(), 5235 / 15);
    expectTitleShowsWhole(d);
    auto* command1 = d.findChild<QPushButton*>(QStringLiteral("Command1"));
    auto* command2 = d.findChild<QPushButton*>(QStringLiteral("Command2"));
    EXPECT_EQ(command1->text(), QStringLiteral("Modify Database"));
    EXPECT_LE(command1->x(), 3810 / 15);
    EXPECT_LE(command1->geometry().right(), d.width());
    // Cancel must end before Command1 begins, so the two buttons can't overlap when their texts
    // need more room.
    EXPECT_LT(command2->geometry().right(), command1->x());
    EXPECT_TRUE(command2->isVisible());
    EXPECT_EQ(command2->text(), QStringLiteral("Cancel"));
    for (int n = 1; n <= 10; ++n) {
        // An unused field shows an empty caption rather than the marker, with its length as "0".
        const QString caption = n == 1   ? QStringLiteral("Birthday")
                                : n == 8 ? QStringLiteral("Member No")
                                         : QString();
        const QString length = n == 1   ? QStringLiteral("10")
                               : n == 8 ? QStringLiteral("250")
                                        : QStringLiteral("0");
        EXPECT_EQ(d.captionBox(n)->text(), caption) << n;
        EXPECT_EQ(d.lengthBox(n)->text(), length) << n;
        EXPECT_TRUE(d.clearDataBox(n)->isVisible());
        EXPECT_FALSE(d.clearDataBox(n)->isChecked());
    }

    // Cancel closes it and changes nothing.
    QTest::mouseClick(command2, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(state.extraFields[0].caption, QStringLiteral("Kept"));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(CreateDialogTest, ModifyButtonRunsTheRestructuring) {
    CreateDialog d(state, ExtraFieldsMode::Modify);
    d.show();
    // Starts as true, so the check for false also fails if the hook never runs.
    bool enabledDuring = true;
    int runs = 0;
    // The hook is reached without a dialog object and so is shared by all of them. It is set
    // before the click, which runs it, and cleared right after, because the lambda refers to
    // locals of this test.
    CreateDialog::modifyDatabaseStructure() = [&](CreateDialog& dialog) {
        ++runs;
        enabledDuring = dialog.isEnabled();
    };
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    CreateDialog::modifyDatabaseStructure() = nullptr;
    EXPECT_EQ(runs, 1);
    // The dialog is disabled while the work runs, which keeps a second press from starting it
    // again.
    EXPECT_FALSE(enabledDuring);
    // Left open by the restructuring: usable again.
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.isEnabled());
}

} // namespace
} // namespace qb::test
