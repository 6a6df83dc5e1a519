/*
 * Runs FindMatchingRecords() without any window and checks its lines, its outcome and the messages
 * it gives, then tests the fitting of the name column and the reading of record numbers on their
 * own. FindTest::find() builds each request with a fixed measuring rule, so the padding does not
 * depend on a font. It also passes a callback that counts its runs and then calls onEvents;
 * through this a test closes the recordset or deletes a record in the middle of a search. The run
 * count and the collected messages carry on from one search to the next within a test.
 */
#include "search/FindMatchingRecords.h"
#include "search/FindTestDatabase.h"
#include "search/RecordListView.h"

#include <gtest/gtest.h>

namespace qb::test {
namespace {

// A fixed measuring rule: capitals 120 twips, blanks 40, anything else 100.
int fixedWidth(const QString& text) {
    // Widths simply add up, so a longer text always measures more and expected results can be
    // worked out by hand.
    int w = 0;
    for (const QChar c : text)
        w += c == QLatin1Char(' ') ? 40 : c.isUpper() ? 120 : 100;
    return w;
}

// The fitting rule step by step, one character or blank at a time.
QString fitOneByOne(QString text, const TextWidthFn& width) {
    // There are three ranges. Above 2450 the text is cut until it fits, from just over 2100 to
    // 2450 it stays as it is, and up to 2100 it is padded.
    if (width(text) > 2100) {
        while (width(text) > 2450)
            text.chop(1);
    } else {
        // The blank is measured before it is added and must leave the text below 2100. A text of
        // 2060 gets no blank of 40, since that would make exactly 2100.
        while (width(text + QLatin1Char(' ')) < 2100)
            text += QLatin1Char(' ');
    }
    return text;
}

class FindTest : public FindTestDatabase {
protected:
    FindOutcome find(const QString& text, FindMode mode = FindMode::Containing,
                     ResultDisplay display = ResultDisplay::Address) {
        FindRequest request;
        request.text = text;
        request.mode = mode;
        request.display = display;
        request.width = fixedWidth;
        // The count goes up before onEvents is called, so onEvents sees 1 on its first run. The
        // callback refers to the fixture, which outlives the search.
        request.processEvents = [this] {
            ++eventRuns;
            if (onEvents)
                onEvents();
        };
        return FindMatchingRecords(state, request);
    }
    // The name column of each line, without its padding.
    static QStringList names(const FindOutcome& outcome) {
        // Trimming removes the blanks that the fitting added. A name too wide for the column would
        // come back cut, so the names in these tests are short.
        QStringList out;
        for (const QString& line : outcome.lines)
            out << line.section(QLatin1Char('\t'), 0, 0).trimmed();
        return out;
    }

