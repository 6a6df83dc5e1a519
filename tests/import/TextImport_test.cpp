// The delimited and fixed-length imports run without a screen against a real
// database file: what each line or block becomes, the messages, the batches.
#include "data/FieldCaptions.h"
#include "data/RecordTestFixture.h"
#include "import/ImportedRecord.h"
#include "import/ImportedRecordStore.h"
#include "import/TextImport.h"

#include <QFile>
#include <functional>

namespace qb::test {
namespace {

// Each test writes bytes to a file, runs an import on it and checks the result, the stored rows,
// the messages and the Header's counters. delimited() and fixed() write the file and start the
// run; progress() supplies callbacks that record what the run reports. Records are committed in
// batches of 100, and a full batch is committed before recordStored is called for its last record.
// Tests that look at the database in mid-run do so from that callback.
class TextImportTest : public RecordTest, public ::testing::WithParamInterface<EngineForm> {
protected:
    // The base fixture takes the form of the database from the suite's parameter. A test that
    // holds for one form only asks GetParam() itself and skips.
    EngineForm engineForm() const override { return GetParam(); }

protected:
    // Opening for writing empties an existing file, so a test can call this repeatedly under the
    // default name; each run then reads only its own bytes.
    QString writeFile(const QByteArray& bytes, const QString& name = "import.txt") {
        const QString path = root() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Captions are matched to fields by position: the first caption takes the first field of the
    // line, and so on.
    TextImportResult delimited(const QByteArray& bytes, const QStringList& captions,
                               const QString& field = ",", const QString& text = "\"") {
        return RunDelimitedImport(*ops, writeFile(bytes), {captions, field, text}, progress());
    }

    // The length is that of a whole block, including any line end stored in it, and the field
    // widths used here add up to it.
    TextImportResult fixed(const QByteArray& bytes, int length, const QList<FixedField>& fields) {
        return RunFixedImport(*ops, writeFile(bytes), {length, fields}, progress());
    }

    // The callbacks write into this fixture. A test that puts its own recordStored in place leaves
    // counts empty.
    ImportProgress progress() {
        ImportProgress p;
        p.recordStored = [this](qint64 count) { counts << count; };
        p.processEvents = [this] { ++eventRuns; };
        return p;
    }

    // Column values of all rows in record number order, joined by "|".
    QStringList rows(const QStringList& columns) {
        // All columns are selected so that a caller can name any of them. Record number order is
        // the order of import, as numbers are handed out upwards.
        auto rs = state.db->OpenRecordset(QStringLiteral("SELECT * FROM Records ORDER BY "
                                                         "Record_Number"));
        QStringList out;
        for (; !rs->isEOF(); rs->MoveNext()) {
            QStringList values;
            for (const QString& c : columns)
                values << rs->text(c);
            out << values.join('|');
        }
        return out;
    }

    // Looks at the newest message only; tests that must rule out further messages compare
    // prompter.texts() or the number of messages.
    QString lastMessage() const { return prompter.lastText(); }

    // Holds the running total passed with each stored record, so four records give 1, 2, 3, 4. It
    // is not emptied between two runs of one test.
    QList<qint64> counts;
    int eventRuns = 0;
};

const QStringList NameColumns{"Title", "First_Name", "Surname", "Initials"};

// The discarded entry uses up the empty field between the two commas; without it London would not
// reach Suburb. Initials stay empty although a first name is given, unlike in the fixed-length
// import.
TEST_P(TextImportTest, FiveFieldLineWithQuotedAddress) {
    const auto r =
        delimited("Smith,John,\"12 High St\",,London\r\n",
                  {"Surname", "First Name", "Address Line 1", "{Discard Field}", "Suburb"});
    EXPECT_EQ(r.end, TextImportEnd::Finished);
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(rows({"Surname", "First_Name", "Address_Line_1", "Suburb", "Initials"}),
              QStringList{"Smith|John|12 High St|London|"});
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(lastMessage(), "1 Records Imported");
    EXPECT_EQ(prompter.messages[0].icon, Icon::Information);
}

TEST_P(TextImportTest, DelimitedCasesLineByLine) {
    // The dash marks a line that must store nothing, because "|||" already stands for a stored row
    // with four empty values. In the case of the widths, ABCDEFG becomes ABC, and "Mister Sir
    // Title" is cut to its first ten characters.
    const struct {
        const char* line;
        QStringList layout;
        const char* stored; // Title|First_Name|Surname|Initials, "-" when nothing is stored
    } cases[] = {
        // A quoted name with a comma is cut at the comma; the blank goes when cleaned.
        {"\"Smith, John\"", {"Surname", "First Name"}, "|John|Smith|"},
        {"O'Brien,Pat'", {"Surname", "First Name"}, "|Pat|OBrien|"},
        // Only apostrophes and blanks: stored, as an empty value.
        {"' ' '", {"Surname"}, "|||"},
        {",,", {"Surname", "First Name", "Title"}, "-"},
        {"Smith", {}, "-"},
        // Title first, then Fullname: the split empties the title.
        {"Prof,Jane Doe", {"Title", "Fullname"}, "|Jane|Doe|"},
        {"Jane Doe,Prof", {"Fullname", "Title"}, "Prof|Jane|Doe|"},
        {"Mr John Smith,JS", {"Fullname", "Initials"}, "Mr|John|Smith|JS"},
        // Too long: cut to the widths.
        {"ABCDEFG,Mister Sir Title", {"Initials", "Title"}, "Mister Sir|||ABC"},
        {"a,b,c", {"{Discard Field}", "{Discard Field}", "Surname"}, "||c|"},
        // Fields beyond the layout are ignored.
        {"Smith,John,Extra", {"Surname"}, "||Smith|"},
    };
    // Deleting the rows between cases leaves the Header's counters alone, so Record_Count adds up
    // over the loop: nine of the eleven cases store a record, and it ends at 9.
    int expectedRows = 0;
    for (const auto& c : cases) {
        state.db->Execute("DELETE FROM Records");
        prompter.messages.clear();
        const auto r = delimited(QByteArray(c.line) + "\r\n", c.layout);
        const bool stores = QString(c.stored) != "-";
        EXPECT_EQ(r.imported, stores ? 1 : 0) << c.line;
        EXPECT_EQ(lastMessage(), stores ? "1 Records Imported" : "0 Records Imported") << c.line;
        if (stores) {
            EXPECT_EQ(rows(NameColumns), QStringList{QString::fromUtf8(c.stored)}) << c.line;
        }
        expectedRows += stores;
    }
    // Numbers and count go on across the runs.
    EXPECT_EQ(header("Record_Count"), expectedRows);
}

// The text has six lines, of which the empty one and the one of blanks are skipped without using
// up a record number. The last line, D, counts although no line end follows it.
TEST_P(TextImportTest, BlankLinesAreSkippedAndEveryLineEndCounts) {
    const auto r = delimited("A\r\n\r\n   \r\nB\rC\nD", {"Surname"});
    EXPECT_EQ(r.imported, 4);
    EXPECT_EQ(rows({"Record_Number", "Surname"}), (QStringList{"1|A", "2|B", "3|C", "4|D"}));
    EXPECT_EQ(counts, (QList<qint64>{1, 2, 3, 4}));
    // Only a lower bound is checked: events must run at least once per stored record, and more
    // often is allowed.
    EXPECT_GE(eventRuns, 4);
    EXPECT_EQ(lastMessage(), "4 Records Imported");
    EXPECT_EQ(header("Record_Count"), 4);
    EXPECT_EQ(header("Next_Record_Number"), 5);
}

// City and Zipcode are the captions used under USA for the columns Suburb and Postcode.
TEST_P(TextImportTest, CountryCaptionsUnderUsa) {
    state.settingsStore.setInMemory([](Settings& s) { s.Country = "USA"; });
    delimited("Springfield,12345,IL\r\n", {"City", "Zipcode", "State"});
    EXPECT_EQ(rows({"Suburb", "Postcode", "State"}), QStringList{"Springfield|12345|IL"});
    state.db->Execute("DELETE FROM Records");
    // The fixed-length import translates all four captions whatever the country.
    state.settingsStore.setInMemory([](Settings& s) { s.Country = "Australia"; });
    // Town and County reach Suburb and State even though the country is now Australia. Two widths
    // of 10 make up the block of 20.
    fixed("Leeds     Yorks     ", 20, {{"Town", 10}, {"County", 10}});
    EXPECT_EQ(rows({"Suburb", "State"}), QStringList{"Leeds|Yorks"});
}

// The arrays count from 0 and the columns from 1, so XF[1] is Extra_Field_2. Its width of 6 cuts
// "1 May 1970" to "1 May " and the blank at the end is dropped. The second field of the same
// caption stays empty.
TEST_P(TextImportTest, ExtraFieldsByCaptionFirstOfTwoEqual) {
    state.header.XF[1] = "Birthday";
    state.header.XFL[1] = 6;
    state.header.XF[4] = "Birthday";
    state.header.XFL[4] = 20;
    delimited("Smith,1 May 1970\r\n", {"Surname", "Birthday"});
    EXPECT_EQ(rows({"Surname", "Extra_Field_2", "Extra_Field_5"}), QStringList{"Smith|1 May|"});
}

TEST_P(TextImportTest, TextIsUtf8WhenValidAndWindows1252Otherwise) {
    // The three bytes at the start are a UTF-8 byte order mark, which must not become part of the
    // surname.
    delimited("\xEF\xBB\xBFM\xC3\xBCller,\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\r\n",
              {"Surname", "First Name"});
    // The lone bytes FC and E9 are not valid UTF-8. Byte 80 shows that the fallback is
    // Windows-1252, where it is the euro sign, and not Latin-1, where it is a control character.
    delimited("M\xFCller,Ren\xE9\x80\r\n", {"Surname", "First Name"});
    EXPECT_EQ(rows({"Surname", "First_Name"}),
              (QStringList{QString::fromUtf8("Müller|Иван"), QString::fromUtf8("Müller|René€")}));
}

// One line that is not UTF-8 no longer turns the UTF-8 lines around it into
// Windows-1252: each line is decided on its own, and the final message
// counts the lines read the second way.
TEST_P(TextImportTest, EachLineIsUtf8WhenValidAndWindows1252Otherwise) {
    const QByteArray utf8 = "M\xC3\xBCller,Spa\xC3\x9Flund,\xE6\x9D\xB1\xE4\xBA\xAC";
    const QByteArray ansi = "Fran\xE7ois,Ren\xE9,\x80";
    const QStringList expected{QString::fromUtf8("Müller|Spaßlund|東京"),
                               QString::fromUtf8("François|René|€")};
    // Every file puts the one Windows-1252 line between two UTF-8 lines, so a choice made once for
    // the whole file would spoil at least one row.
    const struct {
        const char* name;
        std::function<TextImportResult(const QString& path)> run;
        QByteArray file;
    } cases[] = {
        {"delimited",
         [&](const QString& path) {
             return RunDelimitedImport(*ops, path, {{"Surname", "First Name", "Suburb"}, ",", "\""},
                                       progress());
         },
         "\xEF\xBB\xBF" + utf8 + "\r\n" + ansi + "\r\n" + utf8 + "\n"},
        {"CSV with headings",
         [&](const QString& path) {
             return RunCsvImport(*ops, path, {"Surname", "First Name", "Suburb"}, progress());
         },
         "S,F,T\r\n" + utf8 + "\r\n" + ansi + "\r\n" + utf8 + "\r\n"},
        {"fixed length",
         [&](const QString& path) {
             // Widths count characters, not bytes: "Müller" with four blanks fills 10 characters
             // but takes 11 bytes. The line feed is the 25th character and goes to the discarded
             // field.
             return RunFixedImport(
                 *ops, path,
                 {25, {{"Surname", 10}, {"First Name", 10}, {"Suburb", 4}, {"{Discard}", 1}}},
                 progress());
         },
         QString::fromUtf8("Müller    Spaßlund  東京  \n").toUtf8() +
             "Fran\xE7ois  Ren\xE9      \x80   \n" +
             QString::fromUtf8("Müller    Spaßlund  東京  \n").toUtf8()},
    };
    for (const auto& c : cases) {
        state.db->Execute("DELETE FROM Records");
        prompter.messages.clear();
        const auto r = c.run(writeFile(c.file));
        EXPECT_EQ(r.imported, 3) << c.name;
        EXPECT_EQ(r.nonUtf8Lines, 1) << c.name;
        EXPECT_EQ(rows({"Surname", "First_Name", "Suburb"}),
                  (QStringList{expected[0], expected[1], expected[0]}))
            << c.name;
        // The second line of the message appears only when such lines were read; runs on plain
        // UTF-8 files end with the count alone.
        EXPECT_EQ(lastMessage(), "3 Records Imported\n1 Lines Had Bytes That Were Not UTF-8 And "
                                 "Were Read As Windows-1252")
            << c.name;
    }
}

// NUL and the other control characters never reach a stored value; tab and
// line breaks stay in the comments only and become a blank elsewhere. The final message counts the
// records that lost some.
TEST_P(TextImportTest, ControlCharactersAreRemovedAndCounted) {
    // The NUL is added as a separate char, since a string literal turned into a QByteArray would
    // end there. In the first name, codes 01 and 7F vanish and the tab becomes a blank, giving "Jo
    // hn". C2 85 is the UTF-8 form of control character U+0085, which is removed as well.
    const auto r = RunCsvImport(*ops,
                                writeFile(QByteArray("Surname,First Name,Comments\r\nSm") + '\0' +
                                          "ith,J\x01o\th\x7Fn,\"one\ttwo\r\nthree\x1B\"\r\n"
                                          "Plain,Name,Note\r\n"
                                          "Brown,\xC2\x85X,\r\n"),
                                {"Surname", "First Name", "Comments"}, progress());
    EXPECT_EQ(r.imported, 3);
    // Records are counted, not characters: Smith loses several and counts once, Brown loses one,
    // and Plain is not counted.
    EXPECT_EQ(r.controlRecords, 2);
    EXPECT_EQ(rows({"Surname", "First_Name", "Comments"}),
              (QStringList{"Smith|Jo hn|one\ttwo\r\nthree", "Plain|Name|Note", "Brown|X|"}));
    EXPECT_EQ(lastMessage(),
              "3 Records Imported\n2 Records Had Control Characters, Which Were Removed");
}

// A file that holds no card or no row says so, instead of a count of 0.
TEST_P(TextImportTest, EmptyCardAndCsvFilesSayNothingWasFound) {
    // The two kinds of file have their own wording, and blank lines count neither as cards nor as
    // rows.
    const struct {
        const char* name;
        QByteArray file;
        bool csv;
        const char* message; // after the path
    } cases[] = {
        {"empty vCard file", "", false, "No Cards Were Found In "},
        {"vCard file of blank lines", "\r\n\r\n", false, "No Cards Were Found In "},
        {"empty CSV file", "", true, "No Rows Were Found In "},
        {"CSV file of headings only", "Surname,First Name\r\n\r\n", true, "No Rows Were Found In "},
    };
    for (const auto& c : cases) {
        prompter.messages.clear();
        const QString path = writeFile(c.file);
        const auto r = c.csv ? RunCsvImport(*ops, path, {"Surname"}, progress())
                             : RunVCardImport(*ops, path, progress());
        // An empty file is a normal end of the run, with an information icon, and not a refusal or
        // a failure.
        EXPECT_EQ(r.end, TextImportEnd::Finished) << c.name;
        EXPECT_EQ(prompter.texts(), QStringList{c.message + path}) << c.name;
        EXPECT_EQ(prompter.messages.last().icon, Icon::Information) << c.name;
    }
    // Rows that are there but hold nothing mapped still count as rows.
    prompter.messages.clear();
    // The only caption covers the first column, which is empty here, and the x in the second
    // column has none. The row is found but not stored, hence a count of 0.
    RunCsvImport(*ops, writeFile("Surname,Notes\r\n,x\r\n"), {"Surname"}, progress());
    EXPECT_EQ(prompter.texts(), QStringList{"0 Records Imported"});
}

// The Header's counters are written once per batch of 100, inside its
// transaction, not once per record.
TEST_P(TextImportTest, HeaderIsWrittenOncePerBatch) {
    if (GetParam() == EngineForm::Server)
        GTEST_SKIP() << "the Header writes are counted by a trigger of SQLite's form";
    state.db->Execute("CREATE TABLE HeaderWrites (Counters INTEGER)");
    // The trigger fires on any update of the Header, so writing the two counters in separate
    // statements would show up as a repeated entry.
    state.db->Execute("CREATE TRIGGER CountHeaderWrites AFTER UPDATE ON Header BEGIN "
                      "INSERT INTO HeaderWrites VALUES (NEW.Record_Count); END");
    QByteArray file = "Surname\r\n";
    // 250 records are two full batches and a half one, so the end of the run must write the
    // counters a third time.
    for (int i = 0; i < 250; ++i)
        file += "Name" + QByteArray::number(i) + "\r\n";
    const auto r = RunCsvImport(*ops, writeFile(file), {"Surname"}, progress());
    EXPECT_EQ(r.imported, 250);
    // Ordering by rowid keeps the writes in the order in which the trigger logged them.
    auto writes = state.db->OpenRecordset("SELECT Counters FROM HeaderWrites ORDER BY rowid");
    QStringList written;
    for (; !writes->isEOF(); writes->MoveNext())
        written << writes->text("Counters");
    EXPECT_EQ(written, (QStringList{"100", "200", "250"}));
    EXPECT_EQ(header("Next_Record_Number"), 251);
}

// The layout has no initials, yet they are stored: this import takes them from the first name, J
// for JOHN and M for MARY.
TEST_P(TextImportTest, FixedRecordsWithInitialsFromFirstName) {
    const QByteArray smith = "SMITH          JOHN      ";
    const QByteArray jones = "JONES          MARY      ";
    // The records follow each other with no line end, so a literal of another length would shift
    // every field of the second one.
    ASSERT_EQ(smith.size(), 25);
    const auto r = fixed(smith + jones, 25, {{"Surname", 15}, {"First Name", 10}});
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(rows(NameColumns), (QStringList{"|JOHN|SMITH|J", "|MARY|JONES|M"}));
    EXPECT_EQ(lastMessage(), "2 Records Imported");
}

// The line end belongs to the block and is dropped through the discarded field of width 2.
// Initials given in the file, here X, are kept.
TEST_P(TextImportTest, FixedRecordsEndingInCarriageReturnLineFeed) {
    QByteArray file;
    for (int i = 0; i < 7; ++i)
        file += QByteArray("NAME") + QByteArray::number(i) + "     X\r\n";
    // 10 + 1 + 2 = 13 per record; blocks past the end read as code 0 and are skipped.
    const auto r = fixed(file, 13, {{"Surname", 10}, {"Initials", 1}, {"{Discard}", 2}});
    EXPECT_EQ(r.imported, 7);
    EXPECT_EQ(rows({"Surname", "Initials"}).first(), "NAME0|X");
    EXPECT_EQ(rowCount(), 7);
}

TEST_P(TextImportTest, FixedBlankAndZeroBlocksAreSkipped) {
    // The last block holds 4 of its 10 characters and is imported all the same; only blocks wholly
    // of blanks or of NUL bytes are passed over.
    QByteArray file = QByteArray(10, ' ') + "ADAMS     " + QByteArray(10, '\0') + "LAST";
    const auto r = fixed(file, 10, {{"Surname", 10}});
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(rows({"Surname"}), (QStringList{"ADAMS", "LAST"}));
}

TEST_P(TextImportTest, FixedFullnameAndWidthsFromMultibyteText) {
    // The text is 30 characters but 33 bytes long, as é and each ü take two. It must still give a
    // single record, with the name split into title, first name and surname.
    const QByteArray file = QString::fromUtf8("Mr José Müller      Zürich    ").toUtf8();
    const auto r = fixed(file, 30, {{"Fullname", 20}, {"Suburb", 10}});
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(rows({"Title", "First_Name", "Surname", "Initials", "Suburb"}),
              QStringList{QString::fromUtf8("Mr|José|Müller|J|Zürich")});
}

TEST_P(TextImportTest, BatchesOfAHundredAreCommitted) {
    QByteArray file;
    for (int i = 0; i < 250; ++i)
        file += "Name" + QByteArray::number(i) + "\r\n";
    // Another program sees whole batches while the import runs.
    auto other = otherConnection();
    QList<int> seen;
    ImportProgress p = progress();
    // This runs in the middle of the import, so the second connection sees just what has been
    // committed by then.
    p.recordStored = [&](qint64 count) {
        if (count % 50 == 0)
            seen << other->scalar("SELECT COUNT(*) FROM Records").toInt();
    };
    const auto r = RunDelimitedImport(*ops, writeFile(file), {{"Surname"}, ",", "\""}, p);
    EXPECT_EQ(r.imported, 250);
    // At 50 nothing is committed yet, at 100 the first batch is, and at 150 the count is still
    // 100. At 250 the last 50 records are still open; they are committed when the run ends, as the
    // checks below show.
    EXPECT_EQ(seen, (QList<int>{0, 100, 100, 200, 200}));
    EXPECT_FALSE(state.db->inTransaction());
    EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM Records").toInt(), 250);
    EXPECT_EQ(header("Record_Count"), 250);
    // The main window's copy of the counters is refreshed at the end.
    EXPECT_EQ(state.header.Record_Count, 250);
}

TEST_P(TextImportTest, AnotherProgramsSearchFindsEachBatchOnceItIsCommitted) {
    QByteArray file;
    for (int i = 1; i <= 250; ++i)
        file += "Importee" + QByteArray::number(i) + ",(02) 5550 " + QByteArray::number(1000 + i) +
                "\r\n";
    // The peer opens the same database and is driven by lines of text. Its "ready" must be read
    // first, or it would be taken for the reply to the first search.
    Peer other({QStringLiteral("engine-session"), location()});
    ASSERT_EQ(other.line(), QStringLiteral("ready"));
    // Each request is followed by reading its one reply line, which keeps requests and replies in
    // step. The reply lists record numbers separated by commas.
    auto found = [&](const QString& text) {
        other.send(QStringLiteral("search\t") + text);
        const QString reply = other.line();
        // Splitting an empty string gives a list with one empty entry, so without this test a
        // search that finds nothing would count as one hit.
        return reply.isEmpty() ? QStringList{} : reply.split(QLatin1Char(','));
    };
    QList<qsizetype> seen;
    ImportProgress p = progress();
    p.recordStored = [&](qint64 count) {
        if (count % 50 == 0)
            seen << found(QStringLiteral("importee")).size();
    };
    const auto r =
        RunDelimitedImport(*ops, writeFile(file), {{"Surname", "Telephone"}, ",", "\""}, p);
    EXPECT_EQ(r.imported, 250);
    EXPECT_EQ(seen, (QList<qsizetype>{0, 100, 100, 200, 200}));
    QStringList all;
    // Numbering starts at 1 in this database, so the record number equals the number in the name.
    for (int i = 1; i <= 250; ++i)
        all << QString::number(i);
    EXPECT_EQ(found(QStringLiteral("importee")), all);
    // Record 249 lies in the last, partly filled batch, so this shows that the end of the run
    // makes that batch searchable too. Its telephone number ends in 1000 + 249 = 1249.
    EXPECT_EQ(found(QStringLiteral("importee249")), QStringList{"249"});
    EXPECT_EQ(found(QStringLiteral("5550 1249")), QStringList{"249"});
    // The trigger indexes a row another program adds after the import.
    other.send(QStringLiteral("add\t251\tLatecomer"));
    // Waiting for the reply makes sure the row has been added before the search for it is sent.
    EXPECT_EQ(other.line(), QStringLiteral("ok"));
    EXPECT_EQ(found(QStringLiteral("latecomer")), QStringList{"251"});
    other.send(QStringLiteral("quit"));
    other.finish();
}

TEST_P(TextImportTest, ATakenNumberMovesOnWithoutCountingTwice) {
    // A row already holds a number the Header would hand out: the counter
    // behind the table is moved past it, and no number is counted twice.
    state.db->Execute("INSERT INTO Records (Record_Number, Surname) VALUES (2, 'Taken')");
    // Number 1 stays unused: the first imported record gets 3, right after the taken 2.
    // Record_Count ends at 3 because the row inserted directly never went through the Header.
    const auto r = delimited("A\r\nB\r\nC\r\n", {"Surname"});
    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(rows({"Record_Number", "Surname"}), (QStringList{"2|Taken", "3|A", "4|B", "5|C"}));
    EXPECT_EQ(header("Record_Count"), 3);
    EXPECT_EQ(header("Next_Record_Number"), 6);
}

TEST_P(TextImportTest, AnUnreadableFileIsReported) {
    const QString path = root() + "/missing.txt";
    // The file is never created. Unreadable sets a path that cannot be opened apart from Failed,
    // the result of an engine error.
    const auto r = RunDelimitedImport(*ops, path, {{"Surname"}, ",", "\""}, progress());
    EXPECT_EQ(r.end, TextImportEnd::Unreadable);
    EXPECT_EQ(lastMessage(), "Unable To Open " + path + "\nPlease Re-Enter Filename");
}

TEST_P(TextImportTest, AnEngineErrorRollsBackTheOpenBatchAndEndsTheProgram) {
    QByteArray file;
    for (int i = 0; i < 150; ++i)
        file += "Name" + QByteArray::number(i) + "\r\n";
    // The Header row goes missing under the run: the 101st number cannot be read.
    ImportProgress p = progress();
    auto other = otherConnection();
    // At a count of 100 the first batch is already committed, so losing the table can only affect
    // the records after it.
    p.recordStored = [&](qint64 count) {
        if (count == 100)
            state.db->Execute("DROP TABLE Header");
    };
    const auto r = RunDelimitedImport(*ops, writeFile(file), {{"Surname"}, ",", "\""}, p);
    EXPECT_EQ(r.end, TextImportEnd::Failed);
    EXPECT_EQ(r.imported, 100);
    EXPECT_FALSE(state.db->inTransaction());
    // The count is taken through the other connection, which proves that the first hundred were
    // really committed and nothing of the second batch was.
    EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM Records").toInt(), 100);
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_TRUE(lastMessage().startsWith("Database Error No. ")) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().endsWith("\nUnable To Continue Processing"));
    EXPECT_EQ(prompter.messages.last().icon, Icon::Critical);
    EXPECT_EQ(endedWith, 1);
}

TEST_P(TextImportTest, StoreWritesIntoADatabaseWithoutCollations) {
    if (GetParam() == EngineForm::Server)
        GTEST_SKIP() << "a file another tool made";
    // A file whose tables another tool created from the plain column list.
    ops.reset();
    // The objects using the database are released before it, and the database before its file is
    // removed, so that nothing still refers to the old file when a new one is created under the
    // same path.
    state.mainRs.reset();
    state.db.reset();
    QFile::remove(location());
    {
        // The inner block closes this database again before the test opens it below as state.db.
        auto db = Database::create(location());
        db->Execute("CREATE TABLE Records(Record_Number INTEGER, Title TEXT (10), First_Name TEXT "
                    "(20), Surname TEXT (30), Initials TEXT (5), Address_Line_1 TEXT (30), "
                    "Address_Line_2 TEXT (30), Address_Line_3 TEXT (30), Suburb TEXT (20), State "
                    "TEXT (20), Postcode TEXT (20), Country TEXT (20), Telephone TEXT (20), Fax "
                    "TEXT (20), Mobile_Telephone TEXT (20), Company_Name TEXT (50), "
                    "Company_Telephone TEXT (20), Comments LONGTEXT, Locked_Flag TEXT (10), "
                    "Extra_Field_1 TEXT (0), Extra_Field_2 TEXT (0), Extra_Field_3 TEXT (0), "
                    "Extra_Field_4 TEXT (0), Extra_Field_5 TEXT (0), Extra_Field_6 TEXT (0), "
                    "Extra_Field_7 TEXT (0), Extra_Field_8 TEXT (0), Extra_Field_9 TEXT (0), "
                    "Extra_Field_10 TEXT (0))");
        db->Execute("CREATE UNIQUE INDEX Record_Number ON Records (Record_Number)");
        db->Execute("CREATE TABLE Header(Record_Count LONG, Next_Record_Number LONG)");
        db->Execute("INSERT INTO Header VALUES (0, 1)");
    }
    state.db = Database::open(location());
    // The operations were released with the old database and are built anew on the state that now
    // holds the new one.
    ops = std::make_unique<RecordOperations>(state, card, &dialogs);
    ImportedRecordStore store(state, ImportedRecordStore::Initials::AsGiven);
    ImportedRecord record;
    record.set("Surname", "müller");
    // The text is longer than the store accepts for comments: 6000 characters go in and 5000 are
    // kept.
    record.set("Comments", QString(6000, 'c'));
    EXPECT_EQ(store.StoreImportedRecord(record), 1);
    // One record does not fill a batch, so the store must be finished before the row and the
    // Header's count are checked.
    store.finish();
    EXPECT_EQ(stored(1, "Surname").toString(), QString::fromUtf8("müller"));
    EXPECT_EQ(stored(1, "Comments").toString().size(), 5000);
    EXPECT_EQ(header("Record_Count"), 1);
}

// Every test runs once per form; the two that skip the server form are still listed there, as
// skipped.
INSTANTIATE_TEST_SUITE_P(Forms, TextImportTest,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

} // namespace
} // namespace qb::test
