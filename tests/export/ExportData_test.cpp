/*
 * Checks an export by what it leaves behind: the outcome, the exact bytes of the file, the
 * messages shown and the progress reported. A typical test adds records, calls run() with the
 * captions to write, and compares written() with the expected bytes. The tests of ExportTest run
 * on each engine form and start with the country set to USA, which decides what captions such as
 * City and Zipcode mean. ExportFullname and ExportFieldWidth are also called directly, with tables
 * of cases.
 */
#include "export/ExportData.h"

#include "data/LayoutEntries.h"
#include "support/OutputTestFixture.h"

#include <QDir>

namespace qb::test {
namespace {

// The company stands in only when title, first name and surname are all blank, and spaces alone
// count as blank. An empty part leaves no gap: "Dr", "" and "Who" give "Dr Who" with a single
// space.
TEST(ExportFullname, NamePartsOrTheCompany) {
    const struct {
        const char *title, *first, *surname, *company, *written;
    } cases[] = {
        {"", "John", "Smith", "Acme", "John Smith"},
        {"Mr", "John", "Smith", "", "Mr John Smith"},
        {"Dr", "", "Who", "", "Dr Who"},
        {"", "", "", "Acme", "Acme"},
        {" ", "  ", "", "Acme", "Acme"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportFullname(QLatin1String(c.title), QLatin1String(c.first),
                                 QLatin1String(c.surname), QLatin1String(c.company)),
                  QLatin1String(c.written));
}

class ExportTest : public OutputTest, public ::testing::WithParamInterface<EngineForm> {
protected:
    EngineForm engineForm() const override { return GetParam(); }

protected:
    void SetUp() override {
        OutputTest::SetUp();
        if (IsSkipped())
            return;
        state.settingsStore.setInMemory([](Settings& s) { s.Country = QStringLiteral("USA"); });
    }

    // Builds the layout from the captions and exports to a file of that name in the test's output
    // folder. Progress calls are appended to the progress member, which is not emptied between
    // runs. A second run with the same name meets the existing file and so the overwrite question.
    OutputOutcome run(const QStringList& captions, ExportFormat format = ExportFormat::Delimited,
                      const QString& name = QStringLiteral("clients.txt")) {
        QStringList layout;
        AddToLayout(layout, captions);
        ExportRequest r;
        r.path = outPath(name);
        r.layout = layout;
        r.format = format;
        r.progress = [this](qint64 row, qint64 total) { progress << qMakePair(row, total); };
        return ExportData(*ops, r);
    }
    QByteArray written(const QString& name = QStringLiteral("clients.txt")) const {
        return bytesOf(outPath(name));
    }

    QList<QPair<qint64, qint64>> progress;
};

TEST_P(ExportTest, DelimitedLinesWithCommasRemovedAndNothingQuoted) {
    addContact({{"Surname", "Adams"}, {"Company_Name", "Smith, Jones and Co"}});
    addContact({{"Surname", "Brown"}, {"First_Name", "\"Bobby\""}});
    ASSERT_EQ(run({"Surname", "First Name", "Company Name"}), OutputOutcome::Written);
    // The comma inside the company name is dropped, so each comma left in a line is a separator;
    // quotes in a value pass through as they are. Empty values keep their place: Adams has two
    // commas in a row and Brown's line ends with one.
    EXPECT_EQ(written(), QByteArray("Adams,,Smith Jones and Co\r\nBrown,\"Bobby\",\r\n"));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("2 Records Written To clients.txt")});
    EXPECT_EQ(prompter.messages.last().icon, Icon::Information);
}

TEST_P(ExportTest, CountMessageCountsSkippedBlankRecords) {
    addContact({{"Surname", "Adams"}, {"Telephone", "555"}});
    addContact({{"Surname", "Brown"}});
    addContact({{"Surname", "Clark"}, {"Telephone", "777"}});
    ASSERT_EQ(run({"Telephone"}), OutputOutcome::Written);
    EXPECT_EQ(written(), QByteArray("555\r\n777\r\n"));
    // Brown has no telephone, so no line is written for that record, yet the message says 3 and
    // the progress runs to 3 of 3: both count records gone through, not lines in the file.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("3 Records Written To clients.txt"));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first(), qMakePair(qint64(1), qint64(3)));
    EXPECT_EQ(progress.last(), qMakePair(qint64(3), qint64(3)));
}

TEST_P(ExportTest, FixedLengthTitleAndSurnameIsFortyBytesPerRecordWithoutLineEnds) {
    if (GetParam() == EngineForm::Server)
        GTEST_SKIP() << "a server keeps every text within its field's length";
    addContact({{"Title", "Mr"}, {"Surname", "Adams"}});
    addContact({{"Title", "Professor Emeritus"}, {"Surname", "B"}});
    ASSERT_EQ(run({"Title", "Surname"}, ExportFormat::FixedLength), OutputOutcome::Written);
    const QByteArray bytes = written();
    EXPECT_EQ(bytes.size(), 80);
    // Each record takes 10 + 30 = 40 bytes, so two make 80. "Professor Emeritus" has 18 characters
    // and is cut to the first 10, which end in the space; shorter values are padded with spaces on
    // the right.
    EXPECT_EQ(bytes, QByteArray("Mr").leftJustified(10) + QByteArray("Adams").leftJustified(30) +
                         QByteArray("Professor ") + QByteArray("B").leftJustified(30));
    EXPECT_FALSE(bytes.contains('\n'));
}

TEST_P(ExportTest, FixedWidthsOfEveryField) {
    // Setting state.header is enough here, because ExportFieldWidth is handed the header and the
    // country and nothing is exported. Index 2 is the third extra field, whose width comes from
    // XFL.
    state.header.XF[2] = QStringLiteral("Birthday");
    state.header.XFL[2] = 12;
    const struct {
        const char* caption;
        int width;
    } cases[] = {{"Title", 10},
                 {"First Name", 20},
                 {"Surname", 30},
                 {"Initials", 5},
                 {"Fullname", 40},
                 {"Address Line 3", 30},
                 {"City", 20},
                 {"State", 20},
                 {"Zipcode", 20},
                 {"Country", 20},
                 {"Mobile Telephone", 20},
                 {"Company Name", 50},
                 {"Company Telephone", 20},
                 {"Birthday", 12}};
    for (const auto& c : cases)
        EXPECT_EQ(ExportFieldWidth(QLatin1String(c.caption), QStringLiteral("USA"), state.header),
                  c.width)
            << c.caption;
}

TEST_P(ExportTest, FullnameFallsBackToTheCompany) {
    addContact({{"First_Name", "John"}, {"Surname", "Smith"}});
    addContact({{"Company_Name", "Acme"}});
    ASSERT_EQ(run({"Fullname"}), OutputOutcome::Written);
    // Acme was added second but comes first, so lines do not follow the order in which records
    // were added.
    EXPECT_EQ(written(), QByteArray("Acme\r\nJohn Smith\r\n"));
}

TEST_P(ExportTest, CountryCaptionsWriteTheirColumns) {
    addContact(
        {{"Surname", "Adams"}, {"Suburb", "Boston"}, {"State", "MA"}, {"Postcode", "02101"}});
    ASSERT_EQ(run({"City", "Zipcode"}), OutputOutcome::Written);
    EXPECT_EQ(written(), QByteArray("Boston,02101\r\n"));
    // The same columns go by other captions in another country: Suburb is City in the USA and Town
    // in the UK, and State is written under County. The second export has its own file name, so no
    // overwrite question comes up.
    state.settingsStore.setInMemory([](Settings& s) { s.Country = QStringLiteral("UK"); });
    ASSERT_EQ(run({"County", "Town"}, ExportFormat::Delimited, QStringLiteral("uk.txt")),
              OutputOutcome::Written);
    EXPECT_EQ(written(QStringLiteral("uk.txt")), QByteArray("MA,Boston\r\n"));
}

TEST_P(ExportTest, ExtraFieldCaptionWritesItsColumnAndWidth) {
    state.db->Execute(QStringLiteral("UPDATE Header SET XF2 = 'Birthday', XFL2 = 8"));
    ops->refreshHeaderCounters();
    state.header.XF[1] = QStringLiteral("Birthday");
    state.header.XFL[1] = 8;
    addContact({{"Surname", "Adams"}, {"Extra_Field_2", "1 May 1970"}});
    ASSERT_EQ(run({"Birthday", "Surname"}, ExportFormat::FixedLength), OutputOutcome::Written);
    // The extra field's width is the 8 set in XFL2, so the ten characters of "1 May 1970" are cut
    // to "1 May 19".
    EXPECT_EQ(written(), QByteArray("1 May 19") + QByteArray("Adams").leftJustified(30));
}

TEST_P(ExportTest, TheSameRecordIsShownAfterwards) {
    addContact({{"Surname", "Adams"}});
    const int brown = addContact({{"Surname", "Brown"}});
    addContact({{"Surname", "Clark"}});
    // The middle record is shown, so an export that left the position at the first or last record
    // would be noticed. The card and the main recordset are both checked, as they could drift
    // apart.
    show(brown);
    ASSERT_EQ(run({"Surname"}), OutputOutcome::Written);
    EXPECT_EQ(card.Label22(), QString::number(brown));
    EXPECT_EQ(shown(QStringLiteral("Surname")), QStringLiteral("Brown"));
    EXPECT_EQ(state.mainRs->field(QStringLiteral("Record_Number")).toInt(), brown);
}

TEST_P(ExportTest, ChecksAndMessagesInTheirOrder) {
    addContact({{"Surname", "Adams"}});
    // No file name comes before everything else, an empty layout last.
    prompter.messages.clear();
    // The layout stays empty throughout, so each earlier refusal also proves that its check comes
    // before the one for fields. Only the path is mended from step to step.
    ExportRequest r;
    r.path = root() + QLatin1Char('/');
    EXPECT_EQ(ExportData(*ops, r), OutputOutcome::NoFileName);
    r.path = outPath(QStringLiteral("missing/out.txt"));
    EXPECT_EQ(ExportData(*ops, r), OutputOutcome::CannotOpen);
    r.path = outPath(QStringLiteral("Out.TXT"));
    EXPECT_EQ(ExportData(*ops, r), OutputOutcome::NoFields);
    EXPECT_EQ(prompter.texts(),
              (QStringList{QStringLiteral("An Output Filename Must Be Specified"),
                           QStringLiteral("Unable To Open File Or Invalid File Name"),
                           QStringLiteral("No Fields Have Been Specified For Output")}));
    // The path was good this time, but a refused export must leave no empty file behind.
    EXPECT_FALSE(QFile::exists(r.path));
}

TEST_P(ExportTest, ExistingFileIsOverwrittenOnlyWhenTheUserSaysYes) {
    addContact({{"Surname", "Adams"}});
    QFile old(outPath(QStringLiteral("clients.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    prompter.setNextAnswer(Answer::No);
    EXPECT_EQ(run({"Surname"}), OutputOutcome::Declined);
    EXPECT_EQ(written(), QByteArray("old"));
    // The question shows the whole path, while the message after an export gives only the file
    // name. It is also the last message after a No: declining adds none of its own.
    EXPECT_EQ(prompter.lastText(), outPath(QStringLiteral("clients.txt")) +
                                       QStringLiteral(" Already Exists.\nDo You Wish To "
                                                      "Overwrite This File"));
    prompter.setNextAnswer(Answer::Yes);
    EXPECT_EQ(run({"Surname"}), OutputOutcome::Written);
    EXPECT_EQ(written(), QByteArray("Adams\r\n"));
}

TEST_P(ExportTest, PathKeepsItsCaseAndTheMessageShowsTheNameAsTyped) {
    addContact({{"Surname", "Adams"}});
    ASSERT_EQ(run({"Surname"}, ExportFormat::Delimited, QStringLiteral("Clients.csv")),
              OutputOutcome::Written);
    EXPECT_TRUE(QFile::exists(outPath(QStringLiteral("Clients.csv"))));
    // This holds only on a file system that tells upper from lower case.
    EXPECT_FALSE(QFile::exists(outPath(QStringLiteral("CLIENTS.CSV"))));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("1 Records Written To Clients.csv"));
}

TEST_P(ExportTest, CharactersOutsideWindows1252AreWrittenAsQuestionMarksAndCounted) {
    addContact(
        {{"Surname", QStringLiteral("Ærøskøbing")}, {"Company_Name", QStringLiteral("Ωmega €")}});
    addContact({{"Surname", QStringLiteral("Пётр")}});
    ASSERT_EQ(run({"Surname", "Company Name"}, ExportFormat::FixedLength), OutputOutcome::Written);
    const QByteArray bytes = written();
    EXPECT_EQ(bytes.size(), 2 * 80);
    // The literal is split because b is a hex digit: unsplit, the escape would run on into "bing".
    // The bytes C6 and F8 are the Windows-1252 codes of Æ and ø.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xC6r\xF8sk\xF8"
                                            "bing")));
    // The company starts at byte 30, after the surname's width, and the second record at byte 80,
    // after 30 + 50. The euro sign has a place in Windows-1252, byte 80 hex, so only the omega
    // becomes a question mark.
    EXPECT_EQ(bytes.mid(30, 7), QByteArray("?mega \x80"));
    EXPECT_EQ(bytes.mid(80, 4), QByteArray("????"));
    // Values are counted, not characters: five letters were replaced, one in the company and four
    // in the second surname, which makes 2.
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("2 Records Written To clients.txt\n\n2 Values Held Characters That "
                             "Cannot Be Written In This File;\nEach Of Them Was Written As "
                             "\"?\"."));
}

TEST_P(ExportTest, RecordsOtherUsersAddedAreWrittenAndCounted) {
    addContact({{"Surname", "Adams"}});
    auto other = otherConnection();
    other->Execute(
        QStringLiteral("INSERT INTO Records (Record_Number, Surname) VALUES (50, 'Zed')"));
    // The row was inserted with plain SQL, so the count in Header is raised by hand to agree with
    // it.
    other->Execute(QStringLiteral("UPDATE Header SET Record_Count = Record_Count + 1"));
    ASSERT_EQ(run({"Surname"}), OutputOutcome::Written);
    EXPECT_EQ(written(), QByteArray("Adams\r\nZed\r\n"));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("2 Records Written To clients.txt"));
}

INSTANTIATE_TEST_SUITE_P(Forms, ExportTest, ::testing::Values(EngineForm::File, EngineForm::Server),
                         engineFormName);

} // namespace
} // namespace qb::test
