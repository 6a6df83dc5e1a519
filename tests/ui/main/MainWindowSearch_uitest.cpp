// The search box on the main window's toolbar: typing narrows the record
// list through the search index, Escape gives the whole list back, Enter
// shows the record of the line chosen.
#include "MainWindowFixture.h"
#include "data/AnywhereSearch.h"
#include "data/ListLineText.h"
#include "ui/main/ListSearchBox.h"

#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace qb::test {
namespace {

class MainWindowSearchTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        state.settingsStore.setInMemory([](Settings& s) {
            s.DisplayField1 = QStringLiteral("Full Name");
            s.DisplayField2 = QStringLiteral("Company Name");
            s.DisplayField3 = QStringLiteral("Telephone");
        });
        // Stored as another program would store them; the index follows.
        insert({{1, "Smith", "Anna", "(04) 1234-5678", ""},
                {2, "Smithers", "Bob", "", "Uses the back door"},
                {3, "Jones", "Carl", "01952 433", ""},
                {4, "Müller", "Dora", "", ""},
                {5, "Brown", "Ed", "", ""}});
        state.listBuildState = 1;
        window->startListBuildTimer();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !child<QTimer>("Timer2")->isActive() && !state.listBuilding; }, 20000));
        box = child<ListSearchBox>("SearchBox");
        box->setFocus();
    }

    struct Row {
        int number;
        const char* surname;
        const char* firstName;
        const char* telephone;
        const char* comments;
    };
    void insert(const QList<Row>& rows, Database* db = nullptr) {
        Database& to = db ? *db : *state.db;
        to.BeginTrans();
        for (const Row& r : rows)
            to.Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname, First_Name, "
                                      "Telephone, Comments, Locked_Flag) VALUES (?,?,?,?,?,'')"),
                       {r.number, QString::fromUtf8(r.surname), QString::fromUtf8(r.firstName),
                        QString::fromUtf8(r.telephone), QString::fromUtf8(r.comments)});
        to.Execute(QStringLiteral("UPDATE Header SET Record_Count = (SELECT COUNT(*) FROM "
                                  "Records), Next_Record_Number = (SELECT MAX(Record_Number) + 1 "
                                  "FROM Records)"));
        to.CommitTrans();
        ops().RequeryAndRefind();
        ops().refreshHeaderCounters();
        window->refreshHeaderLabels();
    }

    // Types into the box and waits until its search has run to the end.
    void type(const QString& text) {
        QTest::keyClicks(box, text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box->searching(); }, 5000));
    }
    // The record numbers of the lines the list shows.
    QList<int> listed() const {
        QList<int> numbers;
        for (int row = 0; row < listPanes()->lineCount(); ++row)
            numbers << ListLineRecordNumber(listPanes()->line(row)).value_or(-1);
        return numbers;
    }

    ListSearchBox* box = nullptr;
};

TEST_F(MainWindowSearchTest, TypingNarrowsTheListAndEscapeGivesItBack) {
    EXPECT_FALSE(window->isListView());
    // Two letters cannot be looked up: nothing changes yet.
    type("sm");
    EXPECT_FALSE(window->isListView());
    // The third letter shows the list view, narrowed; the box keeps the
    // focus, so typing goes on.
    type("i");
    EXPECT_TRUE(window->isListView());
    EXPECT_EQ(listed(), QList<int>({1, 2}));
    EXPECT_EQ(focused(), box);
    type("thers");
    EXPECT_EQ(listed(), QList<int>({2}));
    // Accents and letter case are ignored; a telephone number by its digits.
    box->clear();
    type("MULLER");
    EXPECT_EQ(listed(), QList<int>({4}));
    box->clear();
    type("0412 345");
    EXPECT_EQ(listed(), QList<int>({1}));
    box->clear();
    type("back door");
    EXPECT_EQ(listed(), QList<int>({2}));

    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(listed(), QList<int>({5, 3, 4, 1, 2}));
    EXPECT_TRUE(window->isListView());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join("|").toStdString();
}

TEST_F(MainWindowSearchTest, EnterShowsTheRecordFoundAndDownGoesToTheLines) {
    type("jones");
    ASSERT_EQ(listed(), QList<int>({3}));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(window->isListView());
    EXPECT_EQ(shown(QStringLiteral("Surname")), "Jones");
    EXPECT_EQ(window->card().Label22().trimmed(), "3");

    box->setFocus();
    box->clear();
    type("smi");
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(focused(), List1());
    QTest::keyClick(List1(), Qt::Key_Down);
    EXPECT_EQ(listPanes()->selectedRow(), 1);
}

TEST_F(MainWindowSearchTest, AnotherProgramsSaveIsFoundByTheNextSearch) {
    type("smi");
    ASSERT_EQ(listed(), QList<int>({1, 2}));
    // Saved by another program after the list was built: the list is built
    // again and the search narrows the new one.
    insert({{6, "Smithson", "Fay", "", ""}}, otherConnection().get());
    box->clear();
    type("smi");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !state.listBuilding && listed().size() == 3; }, 10000));
    EXPECT_EQ(listed(), QList<int>({1, 2, 6}));
}

} // namespace
} // namespace qb::test
