/*
 * Runs column reports over a test database and checks the printed lines, the messages and the
 * state left behind. Tests add contacts, build a ReportRequest of columns, sort field and options,
 * and pass it to RunReport with a recording surface. A run may reopen the main recordset in
 * another order, so several tests also check that the order and the shown record are back
 * afterwards, even when printing fails. The last tests cover the parts used before a run: the
 * default listing request, column widths, sort fields and caption lists.
 */
#include "data/FieldCaptions.h"
#include "print/RecordPrintout.h"
#include "print/RecordingPrintSurface.h"
#include "print/ReportColumns.h"
#include "print/ReportRun.h"
#include "print/ReportTestDatabase.h"

#include <gtest/gtest.h>

namespace qb::test {
namespace {

using Values = QMap<QString, QString>;

// Landscape is the default here because it holds 116 characters at 12 points, enough for the
// columns most tests use. A report too wide for the page would bring up a question and change the
// messages being checked.
class ReportRunTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        state.settingsStore.setInMemory([](Settings& s) {
            s.PrinterCharacteristics = QStringLiteral("Courier New,12,Landscape");
        });
    }
    // The printed lines of all pages below their headers.
    QStringList body() const {
        QStringList out;
        for (const auto& page : surface.pages())
            out += page.lines().mid(5);
        return out;
    }
    // The heading is fixed and the sort defaults to Surname, so a test names just what it is
    // about.
    ReportRequest request(const QStringList& columns, const QString& sort = "Surname") {
        ReportRequest r;
        r.heading = QStringLiteral("Staff");
        r.columns = columns;
        r.sortField = sort;
        return r;
    }
    // A printed cell is the text filled up to the column width plus a gap of two spaces, and the
    // last column has the gap as well. leftJustified does not cut, so expected text must already
    // be cut to the width.
    static QString cell(const QString& text, int width) { return text.leftJustified(width) + "  "; }

    RecordingPrintSurface surface;
};

TEST_F(ReportRunTest, FullNameAndTelephoneLinesAndHeader) {
    addContact(
        {{"Title", "Dr"}, {"First_Name", "Ann"}, {"Surname", "Baker"}, {"Telephone", "555 0101"}});
    addContact({{"Company_Name", "Acme Widgets"}, {"Telephone", "555 0199"}});
    RunReport(*ops, surface, request({"Full Name", "Telephone"}));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.lastText().toStdString();
    ASSERT_EQ(surface.pages().size(), 1u);
    const QStringList lines = surface.pages()[0].lines();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], "Quillbox v1.4c  Staff");
    EXPECT_EQ(lines[1], "Page : 1");
    EXPECT_EQ(lines[3], cell("Full Name", 47) + cell("Telephone", 22));
    // The rule leaves out the gap after the last column: 47 + 2 + 22 gives 71 dashes, while a
    // record line is 73 characters long.
    EXPECT_EQ(lines[4], QString(47 + 2 + 22 + 2 - 2, '-'));
    // Sorted by surname: the company record (no surname) first.
    EXPECT_EQ(lines[5], cell("Acme Widgets", 47) + cell("555 0199", 22));
    EXPECT_EQ(lines[6], cell("Dr Ann Baker", 47) + cell("555 0101", 22));
    EXPECT_EQ(lines[6].size(), 47 + 2 + 22 + 2);
    EXPECT_EQ(surface.pages()[0].orientation, PrintOrientation::Landscape);
    EXPECT_TRUE(surface.documentEnded());
}

