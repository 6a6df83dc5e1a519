/*
 * Checks how field captions are made for the user and how they are turned back into columns of
 * Records. Caption lists are built from a country setting and the extra field captions in a
 * HeaderRow; the lookup goes the other way, under delimited or fixed import rules, and widths come
 * from the column name and the header's lengths. The tests work on header values in memory and
 * open no database. One of them joins both directions by looking up the captions of each import
 * list it builds.
 */
#include "data/FieldCaptions.h"

#include "core/AppState.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

// Builds a header in which the given extra fields are in use and the others hold the NotUsed
// caption. The number n counts from 1, as in Extra_Field_1, and is stored at index n - 1, so it
// must lie between 1 and 10.
HeaderRow headerWithExtras(std::initializer_list<std::pair<int, const char*>> extras) {
    HeaderRow header;
    header.XF.fill(NotUsed);
    for (const auto& [n, caption] : extras) {
        header.XF[n - 1] = QString::fromUtf8(caption);
        // Gives each field a length of its own, for example 17 for field 2, so that a mix-up of
        // two fields shows.
        header.XFL[n - 1] = 15 + n;
    }
    return header;
}

// One string compares a whole list at once, order included, and is easy to read when a test fails.
QString joined(const QStringList& list) {
    return list.join(QLatin1Char('|'));
}

// The same country may be captioned differently by use: USA has City in the main window and
// dialogs but Suburb in a fixed import, and Australia has City in the main window alone. A setting
// in another letter case, such as "usa", gets Suburb, State and Postcode in the dialogs.
TEST(FieldCaptions, CountryCaptionsByUse) {
    const struct {
        const char* country;
        CaptionUse use;
        const char* expected;
    } cases[] = {
        {"UK", CaptionUse::MainWindow, "Town County Postcode"},
        {"UK", CaptionUse::Dialogs, "Town County Postcode"},
        {"UK", CaptionUse::FixedImport, "Town County Postcode"},
        {"USA", CaptionUse::MainWindow, "City State Zipcode"},
        {"USA", CaptionUse::Dialogs, "City State Zipcode"},
        {"USA", CaptionUse::FixedImport, "Suburb State Zipcode"},
        {"Australia", CaptionUse::MainWindow, "City State Postcode"},
        {"Australia", CaptionUse::Dialogs, "Suburb State Postcode"},
        {"Australia", CaptionUse::FixedImport, "Suburb State Postcode"},
        {"", CaptionUse::Dialogs, "Suburb State Postcode"},
        {"usa", CaptionUse::Dialogs, "Suburb State Postcode"}, // the setting is compared exactly
    };
    for (const auto& c : cases) {
        const CountryCaptions cc = countryCaptions(QString::fromUtf8(c.country), c.use);
        // None of the expected captions contains a blank, so comparing the joined text still
        // checks each of the three.
        EXPECT_EQ(cc.suburb + ' ' + cc.state + ' ' + cc.postcode, QString::fromUtf8(c.expected))
            << c.country << ' ' << int(c.use);
    }
}

TEST(FieldCaptions, SpacesToUnderscores) {
    EXPECT_EQ(SpacesToUnderscores("Address Line 1"), "Address_Line_1");
    EXPECT_EQ(SpacesToUnderscores("  Mobile Telephone "), "Mobile_Telephone");
    // Outer blanks are dropped, but each inner blank becomes an underscore of its own, so two
    // blanks give two underscores.
    EXPECT_EQ(SpacesToUnderscores("A  B"), "A__B");
    EXPECT_EQ(SpacesToUnderscores("   "), "");
    EXPECT_EQ(SpacesToUnderscores("Surname"), "Surname");
}

