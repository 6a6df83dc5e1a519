/*
 * Checks mail merge output at two levels. The MailMergeText tests call the format, value and line
 * functions directly on a contact in memory and pin down the text rules: which parts a format
 * digit switches on, how address values are packed, when the country is left empty. The
 * MailMergeFile tests store records, put formats and home country into the in-memory settings,
 * call CreateMailMergeFile through run(), and look at the outcome, the file's bytes or the
 * messages. Settings, records and the prompter's next answer must be in place before run() is
 * called.
 */
#include "print/MailMerge.h"

#include "data/OutputFileCheck.h"
#include "support/OutputTestFixture.h"
#include "support/SampleContact.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <sys/resource.h>

namespace qb::test {
namespace {

// Goes from the raw setting strings to one finished line without a database or a file, so a
// failure here points at the text rules and not at the file writing.
QString line(const QString& nameFormat, const QString& addressFormat, const QString& home,
             const Contact& c) {
    return MailMergeLine(MailMergeValues(NameFormat::parse(nameFormat),
                                         AddressFormat::parse(addressFormat), home, c));
}

// The line has seven values: name, company, the four address values of layout 1 and the country.
// Street and town fill two address values, so the three commas at the end stand for two empty
// address values and an empty country.
TEST(MailMergeText, DefaultSettingsAndHomeUkGiveTheExampleLine) {
    EXPECT_EQ(line(QStringLiteral("1111"), QStringLiteral("1110"), QStringLiteral("UK"), smith()),
              QStringLiteral("Mr John L Smith,Acme Ltd,10 Highett Street,Marlow Bucks SL7 6JS,,,"));
}

// The digits are switches by position: the first turns on the surname, the second and third the
// first name and initials, the fourth the title. The output order differs from the digit order, so
// "1001" gives "Mr Smith" with the title in front. A short format leaves the missing digits off
// ("10" is the surname alone), and an empty one gives an empty name.
TEST(MailMergeText, NameFormatPicksThePartsInTheirFixedOrder) {
    const struct {
        const char* format;
        const char* name;
    } cases[] = {
        {"1001", "Mr Smith"},        {"1110", "John L Smith"}, {"0001", "Mr"},  {"0000", ""},
        {"1111", "Mr John L Smith"}, {"0110", "John L"},       {"10", "Smith"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatName(NameFormat::parse(QLatin1String(c.format)), smith()),
                  QLatin1String(c.name))
            << c.format;
}

// Values are written without quotes, so a comma inside one would shift every later column. Only
// the comma goes: the blank after it stays, which turns "Smith, Jones and Co" into "Smith Jones
// and Co", and quote marks in the data pass through unchanged.
TEST(MailMergeText, CommasInValuesAreRemovedAndNothingIsQuoted) {
    Contact c = smith();
    c[Contact::CompanyName] = QStringLiteral("Smith, Jones and Co");
    c[Contact::AddressLine1] = QStringLiteral("Unit 4, \"The Mews\"");
    EXPECT_EQ(
        line(QStringLiteral("1001"), QStringLiteral("1110"), QStringLiteral("UK"), c),
        QStringLiteral("Mr Smith,Smith Jones and Co,Unit 4 \"The Mews\",Marlow Bucks SL7 6JS,,,"));
}

// With all four name parts empty the name value must still hold its place as an empty first
// column; dropping it would put the company under the Name heading.
TEST(MailMergeText, RecordWithoutNameStartsWithAComma) {
    Contact c = smith();
    c[Contact::Title] = c[Contact::FirstName] = c[Contact::Initials] = c[Contact::Surname] =
        QString();
    EXPECT_TRUE(line(QStringLiteral("1111"), QStringLiteral("1110"), QStringLiteral("UK"), c)
                    .startsWith(QStringLiteral(",Acme Ltd,")));
}

// The first digit selects the layout, which decides how suburb, state and postcode are joined and
// how long the list is: 1 gives four values with all three in one, 2 gives five with state and
// postcode together, 3 gives six with each apart. The unlisted layout 9 also gives six but writes
// none of the three.
TEST(MailMergeText, AddressValuesArePackedToTheFrontAndPadded) {
    Contact c = smith();
    // Emptying the second line makes "Little Marlow" move up from third to second place. Emptying
    // the state checks that the joined town value closes up to "Marlow SL7 6JS" with a single
    // blank.
    c[Contact::AddressLine2] = QString();
    c[Contact::AddressLine3] = QStringLiteral("Little Marlow");
    c[Contact::State] = QString();
    const struct {
        const char* format;
        QStringList values;
    } cases[] = {
        {"1000", {"10 Highett Street", "Little Marlow", "Marlow SL7 6JS", ""}},
        {"2000", {"10 Highett Street", "Little Marlow", "Marlow", "SL7 6JS", ""}},
        {"3000", {"10 Highett Street", "Little Marlow", "Marlow", "SL7 6JS", "", ""}},
        {"9000", {"10 Highett Street", "Little Marlow", "", "", "", ""}},
    };
    for (const auto& t : cases)
        EXPECT_EQ(AddressValues(AddressFormat::parse(QLatin1String(t.format)), c), t.values)
            << t.format;
    // An empty contact still gets the full length of its layout: five empty values for layout 2.
    // The company and country digits, both on here, add nothing to this list.
    Contact empty;
    EXPECT_EQ(AddressValues(AddressFormat::parse(QStringLiteral("2110")), empty),
              QStringList(5, QString()));
}

// The home setting is matched to one particular country text per home, ignoring case, and not
// compared with the country directly. So "AUST" blanks "AUSTRALIA", while "Australia" at home with
// "Australia" in the record is still written, and "UK" blanks "United Kingdom" but not "UK".
TEST(MailMergeText, HomeCountryRule) {
    const struct {
        const char* home;
        const char* country;
        const char* written;
    } cases[] = {
        {"AUST", "AUSTRALIA", ""},
        {"AUST", "australia", ""},
        {"AUST", "NEW ZEALAND", "NEW ZEALAND"},
        {"Australia", "Australia", "Australia"},
        {"UK", "United Kingdom", ""},
        {"UK", "UK", "UK"},
        {"USA", "usa", ""},
        {"USA", "United States", "United States"},
        {"Other", "Other", "Other"},
    };
    for (const auto& t : cases) {
        Contact c = smith();
        c[Contact::Country] = QLatin1String(t.country);
        // The country digit is on in "1110", which makes the country the last value; with it off,
        // last() would return an address value instead.
        const QStringList values =
            MailMergeValues(NameFormat::parse(QStringLiteral("1111")),
                            AddressFormat::parse(QStringLiteral("1110")), QLatin1String(t.home), c);
        EXPECT_EQ(values.last(), QLatin1String(t.written)) << t.home << " " << t.country;
    }
}

// The second digit adds Country at the end and the third adds Company_Name after Name, while the
// first sets the number of address names: 1 gives four, 2 gives five, 3 and the unlisted "x" give
// six. The blank before Address_Line_3 is part of the expected header text.
TEST(MailMergeText, HeaderLineByLayoutCompanyAndCountry) {
    const struct {
        const char* format;
        const char* header;
    } cases[] = {
        {"1110", "Name,Company_Name,Address_Line_1,Address_Line_2, Address_Line_3,Address_Line_4,"
                 "Country"},
        {"2000", "Name,Address_Line_1,Address_Line_2, Address_Line_3,Address_Line_4,"
                 "Address_Line_5"},
        {"3100", "Name,Address_Line_1,Address_Line_2, Address_Line_3,Address_Line_4,"
                 "Address_Line_5,Address_Line_6,Country"},
        {"x010", "Name,Company_Name,Address_Line_1,Address_Line_2, Address_Line_3,"
                 "Address_Line_4,Address_Line_5,Address_Line_6"},
    };
    for (const auto& t : cases)
        EXPECT_EQ(MailMergeHeaderLine(AddressFormat::parse(QLatin1String(t.format))),
                  QLatin1String(t.header))
            << t.format;
}

// The header and the lines are built by separate functions, and a reader of the file matches them
// by position alone. This ties the two together for full, empty and sparse contacts, so a change
// to the columns of one has to be made in the other.
TEST(MailMergeText, EveryLineHasAsManyValuesAsTheHeaderNames) {
    Contact full = smith();
    full[Contact::AddressLine2] = QStringLiteral("Second");
    full[Contact::AddressLine3] = QStringLiteral("Third");
    full[Contact::Country] = QStringLiteral("France");
    const Contact empty;
    Contact some;
    some[Contact::Suburb] = QStringLiteral("Marlow");
    for (const char* format : {"1000", "1100", "1010", "1110", "2110", "3110", "3000", "0110"}) {
        const AddressFormat f = AddressFormat::parse(QLatin1String(format));
        // Counting commas is enough because no heading contains one and commas are removed from
        // the values. "1110" has six commas and therefore seven columns.
        const qsizetype expected = MailMergeHeaderLine(f).count(QLatin1Char(',')) + 1;
        for (const Contact& c : {full, empty, some}) {
            const QString l = MailMergeLine(MailMergeValues(
                NameFormat::parse(QStringLiteral("1111")), f, QStringLiteral("UK"), c));
            EXPECT_EQ(l.count(QLatin1Char(',')) + 1, expected) << format << ": " << qPrintable(l);
        }
    }
}

// --- The file -------------------------------------------------------------

class MailMergeFile : public OutputTest, public ::testing::WithParamInterface<EngineForm> {
protected:
    EngineForm engineForm() const override { return GetParam(); }

protected:
    void SetUp() override {
        OutputTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one has to stop
        // by itself before it touches state that may not have been set up.
        if (IsSkipped())
            return;
        // These are the defaults for every file test. A later setInMemory call changes just the
        // fields it assigns, so a test that sets only Country keeps both formats from here.
        state.settingsStore.setInMemory([](Settings& s) {
            s.NameFormat = QStringLiteral("1111");
            s.AddressFormat = QStringLiteral("1110");
            s.Country = QStringLiteral("UK");
        });
    }

    // Runs the merge with callbacks that record what they are told. Messages from an earlier run
    // stay in the prompter, so a test that calls this repeatedly clears them or looks at the last
    // one.
    OutputOutcome run(const QString& path, MailMergeStyle style = MailMergeStyle::WordForWindows) {
        MailMergeRequest r;
        r.path = path;
        r.style = style;
        r.progress = [this](qint64 written, qint64 total) {
            progress << qMakePair(written, total);
        };
        r.processEvents = [this] {
            ++eventRuns;
            // Most tests leave duringRun empty, and calling an empty std::function throws, hence
            // the check.
            if (duringRun)
                duringRun();
        };
        return CreateMailMergeFile(*ops, r);
    }

    // The company holds a comma and the country is the one left out for home UK, so each file test
    // using this record also passes through both of those rules.
    int addSmith() {
        return addContact({{"Title", "Mr"},
                           {"First_Name", "John"},
                           {"Initials", "L"},
                           {"Surname", "Smith"},
                           {"Company_Name", "Smith, Jones and Co"},
                           {"Address_Line_1", "10 Highett Street"},
                           {"Suburb", "Marlow"},
                           {"State", "Bucks"},
                           {"Postcode", "SL7 6JS"},
                           {"Country", "United Kingdom"}});
    }

    // Pairs of records written and total, in the order they were reported.
    QList<QPair<qint64, qint64>> progress;
    int eventRuns = 0;
    // Set by a test to act in the middle of a run, as another user would. It is called from
    // processEvents, which a run over a single record may never reach.
    std::function<void()> duringRun;
};

// Records are added out of order on purpose. The one without a surname sorts first, then Adams,
// then Smith, so the expected bytes prove the sort as well as the text. Lines end in CR LF, the
// last one included.
TEST_P(MailMergeFile, WordForWindowsWritesTheHeaderAndOneLinePerRecordInSortOrder) {
    addSmith();
    addContact({{"Surname", "Adams"}, {"Suburb", "Paris"}, {"Country", "France"}});
    addContact({{"Company_Name", "Nameless Pty"}, {"Address_Line_1", "1 Road"}});
    const QString path = outPath(QStringLiteral("merge.txt"));
    ASSERT_EQ(run(path), OutputOutcome::Written);
    EXPECT_EQ(
        bytesOf(path),
        QByteArray(
            "Name,Company_Name,Address_Line_1,Address_Line_2, Address_Line_3,"
            "Address_Line_4,Country\r\n"
            ",Nameless Pty,1 Road,,,,\r\n"
            "Adams,,Paris,,,,France\r\n"
            "Mr John L Smith,Smith Jones and Co,10 Highett Street,Marlow Bucks SL7 6JS,,,\r\n"));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, QStringLiteral("3 Records Written To merge.txt"));
    EXPECT_EQ(prompter.messages[0].icon, Icon::Information);
    ASSERT_FALSE(progress.isEmpty());
    // The first report already counts one record, so progress is given after a record is written,
    // and the last report reaches the total.
    EXPECT_EQ(progress.first(), qMakePair(qint64(1), qint64(3)));
    EXPECT_EQ(progress.last(), qMakePair(qint64(3), qint64(3)));
    EXPECT_EQ(eventRuns, 2); // from the second record on
}

TEST_P(MailMergeFile, CommaDelimitedWritesTheSameLinesWithoutHeader) {
    addSmith();
    const QString path = outPath(QStringLiteral("merge.txt"));
    ASSERT_EQ(run(path, MailMergeStyle::CommaDelimited), OutputOutcome::Written);
    EXPECT_EQ(bytesOf(path), QByteArray("Mr John L Smith,Smith Jones and Co,10 Highett Street,"
                                        "Marlow Bucks SL7 6JS,,,\r\n"));
}

// Layout 2 with company on and country off gives name, company and five address values. The record
// fills three of those five (street, suburb, state with postcode), which leaves the two commas at
// the end. The country does not appear whatever the home setting is, because its digit is off.
TEST_P(MailMergeFile, SettingsInMemoryShapeTheLines) {
    addSmith();
    state.settingsStore.setInMemory([](Settings& s) {
        s.NameFormat = QStringLiteral("1001");
        s.AddressFormat = QStringLiteral("2010");
        s.Country = QStringLiteral("AUST");
    });
    const QString path = outPath(QStringLiteral("merge.txt"));
    ASSERT_EQ(run(path, MailMergeStyle::CommaDelimited), OutputOutcome::Written);
    EXPECT_EQ(
        bytesOf(path),
        QByteArray("Mr Smith,Smith Jones and Co,10 Highett Street,Marlow,Bucks SL7 6JS,,\r\n"));
}

TEST_P(MailMergeFile, HomeAustraliaLayoutOneAndTheSameValueCountOnEveryLine) {
    state.settingsStore.setInMemory([](Settings& s) { s.Country = QStringLiteral("AUST"); });
    addContact({{"Surname", "Kelly"},
                {"Suburb", "Perth"},
                {"Postcode", "6000"},
                {"Country", "australia"}});
    addContact({{"Surname", "Hill"},
                {"Suburb", "Auckland"},
                {"Postcode", "1010"},
                {"Country", "NEW ZEALAND"}});
    addContact({{"Company_Name", "Reef Co"},
                {"Address_Line_1", "1 Quay"},
                {"Address_Line_2", "Pier 2"},
                {"Address_Line_3", "Berth 3"},
                {"State", "QLD"},
                {"Country", "AUSTRALIA"}});
    const QString path = outPath(QStringLiteral("merge.txt"));
    ASSERT_EQ(run(path), OutputOutcome::Written);
    // An empty state leaves one blank between suburb and postcode; an
    // address in Australia (any letter case) has no country value, one in
    // New Zealand keeps it as stored.
    const QByteArray bytes = bytesOf(path);
    EXPECT_EQ(bytes, QByteArray("Name,Company_Name,Address_Line_1,Address_Line_2, Address_Line_3,"
                                "Address_Line_4,Country\r\n"
                                ",Reef Co,1 Quay,Pier 2,Berth 3,QLD,\r\n"
                                "Hill,,Auckland 1010,,,,NEW ZEALAND\r\n"
                                "Kelly,,Perth 6000,,,,\r\n"));
    // The final line end leaves an empty piece after the split; it is taken off first so that it
    // is not counted as a line with too few values. The CR left on the other pieces does not
    // affect the comma count.
    QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.takeLast(), QByteArray());
    // Name, company, the four address values of layout 1, and country.
    for (const QByteArray& l : lines)
        EXPECT_EQ(l.count(',') + 1, 1 + 1 + 4 + 1) << l.toStdString();
}

// The umlauts and the euro sign exist in Windows-1252 (0xFC and 0x80) and are written as one byte
// each, while the Greek capitals become "?". The two in the message are the surname and the
// company. In the expected bytes a hex escape must not be followed by a letter from a to f, which
// the compiler would take as part of it.
TEST_P(MailMergeFile, TextIsWindows1252AndUnwritableCharactersAreCounted) {
    addContact({{"Surname", QStringLiteral("Müller")}, {"Suburb", QStringLiteral("Zürich")}});
    addContact({{"Surname", QStringLiteral("Ωmega")}, {"Company_Name", QStringLiteral("Σ Co €")}});
    const QString path = outPath(QStringLiteral("merge.txt"));
    ASSERT_EQ(run(path, MailMergeStyle::CommaDelimited), OutputOutcome::Written);
    EXPECT_EQ(bytesOf(path), QByteArray("M\xFCller,,Z\xFCrich,,,,\r\n"
                                        "?mega,? Co \x80,,,,,\r\n"));
    EXPECT_EQ(
        prompter.lastText(),
        QStringLiteral("2 Records Written To merge.txt\n\n2 Values Held Characters That "
                       "Cannot Be Written In This File;\nEach Of Them Was Written As \"?\"."));
}

// The shown record is neither the first nor the last in sort order, so a run that moved the main
// recordset and left it at either end would be noticed. Card and recordset are checked separately
// because one could move without the other.
TEST_P(MailMergeFile, TheShownRecordStaysCurrent) {
    addSmith();
    const int adams = addContact({{"Surname", "Adams"}});
    addContact({{"Surname", "Zander"}});
    show(adams);
    ASSERT_EQ(run(outPath(QStringLiteral("m.txt"))), OutputOutcome::Written);
    EXPECT_EQ(card.Label22(), QString::number(adams));
    EXPECT_EQ(state.mainRs->field(QStringLiteral("Record_Number")).toInt(), adams);
}

// A null path, one of blanks only and a folder path ending in a slash all count as having no file
// name, and are refused with the same message.
TEST_P(MailMergeFile, MissingFileNameIsRefused) {
    addSmith();
    for (const QString& path : {QString(), QStringLiteral("   "), root() + QLatin1Char('/')}) {
        prompter.messages.clear();
        EXPECT_EQ(run(path), OutputOutcome::NoFileName) << qPrintable(path);
        EXPECT_EQ(prompter.texts(),
                  QStringList{QStringLiteral("An Output Filename Must Be Specified")});
    }
}

// The question shows the full path, but the message after writing gives only the file name. Both
// keep the letter case of "Letters.TXT".
TEST_P(MailMergeFile, DecliningToOverwriteLeavesTheFileAsItWas) {
    addSmith();
    const QString path = outPath(QStringLiteral("Letters.TXT"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    prompter.setNextAnswer(Answer::No);
    EXPECT_EQ(run(path), OutputOutcome::Declined);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text,
              path + QStringLiteral(" Already Exists.\nDo You Wish To Overwrite This File"));
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(prompter.messages[0].icon, Icon::Question);
    EXPECT_EQ(bytesOf(path), QByteArray("old content"));

    prompter.setNextAnswer(Answer::Yes);
    EXPECT_EQ(run(path), OutputOutcome::Written);
    EXPECT_TRUE(bytesOf(path).startsWith("Name,"));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("1 Records Written To Letters.TXT"));
}

// Covers a folder that does not exist and a path that is itself a folder. The exact message list
// also shows that no overwrite question is asked for the existing folder.
TEST_P(MailMergeFile, PathThatCannotBeWrittenIsRefused) {
    addSmith();
    QDir(root()).mkdir(QStringLiteral("afolder"));
    for (const QString& path :
         {outPath(QStringLiteral("nowhere/merge.txt")), outPath(QStringLiteral("afolder"))}) {
        prompter.messages.clear();
        EXPECT_EQ(run(path), OutputOutcome::CannotOpen) << qPrintable(path);
        EXPECT_EQ(prompter.texts(),
                  QStringList{QStringLiteral("Unable To Open File Or Invalid File Name")});
    }
}

TEST_P(MailMergeFile, OtherUsersCanSaveWhileTheFileIsWritten) {
    addSmith();
    const int other = addContact({{"Surname", "Adams"}});
    addContact({{"Surname", "Brown"}});
    auto peer = otherConnection();
    // With no busy wait the update cannot sit out a lock held by the run; it has to succeed at the
    // moment it is tried.
    peer->setBusyTimeout(0);
    bool saved = false;
    // Tried at each event turn until one update has changed exactly one row. Several records are
    // needed, since events are first processed at the second one.
    duringRun = [&] {
        if (!saved)
            saved = peer->Execute(QStringLiteral("UPDATE Records SET Telephone = '1' WHERE "
                                                 "Record_Number = ?"),
                                  {other}) == 1;
    };
    ASSERT_EQ(run(outPath(QStringLiteral("m.txt"))), OutputOutcome::Written);
    EXPECT_TRUE(saved);
}

// A file-size limit makes the disk "full" after a few bytes: the write fails
// half way, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write call fail with an error that the code under test can handle, so this must come
        // before the limit is lowered.
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit l = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, because an ordinary
        // process could not raise it again afterwards.
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        // The limit is restored before the signal handler, so the process is never under the low
        // limit with the default action in force.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }

private:
    rlimit saved_{};
    void (*old_)(int) = nullptr;
};

