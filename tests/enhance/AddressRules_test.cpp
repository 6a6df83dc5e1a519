/*
 * Pins down the rules that tidy postal addresses, as tables of input and expected result. Rules
 * for a single text run through expectEach; whole records go through ApplyAddressRules in
 * expectRecords together with a home country. The home values "AUST" and "UK" switch on rules of
 * their own, while other rules give the same result for each home they are tried with. Unused
 * fields are left empty in both input and result, so a record case also fails when a rule fills a
 * field it should not touch.
 */
#include "enhance/AddressRules.h"

#include <gtest/gtest.h>

using namespace qb;

namespace {

struct TextCase {
    const char* in;
    const char* out;
};

// The literals hold UTF-8, so the accented cases depend on this decoding.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The rule is a template parameter, so a function can be passed whether it takes its text by value
// or by reference.
template <class F> void expectEach(std::initializer_list<TextCase> cases, F rule) {
    for (const TextCase& c : cases) {
        // The comparison stands on one line for the whole table; the trace tells which case
        // failed.
        SCOPED_TRACE(c.in);
        EXPECT_EQ(rule(u(c.in)), u(c.out));
    }
}

std::string describe(const AddressFields& f) {
    // Passing the five texts in one arg call replaces the markers in a single pass, so a field
    // that itself holds "%2" is shown as it is.
    return QStringLiteral("[%1 | %2 | %3 | %4 | %5]")
        .arg(f.Address_Line_1, f.Postcode, f.Suburb, f.State, f.Country)
        .toStdString();
}

struct RecordCase {
    const char* home;
    AddressFields in;
    AddressFields out;
};

void expectRecords(std::initializer_list<RecordCase> cases) {
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(std::string("home ") + c.home + ' ' + describe(c.in));
        // Compares the whole record, so a change in a field the case is not about fails too.
        EXPECT_EQ(ApplyAddressRules(c.in, u(c.home)), c.out);
    }
}

// Only address line 1 set; the other fields empty.
AddressFields line(const char* text) {
    return {u(text), {}, {}, {}, {}};
}

// Postcode, suburb, state and country; address line 1 empty.
AddressFields place(const char* postcode, const char* suburb, const char* state,
                    const char* country) {
    return {{}, u(postcode), u(suburb), u(state), u(country)};
}

} // namespace

namespace qb {
// GoogleTest finds PrintTo through the namespace of the type, which is why it stands in qb and not
// in the unnamed namespace above. Without it a failed comparison would not show the fields in this
// readable form.
void PrintTo(const AddressFields& f, std::ostream* os) {
    *os << describe(f);
}
} // namespace qb

TEST(AddressRules, CapitaliseWords) {
    // A letter is raised at the start and after a space, hyphen, apostrophe, slash or bracket, but
    // not after a dot, comma, ampersand or underscore. A hyphen or bracket as the very first
    // character starts no word, hence "-x" and "(rear)". The last case uses letters outside the
    // 16-bit range, which take two QChars each, so the rule has to work on whole code points.
    expectEach(
        {
            {"JOHN O'BRIEN-SMITH", "John O'Brien-Smith"},
            {"o'brien-smith", "O'Brien-Smith"},
            {"smith's", "Smith'S"},
            {"12 SMITH ST", "12 Smith St"},
            {"MCDONALD", "Mcdonald"},
            {"a-b c/d(e{f[g'h)i]j}k", "A-B C/D(E{F[G'H)I]J}K"},
            {"a.b,c&d_e", "A.b,c&d_e"},
            {"(REAR) 1 MAIN ST", "(rear) 1 Main St"},
            {"-x", "-x"},
            {"x", "X"},
            {"", ""},
            {"ÉCOLE ÉLÉMENTAIRE", "École Élémentaire"},
            {"éMILE d'ÉTÉ", "Émile D'Été"},
            {"STRAßE", "Straße"},
            {"𐐨𐐨 𐐀𐐀", "𐐀𐐨 𐐀𐐨"},
        },
        CapitaliseWords);
}

