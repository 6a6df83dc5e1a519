// The record list: its line formats and cell fitting, the build over a clone
// of the main recordset (with other programs changing the file meanwhile),
// entering and leaving the list view, and the alphabet tabs' letter jump.
#include "data/FieldCaptions.h"
#include "data/RecordList.h"
#include "data/RecordListLines.h"
#include "data/RecordListWindow.h"
#include "data/RecordTestFixture.h"
#include "support/PeerProcess.h"

#include <QMap>
#include <functional>
#include <random>

namespace qb::test {
namespace {

// Every character 100 twips wide: a cell is padded to 20 characters, a text
// of 22 to 24 characters stays whole and a longer one is cut to 24.
int fixedWidth(const QString& text) {
    return int(text.size()) * 100;
}

// The default of 20 is what a short cell ends up with under fixedWidth. A text already that long
// or longer comes back unchanged, because QString makes an empty string of a count of zero or
// less.
QString pad(const QString& text, int length = 20) {
    return text + QString(length - text.size(), QLatin1Char(' '));
}

// The fitting rule done the slow way, one character or blank at a time.
QString referenceFit(QString text, const ListTextWidth& width) {
    // Two limits work together: a text over 2100 is treated as too long to pad, yet it loses
    // characters only while it measures over 2450. Under fixedWidth 22 characters (2200) come back
    // whole, and 30 characters (3000) are chopped down to 24 (2400).
    if (width(text) > 2100) {
        while (width(text) > 2450)
            text.chop(1);
        return text;
    }
    // The test measures the text with one more blank and stops before that would reach 2100. With
    // fixedWidth 19 characters gain one blank, since 20 measure 2000, but 20 characters gain none,
    // since 21 would measure exactly 2100. An empty text becomes 20 blanks.
    while (width(text + QLatin1Char(' ')) < 2100)
        text += QLatin1Char(' ');
    return text;
}

// The window as the record list sees it, recording what it is asked.
class RecordingWindow : public RecordListWindow {
public:
    // The build calls this between its steps, so a hook set here runs in the middle of a build.
    // The tests use that to change the database, or the build state, after a chosen number of
    // lines. An unset hook has to be skipped, since calling an empty std::function throws.
    void processEvents() override {
        ++events;
        if (onEvents)
            onEvents();
    }
    void drawProgress(const QString& caption, qint64 done, qint64 total) override {
        // The caption brings its own opening bracket and the closing one is not recorded, so a
        // finished build of three records leaves "Rebuilding List (3/3" in the list.
        progress << QStringLiteral("%1%2/%3").arg(caption).arg(done).arg(total);
        recordsDone = done;
    }
    // The clearing is logged as an entry of its own, which lets a test check that it came last.
    // recordsDone keeps its value here, so a hook that is still set when another build starts
    // first sees the count of the build before.
    void clearProgress() override { progress << QStringLiteral("clear"); }
    bool isListView() const override { return listView; }
    // Calls are logged even when the view does not change. A test that sets listView directly
    // leaves views alone, so views holds just what the record list itself asked for.
    void showListView(bool on) override {
        listView = on;
        views << on;
    }
    void listBuildChanged(bool running) override { builds << running; }
    // The count goes up before the hook runs, so code that tests enhancements for zero already
    // sees this request as made.
    void EnhanceAllRecords() override {
        ++enhancements;
        if (onEnhance)
            onEnhance();
    }

    std::function<void()> onEvents;
    std::function<void()> onEnhance;
    int events = 0;
    int enhancements = 0;
    QStringList progress;
    // The records the build has made lines of so far, as its progress says:
    // the lines themselves reach the list when the build is through.
    qint64 recordsDone = -1;
    QList<bool> builds; // started (true) and ended (false), as told
    QList<bool> views;
    bool listView = false;
};

class RecordListTest : public RecordTest, public ::testing::WithParamInterface<EngineForm> {
protected:
    EngineForm engineForm() const override { return GetParam(); }

protected:
    // A skip inside the base SetUp returns from that function alone, so this one has to look for
    // it and stop too. Otherwise it would go on to make a record list over a fixture that was not
    // fully set up.
    void SetUp() override {
        RecordTest::SetUp();
        if (IsSkipped())
            return;
        // These three columns, in this order, are what line() and the expected header texts are
        // written for. Changing one here means changing the cells expected throughout the tests.
        state.settingsStore.setInMemory([](Settings& s) {
            s.DisplayField1 = QStringLiteral("Full Name");
            s.DisplayField2 = QStringLiteral("Company Name");
            s.DisplayField3 = QStringLiteral("Telephone");
        });
        list = std::make_unique<RecordList>(*ops, lines, window, fixedWidth);
    }
    void TearDown() override {
        // The list was made over *ops, so it has to go before the base class takes its own fixture
        // apart.
        list.reset();
        RecordTest::TearDown();
    }