TEST_P(MailMergeFile, FullDiskLeavesNoHalfFileUnderTheName) {
    // Each record gives a line of 34 to 36 bytes, about 1,780 in all, which is far past the 200
    // bytes allowed below. The records are stored before the limit is set because it applies to
    // every file the process writes.
    for (int i = 0; i < 50; ++i)
        addContact({{"Surname", QStringLiteral("Person %1").arg(i)},
                    {"Address_Line_1", QStringLiteral("%1 Long Street Name").arg(i)}});
    const QString fresh = outPath(QStringLiteral("fresh.txt"));
    const QString existing = outPath(QStringLiteral("existing.txt"));
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    OutputOutcome a, b;
    {
        // Kept in its own scope so that the limit is gone before the checks run; the outcomes are
        // carried out in a and b.
        FileSizeLimit limit(200);
        a = run(fresh);
        prompter.setNextAnswer(Answer::Yes);
        b = run(existing);
    }
    EXPECT_EQ(a, OutputOutcome::Failed);
    EXPECT_EQ(b, OutputOutcome::Failed);
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(bytesOf(existing), QByteArray("old content"));
    const QStringList texts = prompter.texts();
    // The three texts are the failure for the new file, the overwrite question for the existing
    // one, and the failure for that one. The question at index 1 is not compared.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("Insufficient disk space to complete operation\n\n"
                                       "No File Was Written."));
    EXPECT_EQ(texts[2], QStringLiteral("Insufficient disk space to complete operation\n\n"
                                       "existing.txt Was Left As It Was."));
    // No temporary file is left behind either.
    EXPECT_EQ(QDir(root()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("existing.txt")});
}

// Every MailMergeFile test runs twice, once against each engine form, with the form's name in the
// test name.
INSTANTIATE_TEST_SUITE_P(Forms, MailMergeFile,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

} // namespace
} // namespace qb::test
