// The record list, the alphabet tabs, the start-up list build and "&Enhance
// Data" in the real main window: toolbar presses, tab clicks, menu items and
// key presses into the card, with peer programs as other users.
#include "MainWindowFixture.h"
#include "data/ListLineText.h"
#include "data/RecordList.h"
#include "data/RecordListFormat.h"
#include "support/PeerProcess.h"
#include "ui/main/AlphabetTabStrip.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/RecordListPanes.h"
#include "ui/main/ToolbarButton.h"
#include "widgets/ProgressStrip.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace qb::test {
namespace {

class MainWindowListTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The columns the settings file gives by default.
        state.settingsStore.setInMemory([](Settings& s) {
            s.DisplayField1 = QStringLiteral("Full Name");
            s.DisplayField2 = QStringLiteral("Company Name");
            s.DisplayField3 = QStringLiteral("Telephone");
        });
    }
    // Stores records straight into the file, as another program would, and
    // lets the window read the counters again.
    void insertRecords(const QList<std::pair<int, QString>>& rows) {
        state.db->BeginTrans();
        for (const auto& [number, surname] : rows)
            state.db->Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname, "
                                             "First_Name, Suburb, Locked_Flag) "
                                             "VALUES (?, ?, 'mary', 'north ridge', '')"),
                              {number, surname});
        state.db->Execute(
            QStringLiteral("UPDATE Header SET Record_Count = (SELECT COUNT(*) FROM Records), "
                           "Next_Record_Number = (SELECT MAX(Record_Number) + 1 FROM Records)"));
        state.db->CommitTrans();
        ops().RequeryAndRefind();
        ops().refreshHeaderCounters();
        window->refreshHeaderLabels();
    }
    void insertNumbered(int count, const QString& surname = QStringLiteral("smith")) {
        QList<std::pair<int, QString>> rows;
        for (int n = 1; n <= count; ++n)
            rows.append({n, surname + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'))});
        insertRecords(rows);
    }

    void press(ToolId id) {
        QTest::mousePress(window->toolbar()->button(id), Qt::LeftButton);
        QTest::mouseRelease(window->toolbar()->button(id), Qt::LeftButton);
    }
    void clickTab(const QString& caption) {
        const int index = caption == QLatin1String("Other") ? AlphabetTabStrip::OtherTab
                                                            : caption.at(0).unicode() - 'A';
        QTest::mouseClick(child<AlphabetTabStrip>("alphabetTabs")->tab(index), Qt::LeftButton);
    }
    int List1Rows() { return List1()->model()->rowCount(); }
    QString List1Line(int row) { return List1()->model()->index(row, 0).data().toString(); }
    std::optional<int> selectedNumber() {
        const int row = listPanes()->selectedRow();
        if (row < 0)
            return std::nullopt;
        return ListLineRecordNumber(listPanes()->line(row));
    }
    // The start-up build as the program starts it, run to its end.
    bool runStartUpBuild() {
        state.listBuildState = 1;
        window->startListBuildTimer();
        return QTest::qWaitFor(
            [&] { return !child<QTimer>("Timer2")->isActive() && !state.listBuilding; }, 120000);
    }
    // Calls `step` from inside the window events that a running list build
    // lets through.
    void duringBuild(std::function<void()> step) {
        auto* t = new QTimer(window.get());
        t->setInterval(0);
        QObject::connect(t, &QTimer::timeout, t, [this, step] {
            if (state.listBuilding)
                step();
        });
        t->start();
    }
};

TEST_F(MainWindowListTest, ListViewSelectsTheShownRecordAndLeavesTheRecordViewCommandsIdle) {
    // Record 105 sorts before record 5, so a line found by "ends in 5"
    // would be the wrong one.
    insertRecords({{105, QStringLiteral("Abbot")},
                   {5, QStringLiteral("Baker")},
                   {7, QStringLiteral("Carter")},
                   {15, QStringLiteral("Dunn")}});
    window->recordList().RebuildList();
    ASSERT_EQ(List1Rows(), 4);
    show(5);

    press(ToolId::List);
    ASSERT_TRUE(window->isListView());
    EXPECT_TRUE(List1()->isVisible());
    EXPECT_TRUE(List1()->hasFocus());
    EXPECT_EQ(selectedNumber(), 5);

    // "Other" and the four move shortcuts change nothing in the list view.
    clickTab(QStringLiteral("Other"));
    for (const Qt::Key key : {Qt::Key_F, Qt::Key_L, Qt::Key_N, Qt::Key_P})
        QTest::keyClick(List1(), key, Qt::ControlModifier);
    for (ToolId id : {ToolId::Save, ToolId::New, ToolId::First, ToolId::Next, ToolId::List})
        press(id);
    EXPECT_TRUE(window->isListView());
    EXPECT_EQ(selectedNumber(), 5);
    EXPECT_EQ(window->card().Label22(), QStringLiteral("5"));
    // A letter selects the next line that starts with it.
    clickTab(QStringLiteral("D"));
    EXPECT_EQ(selectedNumber(), 15);

    // A double click on a line shows its record in the record view.
    const QRect rect = List1()->visualRect(List1()->model()->index(0, 0));
    QTest::mouseClick(List1()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(List1()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_FALSE(window->isListView());
    EXPECT_EQ(window->card().Label22(), QStringLiteral("105"));
    EXPECT_TRUE(child("Text2")->hasFocus());
    EXPECT_TRUE(menuAction(QStringLiteral("addressmenu_9"))->isEnabled());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
}

TEST_F(MainWindowListTest, AlphabetTabsStepThroughALetterAndMoveOnToTheNext) {
    insertRecords({{1, QStringLiteral("Norton")},
                   {2, QStringLiteral("Nash")},
                   {3, QStringLiteral("Adams")},
                   {4, QStringLiteral("abel")},
                   {5, QStringLiteral("Young")}});
    show(5);
    struct Step {
        const char* tab;
        const char* shows; // surname on the card afterwards
    };
    const Step steps[] = {
        {"M", "Nash"},   // no M records: the first N record
        {"N", "Norton"}, // on an N record: the next one
        {"N", "Nash"},   // on the last: round to the first
        {"A", "abel"},   {"A", "Adams"}, {"A", "abel"},
    };
    for (const Step& s : steps) {
        clickTab(QString::fromLatin1(s.tab));
        EXPECT_EQ(shown(QStringLiteral("Surname")), QString::fromLatin1(s.shows)) << s.tab;
        // The clicked tab stays highlighted, even when the jump moved on.
        EXPECT_EQ(child<AlphabetTabStrip>("alphabetTabs")->highlighted(), s.tab[0] - 'A') << s.tab;
    }
    EXPECT_EQ(prompter.beeps, 0);

    // No Z record at all: a beep and a blank new record.
    clickTab(QStringLiteral("Z"));
    EXPECT_EQ(prompter.beeps, 1);
    EXPECT_EQ(window->card().Label22(), QString());
    EXPECT_EQ(shown(QStringLiteral("Surname")), QString());
    EXPECT_TRUE(child("Text2")->hasFocus());

    // Typing a surname moves the highlight.
    QTest::keyClicks(child("Text4"), QStringLiteral("Kel"));
    EXPECT_EQ(child<AlphabetTabStrip>("alphabetTabs")->highlighted(), 'K' - 'A');
}

TEST_F(MainWindowListTest, StartUpBuildRunsWhileTheUserTypesAndAnotherProgramAdds) {
    constexpr int Count = 300, Added = 25;
    insertNumbered(Count);
    show(1);
    auto* text4 = child<QLineEdit>("Text4");
    text4->setFocus();
    text4->end(false);

    PeerProcess bob(
        QStringLiteral(QUILLBOX_PEER_PATH),
        {QStringLiteral("add-records"), dbPath(), QString::number(Added), QStringLiteral("bob")});
    ASSERT_EQ(bob.line(), QStringLiteral("ready"));

    // Between build steps: bob starts adding, the user types five letters.
    QString typed;
    bool bobStarted = false;
    duringBuild([&] {
        if (!bobStarted) {
            bobStarted = true;
            bob.send();
        } else if (typed.size() < 5) {
            const char c = char('a' + typed.size());
            typed += QLatin1Char(c);
            QTest::keyClick(text4, c);
        }
    });
    ASSERT_TRUE(runStartUpBuild());

    EXPECT_EQ(typed, QStringLiteral("abcde"));
    EXPECT_EQ(text4->text(), QStringLiteral("smith0001abcde"));
    EXPECT_TRUE(state.RecordClaimed);
    EXPECT_EQ(stored(1, QStringLiteral("Locked_Flag")).toString(), QStringLiteral("alice"));
    EXPECT_EQ(bob.line(), QStringLiteral("done"));
    EXPECT_EQ(bob.finish(), 0);

    // The build completed: every line a distinct record of the file, at
    // least the records there were when it began, the strip empty again.
    EXPECT_EQ(state.listBuildState, 0);
    const int lines = List1Rows();
    EXPECT_GE(lines, Count);
    EXPECT_LE(lines, Count + Added);
    QSet<int> numbers;
    for (int row = 0; row < lines; ++row) {
        const std::optional<int> n = ListLineRecordNumber(listPanes()->line(row));
        ASSERT_TRUE(n.has_value()) << row;
        EXPECT_FALSE(stored(*n, QStringLiteral("Surname")).isNull()) << *n;
        numbers.insert(*n);
    }
    EXPECT_EQ(numbers.size(), lines);
    EXPECT_EQ(child<ProgressStrip>("Picture1")->text(), QString());
    EXPECT_TRUE(menuAction(QStringLiteral("filemenu_1"))->isEnabled());
    EXPECT_EQ(state.db->scalar(QStringLiteral("SELECT COUNT(*) FROM Records")).toInt(),
              Count + Added);

    // The typed record saves as usual.
    trigger("addressmenu_3");
    EXPECT_EQ(stored(1, QStringLiteral("Surname")).toString(), QStringLiteral("smith0001abcde"));
    EXPECT_FALSE(state.RecordClaimed);
}

TEST_F(MainWindowListTest, TheWindowKeepsAnsweringDuringAStartUpBuildOf100000Records) {
    constexpr int Count = 100000;
    // The records in one statement, as another program might have left them.
    state.db->BeginTrans();
    state.db->Execute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO Records (Record_Number, Surname, First_Name, Company_Name, Telephone, "
            "Locked_Flag) SELECT i, 'smith' || substr('00000' || i, -6), 'mary', 'Acme ' || (i % "
            "97), "
            "'555 ' || i, '' FROM n"),
        {Count});
    state.db->Execute(QStringLiteral("UPDATE Header SET Record_Count = ?, Next_Record_Number = ?"),
                      {Count, Count + 1});
    state.db->CommitTrans();
    ops().RequeryAndRefind();
    ops().refreshHeaderCounters();
    show(1);

    // A timer as the window's own ticks all through the build (reading the
    // set's keys, making the lines, handing them to the list box): the build
    // hands the window its events as it goes rather than at the end. How long the longest wait is,
    // is measured by list_bench (a timed test would fail on a loaded machine); it is recorded here
    // for the test's log.
    QElapsedTimer clock;
    qint64 lastTick = -1;
    qint64 longestWait = 0;
    qint64 longestFrom = -1; // when the longest wait began
    int longestBefore = -1;  // the lines in the list then
    int made = 0;
    int ticks = 0;
    int ticksWhileBuilding = 0;
    int ticksAfter = 0;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (lastTick < 0 && !state.listBuilding)
            return; // not yet begun
        const qint64 now = clock.elapsed();
        if (lastTick >= 0 && now - lastTick > longestWait) {
            longestWait = now - lastTick;
            longestFrom = lastTick;
            longestBefore = made;
        }
        lastTick = now;
        made = listPanes()->lineCount();
        ++ticks;
        if (state.listBuilding)
            ++ticksWhileBuilding;
        else
            ++ticksAfter;
    });
    clock.start();
    watch.start();
    ASSERT_TRUE(runStartUpBuild());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticksAfter >= 20; }, 10000));
    watch.stop();

    EXPECT_EQ(List1Rows(), Count);
    EXPECT_GT(ticksWhileBuilding, 10);
    RecordProperty("longest_wait_ms", int(longestWait));
    RecordProperty("longest_wait_from_ms", int(longestFrom));
    RecordProperty("lines_when_it_began", longestBefore);
}