    // Types the fields into a new card, saves it and reads the number of the new record from the
    // card. QMap hands the fields over in the order of their keys, not as the test wrote them, so
    // Company_Name is typed before Surname. A label that holds no number would give 0.
    int addPerson(const QMap<QString, QString>& fields) {
        ops->StartNewRecord();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            type(it.key(), it.value());
        ops->SaveRecord();
        return card.Label22().toInt();
    }
    // Builds the line expected for one record. The third cell ends with its tab like the other two
    // and one more tab follows, so the record number stands alone after the last tab of the line.
    QString line(const QString& name, const QString& company, const QString& phone, int number) {
        return pad(name) + '\t' + pad(company) + '\t' + pad(phone) + "\t\t" +
               QString::number(number);
    }
    // The surname at the start of each line (the first cell, trimmed).
    QStringList surnames() const {
        QStringList out;
        // The cut at the comma turns "Smith,  John" into "Smith". The second cut, at the tab, is
        // for a name cell without a comma: the first cut would then run on into the company or
        // telephone cell.
        for (const QString& l : lines.lines())
            out << l.section(QLatin1Char(','), 0, 0).section(QLatin1Char('\t'), 0, 0).trimmed();
        return out;
    }
    QString peerPath() const { return QStringLiteral(QUILLBOX_PEER_PATH); }