// A single letter after the first apostrophe goes back to lower case when a space or the end
// follows: "Brown's", "D'é". A later apostrophe is left as CapitaliseWords has it, so "O'BRIEN'S"
// gives "O'Brien'S".
TEST(AddressRules, CapitaliseCompanyName) {
    // Exactly two letters between a space and " &" are taken as initials and stay in capitals.
    // "ABC" is too long, and "AB" at the very start has no space before it. Of two ampersands the
    // first one counts, so "CD" becomes "Cd".
    expectEach(
        {
            {"BROWN'S HARDWARE", "Brown's Hardware"},
            {"O'NEIL", "O'Neil"},
            {"smith's", "Smith's"},
            {"MACY'S", "Macy's"},
            {"O'BRIEN'S BAKERY", "O'Brien'S Bakery"},
            {"SMITH'", "Smith'"},
            {"SMITH AB & CO", "Smith AB & Co"},
            {"SMITH AB &", "Smith AB &"},
            {"SMITH ABC & CO", "Smith Abc & Co"},
            {"AB & CO", "Ab & Co"},
            {"SMITH AB & CD & CO", "Smith AB & Cd & Co"},
            {"JONES & SONS", "Jones & Sons"},
            {"ÉCOLE D'É", "École D'é"},
            {"", ""},
        },
        CapitaliseCompanyName);
}

TEST(AddressRules, MatchesPattern) {
    // X stands for a letter, 9 for a digit, and another character such as the hyphen for itself.
    // The pattern sets the length: "SW1A" fits "XX9" because the rest of the text is ignored, an
    // empty pattern fits any text, and a text shorter than its pattern fails. X takes the whole
    // range from "A" to "z", including the six characters between "Z" and "a"; "@" and "{" lie
    // just outside it, as "/" and ":" do for the digits.
    const struct {
        const char* text;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"SW1", "XX9", true},
        {"sw1", "XX9", true},
        {"S11", "XX9", false},
        {"SW1A", "XX9", true},
        {"M1", "X9", true},
        {"M1", "X99", false},
        {"M1", "XX9", false},
        {"z", "X", true},
        {"@", "X", false},
        {"{", "X", false},
        {"[\\]^_`", "XXXXXX", true},
        {"é", "X", false},
        {"0", "9", true},
        {"/", "9", false},
        {":", "9", false},
        {"A-1", "X-9", true},
        {"A 1", "X-9", false},
        {"", "", true},
        {"ANY", "", true},
        {"", "X", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " ~ " << c.pattern);
        EXPECT_EQ(MatchesPattern(u(c.text), u(c.pattern)), c.matches);
    }
}

TEST(AddressRules, IsUkPostcode) {
    // Letter case does not matter, but the space between the two parts does: "SW1A1AA" fails. The
    // first part must start with a letter and contain a digit, which rules out "1AB" and "MM"; the
    // second must start with a digit, which rules out "AAA". Nothing is trimmed, so a leading
    // space fails as well.
    const struct {
        const char* postcode;
        bool valid;
    } cases[] = {
        {"SW1A 1AA", true},  {"sw1a 1aa", true}, {"M1 1AA", true},   {"M1A 1AA", true},
        {"B33 8TH", true},   {"CR2 6XH", true},  {"DN55 1PT", true}, {"EC1A 1BB", true},
        {"M1  1AA", true},   {"SW1A ", true},    {"1AB 2CD", false}, {"SW1A 1A", false},
        {"SW1A1AA", false},  {"SW1A", false},    {"", false},        {" SW1A 1AA", false},
        {"SW1A AAA", false}, {"MM 1AA", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.postcode);
        EXPECT_EQ(IsUkPostcode(u(c.postcode)), c.valid);
    }
}

// QString::toUpper would turn ß into SS and make the text longer; here ß stays as it is.
TEST(AddressRules, UpperCaseKeepsEveryCharacter) {
    expectEach({{"sw1a 1aa", "SW1A 1AA"}, {"école", "ÉCOLE"}, {"straße", "STRAßE"}, {"", ""}},
               UpperCase);
}