TEST_F(MainWindowListTest, EnhanceDuringTheStartUpBuildStopsItRunsAndBuildsTheListAgain) {
    constexpr int Count = 120;
    insertNumbered(Count);
    show(3);

    // The user chooses "&Enhance Data" once the build has made some lines,
    // as its progress shows ("Rebuilding List (9%)": 11 of 120 records).
    int percentWhenChosen = -1;
    bool enabledDuringRun = true;
    const QString building = QStringLiteral("Rebuilding List (");
    duringBuild([&] {
        const QString progress = child<ProgressStrip>("Picture1")->text();
        const int percent = progress.startsWith(building)
                                ? progress.mid(building.size()).section('%', 0, 0).toInt()
                                : -1;
        if (percentWhenChosen < 0 && percent >= 9) {
            percentWhenChosen = percent;
            trigger("filemenu_5");
            EXPECT_EQ(state.listBuildState, 99);
        }
        if (child<ProgressStrip>("Picture1")->text().startsWith(QStringLiteral("Enhancing Data (")))
            enabledDuringRun = enabledDuringRun && window->isEnabled();
    });
    ASSERT_TRUE(runStartUpBuild());

    ASSERT_GE(percentWhenChosen, 9);
    EXPECT_LT(percentWhenChosen, 100); // the first build stopped part way
    EXPECT_FALSE(enabledDuringRun);    // the run disabled the window
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(state.listBuildState, 0);
    // Every record cleaned, and the list built again from its first record
    // with the cleaned names.
    EXPECT_EQ(state.db
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM Records WHERE Surname "
                                          "GLOB 'Smith*' AND Suburb = 'NORTH RIDGE'"))
                  .toInt(),
              Count);
    ASSERT_EQ(List1Rows(), Count);
    EXPECT_TRUE(List1Line(0).startsWith(QStringLiteral("Smith0001,  Mary")))
        << List1Line(0).toStdString();
    EXPECT_TRUE(List1Line(Count - 1).startsWith(QStringLiteral("Smith0120,  Mary")));
    EXPECT_EQ(window->card().Label22(), QStringLiteral("3"));
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Smith0003"));
    EXPECT_EQ(child<ProgressStrip>("Picture1")->text(), QString());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
}