    MemoryListLines lines;
    RecordingWindow window;
    std::unique_ptr<RecordList> list;
};

// --- Formats ---------------------------------------------------------------------

TEST(RecordListFormat, ColumnAndHeaderTexts) {
    HeaderRow header;
    // With the captions filled first, the one set below is the sole caption that differs from
    // NotUsed. The array counts from 0, so XF[1] is the caption of Extra Field 2, and "Birth_Date"
    // is expected in the header as "Birth Date".
    header.XF.fill(NotUsed);
    header.XF[1] = QStringLiteral("Birth_Date");
    const struct {
        const char* displayField;
        const char* column;
        const char* headerText;
    } cases[] = {
        {"Full Name", "Full_Name", "Full Name"},
        {"  Company Telephone ", "Company_Telephone", "Company Telephone"},
        {"Address Line 1", "Address_Line_1", "Address Line 1"},
        {"Extra Field 2", "Extra_Field_2", "Birth Date"},
        {"Extra Field 3", "Extra_Field_3", "#NOT USED#"},
        {"Tail_", "Tail_", "Tail_"},
        {"A__B_", "A__B_", "A  B_"},
    };
    for (const auto& c : cases) {
        // The column name made here is the input of the header text, as in the list itself. Outer
        // blanks go and inner ones become underscores; on the way back underscores become blanks
        // except one at the very end, so "A__B_" gives "A  B_" with its last underscore kept.
        const QString column = SpacesToUnderscores(QString::fromUtf8(c.displayField));
        EXPECT_EQ(column, QString::fromUtf8(c.column)) << c.displayField;
        EXPECT_EQ(ListHeaderText(column, header), QString::fromUtf8(c.headerText))
            << c.displayField;
    }
}

TEST(RecordListFormat, HeaderCellsAreFittedAsOneCharacterAtATimeWould) {
    // Proportional widths, as a real font has them.
    const ListTextWidth width = [](const QString& text) {
        int w = 0;
        for (const QChar c : text) {
            if (c == QLatin1Char('W') || c == QLatin1Char('M'))
                w += 190;
            else if (c == QLatin1Char('i') || c == QLatin1Char('l'))
                w += 45;
            else if (c == QLatin1Char(' '))
                w += 57;
            else
                w += 111;
        }
        return w;
    };
    // The fixed seed gives the same captions on every run, so the round number printed by a
    // failure is enough to find the caption again.
    std::mt19937 random(7);
    const QString alphabet = QStringLiteral("WMilabc xyzQ");
    for (int round = 0; round < 300; ++round) {
        HeaderRow header;
        for (QString& caption : header.XF) {
            caption.clear();
            // Lengths run from 0 to 39, so the rounds take in empty captions, short ones to be
            // padded and ones far over the cutting limit: 39 letters of 111 measure 4329.
            const int length = int(random() % 40);
            for (int i = 0; i < length; ++i)
                caption += alphabet.at(int(random() % alphabet.size()));
        }
        const QString headerLine =
            ListHeaderLine({QStringLiteral("Extra Field 1"), QStringLiteral("Extra Field 2"),
                            QStringLiteral("Extra Field 3")},
                           header, width);
        QString expected;
        // The expected line takes its texts from ListHeaderText, the same function that other
        // tests check by itself. What is compared here is therefore the fitting and the joining,
        // with a tab after the last cell as well.
        for (int n = 0; n < 3; ++n)
            expected +=
                referenceFit(
                    ListHeaderText(SpacesToUnderscores(QStringLiteral("Extra Field %1").arg(n + 1)),
                                   header),
                    width) +
                '\t';
        ASSERT_EQ(headerLine, expected) << round;
    }
}

// One caption for each outcome of the fitting: the 30 characters are cut at 24, the first length
// that measures no more than 2450, the 22 are left alone and "Phone" gets 15 blanks.
TEST(RecordListFormat, WideCellsAreCutNarrowOnesPadded) {
    HeaderRow header;
    header.XF[0] = QString(30, QLatin1Char('x')); // 3000 twips
    header.XF[1] = QString(22, QLatin1Char('y')); // 2200: between 2100 and 2450
    header.XF[2] = QStringLiteral("Phone");
    const QString headerLine =
        ListHeaderLine({QStringLiteral("Extra Field 1"), QStringLiteral("Extra Field 2"),
                        QStringLiteral("Extra Field 3")},
                       header, fixedWidth);
    EXPECT_EQ(headerLine, QString(24, QLatin1Char('x')) + '\t' + QString(22, QLatin1Char('y')) +
                              '\t' + pad(QStringLiteral("Phone")) + '\t');
}

// Letters A to Z give 0 to 25 in either case, and 26 stands for everything else. The cases sit on
// the borders: nothing at all, a leading blank, a digit, "[" which follows "Z" in the character
// table, and a letter with an umlaut, which does not count as U.
TEST(RecordListFormat, AlphabetTabOfAText) {
    const struct {
        const char* text;
        int tab;
    } cases[] = {
        {"Adams", 0},   {"zeta", 25}, {"mcDonald", 12}, {"Zorro", 25}, {"", 26},
        {" Adams", 26}, {"1st", 26},  {"[x", 26},       {"~", 26},     {"Ünal", 26},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlphabetTabIndex(QString::fromUtf8(c.text)), c.tab) << c.text;
}

TEST(RecordListFormat, LetterSearchOverTheLines) {
    MemoryListLines lines;
    for (const char* l :
         {"Adams\t\t1", "baker\t\t2", "Brown\t\t3", "Clark\t\t4", "  Zed\t\t5", "bell\t\t6"})
        lines.appendLine(QString::fromUtf8(l));
    const struct {
        int selected;
        const char* letter;
        int row;
    } cases[] = {
        {-1, "B", 1},                    // first line when none is selected
        {1, "B", 2},                     // steps on
        {2, "B", 5},      {5, "B", 1},   // wraps round
        {0, "A", -1},                    // the first line selected: no second search
        {3, "A", 0},      {-1, "Z", -1}, // a line beginning with a blank is no "Z"
        {2, "Other", -1},
    };
    for (const auto& c : cases) {
        // The selected row is where the search starts, so it is set anew for each case. From row
        // 2, "B" passes over Clark and Zed to reach "bell" at 5; from row 5 it starts again at the
        // top and finds "baker" at 1.
        lines.selectRow(c.selected);
        EXPECT_EQ(FindLetterLine(lines, QString::fromUtf8(c.letter)), c.row)
            << c.selected << c.letter;
    }
}

TEST_P(RecordListTest, CellTexts) {
    state.header.XF.fill(NotUsed);
    state.header.XF[2] = QStringLiteral("Birthday");
    // The full name is the surname, a comma, the title and the first name with blanks between,
    // trimmed at the ends. An empty title leaves its blank behind, hence two blanks in "Smith,
    // John", while "Solo" keeps its comma and loses the blanks. With all three parts empty there
    // is no comma either.
    const struct {
        const char* title;
        const char* first;
        const char* surname;
        const char* fullName;
    } cases[] = {
        {"", "", "", ""},
        {"", "John", "Smith", "Smith,  John"},
        {"Dr", "Ann", "Lee", "Lee, Dr Ann"},
        {"Mr", "", "", ", Mr"},
        {"", "", "Solo", "Solo,"},
    };
    for (const auto& c : cases) {
        addPerson({{QStringLiteral("Title"), QString::fromUtf8(c.title)},
                   {QStringLiteral("First_Name"), QString::fromUtf8(c.first)},
                   {QStringLiteral("Surname"), QString::fromUtf8(c.surname)},
                   {QStringLiteral("Extra_Field_3"), QStringLiteral("  1 May ")}});
        // The cell is read from the record on which the main recordset stands, which after
        // addPerson is the one just saved.
        Recordset& rs = *state.mainRs;
        EXPECT_EQ(ListCellText(rs, QStringLiteral("Full_Name"), state.header),
                  QString::fromUtf8(c.fullName))
            << c.surname;
        // A column named like an extra field's caption shows that field.
        EXPECT_EQ(ListCellText(rs, QStringLiteral("Birthday"), state.header),
                  QStringLiteral("1 May"));
        EXPECT_EQ(ListCellText(rs, QStringLiteral("Extra_Field_3"), state.header),
                  QStringLiteral("1 May"));
        // A column that is neither a field nor a caption gives an empty cell and no error, so an
        // outdated display setting leaves a blank column.
        EXPECT_EQ(ListCellText(rs, QStringLiteral("No_Such_Field"), state.header), QString());
    }
}

// --- Building ---------------------------------------------------------------------

TEST_P(RecordListTest, BuildsOneLinePerRecordInSortOrderOnAClone) {
    // The records are added out of order and one has no surname, so the order of the lines can
    // come from the sorting alone and not from the record numbers. The record without a surname is
    // expected first.
    const int smith = addPerson({{QStringLiteral("Surname"), QStringLiteral("Smith")},
                                 {QStringLiteral("First_Name"), QStringLiteral("John")},
                                 {QStringLiteral("Company_Name"), QStringLiteral("Acme")},
                                 {QStringLiteral("Telephone"), QStringLiteral("555 1234")}});
    const int adams = addPerson({{QStringLiteral("Surname"), QStringLiteral("Adams")},
                                 {QStringLiteral("Title"), QStringLiteral("Ms")},
                                 {QStringLiteral("First_Name"), QStringLiteral("Ann")}});
    const int blank = addPerson({{QStringLiteral("Company_Name"), QStringLiteral("Nameless Ltd")}});
    // Puts the main recordset on a known record, so that the checks at the end can tell whether
    // the build moved it. The build state is then set to 0 because the fixture starts with a
    // start-up build pending.
    show(smith);
    state.listBuildState = 0;

    bool sawBuilding = false;
    window.onEvents = [&] {
        // Once true, the flag stays true. It asks that at some moment within the build the state
        // says building and the window has been told of the start but not yet of the end.
        sawBuilding = sawBuilding || (state.listBuilding && window.builds == QList<bool>{true});
    };
    list->RebuildList();

    EXPECT_EQ(lines.headerLine(), pad(QStringLiteral("Full Name")) + '\t' +
                                      pad(QStringLiteral("Company Name")) + '\t' +
                                      pad(QStringLiteral("Telephone")) + '\t');
    EXPECT_EQ(lines.lines(),
              (QStringList{line(QString(), QStringLiteral("Nameless Ltd"), QString(), blank),
                           line(QStringLiteral("Adams, Ms Ann"), QString(), QString(), adams),
                           line(QStringLiteral("Smith,  John"), QStringLiteral("Acme"),
                                QStringLiteral("555 1234"), smith)}));
    EXPECT_TRUE(sawBuilding);
    EXPECT_FALSE(state.listBuilding);
    EXPECT_EQ(state.listBuildState, 0);
    EXPECT_EQ(window.builds, (QList<bool>{true, false}));
    EXPECT_EQ(window.progress.last(2),
              (QStringList{QStringLiteral("Rebuilding List (3/3"), QStringLiteral("clear")}));
    // The main recordset still stands on the shown record.
    EXPECT_EQ(state.mainRs->text(QStringLiteral("Surname")), QStringLiteral("Smith"));
    EXPECT_EQ(card.Label22(), QString::number(smith));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_P(RecordListTest, AnEmptyDatabaseLeavesTheListsAsTheyWere) {
    lines.setHeaderLine(QStringLiteral("old header"));
    lines.appendLine(QStringLiteral("old\t\t7"));
    // The window is told of a start and an end even with no records to read, but no progress is
    // drawn, not even the clearing. The old header and line must survive, so emptying the list
    // cannot be the first step of a build.
    list->RebuildList();
    EXPECT_EQ(lines.headerLine(), QStringLiteral("old header"));
    EXPECT_EQ(lines.lines(), QStringList{QStringLiteral("old\t\t7")});
    EXPECT_FALSE(state.listBuilding);
    EXPECT_EQ(window.builds, (QList<bool>{true, false}));
    EXPECT_TRUE(window.progress.isEmpty());
}

// Takes the build state through its values: 1 while the start-up build is pending, 2 while it runs
// and 0 when nothing is left to do. The tick returns false when it has to be tried again and true
// when it has finished its work.
TEST_P(RecordListTest, StartUpBuildRunsOnceFromTimer2) {
    addPerson({{QStringLiteral("Surname"), QStringLiteral("Adams")}});
    ASSERT_EQ(state.listBuildState, 1);

    // A build already running (the refresh button's) makes the tick wait.
    state.listBuilding = true;
    EXPECT_FALSE(list->Timer2Tick());
    EXPECT_TRUE(lines.lines().isEmpty());
    state.listBuilding = false;

    QList<int> statesSeen;
    window.onEvents = [&] { statesSeen << state.listBuildState; };
    EXPECT_TRUE(list->Timer2Tick());
    EXPECT_EQ(lines.lineCount(), 1);
    EXPECT_TRUE(statesSeen.contains(2));
    EXPECT_EQ(state.listBuildState, 0);

    // Nothing pending any more: the tick builds nothing.
    lines.clearLines();
    EXPECT_TRUE(list->Timer2Tick());
    EXPECT_TRUE(lines.lines().isEmpty());
}

// The names are stored in small letters and the enhancement makes them capitals. A final list in
// capitals throughout therefore shows that the lines were made anew after the enhancement and that
// nothing of the stopped build was kept.
TEST_P(RecordListTest, EnhanceDuringTheStartUpBuildStopsItRunsAndBuildsAgain) {
    for (const char* name : {"adams", "baker", "clark", "dunn", "evans"})
        addPerson({{QStringLiteral("Surname"), QString::fromUtf8(name)}});
    state.listBuildState = 1;
    qint64 doneWhenEnhanced = -1;
    window.onEvents = [&] {
        // "&Enhance Data" chosen once two lines are made.
        if (window.recordsDone == 2 && state.listBuildState == 2 && window.enhancements == 0)
            state.listBuildState = 99;
    };
    window.onEnhance = [&] {
        doneWhenEnhanced = window.recordsDone;
        state.db->Execute(QStringLiteral("UPDATE Records SET Surname = UPPER(Surname)"));
    };
    list->Timer2Tick();

    EXPECT_EQ(window.enhancements, 1);
    EXPECT_EQ(doneWhenEnhanced, 2); // the build stopped before its next record
    EXPECT_EQ(surnames(), (QStringList{QStringLiteral("ADAMS"), QStringLiteral("BAKER"),
                                       QStringLiteral("CLARK"), QStringLiteral("DUNN"),
                                       QStringLiteral("EVANS")}));
    EXPECT_EQ(state.listBuildState, 0);
    EXPECT_FALSE(state.listBuilding);
}

TEST_P(RecordListTest, RecordsAnotherProgramAddsDuringABuildComeWithTheNextBuild) {
    for (const char* name : {"Adams", "Baker", "Clark"})
        addPerson({{QStringLiteral("Surname"), QString::fromUtf8(name)}});
    PeerProcess bob(peerPath(), {QStringLiteral("add-records"), location(), QStringLiteral("4"),
                                 QStringLiteral("Bob")});
    ASSERT_EQ(bob.line(), QStringLiteral("ready"));
    bool added = false;
    // The peer waits after "ready" until it is sent a line, and untilOutcome waits for its "done".
    // All four records are thus in the file while this build has made one line. The flag is needed
    // because the hook runs many times.
    window.onEvents = [&] {
        if (!added && window.recordsDone == 1) {
            added = true;
            bob.send();
            EXPECT_EQ(bob.untilOutcome().last(), QStringLiteral("done"));
        }
    };
    list->RebuildList();
    ASSERT_TRUE(added);
    EXPECT_EQ(bob.finish(), 0);
    // This build read the records as they were when it began.
    EXPECT_EQ(surnames(), (QStringList{QStringLiteral("Adams"), QStringLiteral("Baker"),
                                       QStringLiteral("Clark")}));
    EXPECT_TRUE(prompter.messages.isEmpty());

    // With the hook gone the second build runs undisturbed. It finds the 3 records of this test
    // and the 4 of the peer, with the Bob names sorted between Baker and Clark, and the record
    // count in the header follows to 7.
    window.onEvents = nullptr;
    list->RebuildList();
    EXPECT_EQ(surnames().join(' '), QStringLiteral("Adams Baker Bob-0 Bob-1 Bob-2 Bob-3 Clark"));
    EXPECT_EQ(state.header.Record_Count, 7);
}

TEST_P(RecordListTest, ARecordAnotherProgramDeletesDuringABuildRestartsIt) {
    QList<int> numbers;
    for (const char* name : {"Adams", "Baker", "Clark", "Dunn"})
        numbers << addPerson({{QStringLiteral("Surname"), QString::fromUtf8(name)}});
    // Every row read when the build reaches it.
    list->setReadAheadRows(1);
    bool deleted = false;
    window.onEvents = [&] {
        // The record deleted is Dunn, the fourth, while two lines are made, so the build has yet
        // to read it. The restarted build passes two records as well, and the flag keeps it from
        // deleting again. The closing progress of 3/3 shows that the restart counted the records
        // afresh.
        if (!deleted && window.recordsDone == 2) {
            deleted = true;
            PeerProcess bob(peerPath(), {QStringLiteral("delete"), location(),
                                         QString::number(numbers[3]), QStringLiteral("bob")});
            EXPECT_EQ(bob.untilOutcome().last(), QStringLiteral("deleted"));
            EXPECT_EQ(bob.finish(), 0);
        }
    };
    list->RebuildList();
    ASSERT_TRUE(deleted);
    EXPECT_EQ(surnames(), (QStringList{QStringLiteral("Adams"), QStringLiteral("Baker"),
                                       QStringLiteral("Clark")}));
    EXPECT_EQ(window.progress.last(2),
              (QStringList{QStringLiteral("Rebuilding List (3/3"), QStringLiteral("clear")}));
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_FALSE(state.listBuilding);
}

TEST_P(RecordListTest, AnErrorThatPersistsEndsTheBuildAfterAFewRestarts) {
    for (char c = 'A'; c <= 'J'; ++c)
        addPerson({{QStringLiteral("Surname"), QString(QLatin1Char(c)) + QStringLiteral("son")}});
    // Every attempt finds the last record, which it has not reached yet,
    // deleted by another connection as soon as it has made its first line.
    auto other = otherConnection();
    list->setReadAheadRows(1);
    int attempts = 0;
    qint64 lastCount = -1;
    // An attempt is recognised by the count arriving at 1 from some other value, so several calls
    // at a count of 1 are one attempt. The first deletion takes "Json", the next "Ison" and so on,
    // which puts an unread, missing record before each new attempt.
    window.onEvents = [&] {
        // The first line of an attempt: delete the last record in the file.
        if (window.recordsDone == 1 && lastCount != 1) {
            ++attempts;
            other->Execute(QStringLiteral("DELETE FROM Records WHERE Surname = (SELECT "
                                          "MAX(Surname) FROM Records)"));
        }
        lastCount = window.recordsDone;
    };
    list->RebuildList();

    // The first try is not a restart, hence the added 1. The user gets a single message at the end
    // and none for the restarts on the way.
    EXPECT_EQ(attempts, 1 + RecordList::MaxRestarts);
    EXPECT_EQ(prompter.texts(), QStringList{RecordList::BuildIncomplete});
    // What the last attempt read before its error stays.
    EXPECT_GT(lines.lineCount(), 0);
    EXPECT_EQ(surnames().first(), QStringLiteral("Ason"));
    EXPECT_FALSE(state.listBuilding);
    EXPECT_EQ(state.listBuildState, 0);
    EXPECT_EQ(window.progress.last(), QStringLiteral("clear"));
}

// --- Views ---------------------------------------------------------------------------

TEST_P(RecordListTest, EnteringTheListViewSelectsTheShownRecordsLine) {
    // The numbers 105 and 15 both end in 5, so the search for record 5 must compare the whole text
    // after the last tab. The last line has no number and must not upset the search.
    for (const char* l : {"Aaa\t\t\t\t105", "Bbb\t\t\t\t5", "Ccc\t\t\t\t15", "no tab"})
        lines.appendLine(QString::fromUtf8(l));
    card.setLabel22(QStringLiteral("5"));
    list->EnterListView();
    EXPECT_TRUE(window.listView);
    EXPECT_EQ(lines.selectedRow(), 1);

    // A number without a line leaves the selection as it was.
    window.listView = false;
    card.setLabel22(QStringLiteral("77"));
    list->EnterListView();
    EXPECT_EQ(lines.selectedRow(), 1);

    // Not while a build runs: a beep, and the view stays.
    window.listView = false;
    window.views.clear();
    state.listBuilding = true;
    list->EnterListView();
    EXPECT_EQ(prompter.beeps, 1);
    EXPECT_TRUE(window.views.isEmpty());
}

TEST_P(RecordListTest, LeavingTheListViewShowsTheChosenLinesRecord) {
    const int adams = addPerson({{QStringLiteral("Surname"), QStringLiteral("Adams")}});
    const int baker = addPerson({{QStringLiteral("Surname"), QStringLiteral("Baker")}});
    state.listBuildState = 0;
    list->RebuildList();
    // The rebuilt list has Adams in row 0 and Baker in row 1, so this line becomes row 2.
    lines.appendLine(QStringLiteral("a line without a record number"));
    show(adams);

    // The column "left" tells whether the record view is expected to come back. Leaving with no
    // line still changes the view, but a double click on a line without a number changes neither
    // the view nor the card. The double-click cases must have a row, since it is read without a
    // check.
    const struct {
        std::optional<int> row;
        bool doubleClick;
        int shown;
        bool left;
    } cases[] = {
        {1, false, baker, true},            // the selected line
        {std::nullopt, false, adams, true}, // no line: the record stays
        {2, true, adams, false},            // a double click on a line without a number
        {1, true, baker, true},             // a double click
    };
    for (const auto& c : cases) {
        // Puts the card back on Adams before each case, so that a record shown by the case before
        // cannot pass for the result of this one.
        show(adams);
        window.listView = true;
        window.views.clear();
        if (c.doubleClick)
            list->listLineDoubleClicked(*c.row);
        else
            list->LeaveListView(c.row);
        EXPECT_EQ(card.Label22(), QString::number(c.shown));
        EXPECT_EQ(window.views, c.left ? QList<bool>{false} : QList<bool>{});
    }
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_P(RecordListTest, LeavingTheListViewSettlesAnEditedRecordFirst) {
    const int adams = addPerson({{QStringLiteral("Surname"), QStringLiteral("Adams")}});
    addPerson({{QStringLiteral("Surname"), QStringLiteral("Baker")}});
    state.listBuildState = 0;
    list->RebuildList();
    show(adams);
    // The answer false means that the key may go into the card, and the record is now claimed.
    // That claim is what the two ways of leaving below are measured against.
    ASSERT_FALSE(ops->claimForKeyPress('x'));
    type(QStringLiteral("Surname"), QStringLiteral("Adamson"));

    // Back onto the record being edited: the card stays as typed.
    window.listView = true;
    list->LeaveListView(0);
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Adamson"));
    EXPECT_TRUE(state.RecordClaimed);
    EXPECT_TRUE(prompter.messages.isEmpty());

    // Onto another record: the change is offered for saving, the claim goes.
    window.listView = true;
    prompter.setNextAnswer(Answer::Yes);
    list->LeaveListView(1);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Do You Wish To Update Your Changes")});
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Baker"));
    EXPECT_EQ(stored(adams, QStringLiteral("Surname")).toString(), QStringLiteral("Adamson"));
    // An empty Locked_Flag in the stored row shows that the claim was released in the database as
    // well, not just in the state of this program.
    EXPECT_EQ(stored(adams, QStringLiteral("Locked_Flag")).toString(), QString());
    EXPECT_FALSE(state.RecordClaimed);
}

TEST_P(RecordListTest, DeleteButtonInTheListView) {
    const int adams = addPerson({{QStringLiteral("Surname"), QStringLiteral("Adams")}});
    const int baker = addPerson({{QStringLiteral("Surname"), QStringLiteral("Baker")}});
    const int clark = addPerson({{QStringLiteral("Surname"), QStringLiteral("Clark")}});
    state.listBuildState = 0;
    list->RebuildList();
    show(adams);
    window.listView = true;

    // No line selected: nothing.
    list->deleteSelectedLine();
    EXPECT_EQ(rowCount(), 3);

    // The card still shows Adams while the line of Baker is selected: the deletion has to go by
    // the line and not by the record shown.
    lines.selectRow(1);
    list->deleteSelectedLine();
    EXPECT_EQ(rowCount(), 2);
    EXPECT_FALSE(stored(baker, QStringLiteral("Surname")).isValid());
    EXPECT_EQ(surnames(), (QStringList{QStringLiteral("Adams"), QStringLiteral("Clark")}));
    EXPECT_EQ(card.deletions, 1);

    // A record another user deleted meanwhile: its line goes, and no other
    // record is deleted in its place.
    otherConnection()->Execute(QStringLiteral("DELETE FROM Records WHERE Record_Number = ?"),
                               {clark});
    // Baker's line has gone, so row 1 is now Clark, whose record no longer exists. The card or the
    // nearest record must not stand in for it, which is why Adams is looked up at the end.
    lines.selectRow(1);
    list->deleteSelectedLine();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("This record has been deleted by another user."));
    EXPECT_EQ(surnames(), QStringList{QStringLiteral("Adams")});
    EXPECT_EQ(stored(adams, QStringLiteral("Surname")).toString(), QStringLiteral("Adams"));
}

// The two conditions are tried one at a time, first the record view and then a build already
// running. The single pair in window.builds shows that the two refused presses did not so much as
// announce a build.
TEST_P(RecordListTest, RefreshButtonWorksOnlyInTheListViewWithNoBuildRunning) {
    addPerson({{QStringLiteral("Surname"), QStringLiteral("Adams")}});
    state.listBuildState = 0;
    list->refreshButton(); // record view
    EXPECT_EQ(lines.lineCount(), 0);
    window.listView = true;
    state.listBuilding = true;
    list->refreshButton();
    EXPECT_EQ(lines.lineCount(), 0);
    state.listBuilding = false;
    list->refreshButton();
    EXPECT_EQ(lines.lineCount(), 1);
    EXPECT_EQ(window.builds, (QList<bool>{true, false}));
}

// --- Letter jump -------------------------------------------------------------------

class LetterJumpTest : public RecordListTest {
protected:
    void SetUp() override {
        RecordListTest::SetUp();
        if (IsSkipped())
            return;
        // The names are out of order, with mixed case and one that begins with a digit. Sorted,
        // they are 42nd Club, Adams, mcKay, Moore, Nash, Newton, Young, so the tests start on 42nd
        // Club.
        for (const char* name : {"Adams", "Nash", "Newton", "mcKay", "Moore", "Young", "42nd Club"})
            addPerson({{QStringLiteral("Surname"), QString::fromUtf8(name)}});
        ops->MoveToFirstRecord();
        prompter.messages.clear();
    }
    // Returns the surname on the card after the jump. The card is the starting point of the next
    // jump, so the order of the calls matters; an empty text is what a new record gives.
    QString jump(const QString& letter) {
        list->JumpToLetter(letter);
        return shown(QStringLiteral("Surname"));
    }
};

TEST_P(LetterJumpTest, ALetterStepsThroughItsRecordsAndWrapsRound) {
    EXPECT_EQ(jump(QStringLiteral("M")), QStringLiteral("mcKay"));
    EXPECT_EQ(jump(QStringLiteral("M")), QStringLiteral("Moore"));
    EXPECT_EQ(jump(QStringLiteral("M")), QStringLiteral("mcKay"));
    EXPECT_EQ(jump(QStringLiteral("N")), QStringLiteral("Nash"));
    EXPECT_EQ(jump(QStringLiteral("N")), QStringLiteral("Newton"));
    EXPECT_EQ(jump(QStringLiteral("N")), QStringLiteral("Nash"));
    // Letters without records lead to the next letter that has some.
    EXPECT_EQ(jump(QStringLiteral("B")), QStringLiteral("mcKay"));
    EXPECT_EQ(jump(QStringLiteral("O")), QStringLiteral("Young"));
    EXPECT_EQ(jump(QStringLiteral("Other")), QStringLiteral("42nd Club"));
    EXPECT_EQ(jump(QStringLiteral("Other")), QStringLiteral("42nd Club"));
    EXPECT_EQ(prompter.beeps, 0);
    EXPECT_TRUE(card.tabs.contains(AlphabetTabIndex(QStringLiteral("mcKay"))));
}

TEST_P(LetterJumpTest, ALetterWithoutRecordsUpToZBeepsAndStartsANewRecord) {
    // "42nd Club" has to go, or "Other" would find it and there would be no beep to test.
    otherConnection()->Execute(QStringLiteral("DELETE FROM Records WHERE Surname LIKE '4*'"));
    for (const char* letter : {"Z", "Other"}) {
        // The round before ended on a new record, so each letter starts again from the first one.
        // The counters are compared with their values at this point because they keep growing over
        // the rounds.
        ops->MoveToFirstRecord();
        const int focusMoves = card.focusMoves;
        const int beeps = prompter.beeps;
        EXPECT_EQ(jump(QString::fromUtf8(letter)), QString()) << letter;
        EXPECT_EQ(card.Label22(), QString()) << letter;
        EXPECT_EQ(prompter.beeps, beeps + 1) << letter;
        EXPECT_EQ(card.focusMoves, focusMoves + 1) << letter;
    }
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_P(LetterJumpTest, OtherTakesEmptyAndMissingValuesToo) {
    const int empty = addPerson({{QStringLiteral("First_Name"), QStringLiteral("Nobody")}});
    otherConnection()->Execute(QStringLiteral("UPDATE Records SET Surname = NULL WHERE "
                                              "Record_Number = ?"),
                               {empty});
    ops->MoveToFirstRecord();
    QStringList seen;
    // Two records belong to "Other", 42nd Club and the one whose surname is now missing. Three
    // jumps visit both whichever of them comes first in the order.
    for (int i = 0; i < 3; ++i) {
        list->JumpToLetter(QStringLiteral("Other"));
        seen << card.Label22();
    }
    EXPECT_TRUE(seen.contains(QString::number(empty)));
    EXPECT_EQ(prompter.beeps, 0);
}

TEST_P(LetterJumpTest, TheTabsFollowTheSortSequence) {
    auto other = otherConnection();
    other->Execute(QStringLiteral("UPDATE Records SET Company_Name = 'Zenith' WHERE "
                                  "Surname = 'Adams'"));
    other->Execute(QStringLiteral("UPDATE Records SET Company_Name = 'Acme' WHERE "
                                  "Surname = 'Young'"));
    // The surnames and the companies are set against each other: Adams has "Zenith" and Young has
    // "Acme". After the database is opened again with the new sequence, "Z" must lead to Adams,
    // though no surname begins with Z.
    state.settingsStore.setInMemory(
        [](Settings& s) { s.SortSequence = QStringLiteral("Company_Name"); });
    ASSERT_TRUE(OpenAddressDatabase(state, dialogs));
    ops->MoveToFirstRecord();
    EXPECT_EQ(jump(QStringLiteral("Z")), QStringLiteral("Adams"));
    EXPECT_EQ(jump(QStringLiteral("A")), QStringLiteral("Young"));
    EXPECT_EQ(prompter.beeps, 0);
    EXPECT_EQ(card.tabs.last(), 0); // the tab of "Acme"
}

TEST_P(LetterJumpTest, InTheListViewTheLettersSelectLines) {
    state.listBuildState = 0;
    list->RebuildList();
    window.listView = true;
    const QString before = card.Label22();
    // Lines: 42nd Club, Adams, mcKay, Moore, Nash, Newton, Young.
    const struct {
        const char* letter;
        // The list view is stricter than the record view: "B" has no line, so row 4 stays selected
        // where the card would move on to mcKay. "Other" also leaves the selection alone, although
        // 42nd Club stands in row 0. The two "M" clicks then take rows 2 and 3.
        int row;
    } clicks[] = {{"N", 4}, {"N", 5}, {"N", 4}, {"Other", 4}, {"B", 4}, {"M", 2}, {"M", 3}};
    for (const auto& c : clicks) {
        list->JumpToLetter(QString::fromUtf8(c.letter));
        EXPECT_EQ(lines.selectedRow(), c.row) << c.letter;
    }
    // The card is not moved.
    EXPECT_EQ(card.Label22(), before);
}

INSTANTIATE_TEST_SUITE_P(Forms, RecordListTest,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

// The derived fixture is a suite of its own and needs its own list of forms. The tests written for
// RecordListTest are not run again under it.
INSTANTIATE_TEST_SUITE_P(Forms, LetterJumpTest,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

} // namespace
} // namespace qb::test
