/*
 * Checks the help window against the manual's pages on disk and through its own widgets. One test
 * compares its topics with the HTML files in the help folder and opens a page from the contents
 * list; the other looks up keywords and pages directly, then types a search and presses Return.
 * The list and the search box are found by object name, so both names must stay as they are.
 */
#include "help/widgets/HelpWindow.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace qb;

TEST(HelpWindow, ContentsListEveryPageOfTheManual) {
    HelpWindow help;
    QStringList files = QDir(HelpWindow::helpRoot()).entryList({QStringLiteral("*.html")});
    QStringList listed;
    for (const HelpWindow::Topic& t : help.topics()) {
        listed << t.page;
        EXPECT_FALSE(t.title.isEmpty()) << t.page.toStdString();
        EXPECT_FALSE(t.keywords.isEmpty()) << t.page.toStdString();
        EXPECT_GT(t.text.size(), 200) << t.page.toStdString();
    }
    // Sorted because the order does not matter here: a page missing on either side, or listed
    // twice, still fails.
    files.sort();
    listed.sort();
    EXPECT_EQ(listed, files);
    EXPECT_GE(files.size(), 10);

    help.showContents();
    auto* contents = help.findChild<QListWidget*>(QStringLiteral("helpContents"));
    ASSERT_EQ(contents->count(), help.topics().size());
    contents->setCurrentRow(2);
    // Selecting the row is not activating it, so the signal is emitted by hand. The list and
    // topics() must share one order for row 2 to open topics()[2].
    emit contents->itemActivated(contents->item(2));
    EXPECT_EQ(help.currentPage(), help.topics()[2].page);
    EXPECT_FALSE(help.findChild<QTextBrowser*>()->toPlainText().isEmpty());
}

TEST(HelpWindow, KeywordSearchFindsTopicsByTheirFirstLetters) {
    HelpWindow help;
    EXPECT_TRUE(help.keywordsMatching(QStringLiteral("LOC")).contains(QStringLiteral("lock")));
    for (const QString& k : help.keywordsMatching(QStringLiteral("loc")))
        EXPECT_TRUE(k.startsWith(QStringLiteral("loc"), Qt::CaseInsensitive)) << k.toStdString();
    EXPECT_TRUE(
        help.pagesFor(QStringLiteral("Clear Locks")).contains(QStringLiteral("maintenance.html")));
    // A word that is no keyword finds the pages that mention it.
    EXPECT_TRUE(help.keywordsMatching(QStringLiteral("zzz")).isEmpty());
    EXPECT_TRUE(help.pagesFor(QStringLiteral("OBrien")).contains(QStringLiteral("editing.html")));

    help.showSearch();
    auto* text = help.findChild<QLineEdit*>(QStringLiteral("helpSearchText"));
    QTest::keyClicks(text, QStringLiteral("ctrl+n"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(help.currentPage(), QStringLiteral("moving.html"));
}