TEST(FieldCaptions, ImportListsByCountryWithExtrasInUse) {
    // Fields 2 and 7 are in use with a gap between them, which shows that the list closes up over
    // unused fields and keeps their number order.
    const HeaderRow header = headerWithExtras({{2, "Birthday"}, {7, "Account No"}});
    const QString head = "Title|First Name|Surname|Initials|Fullname|Address Line 1|"
                         "Address Line 2|Address Line 3|";
    const QString tail = "|Country|Telephone|Fax|Mobile Telephone|Company Name|"
                         "Company Telephone|Comments|Birthday|Account No|";
    const struct {
        CaptionList list;
        const char* country;
        const char* town;
        const char* discard;
    } cases[] = {
        {CaptionList::DelimitedImport, "UK", "Town|County|Postcode", "{Discard Field}"},
        {CaptionList::DelimitedImport, "USA", "City|State|Zipcode", "{Discard Field}"},
        {CaptionList::DelimitedImport, "Australia", "Suburb|State|Postcode", "{Discard Field}"},
        {CaptionList::FixedImport, "UK", "Town|County|Postcode", "{Discard}"},
        {CaptionList::FixedImport, "USA", "Suburb|State|Zipcode", "{Discard}"},
        {CaptionList::FixedImport, "Australia", "Suburb|State|Postcode", "{Discard}"},
    };
    for (const auto& c : cases) {
        const QStringList list = FieldCaptionList(c.list, QString::fromUtf8(c.country), header);
        EXPECT_EQ(joined(list), head + c.town + tail + c.discard) << c.country;
        // 18 standard captions, counting Fullname, plus 2 extra fields plus the discard entry.
        EXPECT_EQ(list.size(), 21);
    }
}

TEST(FieldCaptions, ListLengthFollowsExtraFieldsInUse) {
    HeaderRow none = headerWithExtras({});
    // With no extra field in use, the 18 standard captions and the discard entry remain.
    EXPECT_EQ(FieldCaptionList(CaptionList::DelimitedImport, "UK", none).size(), 19);
    HeaderRow all;
    for (int n = 0; n < 10; ++n)
        all.XF[n] = QStringLiteral("X%1").arg(n + 1);
    const QStringList list = FieldCaptionList(CaptionList::FixedImport, "UK", all);
    // 18 + 10 + 1. The extra fields therefore take indexes 18 to 27, and the discard entry is last
    // at 28.
    EXPECT_EQ(list.size(), 29);
    EXPECT_EQ(list.at(18), "X1");
    EXPECT_EQ(list.at(27), "X10");
    // An empty caption counts as unused, as the main window shows it.
    all.XF[4].clear();
    EXPECT_EQ(FieldCaptionList(CaptionList::FixedImport, "UK", all).size(), 28);
}

// None of these four lists has Comments or a discard entry. Export and Report take the captions of
// the country, while ReportSort and DisplayFields show Suburb, State and Postcode even for the UK
// and USA.
TEST(FieldCaptions, OtherWindowsLists) {
    const HeaderRow header = headerWithExtras({{1, "Birthday"}});
    EXPECT_EQ(joined(FieldCaptionList(CaptionList::Export, "USA", header)),
              "Title|First Name|Surname|Initials|Fullname|Address Line 1|Address Line 2|"
              "Address Line 3|City|State|Zipcode|Country|Telephone|Fax|Mobile Telephone|"
              "Company Name|Company Telephone|Birthday");
    EXPECT_EQ(joined(FieldCaptionList(CaptionList::Report, "UK", header)),
              "Full Name|Full Address|Title|First Name|Surname|Initials|Address Line 1|"
              "Address Line 2|Address Line 3|Town|County|Postcode|Country|Telephone|Fax|"
              "Mobile Telephone|Company Name|Company Telephone|Birthday");
    EXPECT_EQ(joined(FieldCaptionList(CaptionList::ReportSort, "UK", header)),
              "Surname|Company Name|Address Line 1|Address Line 2|Address Line 3|Suburb|State|"
              "Postcode|Country|Birthday");
    EXPECT_EQ(joined(FieldCaptionList(CaptionList::DisplayFields, "USA", header)),
              "Full Name|Company Name|Telephone|Fax|Company Telephone|Address Line 1|"
              "Address Line 2|Address Line 3|Suburb|State|Postcode|Country|Birthday");
}

