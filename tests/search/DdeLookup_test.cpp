/*
 * Checks the lookup reply at two levels. The plain tests pass format strings, a home country and a
 * contact to DdeLookupRecordText and compare the tab-separated text of one record. The
 * parameterised tests store contacts in a database, run DdeLookup on the application state and
 * compare the whole reply: the number of matches, an escape, then the record texts with an escape
 * after each, or a fixed text when nothing matches. They run once per engine form, so both forms
 * must give the same replies.
 */
#include "search/DdeLookup.h"

#include "support/OutputTestFixture.h"
#include "support/SampleContact.h"

namespace qb::test {
namespace {

const QString E = QString(QChar(27));
const QString T = QStringLiteral("\t");

// Parses the two formats afresh for each call, so a case can vary one digit. In the address format
// the first digit picks the town layout (0 leaves the town out), the second switches the country
// and the third the company.
QString text(const char* nameFormat, const char* addressFormat, const char* home,
             const Contact& c) {
    return DdeLookupRecordText(NameFormat::parse(QLatin1String(nameFormat)),
                               AddressFormat::parse(QLatin1String(addressFormat)),
                               QLatin1String(home), c);
}

TEST(DdeLookupText, DefaultSettingsInTheHomeCountry) {
    EXPECT_EQ(text("1111", "1110", "UK", smith()), "Mr John L Smith" + T + "Acme Ltd" + T +
                                                       "10 Highett Street" + T +
                                                       "Marlow , Bucks , SL7 6JS");
}

// The country is added only when it differs from the home country, its digit is on and it isn't
// empty. When it is left out, no tab is left behind either.
TEST(DdeLookupText, AbroadTheCountryEndsTheText) {
    Contact c = smith();
    c[Contact::Country] = QStringLiteral("FRANCE");
    EXPECT_TRUE(text("1111", "1110", "UK", c).endsWith("SL7 6JS" + T + "FRANCE"));
    // Country switched off, or empty: nothing.
    EXPECT_TRUE(text("1111", "1010", "UK", c).endsWith(QStringLiteral("SL7 6JS")));
    c[Contact::Country].clear();
    EXPECT_TRUE(text("1111", "1110", "UK", c).endsWith(QStringLiteral("SL7 6JS")));
}

// Layout 1 joins suburb, state and postcode with " , ", 2 puts the suburb on its own, and 3
// separates the three parts by tabs. Empty parts take their separator with them. A suburb standing
// alone keeps a blank after it, but not at the end of the text: "Marlow" alone gives "Marlow "
// before the tab and France under 1100, yet "Marlow" under 1000.
TEST(DdeLookupText, TownPartByLayout) {
    Contact c = smith();
    c[Contact::Country] = QStringLiteral("France");
    const struct {
        const char* format;
        const char* suburb;
        const char* state;
        const char* postcode;
        QString town; // after the street line; "" for none
    } cases[] = {
        {"1100", "Marlow", "Bucks", "SL7 6JS", T + "Marlow , Bucks , SL7 6JS" + T + "France"},
        {"1100", "Marlow", "", "SL7 6JS", T + "Marlow , SL7 6JS" + T + "France"},
        {"1100", "", "Bucks", "SL7 6JS", T + "Bucks , SL7 6JS" + T + "France"},
        {"1100", "Marlow", "", "", T + "Marlow " + T + "France"},
        {"1000", "Marlow", "", "", T + "Marlow"},
        {"2100", "Marlow", "Bucks", "SL7 6JS",
         T + "Marlow " + T + "Bucks , SL7 6JS" + T + "France"},
        {"2000", "", "", "SL7 6JS", T + "SL7 6JS"},
        {"3000", "Marlow", "Bucks", "SL7 6JS", T + "Marlow " + T + "Bucks " + T + "SL7 6JS"},
        {"3000", "Marlow", "Bucks", "", T + "Marlow " + T + "Bucks"},
        {"1000", "", "", "", ""},
        {"0000", "Marlow", "Bucks", "SL7 6JS", ""},
    };
    for (const auto& t : cases) {
        c[Contact::Suburb] = QLatin1String(t.suburb);
        c[Contact::State] = QLatin1String(t.state);
        c[Contact::Postcode] = QLatin1String(t.postcode);
        EXPECT_EQ(text("1111", t.format, "UK", c),
                  "Mr John L Smith" + T + "10 Highett Street" + t.town)
            << t.format << " " << t.suburb << "/" << t.state << "/" << t.postcode;
    }
}

TEST(DdeLookupText, NamePartsAndStreetLines) {
    Contact c = smith();
    // An empty first street line still keeps its tab, hence the two tabs in a row below; empty
    // second and third lines add none.
    c[Contact::AddressLine1].clear();
    c[Contact::AddressLine2] = QStringLiteral("Flat 2");
    c[Contact::AddressLine3] = QStringLiteral("The Mews");
    // Without the surname the blank after the last part stays before the tab.
    EXPECT_EQ(text("0111", "1000", "UK", c),
              "Mr John L " + T + T + "Flat 2" + T + "The Mews" + T + "Marlow , Bucks , SL7 6JS");
    // With every field empty only the tab of the first street line remains.
    const Contact nobody;
    EXPECT_EQ(text("1111", "1110", "UK", nobody), T);
}

TEST(DdeLookupText, CompanyOnlyWhenIncludedAndNotEmpty) {
    Contact c = smith();
    EXPECT_FALSE(text("1111", "1100", "UK", c).contains(QStringLiteral("Acme")));
    c[Contact::CompanyName].clear();
    // One tab before the street and one before the town; a kept but empty company would make
    // three.
    EXPECT_EQ(text("1111", "1110", "UK", c).count(T), 2);
}

class DdeLookupTest : public OutputTest, public ::testing::WithParamInterface<EngineForm> {
protected:
    EngineForm engineForm() const override { return GetParam(); }

protected:
    void SetUp() override {
        OutputTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it must be checked here
        // before the state is used.
        if (IsSkipped())
            return;
        state.settingsStore.setInMemory([](Settings& s) {
            s.NameFormat = QStringLiteral("1111");
            s.AddressFormat = QStringLiteral("1110");
            s.Country = QStringLiteral("UK");
        });
    }
};

// "smi" finds Smith, SMITHERS PLC and smiley co but not Blacksmith, where it isn't at the start.
// The country "United Kingdom" counts as the home country "UK" and is left out.
TEST_P(DdeLookupTest, PrefixOfSurnameOrCompanyInAnyCaseWithTheCountFirst) {
    addContact({{"Title", "Mr"},
                {"First_Name", "John"},
                {"Initials", "L"},
                {"Surname", "Smith"},
                {"Company_Name", "Acme Ltd"},
                {"Address_Line_1", "10 Highett Street"},
                {"Suburb", "Marlow"},
                {"State", "Bucks"},
                {"Postcode", "SL7 6JS"},
                {"Country", "United Kingdom"}});
    addContact({{"Surname", "Blacksmith"}});
    addContact(
        {{"Company_Name", "SMITHERS PLC"}, {"Address_Line_1", "1 Rue"}, {"Country", "FRANCE"}});
    addContact({{"Surname", "jones"}, {"Company_Name", "smiley co"}});
    EXPECT_EQ(DdeLookup(state, QStringLiteral("smi")),
              "3" + E + "Mr John L Smith" + T + "Acme Ltd" + T + "10 Highett Street" + T +
                  "Marlow , Bucks , SL7 6JS" + E + T + "SMITHERS PLC" + T + "1 Rue" + T + "FRANCE" +
                  E + "jones" + T + "smiley co" + T + E);
}

TEST_P(DdeLookupTest, NoMatch) {
    addContact({{"Surname", "Smith"}});
    EXPECT_EQ(DdeLookup(state, QStringLiteral("zz")), QStringLiteral("[NO MATCHES]"));
}

// Wildcards and quotes stand for themselves: "50" finds both "50% Off" and "500 Club", while "50%"
// finds only the first. A null count means no match is expected.
TEST_P(DdeLookupTest, SearchTextIsTakenLiterally) {
    addContact({{"Surname", "O'Neil"}});
    addContact({{"Surname", "Oakes"}});
    addContact({{"Company_Name", "50% Off"}});
    addContact({{"Company_Name", "500 Club"}});
    addContact({{"Surname", "*Star"}});
    addContact({{"Surname", "[Bracket]"}});
    const struct {
        const char* search;
        const char* count;
    } cases[] = {
        {"O'Neil", "1"}, {"o'", "1"},    {"50%", "1"}, {"50", "2"},
        {"*", "1"},      {"?", nullptr}, {"[B", "1"},  {"'; DROP TABLE Records; --", nullptr}};
    for (const auto& t : cases) {
        const QString reply = DdeLookup(state, QString::fromUtf8(t.search));
        // The escape after the count keeps an expected "1" from also accepting "10".
        if (t.count)
            EXPECT_TRUE(reply.startsWith(QLatin1String(t.count) + E))
                << t.search << ": " << qPrintable(reply);
        else
            EXPECT_EQ(reply, QStringLiteral("[NO MATCHES]")) << t.search;
    }
    // The six rows are still there after the search text holding an SQL statement.
    EXPECT_EQ(state.db->scalar(QStringLiteral("SELECT COUNT(*) FROM Records")).toInt(), 6);
}

TEST_P(DdeLookupTest, EmptyTextMatchesEveryRecordWithSurnameOrCompany) {
    addContact({{"Surname", "Smith"}});
    addContact({{"Company_Name", "Acme"}});
    // A null doesn't match even the empty prefix, so this record isn't counted.
    addContact({{"Address_Line_1", "Nobody Street"}}); // both null
    EXPECT_TRUE(DdeLookup(state, QString()).startsWith("2" + E));
}

// The empty search reaches all three records, yet the main recordset must still stand on Brown
// afterwards.
TEST_P(DdeLookupTest, TheMainRecordsetAndTheShownRecordAreNotTouched) {
    addContact({{"Surname", "Adams"}});
    const int brown = addContact({{"Surname", "Brown"}});
    addContact({{"Surname", "Smith"}});
    show(brown);
    const QString before = card.Label22();
    EXPECT_TRUE(DdeLookup(state, QString()).startsWith("3" + E));
    EXPECT_EQ(card.Label22(), before);
    EXPECT_EQ(state.mainRs->field(QStringLiteral("Record_Number")).toInt(), brown);
}

TEST_P(DdeLookupTest, WithoutADatabaseNothingMatches) {
    // The recordset is released before the database it was opened on.
    state.mainRs.reset();
    ops.reset();
    state.db.reset();
    EXPECT_EQ(DdeLookup(state, QStringLiteral("a")), QStringLiteral("[NO MATCHES]"));
}

INSTANTIATE_TEST_SUITE_P(Forms, DdeLookupTest,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

} // namespace
} // namespace qb::test