TEST_F(MainWindowListTest, EnhanceFromTheMenuLeavesAnotherUsersClaimedRecordWhole) {
    insertNumbered(6, QStringLiteral("o'brien-"));
    const auto row = [this](int number) {
        QStringList values;
        for (const char* column : {"Surname", "First_Name", "Suburb", "Locked_Flag"})
            values << stored(number, QString::fromLatin1(column)).toString();
        return values;
    };
    PeerProcess bob(QStringLiteral(QUILLBOX_PEER_PATH),
                    {QStringLiteral("claim"), dbPath(), QStringLiteral("4"), QStringLiteral("bob"),
                     QStringLiteral("hold")});
    ASSERT_EQ(bob.line(), QStringLiteral("claimed"));
    const QStringList held = row(4);
    ASSERT_EQ(held.last(), QStringLiteral("bob"));
    show(2);

    trigger("filemenu_5");

    EXPECT_EQ(row(4), held);
    for (int n : {1, 2, 3, 5, 6})
        EXPECT_EQ(row(n),
                  (QStringList{QStringLiteral("O'Brien-%1").arg(n, 4, 10, QLatin1Char('0')),
                               QStringLiteral("Mary"), QStringLiteral("NORTH RIDGE"), QString()}))
            << n;
    EXPECT_EQ(window->card().Label22(), QStringLiteral("2"));
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("O'Brien-0002"));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(child<ProgressStrip>("Picture1")->text(), QString());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.texts().join('|').toStdString();
    bob.send();
    EXPECT_EQ(bob.finish(), 0);
}