TEST(AddressRules, StreetTypesAndPostOfficeBoxes) {
    // The same table runs for three homes, because these rules do not depend on the country.
    const char* homes[] = {"USA", "UK", "AUST"};
    for (const char* home : homes) {
        SCOPED_TRACE(home);
        // The abbreviation must end the line, so a closing dot prevents the change, and something
        // must stand before it, so a lone "St" stays. It need not be a separate word: "Wave" ends
        // in "ave" and becomes "Wavenue". The long form follows the case of the short one, as in
        // "ST" to "STREET" and "st" to "street". The box rule works on the start of the line and
        // needs the space before "Box", so both rules can change one line, as the last case shows.
        expectRecords({
            {home, line("12 Smith St"), line("12 Smith Street")},
            {home, line("12 SMITH ST"), line("12 SMITH STREET")},
            {home, line("12 smith st"), line("12 smith street")},
            {home, line("12 Wave"), line("12 Wavenue")},
            {home, line("Main Street"), line("Main Street")},
            {home, line("12 Smith St."), line("12 Smith St.")},
            {home, line("1 Long Rd"), line("1 Long Road")},
            {home, line("1 LONG RD"), line("1 LONG ROAD")},
            {home, line("5 Kings Cls"), line("5 Kings Close")},
            {home, line("3 Oak Gve"), line("3 Oak Grove")},
            {home, line("3 Oak Gr"), line("3 Oak Grove")},
            {home, line("8 Royal Crt"), line("8 Royal Court")},
            {home, line("8 ROYAL CT"), line("8 ROYAL COURT")},
            {home, line("7 Pacific Hwy"), line("7 Pacific Highway")},
            {home, line("9 Ocean Pde"), line("9 Ocean Parade")},
            {home, line("2 Elm Cl"), line("2 Elm Close")},
            {home, line("4 Moon Crs"), line("4 Moon Cresent")},
            {home, line("6 Hyde Pk"), line("6 Hyde Park")},
            {home, line("4 Park tce"), line("4 Park terrace")},
            {home, line("1 Market Pl"), line("1 Market Place")},
            {home, line("1 MARKET PLC"), line("1 MARKET PLACE")},
            {home, line("2 High Dr"), line("2 High Drive")},
            {home, line("2 high drv"), line("2 high drive")},
            {home, line("1 Short Wy"), line("1 Short Way")},
            {home, line("1 The Esp"), line("1 The Esplanade")},
            {home, line("4 Moon Cres"), line("4 Moon Cresent")},
            {home, line("4 MOON CRES"), line("4 MOON CRESENT")},
            {home, line("4 Moon cres"), line("4 Moon cres")},
            {home, line("Cres"), line("Cres")},
            {home, line("10 Kings Qdrnt"), line("10 Kings Quadrant")},
            {home, line("10 KINGS QDRNT"), line("10 KINGS QUADRANT")},
            {home, line("St"), line("St")},
            {home, line(""), line("")},
            {home, line("P O Box 7"), line("PO Box 7")},
            {home, line("Po Box 7"), line("PO Box 7")},
            {home, line("PO Box 7"), line("PO Box 7")},
            {home, line("Gpo Box 1234"), line("GPO Box 1234")},
            {home, line("Pobox 7"), line("Pobox 7")},
            {home, line("Gpo"), line("Gpo")},
            {home, line("P O Box 7 Smith St"), line("PO Box 7 Smith Street")},
        });
    }
}