TEST_F(ReportRunTest, FullAddressLines) {
    struct Case {
        const char* name;
        Values values;
        QStringList lines;
    } cases[] = {
        {"second line",
         {{"Surname", "A"},
          {"Address_Line_1", "1 High St"},
          {"Address_Line_2", "Flat 2"},
          {"Address_Line_3", "Rear"},
          {"Suburb", "Leeds"},
          {"Postcode", "LS1"},
          {"State", "Yorks"},
          {"Country", "UK"}},
         {"1 High St", "Flat 2", "Leeds LS1 Yorks", "UK"}},
        {"no second line",
         {{"Surname", "A"},
          {"Address_Line_1", "1 High St"},
          {"Suburb", "Leeds"},
          {"Country", "UK"}},
         {"1 High St", "Leeds", "UK", ""}},
        {"only a country", {{"Surname", "A"}, {"Country", "Fiji"}}, {"", "Fiji", "", ""}},
        {"second line, no town",
         {{"Surname", "A"},
          {"Address_Line_1", "1 High St"},
          {"Address_Line_2", "Flat 2"},
          {"Country", "UK"}},
         {"1 High St", "Flat 2", "UK", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one database, so the record of the case before is removed first. The new
        // record is then read by its own number.
        state.db->Execute("DELETE FROM Records");
        const int number = addContact(c.values);
        auto rs =
            state.db->OpenRecordset("SELECT * FROM Records WHERE Record_Number = ?", {number});
        const auto lines = reportRecordLines(*rs, {"Full Address"}, state.header);
        // A line with nothing in it is not printed at all.
        QStringList expected;
        // An empty place stays in the list as an empty string instead of 34 spaces, so the
        // positions of the lines after it are checked too.
        for (const QString& l : c.lines)
            expected << (l.isEmpty() ? QString() : cell(l, 32));
        EXPECT_EQ(QStringList(lines.begin(), lines.end()), expected);
    }
}

TEST_F(ReportRunTest, CutsToTheColumnAndNamesExtraFieldsByCaption) {
    // The caption and length are set both in the Header row and in the loaded header, so that the
    // two agree.
    state.db->Execute("UPDATE Header SET XF2 = 'Membership Tier', XFL2 = 4");
    state.header.XF[1] = "Membership Tier";
    state.header.XFL[1] = 4;
    addContact({{"Title", "Professor Emeritus"}, {"Surname", "Long"}, {"Extra_Field_2", "Gold"}});
    RunReport(*ops, surface, request({"Title", "Extra Field 2"}));
    const QStringList lines = surface.pages().at(0).lines();
    // An extra field's column is two wider than its XFL length, here 4 + 2 = 6, so the caption
    // "Membership Tier" is cut to "Member". Values are cut in the same way: "Professor Em" is the
    // first 12 characters of the title.
    EXPECT_EQ(lines[3], cell("Title", 12) + cell("Member", 6));
    EXPECT_EQ(lines[5], cell("Professor Em", 12) + cell("Gold", 6));
}

TEST_F(ReportRunTest, DoubleSpacingSkipsRecordsThatPrintNothing) {
    addContact({{"Surname", "Adams"}, {"Telephone", "1"}});
    addContact({{"Surname", "Brown"}});
    addContact({{"Surname", "Clark"}, {"Telephone", "3"}});
    ReportRequest r = request({"Telephone"});
    r.doubleSpacing = true;
    RunReport(*ops, surface, r);
    // The spacing line holds a single space and belongs to the record above it. Brown has no
    // telephone, so neither a line nor its spacing is printed, and no double gap appears.
    EXPECT_EQ(body(), (QStringList{cell("1", 22), " ", cell("3", 22), " "}));
}

TEST_F(ReportRunTest, SortReopensAndRestoresTheMainOrder) {
    const int adams = addContact({{"Surname", "Adams"}, {"Company_Name", "Zeta"}});
    addContact({{"Surname", "Brown"}, {"Company_Name", "Alpha"}});
    addContact({{"Surname", "Clark"}, {"Company_Name", "Alpha"}});
    addContact({{"Surname", "Aaron"}, {"Company_Name", "Mid"}});
    // Gives the run a current record to come back to. Reopening in company order would otherwise
    // leave the card elsewhere.
    show(adams);
    ASSERT_EQ(mainOrder(), (QStringList{"Aaron", "Adams", "Brown", "Clark"}));
    RunReport(*ops, surface, request({"Surname"}, "Company_Name"));
    // Brown and Clark share the company Alpha and come in surname order, which is also the order
    // they were added in.
    EXPECT_EQ(body(), (QStringList{cell("Brown", 32), cell("Clark", 32), cell("Aaron", 32),
                                   cell("Adams", 32)}));
    // The setting's order is back and the card shows the record it showed.
    EXPECT_EQ(mainOrder(), (QStringList{"Aaron", "Adams", "Brown", "Clark"}));
    EXPECT_EQ(card.Label22(), QString::number(adams));
    EXPECT_EQ(shown("Surname"), "Adams");
    // The recordset itself must stand on Adams again, not just the card, or the two would disagree
    // about the current record.
    EXPECT_EQ(state.mainRs->text("Surname"), "Adams");
}

// Full_Name and Full_Address are made up from several fields, so each sorts by one real field. The
// addresses run opposite to the surnames, which makes the two sorts give different orders.
TEST_F(ReportRunTest, FullNameSortsBySurnameAndFullAddressByFirstLine) {
    addContact({{"Surname", "Brown"}, {"Address_Line_1", "1 A St"}});
    addContact({{"Surname", "Adams"}, {"Address_Line_1", "2 B St"}});
    RunReport(*ops, surface, request({"Surname"}, "Full_Name"));
    EXPECT_EQ(body(), (QStringList{cell("Adams", 32), cell("Brown", 32)}));
    RecordingPrintSurface second;
    RunReport(*ops, second, request({"Surname"}, "Full_Address"));
    EXPECT_EQ(second.pages().at(0).lines().mid(5),
              (QStringList{cell("Brown", 32), cell("Adams", 32)}));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(ReportRunTest, UnknownSortKeepsTheOrderAndSaysSo) {
    addContact({{"Surname", "Brown"}});
    addContact({{"Surname", "Adams"}});
    RunReport(*ops, surface, request({"Surname"}, "Shoe_Size"));
    EXPECT_EQ(prompter.texts(),
              QStringList{"\"Shoe_Size\" is not a field of the database. The report is printed in "
                          "the current order."});
    // The message does not stop the run: the report still comes out, in the surname order the main
    // recordset already had.
    EXPECT_EQ(body(), (QStringList{cell("Adams", 32), cell("Brown", 32)}));
}

TEST_F(ReportRunTest, NoFieldsSelectedPrintsNothing) {
    // A record exists, so the refusal can come from nothing but the empty column list.
    addContact({{"Surname", "Adams"}});
    RunReport(*ops, surface, request({}));
    EXPECT_EQ(prompter.texts(), QStringList{NoFieldsSelectedForReport});
    EXPECT_TRUE(surface.pages().empty());
}

TEST_F(ReportRunTest, NoRecordsAndPrinterFailure) {
    RunReport(*ops, surface, request({"Surname"}, "Company_Name"));
    EXPECT_EQ(prompter.texts(), QStringList{NoRecordsSelectedToPrint});
    EXPECT_TRUE(surface.pages().empty());

    // Drops the message of the empty run, so that the next check sees the printer failure alone.
    prompter.messages.clear();
    const int adams = addContact({{"Surname", "Adams"}, {"Company_Name", "Z"}});
    addContact({{"Surname", "Brown"}, {"Company_Name", "A"}});
    show(adams);
    RecordingPrintSurface failing;
    failing.failAtText(7); // the first record line, after the header
    RunReport(*ops, failing, request({"Surname"}, "Company_Name"));
    EXPECT_EQ(prompter.texts(), QStringList{UnableToPrint});
    EXPECT_EQ(endedWith, -1);
    // The failure strikes while the report is in company order, where Brown comes first. The
    // surname order and the shown record must be restored on this path as well.
    EXPECT_EQ(mainOrder(), (QStringList{"Adams", "Brown"}));
    EXPECT_EQ(shown("Surname"), "Adams");
}

TEST_F(ReportRunTest, ProgressReachesTheCount) {
    for (const char* s : {"A", "B", "C", "D"})
        addContact({{"Surname", s}});
    ReportRequest r = request({"Surname"});
    QList<qint64> done;
    r.progress = [&](qint64 d, qint64 total) {
        EXPECT_EQ(total, 4);
        done << d;
    };
    RunReport(*ops, surface, r);
    // One call with 0 comes before the first record and one more after each record, so four
    // records make five calls.
    EXPECT_EQ(done, (QList<qint64>{0, 1, 2, 3, 4}));
}

// The record listing's default columns (47 + 2 + 47 + 2 + 22 characters) on
// A4 (8.27 x 11.69 inches) where a character is size / 120 inch wide: at 12
// points only the first column fits across a portrait page.
TEST_F(ReportRunTest, ColumnsPastThePageAreToldAndALandscapeOrSmallerSizeOffered) {
    addContact({{"First_Name", "Ann"},
                {"Surname", "Baker"},
                {"Company_Name", "Acme"},
                {"Telephone", "555 0101"}});
    const QStringList listing{"Full Name", "Company Name", "Telephone"};
    // The listing is 120 characters wide, so its width in inches equals the point size. Portrait
    // at 12 points holds 82 characters and Full Name ends at 47, but Company Name would end at 96.
    // Landscape takes size 11 (11.0 of 11.69 inches), while portrait has to go down to 8 (8.0 of
    // 8.27), since 9 would be too wide.
    const QString two = "The columns \"Company Name\" and \"Telephone\" do not fit across the "
                        "page in Courier New (12 point) Portrait:\nthey would be cut off or left "
                        "out.\n\nYes: print in Courier New (11 point) Landscape.\nNo: print in "
                        "Courier New (8 point) Portrait.\nCancel: print nothing.";
    // Landscape at 12 points holds 116 characters. Company Name ends at 96 and fits, while
    // Telephone would end at 120, so it is the one column named. With no other orientation to
    // offer, the question has just two answers.
    const QString one = "The column \"Telephone\" does not fit across the page in Courier New (12 "
                        "point) Landscape:\nit would be cut off or left out.\n\nDo you wish to "
                        "print in Courier New (11 point) Landscape, where every column fits?\n"
                        "No prints nothing.";
    const struct {
        const char* what;
        const char* setting;
        QStringList columns;
        QString question; // empty: none asked
        Answer answer;
        double printedSize; // 0: nothing printed
        PrintOrientation orientation;
    } cases[] = {
        {"landscape chosen", "Courier New,12,Portrait", listing, two, Answer::Yes, 11,
         PrintOrientation::Landscape},
        {"smaller size chosen", "Courier New,12,Portrait", listing, two, Answer::No, 8,
         PrintOrientation::Portrait},
        {"cancelled", "Courier New,12,Portrait", listing, two, Answer::Cancel, 0,
         PrintOrientation::Portrait},
        {"landscape already: a smaller size", "Courier New,12,Landscape", listing, one, Answer::Yes,
         11, PrintOrientation::Landscape},
        {"landscape already, declined", "Courier New,12,Landscape", listing, one, Answer::No, 0,
         PrintOrientation::Landscape},
        {"everything fits",
         "Courier New,12,Portrait",
         {"Full Name", "Telephone"},
         QString(),
         Answer::Yes,
         12,
         PrintOrientation::Portrait},
    };
    for (const auto& c : cases) {
        state.settingsStore.setInMemory(
            [&](Settings& s) { s.PrinterCharacteristics = QString::fromLatin1(c.setting); });
        prompter.messages.clear();
        prompter.setNextAnswer(c.answer);
        RecordingPrintSurface paper;
        RunReport(*ops, paper, request(c.columns));
        // The case where everything fits asks nothing and would leave its answer waiting. Clearing
        // it keeps it from answering the question of the report after the loop.
        prompter.answers.clear();
        EXPECT_EQ(prompter.texts(), c.question.isEmpty() ? QStringList{} : QStringList{c.question})
            << c.what;
        if (c.printedSize == 0) {
            EXPECT_TRUE(paper.pages().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(paper.pages().size(), 1u) << c.what;
        const auto& page = paper.pages()[0];
        EXPECT_EQ(page.orientation, c.orientation) << c.what;
        // The size of the last item printed shows that the chosen size was used for the record
        // lines and not just for the header.
        EXPECT_EQ(page.items.back().size, c.printedSize) << c.what;
        // Every column's value is on the paper.
        EXPECT_TRUE(page.lines().last().contains("555 0101")) << c.what;
        // The setting itself stays as it was.
        EXPECT_EQ(state.settings.PrinterCharacteristics, QString::fromLatin1(c.setting));
    }
    // With so many columns that no size fits them, the user may print what
    // fits.
    state.settingsStore.setInMemory(
        [](Settings& s) { s.PrinterCharacteristics = "Courier New,12,Landscape"; });
    prompter.messages.clear();
    RecordingPrintSurface paper;
    // Twelve columns make 486 characters, which would need a size below 3 points to fit 11.69
    // inches. No answer is set beforehand, and the page printed shows that the prompter's own
    // reply lets the run go on.
    RunReport(*ops, paper, request(QStringList(listing) << listing << listing << listing));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::OkCancel);
    EXPECT_TRUE(prompter.lastText().endsWith("Press OK to print the columns that fit."));
    EXPECT_EQ(paper.pages().size(), 1u);
}

TEST_F(ReportRunTest, RecordListingFromTheDisplayFields) {
    state.settingsStore.setInMemory([&](Settings& s) {
        s.DisplayField1 = "Company Name";
        s.DisplayField2 = "Full Name";
        s.DisplayField3 = "Extra Field 1";
    });
    const ReportRequest r = recordListingRequest(*ops);
    EXPECT_EQ(r.heading, "Record Listing");
    EXPECT_EQ(r.columns, (QStringList{"Company Name", "Full Name", "Extra Field 1"}));
    // The first display field also gives the sort, written as a field name with an underscore in
    // place of the space.
    EXPECT_EQ(r.sortField, "Company_Name");
    EXPECT_FALSE(r.doubleSpacing);
}

TEST(ReportColumns, WidthsAndFormEntries) {
    // Extra field 1 has a caption and a length of 10, and extra field 2 is marked NotUsed.
    HeaderRow header;
    header.XF[0] = "Colour";
    header.XFL[0] = 10;
    header.XF[1] = NotUsed;
    EXPECT_EQ(reportDisplayWidth("Full Name", header) + reportDisplayWidth("Telephone", header),
              54);
    EXPECT_EQ(reportPrintedWidth("Full Name", header), 47);
    EXPECT_EQ(reportPrintedWidth("Company Name", header), 47);
    // The display width and the printed width of a column can differ: Company Name has 32 on
    // display and 47 in print.
    EXPECT_EQ(reportDisplayWidth("Company Name", header), 32);
    EXPECT_EQ(reportPrintedWidth("County", header), 17);
    EXPECT_EQ(reportPrintedWidth("Colour", header), 12);
    // An extra field is found by its caption or by its fixed name, with the same width of 10 + 2.
    // A name that matches no column has width 0.
    EXPECT_EQ(reportPrintedWidth("Extra Field 1", header), 12);
    EXPECT_EQ(reportDisplayWidth("Nothing", header), 0);
    EXPECT_EQ(reportColumnForCaption("Colour", header), "Extra Field 1");
    EXPECT_EQ(reportColumnForCaption("Fax", header), "Fax");
    EXPECT_EQ(reportSortField("Colour", header), "Extra_Field_1");
    // Spaces around the caption are dropped before it is turned into a field name.
    EXPECT_EQ(reportSortField(" Address Line 2 ", header), "Address_Line_2");
    // The field a column prints.
    for (const auto& [column, field] :
         std::vector<std::pair<QString, QString>>{{"Town", "Suburb"},
                                                  {"City", "Suburb"},
                                                  {"Zipcode", "Postcode"},
                                                  {"County", "State"},
                                                  {"Mobile Telephone", "Mobile_Telephone"},
                                                  {"Extra Field 1", "Extra_Field_1"},
                                                  {"Colour", "Extra_Field_1"}})
        EXPECT_EQ(reportFieldOfColumn(column, header), field) << column.toStdString();
    // The form's lists are the shared caption lists.
    const QStringList uk = FieldCaptionList(CaptionList::Report, "UK", header);
    // Entries 10 to 12 are the ones worded by country. The list ends with Colour, so the field
    // marked NotUsed adds no entry.
    EXPECT_EQ(uk.mid(9, 3), (QStringList{"Town", "County", "Postcode"}));
    EXPECT_EQ(uk.last(), "Colour");
    EXPECT_EQ(uk.size(), 19);
    EXPECT_EQ(FieldCaptionList(CaptionList::Report, "USA", header).mid(9, 3),
              (QStringList{"City", "State", "Zipcode"}));
    EXPECT_EQ(FieldCaptionList(CaptionList::Report, "Australia", header).mid(9, 3),
              (QStringList{"Suburb", "State", "Postcode"}));
    EXPECT_EQ(FieldCaptionList(CaptionList::ReportSort, "UK", header).last(), "Colour");
    EXPECT_EQ(FieldCaptionList(CaptionList::ReportSort, "UK", header).size(), 10);
}

} // namespace
} // namespace qb::test