TEST_F(MainWindowListTest, TheDisabledCardKeepsItsCaptionsAndCountWhileEnhanceRuns) {
    insertNumbered(80);
    show(3);
    window->show();
    QCoreApplication::processEvents(); // the layout takes the count's width
    // The captions and the count as they look before the run.
    const QList<QWidget*> kept = {Label5(0), Label5(7),
                                  window->findChild<QWidget*>(QStringLiteral("Label6")),
                                  window->findChild<QWidget*>(QStringLiteral("Label21"))};
    QList<QImage> before;
    for (QWidget* w : kept) {
        ASSERT_NE(w, nullptr);
        before << w->grab().toImage();
    }
    const QString count = window->findChild<QLabel*>(QStringLiteral("Label21"))->text();
    ASSERT_EQ(count, QStringLiteral("80"));

    bool looked = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (looked || window->isEnabled() ||
            !child<ProgressStrip>("Picture1")
                 ->text()
                 .startsWith(QStringLiteral("Enhancing Data (")))
            return;
        looked = true;
        EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label21"))->text(), count);
        for (int i = 0; i < kept.size(); ++i)
            EXPECT_EQ(kept[i]->grab().toImage(), before[i])
                << kept[i]->objectName().toStdString() << " " << kept[i]->width() << "x"
                << kept[i]->height() << " was " << before[i].width() << "x" << before[i].height();
        window->grab().save(QStringLiteral("/tmp/quillbox-enhance-running.png"));
    });
    watch.start();
    trigger("filemenu_5");
    watch.stop();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(window->isEnabled());
}

} // namespace
} // namespace qb::test