TEST(AddressRules, AustralianStateAndCountryByPostcode) {
    // The first digit gives the state, so even "2" alone yields NSW; 2600 goes to ACT although it
    // starts with 2. The postcode overrules what the record holds: 2000 turns VIC and NEW ZEALAND
    // into NSW and AUSTRALIA. Where it gives no state, as with 8001, 9726, "X3000" or an empty
    // postcode, state and country stay untouched. The home must read exactly "AUST"; "Australia"
    // does not switch the rule on.
    expectRecords({
        {"AUST", place("2600", "", "NSW", ""), place("2600", "", "ACT", "AUSTRALIA")},
        {"AUST", place("2000", "", "VIC", "NEW ZEALAND"), place("2000", "", "NSW", "AUSTRALIA")},
        {"AUST", place("2", "", "", ""), place("2", "", "NSW", "AUSTRALIA")},
        {"AUST", place("0800", "", "", ""), place("0800", "", "NT", "AUSTRALIA")},
        {"AUST", place("3000", "", "", ""), place("3000", "", "VIC", "AUSTRALIA")},
        {"AUST", place("4000", "", "", ""), place("4000", "", "QLD", "AUSTRALIA")},
        {"AUST", place("5000", "", "", ""), place("5000", "", "SA", "AUSTRALIA")},
        {"AUST", place("6000", "", "", ""), place("6000", "", "WA", "AUSTRALIA")},
        {"AUST", place("7000", "", "", ""), place("7000", "", "TAS", "AUSTRALIA")},
        {"AUST", place("8001", "", "VIC", "FRANCE"), place("8001", "", "VIC", "FRANCE")},
        {"AUST", place("9726", "", "", ""), place("9726", "", "", "")},
        {"AUST", place("", "", "", ""), place("", "", "", "")},
        {"AUST", place("X3000", "", "", ""), place("X3000", "", "", "")},
        {"Australia", place("2000", "", "", ""), place("2000", "", "", "")},
        {"UK", place("2000", "", "", ""), place("2000", "", "", "")},
    });
}

TEST(AddressRules, UkPostcodeGivesCountry) {
    // Two steps with different conditions. Under home "UK" the postcode is put in capitals even if
    // it is not a valid one, as "sw1a1aa" shows. The country is filled in if the postcode is valid
    // and the field is empty, so FRANCE stays, unlike in the Australian rule, which overwrites.
    // The home is compared with its letter case, so "uk" changes nothing.
    expectRecords({
        {"UK", place("sw1a 1aa", "", "", ""), place("SW1A 1AA", "", "", "United Kingdom")},
        {"UK", place("M1 1AA", "", "", ""), place("M1 1AA", "", "", "United Kingdom")},
        {"UK", place("sw1a1aa", "", "", ""), place("SW1A1AA", "", "", "")},
        {"UK", place("SW1A 1AA", "", "", "FRANCE"), place("SW1A 1AA", "", "", "FRANCE")},
        {"UK", place("1AB 2CD", "", "", ""), place("1AB 2CD", "", "", "")},
        {"USA", place("sw1a 1aa", "", "", ""), place("sw1a 1aa", "", "", "")},
        {"uk", place("sw1a 1aa", "", "", ""), place("sw1a 1aa", "", "", "")},
    });
}

TEST(AddressRules, SuburbCleanUp) {
    // As with the street types, the home makes no difference to this table.
    const char* homes[] = {"USA", "UK", "AUST"};
    for (const char* home : homes) {
        SCOPED_TRACE(home);
        // NTH and STH are replaced as whole words, so "NTHCOTE" stays, and just once each: in "NTH
        // STH NTH" the last word remains. The first dot and the first comma become a space rather
        // than vanish, which leaves two spaces in "ST  JAMES". A space left at the end is trimmed,
        // so "PARIS." becomes "PARIS".
        expectRecords({
            {home, place("", "NTH RIDGE", "", ""), place("", "NORTH RIDGE", "", "")},
            {home, place("", "STH YARRA", "", ""), place("", "SOUTH YARRA", "", "")},
            {home, place("", "MOUNT NTH", "", ""), place("", "MOUNT NORTH", "", "")},
            {home, place("", "NTH", "", ""), place("", "NORTH", "", "")},
            {home, place("", "NTHCOTE", "", ""), place("", "NTHCOTE", "", "")},
            {home, place("", "NTH STH NTH", "", ""), place("", "NORTH SOUTH NTH", "", "")},
            {home, place("", "ST. JAMES", "", ""), place("", "ST  JAMES", "", "")},
            {home, place("", "A,B,C", "", ""), place("", "A B,C", "", "")},
            {home, place("", "A.B.C", "", ""), place("", "A B.C", "", "")},
            {home, place("", "PARIS.", "", ""), place("", "PARIS", "", "")},
        });
    }
}

