// The alphabet tab row on its own: names, captions, the highlight colours,
// a tab click (jump, then the clicked tab highlighted) and the highlight
// following the typing of a surname.
#include "ui/main/AlphabetTabController.h"
#include "ui/main/AlphabetTabStrip.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace qb::test {
namespace {

// Each test gets a fresh window holding the tab row above a surname box, with a controller joining
// the two. Jumps are only recorded, so no database is needed.
class AlphabetTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        tabs = new AlphabetTabStrip(window.get());
        surname = new QLineEdit(window.get());
        surname->setObjectName(QStringLiteral("Text4"));
        column->addWidget(tabs);
        column->addWidget(surname);
        controller = std::make_unique<AlphabetTabController>(*tabs, [this](const QString& letter) {
            jumps << letter;
            // The jump shows a record of another letter, as ShowCurrentRecord
            // would highlight it.
            tabs->HighlightAlphabetTab(13);
        });
        controller->watchSurnameBox(surname);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Both lookups go by object name and give null when no such child exists; index 12 is
    // Label1_12, the M tab.
    QLabel* tab(int i) { return window->findChild<QLabel*>(QStringLiteral("Label1_%1").arg(i)); }
    QFrame* line(int i) { return window->findChild<QFrame*>(QStringLiteral("Line1_%1").arg(i)); }
    // The index of the only highlighted tab, checked by its colours.
    int highlighted() {
        // Stays -1 when no caption is red. The scan covers all 27 tabs even after a match, so a
        // second red one or a wrong line colour fails the test.
        int found = -1;
        for (int i = 0; i < 27; ++i) {
            const QColor caption = tab(i)->palette().color(QPalette::WindowText);
            const QColor under = line(i)->palette().color(QPalette::Window);
            if (caption == QColor(Qt::red)) {
                EXPECT_EQ(under, QColor(0xC0, 0xC0, 0xC0)) << i;
                EXPECT_EQ(found, -1) << "two tabs highlighted";
                found = i;
            } else {
                EXPECT_EQ(caption, QColor(Qt::black)) << i;
                EXPECT_EQ(under, QColor(Qt::white)) << i;
            }
        }
        return found;
    }

    std::unique_ptr<QWidget> window;
    AlphabetTabStrip* tabs = nullptr;
    QLineEdit* surname = nullptr;
    // Declared after the window so that it is destroyed first, while the tab row it was given
    // still exists.
    std::unique_ptr<AlphabetTabController> controller;
    QStringList jumps;
};

TEST_F(AlphabetTabsTest, TwentySevenTabsWithTheirLines) {
    for (int i = 0; i < 27; ++i) {
        ASSERT_NE(tab(i), nullptr) << i;
        ASSERT_NE(line(i), nullptr) << i;
        // Index 0 gives A and 25 gives Z; 26 lies past the letters and is the Other tab.
        EXPECT_EQ(tab(i)->text(), i == 26 ? QStringLiteral("Other") : QString(QChar(u'A' + i)));
        EXPECT_GT(tab(i)->x(), i == 0 ? -1 : tab(i - 1)->x());
    }
    EXPECT_EQ(highlighted(), -1);
    for (int i : {0, 12, 25, 26}) {
        tabs->HighlightAlphabetTab(i);
        EXPECT_EQ(highlighted(), i);
    }
}

TEST_F(AlphabetTabsTest, AClickJumpsThenHighlightsTheClickedTab) {
    QTest::mouseClick(tab(12), Qt::LeftButton);
    EXPECT_EQ(jumps, QStringList{QStringLiteral("M")});
    // The jump callback left the highlight on 13, so finding 12 proves that the clicked tab is
    // highlighted after the jump.
    EXPECT_EQ(highlighted(), 12);
    QTest::mouseClick(tab(26), Qt::LeftButton);
    EXPECT_EQ(jumps.last(), QStringLiteral("Other"));
    EXPECT_EQ(highlighted(), 26);
    // A right click must not jump, so the list keeps its two entries.
    QTest::mouseClick(tab(3), Qt::RightButton);
    EXPECT_EQ(jumps.size(), 2);
}

TEST_F(AlphabetTabsTest, TypingASurnameMovesTheHighlight) {
    const struct {
        const char* keys;
        int tab;
    } cases[] = {{"m", 12}, {"Zed", 25}, {"1", 26}, {" a", 26}, {"[", 26}};
    for (const auto& c : cases) {
        // Keys are added to the text present; without clearing, Zed would follow the m and still
        // count as M.
        surname->clear();
        surname->setFocus();
        QTest::keyClicks(surname, QString::fromUtf8(c.keys));
        EXPECT_EQ(highlighted(), c.tab) << c.keys;
    }
    // Deleting the text leaves an empty box: "Other".
    tabs->HighlightAlphabetTab(0);
    // The last case ended on 26, so the highlight was moved away first; otherwise the final check
    // could pass with nothing happening. Setting the text leaves the cursor at its end, where
    // Backspace removes the B.
    surname->setText(QStringLiteral("B"));
    QTest::keyClick(surname, Qt::Key_Backspace);
    EXPECT_EQ(surname->text(), QString());
    EXPECT_EQ(highlighted(), 26);
}

} // namespace
} // namespace qb::test