    // Not reset by find(), so it counts over all searches of a test.
    int eventRuns = 0;
    std::function<void()> onEvents;
};

TEST_F(FindTest, ContainingAndMatchingIgnoreLetterCaseAndShowWhatMatched) {
    // The two ACME Pty records and Jones of Acme differ only in the rest of the company name,
    // which separates Matching from Containing. One record has an empty surname and sorts before
    // Lee.
    add({{.firstName = "John", .surname = "Smith"},
         {.title = "Dr", .firstName = "Ann", .surname = "SMITHERS"},
         {.firstName = "Bob", .surname = "Brown", .company = "Blacksmith Ltd"},
         {.firstName = "Cy", .surname = "Jones", .company = "Acme"},
         {.surname = "", .company = "ACME Pty"},
         {.firstName = "Di", .surname = "Lee", .company = "ACME Pty"}});

    struct Case {
        QString text;
        FindMode mode;
        QStringList names; // in surname order
    } cases[] = {
        // Bob Brown is found through his company, so the company is shown.
        {"smith", FindMode::Containing, {"Blacksmith Ltd", "John Smith", "Dr Ann SMITHERS"}},
        {"SMITH", FindMode::Containing, {"Blacksmith Ltd", "John Smith", "Dr Ann SMITHERS"}},
        {"smith", FindMode::Matching, {"John Smith"}},
        // Found through the company: the company is shown, also when T is
        // written in another letter case; a record without a name shows it too.
        {"acme pty", FindMode::Matching, {"ACME Pty", "ACME Pty"}},
        {"pty", FindMode::Containing, {"ACME Pty", "ACME Pty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const FindOutcome outcome = find(c.text, c.mode);
        EXPECT_EQ(outcome.kind, FindOutcome::Kind::Found);
        // The whole list is compared, so a wrong order or an extra record fails as well as a
        // missing one.
        EXPECT_EQ(names(outcome), c.names);
    }
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(FindTest, ResultLinesHoldFittedNameColumnAndNumberOutOfSight) {
    add({{.number = 7,
          .firstName = "Jo",
          .surname = "Hill",
          .address1 = "1 Main St",
          .address3 = "Suite 2",
          .suburb = "Springfield",
          .postcode = "62701",
          .telephone = "555 0101",
          .mobile = "0400 111"},
         {.number = 1234, .surname = "Hillary", .address2 = "PO Box 5", .companyTelephone = "9"}});

    const FindOutcome address = find("hill");
    ASSERT_EQ(address.kind, FindOutcome::Kind::Found);
    // Hill has no second address line, and the gap leaves no doubled comma. Hillary lacks the
    // first one, and there the comma stays in front.
    EXPECT_EQ(address.lines,
              QStringList({FitColumnText("Jo Hill", fixedWidth) +
                               "\t1 Main St, Suite 2, Springfield, 62701\t\t\t\t 7",
                           FitColumnText("Hillary", fixedWidth) + "\t, PO Box 5\t\t\t\t 1234"}));
    // The number of the last line, without the blank that stands before it in the line.
    EXPECT_EQ(address.lastRecordNumber, "1234");

    const FindOutcome phones = find("hill", FindMode::Containing, ResultDisplay::Telephone);
    EXPECT_EQ(phones.lines,
              QStringList({FitColumnText("Jo Hill", fixedWidth) + "\t555 0101, 0400 111\t\t\t\t 7",
                           FitColumnText("Hillary", fixedWidth) + "\t9\t\t\t\t 1234"}));

    // A four-digit number is read back whole and finds its record.
    EXPECT_EQ(ResultLineRecordNumber(address.lines[1]), "1234");
    ASSERT_TRUE(MoveToRecordNumber(*state.mainRs, ResultLineRecordNumber(address.lines[1])));
    EXPECT_EQ(state.mainRs->text("Surname"), "Hillary");
    // A number that is not found leaves the recordset where it was, as the next check shows.
    EXPECT_FALSE(MoveToRecordNumber(*state.mainRs, "999"));
    EXPECT_EQ(state.mainRs->text("Surname"), "Hillary");
}

TEST_F(FindTest, QuotesAndPatternCharactersInTheTextAreTakenLiterally) {
    // Names with a pattern character have a neighbour that would match if the character were a
    // wildcard: AxB for "A?B", No11 for "#1", "x Ltd" for "[x]" and 1000 PureXOil for "0% Pure_".
    add({{.surname = "O'Neil"},
         {.surname = "ONeil"},
         {.surname = "Say \"Hi\""},
         {.company = "Star*Corp"},
         {.company = "StarCorp"},
         {.company = "A?B"},
         {.company = "AxB"},
         {.company = "No#1"},
         {.company = "No11"},
         {.company = "[x] Ltd"},
         {.company = "x Ltd"},
         {.company = "100% Pure_Oil"},
         {.company = "1000 PureXOil"}});

    struct Case {
        QString text;
        FindMode mode;
        QStringList names;
    } cases[] = {
        {"O'Neil", FindMode::Matching, {"O'Neil"}},
        {"'Nei", FindMode::Containing, {"O'Neil"}},
        {"\"Hi\"", FindMode::Containing, {"Say \"Hi\""}},
        {"Say \"Hi\"", FindMode::Matching, {"Say \"Hi\""}},
        {"r*C", FindMode::Containing, {"Star*Corp"}},
        {"A?B", FindMode::Containing, {"A?B"}},
        {"#1", FindMode::Containing, {"No#1"}},
        {"[x]", FindMode::Containing, {"[x] Ltd"}},
        {"0% Pure_", FindMode::Containing, {"100% Pure_Oil"}},
        {"Star*Corp", FindMode::Matching, {"Star*Corp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const FindOutcome outcome = find(c.text, c.mode);
        EXPECT_EQ(outcome.kind, FindOutcome::Kind::Found);
        EXPECT_EQ(names(outcome), c.names);
    }
    EXPECT_TRUE(prompter.messages.isEmpty());
    // Each of the characters * ? # and [ is put in brackets of its own. A closing bracket has no
    // meaning without an opening one and stays as it is.
    EXPECT_EQ(EscapeLikePattern("a*b?c#d[e]f"), "a[*]b[?]c[#]d[[]e]f");
}

TEST_F(FindTest, NoMatchAndEmptyDatabaseSayNoRecordsFound) {
    EXPECT_EQ(find("smith").kind, FindOutcome::Kind::NoMatch); // empty table
    add({{.surname = "Jones"}});
    EXPECT_EQ(find("smith", FindMode::Matching).kind, FindOutcome::Kind::NoMatch);
    // "jone" is only a part of Jones, which Matching does not accept.
    EXPECT_EQ(find("jone", FindMode::Matching).kind, FindOutcome::Kind::NoMatch);
    // One message for each of the three searches.
    EXPECT_EQ(prompter.texts(), QStringList(3, "No Records Found Matching Your Criteria"));
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::Ok);
}

TEST_F(FindTest, EngineErrorsBeforeAndAfterTheFirstMatch) {
    add({{.surname = "Smith"}, {.surname = "Smithers"}, {.surname = "Smithson"}});

    // Before the first match: the criteria message, nothing found.
    state.mainRs->Close();
    EXPECT_EQ(find("smith").kind, FindOutcome::Kind::InvalidCriteria);
    EXPECT_EQ(prompter.lastText(), "Your Selection Criteria Contained\nInvalid Characters.");

    // After it: the matches gathered so far are offered, with a message.
    openMainRecordset();
    onEvents = [this] {
        // The failed search above made no match and ran no events, so the second run comes after
        // Smithers. The step to Smithson then meets a closed recordset.
        if (eventRuns == 2)
            state.mainRs->Close();
    };
    const FindOutcome outcome = find("smith");
    EXPECT_EQ(outcome.kind, FindOutcome::Kind::Found);
    EXPECT_TRUE(outcome.interrupted);
    EXPECT_EQ(names(outcome), QStringList({"Smith", "Smithers"}));
    // The error's own text stands in the middle, so only the beginning and the end of the message
    // are compared.
    EXPECT_TRUE(prompter.lastText().startsWith("The Search Was Stopped By A Database Error:\n"));
    EXPECT_TRUE(
        prompter.lastText().endsWith("\nOnly The Matches Found Before The Error Are Offered."));
}

TEST_F(FindTest, ARecordAnotherUserDeletesDuringTheSearchStopsItThere) {
    // More matches than are read from the file at a time; the last one goes
    // while the lines before it are made.
    QList<Contact> many;
    // Three digits with leading zeros make the surname order the same as the number order, so
    // Smith199 is the last match.
    for (int i = 0; i < 200; ++i)
        many.append({.surname = QStringLiteral("Smith%1").arg(i, 3, 10, QLatin1Char('0'))});
    add(many);
    onEvents = [this] {
        // The first run comes after the first match, so the record is gone long before the search
        // gets to it.
        if (eventRuns == 1)
            state.db->Execute("DELETE FROM Records WHERE Surname = 'Smith199'");
    };
    const FindOutcome outcome = find("smith");
    EXPECT_EQ(outcome.kind, FindOutcome::Kind::Found);
    EXPECT_TRUE(outcome.interrupted);
    // All 200 matches except the deleted one. The count is asserted because the last line is read
    // next.
    ASSERT_EQ(outcome.lines.size(), 199);
    EXPECT_EQ(names(outcome).last(), "Smith198");
    EXPECT_TRUE(prompter.lastText().contains("deleted by another user"));
}

TEST_F(FindTest, ResultsStopAfterTheLineThatPasses63000Characters) {
    const QString street = QString(25, QLatin1Char('x'));
    QList<Contact> many;
    for (int i = 0; i < 800; ++i)
        many.append({.surname = QStringLiteral("Smith%1").arg(i, 3, 10, QLatin1Char('0')),
                     .address1 = street,
                     .address2 = street,
                     .address3 = street});
    add(many);

    const FindOutcome outcome = find("smith");
    ASSERT_EQ(outcome.kind, FindOutcome::Kind::Found);
    EXPECT_TRUE(outcome.tooMany);
    qsizetype total = 0;
    for (const QString& line : outcome.lines)
        total += line.size();
    EXPECT_GT(total, 63000);
    // Together with the check before it: the total is over the limit, but not without the last
    // line. So the line that passes the limit is kept, and the search stops there.
    EXPECT_LE(total - outcome.lines.last().size(), 63000);
    EXPECT_LT(outcome.lines.size(), 800);
    EXPECT_EQ(prompter.texts(), QStringList({"There Were Too Many Items Selected To Fit In\n"
                                             "The Search Results Window.\n"
                                             "Please Refine Your Search Criteria To\n"
                                             " Include All Matches."}));
    // Other window events ran after each match.
    EXPECT_EQ(eventRuns, outcome.lines.size() - 1);
}

TEST(FitColumnText, CutsWideNamesAndPadsNarrowOnes) {
    // 30 small letters: 3000 twips, cut to 24 letters (2400).
    const QString wide(30, QLatin1Char('m'));
    EXPECT_EQ(FitColumnText(wide, fixedWidth), wide.left(24));
    // 2200 twips: between 2100 and 2450, kept.
    EXPECT_EQ(FitColumnText(QString(22, QLatin1Char('m')), fixedWidth), QString(22, 'm'));
    // "Ann Lee" is 120+100+100+40+120+100+100 = 680: 35 blanks of 40 make 2080.
    EXPECT_EQ(FitColumnText("Ann Lee", fixedWidth), "Ann Lee" + QString(35, QLatin1Char(' ')));
    EXPECT_EQ(FitColumnText("", fixedWidth), QString(52, QLatin1Char(' ')));
    // 2000 twips: two blanks make 2080, a third would make 2120.
    EXPECT_EQ(FitColumnText(QString(20, QLatin1Char('m')), fixedWidth),
              QString(20, QLatin1Char('m')) + "  ");

    // The outcome is that of the rule applied one character at a time, for
    // a rule that measures every letter differently.
    auto uneven = [](const QString& text) {
        // Letters measure between 61 and 157 here, with no common step, so a result worked out
        // from the number of characters would be wrong.
        int w = 0;
        for (const QChar c : text)
            w += c == QLatin1Char(' ') ? 33 : 61 + (c.unicode() * 7) % 97;
        return w;
    };
    // The names cover both padding and cutting. Forty W of 88 each measure 3520 by the uneven rule
    // and are cut to 27, which make 2376, since 28 would make 2464.
    for (const QString& name :
         {QString(), QStringLiteral("Li"), QStringLiteral("Dr Maximilian Featherstonehaugh"),
          QStringLiteral("Bartholomew-Fitzwilliam Smythe and Partners Limited"),
          QString(40, QLatin1Char('W')), QStringLiteral("Zoë Ångström")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(FitColumnText(name, uneven), fitOneByOne(name, uneven));
        EXPECT_EQ(FitColumnText(name, fixedWidth), fitOneByOne(name, fixedWidth));
    }

    // A cut never measures more than a few dozen texts.
    int measured = 0;
    const QString huge(100000, QLatin1Char('m'));
    FitColumnText(huge, [&](const QString& t) {
        ++measured;
        return fixedWidth(t);
    });
    // Taking off one letter at a time would measure nearly 100000 texts, while halving the range
    // needs about 17. The bound leaves room for a few extra measurings.
    EXPECT_LT(measured, 40);
}

TEST(ListLineRecordNumber, ReadsUpToNineDigitsAfterTheLastTab) {
    // Leading blanks are skipped and reading stops at the first character that is not a digit. A
    // tab with nothing after it gives 0, while a line without a tab gives no number at all. Nine
    // digits is the most that fits a 32-bit int whatever the digits are, so 1234567890123 is read
    // as 123456789.
    struct Case {
        QString line;
        std::optional<int> number;
    } cases[] = {
        {"Smith, Jo\tAcme\t555\t\t1234", 1234}, {"a\t   42", 42}, {"a\t12ab", 12},
        {"a\t1234567890123", 123456789},        {"a\t", 0},       {"no tab at all", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListLineRecordNumber(c.line), c.number) << c.line.toStdString();
}

} // namespace
} // namespace qb::test