TEST(AddressRules, CountryNames) {
    // "Australia" is tried as well, a home that switches on neither the Australian nor the UK
    // rules.
    const char* homes[] = {"USA", "UK", "AUST", "Australia"};
    for (const char* home : homes) {
        SCOPED_TRACE(home);
        // The whole field must match, capitals included: "NEW ENGLAND", "GBR" and "gb" stay.
        // "ENGL" is accepted as a short form, "ENG" is not. The result is in capitals, while the
        // UK postcode rule writes "United Kingdom".
        expectRecords({
            {home, place("", "", "", "GB"), place("", "", "", "UNITED KINGDOM")},
            {home, place("", "", "", "UK"), place("", "", "", "UNITED KINGDOM")},
            {home, place("", "", "", "GREAT BRITAIN"), place("", "", "", "UNITED KINGDOM")},
            {home, place("", "", "", "BRITAIN"), place("", "", "", "UNITED KINGDOM")},
            {home, place("", "", "", "ENGLAND"), place("", "", "", "UNITED KINGDOM")},
            {home, place("", "", "", "ENGL"), place("", "", "", "UNITED KINGDOM")},
            {home, place("", "", "", "ENG"), place("", "", "", "ENG")},
            {home, place("", "", "", "NEW ENGLAND"), place("", "", "", "NEW ENGLAND")},
            {home, place("", "", "", "GBR"), place("", "", "", "GBR")},
            {home, place("", "", "", "gb"), place("", "", "", "gb")},
        });
    }
}

// Under home "AUST" a state spelled out in the state field is abbreviated, and
// a suburb ending in a state abbreviation gives it up only where the state
// field then holds that state.
TEST(AddressRules, AustralianStateFromSuburbAndStateName) {
    // The order of the rules shows here. The postcode sets the state first: 2600 makes it ACT, so
    // "CANBERRA NSW" keeps its ending, while 2000 gives NSW and "SYDNEY NSW" loses it. VICTORIA is
    // shortened to VIC before the suburb is compared, and dots and commas are gone by then, as in
    // "DARWIN, NT". An empty state is filled from the suburb, but the country is not. State names
    // cut short still count, down to "AUSTRALIAN CAPITA"; "AUSTRALIAN" alone does not. The ending
    // must be a whole word, so "WARWICK" and "MELBOURNEVIC" stay.
    expectRecords({
        {"AUST", place("", "MELBOURNE VIC", "", ""), place("", "MELBOURNE", "VIC", "")},
        {"AUST", place("", "MELBOURNE VIC", "VIC", ""), place("", "MELBOURNE", "VIC", "")},
        {"AUST", place("", "BRISBANE VIC", "QLD", ""), place("", "BRISBANE VIC", "QLD", "")},
        {"AUST", place("2000", "SYDNEY NSW", "", ""), place("2000", "SYDNEY", "NSW", "AUSTRALIA")},
        {"AUST", place("2600", "CANBERRA NSW", "", ""),
         place("2600", "CANBERRA NSW", "ACT", "AUSTRALIA")},
        {"AUST", place("", "PERTH WA", "", ""), place("", "PERTH", "WA", "")},
        {"AUST", place("", "ADELAIDE SA", "", ""), place("", "ADELAIDE", "SA", "")},
        {"AUST", place("", "DARWIN, NT", "", ""), place("", "DARWIN", "NT", "")},
        {"AUST", place("", "NTH HOBART TAS.", "", ""), place("", "NORTH HOBART", "TAS", "")},
        {"AUST", place("", "TUGGERANONG ACT", "", ""), place("", "TUGGERANONG", "ACT", "")},
        {"AUST", place("", "TOOWONG QLD", "", ""), place("", "TOOWONG", "QLD", "")},
        {"AUST", place("", "VIC", "", ""), place("", "", "VIC", "")},
        {"AUST", place("", "WARWICK", "", ""), place("", "WARWICK", "", "")},
        {"AUST", place("", "NEWCASTLE WEST", "", ""), place("", "NEWCASTLE WEST", "", "")},
        {"AUST", place("", "MELBOURNEVIC", "", ""), place("", "MELBOURNEVIC", "", "")},
        {"AUST", place("", "VIC PARK", "", ""), place("", "VIC PARK", "", "")},
        {"AUST", place("", "MELBOURNE VIC", "VICTORIA", ""), place("", "MELBOURNE", "VIC", "")},
        {"AUST", place("", "", "VICTORIA", ""), place("", "", "VIC", "")},
        {"AUST", place("", "", "NEW SOUTH WALES", ""), place("", "", "NSW", "")},
        {"AUST", place("", "", "QUEENSLAND", ""), place("", "", "QLD", "")},
        {"AUST", place("", "", "SOUTH AUSTRALIA", ""), place("", "", "SA", "")},
        {"AUST", place("", "", "WESTERN AUSTRALIA", ""), place("", "", "WA", "")},
        {"AUST", place("", "", "TASMANIA", ""), place("", "", "TAS", "")},
        {"AUST", place("", "", "NORTHERN TERRITORY", ""), place("", "", "NT", "")},
        {"AUST", place("", "", "NORTHERN TERRITOR", ""), place("", "", "NT", "")},
        {"AUST", place("", "", "AUSTRALIAN CAPITA", ""), place("", "", "ACT", "")},
        {"AUST", place("", "", "AUSTRALIAN CAPITAL T", ""), place("", "", "ACT", "")},
        {"AUST", place("", "", "AUSTRALIAN", ""), place("", "", "AUSTRALIAN", "")},
        {"AUST", place("", "", "NEVADA", ""), place("", "", "NEVADA", "")},
        {"AUST", place("", "", "WELLINGTON", ""), place("", "", "WELLINGTON", "")},
        {"AUST", place("", "", "AUCKLAND", ""), place("", "", "AUCKLAND", "")},
        {"AUST", place("", "", "SOUTHLAND", ""), place("", "", "SOUTHLAND", "")},
        {"AUST", place("", "", "NSW", ""), place("", "", "NSW", "")},
        {"AUST", place("", "", "Victoria", ""), place("", "", "Victoria", "")},
        {"AUST", place("3000", "", "VICTORIA", "AUSTRALIA"), place("3000", "", "VIC", "AUSTRALIA")},
        {"UK", place("", "MELBOURNE VIC", "VICTORIA", ""),
         place("", "MELBOURNE VIC", "VICTORIA", "")},
        {"Australia", place("", "PERTH WA", "", ""), place("", "PERTH WA", "", "")},
        {"USA", place("", "SEATTLE WA", "", ""), place("", "SEATTLE WA", "", "")},
    });
}