TEST(FieldCaptions, ColumnForCaption) {
    // Fields 2 and 3 share a caption to show that the lower number wins. Field 6 is called "City"
    // to clash with a country caption: under fixed rules "City" becomes Suburb first, while under
    // delimited rules with the UK setting it is no country caption and so reaches Extra_Field_6.
    const HeaderRow header =
        headerWithExtras({{2, "Birthday"}, {3, "Birthday"}, {5, "Account No"}, {6, "City"}});
    using R = CaptionRules;
    const struct {
        const char* caption;
        R rules;
        const char* country;
        const char* column; // "" none, "*" full name
    } cases[] = {
        {"Surname", R::Delimited, "UK", "Surname"},
        {"First Name", R::Delimited, "UK", "First_Name"},
        {"Mobile Telephone", R::Fixed, "UK", "Mobile_Telephone"},
        {"Company Telephone", R::Delimited, "USA", "Company_Telephone"},
        {"Comments", R::Fixed, "USA", "Comments"},
        {"Fullname", R::Delimited, "UK", "*"},
        {"Fullname", R::Fixed, "UK", "*"},
        {"{Discard Field}", R::Delimited, "UK", ""},
        {"{Discard}", R::Fixed, "UK", ""},
        {"", R::Delimited, "UK", ""},
        {"", R::Fixed, "UK", ""},
        {"Nonsense", R::Fixed, "UK", ""},
        // Delimited: the country captions of the setting only.
        {"City", R::Delimited, "USA", "Suburb"},
        {"Zipcode", R::Delimited, "USA", "Postcode"},
        {"Town", R::Delimited, "USA", ""},
        {"Town", R::Delimited, "UK", "Suburb"},
        {"County", R::Delimited, "UK", "State"},
        {"Zipcode", R::Delimited, "UK", ""},
        {"Suburb", R::Delimited, "Australia", "Suburb"},
        {"Town", R::Delimited, "Australia", ""},
        // Fixed: all four whatever the setting.
        {"Town", R::Fixed, "Australia", "Suburb"},
        {"County", R::Fixed, "USA", "State"},
        {"Zipcode", R::Fixed, "UK", "Postcode"},
        // Delimited matches with blanks, fixed with underscores.
        {"Address_Line_1", R::Delimited, "UK", ""},
        {"Address Line 1", R::Fixed, "UK", "Address_Line_1"},
        {" Address Line 2 ", R::Fixed, "UK", "Address_Line_2"},
        // Extra fields: the first with an equal caption wins.
        {"Birthday", R::Delimited, "UK", "Extra_Field_2"},
        {"Birthday", R::Fixed, "UK", "Extra_Field_2"},
        {"Account No", R::Fixed, "UK", "Extra_Field_5"},
        {"#NOT USED#", R::Fixed, "UK", ""},
        // Country captions are translated before the extra fields are matched.
        {"City", R::Fixed, "UK", "Suburb"},
        {"City", R::Delimited, "UK", "Extra_Field_6"},
    };
    for (const auto& c : cases) {
        const FieldTarget t = ColumnForCaption(QString::fromUtf8(c.caption), c.rules,
                                               QString::fromUtf8(c.country), header);
        const QString expected = QString::fromUtf8(c.column);
        // A target is one of three kinds, and each is checked by its own means: no target by its
        // kind, the full name by isFullName, and a column by its name.
        if (expected.isEmpty())
            EXPECT_EQ(t.kind, FieldTarget::Kind::None) << c.caption << " " << c.country;
        else if (expected == "*")
            EXPECT_TRUE(t.isFullName()) << c.caption;
        else
            EXPECT_EQ(t.column, expected) << c.caption << " " << c.country;
    }
}