// Several rules meet in one record here, so a change in their order can fail this test while the
// tables for single rules still pass.
TEST(AddressRules, WholeRecords) {
    // In the third record 3001 first replaces NSW with VIC; the comma then becomes a space, and
    // the suburb can give up its VIC because the state now agrees. With the old NSW it would have
    // kept it. In the second, the postcode lacks its space and gives no country, so UNITED KINGDOM
    // comes from the rule for "GB". The last record must come back unchanged.
    expectRecords({
        {"UK",
         {u("12 SMITH ST"), u("m1 1aa"), u("NTH MANCHESTER"), u(""), u("")},
         {u("12 SMITH STREET"), u("M1 1AA"), u("NORTH MANCHESTER"), u(""), u("United Kingdom")}},
        {"UK",
         {u("P O Box 7"), u("SW1A1AA"), u("ST. JAMES"), u(""), u("GB")},
         {u("PO Box 7"), u("SW1A1AA"), u("ST  JAMES"), u(""), u("UNITED KINGDOM")}},
        {"AUST",
         {u("Gpo Box 1234"), u("3001"), u("MELBOURNE, VIC"), u("NSW"), u("")},
         {u("GPO Box 1234"), u("3001"), u("MELBOURNE"), u("VIC"), u("AUSTRALIA")}},
        {"AUST",
         {u("4 Moon Crs"), u("0800"), u("STH DARWIN NT"), u("NORTHERN TERRITORY"), u("")},
         {u("4 Moon Cresent"), u("0800"), u("SOUTH DARWIN"), u("NT"), u("AUSTRALIA")}},
        {"USA",
         {u("1 Main Street"), u("10001"), u("NEW YORK"), u("NY"), u("USA")},
         {u("1 Main Street"), u("10001"), u("NEW YORK"), u("NY"), u("USA")}},
    });
}