// The e-mail field is found by its caption in any of its usual spellings, and
// "E-mail" reaches it when no extra field is captioned exactly that.
TEST(FieldCaptions, EmailField) {
    const struct {
        std::initializer_list<std::pair<int, const char*>> extras;
        const char* field;  // the e-mail field
        const char* target; // of the caption "E-mail"
    } cases[] = {
        {{{3, "E-mail"}}, "Extra_Field_3", "Extra_Field_3"},
        {{{1, "Birthday"}, {4, "Email"}}, "Extra_Field_4", "Extra_Field_4"},
        {{{2, "e-mail address"}}, "Extra_Field_2", "Extra_Field_2"},
        {{{7, " EMAIL ADDRESS: "}}, "Extra_Field_7", "Extra_Field_7"},
        // A caption that is exactly "E-mail" wins.
        {{{2, "Email"}, {5, "E-mail"}}, "Extra_Field_2", "Extra_Field_5"},
        {{{1, "E-mail 2"}, {2, "Emailed"}, {3, "Mail"}}, "", ""},
        {{}, "", ""},
    };
    for (const auto& c : cases) {
        const HeaderRow header = headerWithExtras(c.extras);
        // The two lookups may differ. With "Email" in field 2 and "E-mail" in field 5,
        // EmailFieldColumn gives field 2, the first usual spelling, while the caption "E-mail"
        // goes to field 5, its exact match.
        EXPECT_EQ(EmailFieldColumn(header), QString::fromUtf8(c.field)) << c.field;
        const FieldTarget t =
            ColumnForCaption(EmailCaption, CaptionRules::Delimited, QStringLiteral("UK"), header);
        EXPECT_EQ(t.isColumn(), *c.target != 0) << c.target;
        EXPECT_EQ(t.column, QString::fromUtf8(c.target));
    }
    // The key keeps letters and digits in lower case and drops blanks and punctuation. Letters
    // outside ASCII stay, so Ü becomes ü and ß is kept.
    EXPECT_EQ(CaptionKey(QStringLiteral("Country/Region")), QStringLiteral("countryregion"));
    EXPECT_EQ(CaptionKey(QStringLiteral("E-mail 1 - Value")), QStringLiteral("email1value"));
    EXPECT_EQ(CaptionKey(QStringLiteral("MÜLLER Straße 1")), QStringLiteral("müllerstraße1"));
}

// Guards the link between the lists and the lookup: a caption added to an import list without a
// column to go to fails here.
TEST(FieldCaptions, EveryImportCaptionHasATarget) {
    const HeaderRow header = headerWithExtras({{1, "Birthday"}, {10, "Member Since"}});
    for (const char* country : {"UK", "USA", "Australia"}) {
        for (const auto& [list, rules] :
             {std::pair{CaptionList::DelimitedImport, CaptionRules::Delimited},
              std::pair{CaptionList::FixedImport, CaptionRules::Fixed}}) {
            const QStringList captions = FieldCaptionList(list, country, header);
            QStringList columns;
            // The discard entry is last in the list and has no target by design, so it is left
            // out.
            for (const QString& caption : captions.mid(0, captions.size() - 1)) {
                const FieldTarget t = ColumnForCaption(caption, rules, country, header);
                EXPECT_NE(t.kind, FieldTarget::Kind::None) << caption.toStdString() << country;
                // Fullname has a target but is not a single column, so it adds nothing to the
                // list.
                if (t.isColumn())
                    columns << t.column;
            }
            // A caption that led to the same column as another would shrink the list here and miss
            // the count of 19.
            columns.removeDuplicates();
            EXPECT_EQ(columns.size(), 19) << country; // 17 columns + 2 extras, all different
        }
    }
}

TEST(FieldCaptions, Widths) {
    HeaderRow header = headerWithExtras({{4, "Notes"}});
    // Replaces the 15 + 4 = 19 set by headerWithExtras, so the 42 expected below can only come
    // from the header.
    header.XFL[3] = 42;
    EXPECT_EQ(ColumnWidth("Initials", header), 5);
    // An import may use another width than the column has: 3 instead of 5 for Initials, and 5000
    // for Comments, where ColumnWidth gives 0.
    EXPECT_EQ(ImportedColumnWidth("Initials", header), 3);
    EXPECT_EQ(ColumnWidth("Comments", header), 0);
    EXPECT_EQ(ImportedColumnWidth("Comments", header), 5000);
    EXPECT_EQ(ImportedColumnWidth("Company_Name", header), 50);
    EXPECT_EQ(ImportedColumnWidth("Surname", header), 30);
    EXPECT_EQ(ImportedColumnWidth("Title", header), 10);
    EXPECT_EQ(ImportedColumnWidth("Company_Telephone", header), 20);
    EXPECT_EQ(ImportedColumnWidth("Extra_Field_4", header), 42);
    // Field 1 is not in use in this header, so its imported width is 0.
    EXPECT_EQ(ImportedColumnWidth("Extra_Field_1", header), 0);
    EXPECT_EQ(ColumnWidth("Locked_Flag", header), 10);
    // ColumnWidth gives 0 for an unknown name as it does for Comments, so a caller cannot tell the
    // two apart by the width.
    EXPECT_EQ(ColumnWidth("No_Such_Column", header), 0);
}

} // namespace
} // namespace qb
