// Finding the records that are probably one person or company, in a real
// database file whose records were saved through the card.
#include "data/duplicates/FindDuplicates.h"

#include "data/FieldCaptions.h"
#include "data/RecordTestFixture.h"
#include "data/duplicates/CandidatePairs.h"
#include "data/duplicates/DuplicateKeys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace qb {

// "1+2 (same telephone)" for each pair, then the records.
void PrintTo(const DuplicateGroup& group, std::ostream* os) {
    // GoogleTest looks PrintTo up in the namespace of the printed type, so this function has to
    // stay in qb and not move into qb::test. Without it a failed comparison would fall back on a
    // less readable form of the group. Reasons of one pair are joined by commas: a pair of 1 and 2
    // with two reasons reads "1+2 (same telephone,...) ".
    for (const DuplicatePair& pair : group.pairs) {
        QStringList reasons;
        for (const DuplicateReason reason : pair.reasons)
            reasons << duplicateReasonText(reason);
        *os << pair.first << '+' << pair.second << " (" << reasons.join(u',').toStdString() << ") ";
    }
    *os << "records";
    // The records follow the pairs because a group can hold two records that no pair joins
    // directly: pairs 1+3 and 3+4 give "records 1 3 4".
    for (const int record : group.records)
        *os << ' ' << record;
}

} // namespace qb

namespace qb::test {
namespace {

using Values = QList<std::pair<Contact::Field, const char*>>;
using Reasons = QList<DuplicateReason>;
// SetUp gives the first extra field the caption "E-mail", which is why this field stands for the
// e-mail address here. RealisticCases checks that the search finds the same column.
constexpr Contact::Field Email = Contact::ExtraField1;

// Values are decoded as UTF-8, which the cards with "Müller" and "Hauptstraße" need. A field that
// is not listed keeps what a new Contact holds, and a field listed twice keeps its last value.
Contact contact(const Values& values) {
    Contact c;
    for (const auto& [field, value] : values)
        c[field] = QString::fromUtf8(value);
    return c;
}

// Records of realistic cases, each pair of cards either expected to be taken
// for one person or company (with the reasons) or not.
struct Case {
    // Shown when an expectation for the case fails, since the record numbers alone do not tell
    // which case it was.
    const char* what;
    Values a;
    Values b;
    // The list is compared with its order, so the reasons must stand as the search gives them: the
    // telephone comes before the name or company reasons.
    Reasons reasons; // empty: not paired
};

// The cards of all cases are saved into one database and searched together. Each case therefore
// needs names, numbers and addresses that match no card of another case; otherwise two cases would
// join into one group and both would fail. A telephone or e-mail counts only together with an
// agreeing name, as the household and reception desk cases show, and a telephone may stand in
// another telephone field of the second card.
const Case Cases[] = {
    {"the same person typed twice",
     {{Contact::Title, "Mrs"},
      {Contact::FirstName, "Mary"},
      {Contact::Surname, "Taylor"},
      {Contact::AddressLine1, "10 Highett Street"},
      {Contact::Postcode, "SL7 6JS"},
      {Contact::Telephone, "01628 123456"}},
     {{Contact::Title, "Mrs"},
      {Contact::FirstName, "Mary"},
      {Contact::Surname, "Taylor"},
      {Contact::AddressLine1, "10 Highett Street"},
      {Contact::Postcode, "SL7 6JS"},
      {Contact::Telephone, "01628 123456"}},
     {DuplicateReason::SameTelephone, DuplicateReason::SameNameAndAddress}},
    {"a middle initial on one card only, the postcode typed without its blank",
     {{Contact::FirstName, "Peter"},
      {Contact::Surname, "Jones"},
      {Contact::AddressLine1, "4 Mill Lane"},
      {Contact::Postcode, "LS1 4DY"}},
     {{Contact::FirstName, "Peter R."},
      {Contact::Surname, "JONES"},
      {Contact::AddressLine1, "4 Mill Lane"},
      {Contact::Postcode, "ls14dy"}},
     {DuplicateReason::SameNameAndAddress}},
    {"a telephone with other spacing and the country code, after a move",
     {{Contact::FirstName, "Anna"},
      {Contact::Surname, "Berg"},
      {Contact::AddressLine1, "2 Bay Road"},
      {Contact::Postcode, "2000"},
      {Contact::Telephone, "(02) 9876 5432"}},
     {{Contact::FirstName, "Anna"},
      {Contact::Surname, "Berg"},
      {Contact::AddressLine1, "88 Ocean Parade"},
      {Contact::Postcode, "2150"},
      {Contact::CompanyTelephone, "+61 2 98765432"}},
     {DuplicateReason::SameTelephone}},
    {"an initial against the first name, the same mobile",
     {{Contact::FirstName, "J."},
      {Contact::Surname, "Smith"},
      {Contact::MobileTelephone, "0412 345 678"}},
     {{Contact::FirstName, "John"},
      {Contact::Surname, "Smith"},
      {Contact::Postcode, "3000"},
      {Contact::MobileTelephone, "0412345678"}},
     {DuplicateReason::SameTelephone}},
    {"a company as Ltd and as Limited",
     {{Contact::CompanyName, "Acme Widgets Ltd"},
      {Contact::AddressLine1, "1 George St"},
      {Contact::Postcode, "2600"}},
     {{Contact::CompanyName, "The ACME Widgets Limited"}, {Contact::Postcode, "2600"}},
     {DuplicateReason::SameCompanyAndPostcode}},
    {"a company with & and a changed number format at the same address",
     {{Contact::CompanyName, "Baker & Sons Pty Ltd"},
      {Contact::AddressLine1, "Level 3, 12 King St."},
      {Contact::CompanyTelephone, "(03) 5550 1234"}},
     {{Contact::CompanyName, "Baker and Sons"},
      {Contact::AddressLine1, "level 3 12 king st"},
      {Contact::CompanyTelephone, "03-5550-1234"}},
     {DuplicateReason::SameTelephone, DuplicateReason::SameCompanyAndAddress}},
    {"accents typed on one card only",
     {{Contact::FirstName, "Jürgen"},
      {Contact::Surname, "Müller"},
      {Contact::AddressLine1, "Hauptstraße 5"},
      {Contact::Postcode, "80331"}},
     {{Contact::FirstName, "Jurgen"}, {Contact::Surname, "Muller"}, {Contact::Postcode, "80331"}},
     {DuplicateReason::SameNameAndPostcode}},
    {"the same e-mail in other letter case",
     {{Contact::FirstName, "Sarah"}, {Contact::Surname, "Lee"}, {Email, "Sarah.Lee@Example.COM"}},
     {{Contact::FirstName, "Sarah"},
      {Contact::Surname, "Lee"},
      {Contact::Postcode, "6000"},
      {Email, "sarah.lee@example.com"}},
     {DuplicateReason::SameEmail}},
    {"two people of the same name, nothing else in common",
     {{Contact::FirstName, "David"},
      {Contact::Surname, "Brown"},
      {Contact::AddressLine1, "7 Oak Avenue"},
      {Contact::Postcode, "4000"},
      {Contact::Telephone, "07 3000 1111"},
      {Email, "david@brown.example"}},
     {{Contact::FirstName, "David"},
      {Contact::Surname, "Brown"},
      {Contact::AddressLine1, "19 Pine Court"},
      {Contact::Postcode, "5000"},
      {Contact::Telephone, "08 8000 2222"},
      {Email, "dbrown@mail.example"}},
     {}},
    {"the same name and postcode, but other street addresses",
     {{Contact::FirstName, "Linda"},
      {Contact::Surname, "Hall"},
      {Contact::AddressLine1, "1 Church Street"},
      {Contact::Postcode, "3220"}},
     {{Contact::FirstName, "Linda"},
      {Contact::Surname, "Hall"},
      {Contact::AddressLine1, "230 Station Road"},
      {Contact::Postcode, "3220"}},
     {}},
    {"one reception desk's number for two different companies",
     {{Contact::CompanyName, "Harbour Legal"}, {Contact::CompanyTelephone, "(02) 9000 1111"}},
     {{Contact::CompanyName, "Harbour Travel Pty Ltd"},
      {Contact::CompanyTelephone, "02 9000 1111"}},
     {}},
    {"one household's telephone for two people",
     {{Contact::FirstName, "Tom"}, {Contact::Surname, "Wood"}, {Contact::Telephone, "9555 0101"}},
     {{Contact::FirstName, "Jane"}, {Contact::Surname, "Wood"}, {Contact::Telephone, "9555 0101"}},
     {}},
    {"other middle names",
     {{Contact::FirstName, "Robert A"},
      {Contact::Surname, "King"},
      {Contact::Telephone, "9555 0202"}},
     {{Contact::FirstName, "Robert B"},
      {Contact::Surname, "King"},
      {Contact::Telephone, "9555 0202"}},
     {}},
};

// A database with an "E-mail" field, created and filled as the program does.
class FindDuplicatesTest : public RecordTest, public ::testing::WithParamInterface<EngineForm> {
protected:
    // The base fixture asks for the engine through this method, so every TEST_P below runs against
    // the form given as its parameter.
    EngineForm engineForm() const override { return GetParam(); }

protected:
    void SetUp() override {
        dialogs.createDialog = [](AppState& s, ExtraFieldsMode) {
            // Clearing the whole set first leaves the E-mail field as the one extra field with a
            // caption, whatever the state held before.
            s.extraFields = {};
            s.extraFields[0] = {QStringLiteral("E-mail"), QStringLiteral("60")};
        };
        RecordTest::SetUp();
        // A skip in the base SetUp ends that function alone and control still comes back here, so
        // steps added to this SetUp belong below this check.
        if (IsSkipped())
            return;
    }

    // Saves `c` as a new record through the card and returns its number.
    int save(const Contact& c) {
        // The order matters: the new record is started first, then the card is filled with the
        // values, and SaveRecord stores what the card shows. The number is read from the card
        // after the save; toInt gives 0 if the text is no number.
        ops->StartNewRecord();
        card.show(c);
        ops->SaveRecord();
        return card.Label22().toInt();
    }

    // A search that gives no result is reported as a failure but does not end the test; the caller
    // then goes on with an empty list instead of reading an empty optional. ProgressAndStop calls
    // findDuplicates itself for the stopped searches, where no result is what it expects.
    QList<DuplicateGroup> find(const DuplicateProgress& progress = {}) {
        const auto groups = findDuplicates(*state.db, state.header, progress);
        EXPECT_TRUE(groups.has_value());
        return groups.value_or(QList<DuplicateGroup>{});
    }
};

// Each case's two cards form a group of their own, with the case's reasons,
// or stand in no group at all.
TEST_P(FindDuplicatesTest, RealisticCases) {
    // The e-mail case depends on this column. Checking it first makes a wrong set-up show here and
    // not as a missing SameEmail further down.
    ASSERT_EQ(EmailFieldColumn(state.header), Contact::column(Email));
    QList<std::pair<int, int>> numbers;
    for (const Case& c : Cases) {
        // The first card is saved in a statement of its own, so it surely gets its number before
        // the second one. The expected group below lists a before b and relies on that.
        const int a = save(contact(c.a));
        numbers << std::pair(a, save(contact(c.b)));
    }
    // The 13 cases must give 26 rows. A save that overwrote a record or did nothing would
    // otherwise show up as puzzling pairs.
    ASSERT_EQ(rowCount(), 2 * int(std::size(Cases)));

    const QList<DuplicateGroup> groups = find();
    for (size_t i = 0; i < std::size(Cases); ++i) {
        const Case& c = Cases[i];
        const auto [a, b] = numbers[qsizetype(i)];
        // Every group with either card is collected, not just the first one found. Two cards split
        // over two groups give two entries, and a card that joined a stranger's group is caught as
        // well.
        QList<DuplicateGroup> holding;
        for (const DuplicateGroup& g : groups)
            if (g.records.contains(a) || g.records.contains(b))
                holding << g;
        // An empty reasons list means that neither card may be in a group with anybody, including
        // the cards of other cases.
        if (c.reasons.isEmpty()) {
            EXPECT_TRUE(holding.isEmpty()) << c.what;
            continue;
        }
        // The whole group is compared, so a third record, a second pair, a missing reason or an
        // additional one each make the case fail.
        const DuplicateGroup expected{{a, b}, {{a, b, c.reasons}}};
        EXPECT_EQ(holding, QList<DuplicateGroup>{expected}) << c.what;
    }
    // The groups come in the order of their first record.
    for (qsizetype i = 1; i < groups.size(); ++i)
        EXPECT_LT(groups[i - 1].records.first(), groups[i].records.first());
}

// Cards joined by different pairs are one group, its records rising and the
// lowest first; each pair names its own reasons.
TEST_P(FindDuplicatesTest, PairsJoinIntoOneGroup) {
    // The chain runs first to second by telephone and second to third by e-mail. "03 9123 4567"
    // and "9123 4567" must count as the same number though one lacks the area code, and "K" must
    // agree with "Karen". The first and third cards share a name but no telephone, e-mail, address
    // or postcode, so they are no pair of their own.
    const int first = save(contact({{Contact::FirstName, "Karen"},
                                    {Contact::Surname, "White"},
                                    {Contact::Telephone, "03 9123 4567"}}));
    // Saved between the others so that the group's numbers have a gap, which shows that records
    // are joined by their pairs and not by standing next to each other.
    const int other = save(contact({{Contact::FirstName, "Ian"}, {Contact::Surname, "Ward"}}));
    const int second = save(contact({{Contact::FirstName, "K"},
                                     {Contact::Surname, "White"},
                                     {Contact::Telephone, "9123 4567"},
                                     {Email, "karen@white.example"}}));
    const int third = save(contact({{Contact::FirstName, "Karen J"},
                                    {Contact::Surname, "White"},
                                    {Email, " KAREN@white.example"}}));
    const QList<DuplicateGroup> groups = find();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].records, (QList<int>{first, second, third}));
    EXPECT_FALSE(groups[0].records.contains(other));
    // There is no pair of first and third: a pair is listed where two cards match directly, while
    // the group's records include those reached through another card.
    EXPECT_EQ(groups[0].pairs,
              (QList<DuplicatePair>{{first, second, {DuplicateReason::SameTelephone}},
                                    {second, third, {DuplicateReason::SameEmail}}}));
    EXPECT_EQ(duplicateReasonText(DuplicateReason::SameTelephone),
              QStringLiteral("same telephone"));
    EXPECT_EQ(duplicateReasonText(DuplicateReason::SameNameAndPostcode),
              QStringLiteral("same name and postcode"));
}

// The search tells how far it has read, ending at the record count, and
// stops when told to.
TEST_P(FindDuplicatesTest, ProgressAndStop) {
    // Six equal cards match each other, so the search must give one group of six, not several
    // groups of two.
    for (int i = 0; i < 6; ++i)
        save(contact({{Contact::FirstName, "Paul"},
                      {Contact::Surname, "Cox"},
                      {Contact::Telephone, "9555 0303"}}));
    QList<std::pair<qint64, qint64>> told;
    // Returning true lets the search go on. The calls are collected and checked afterwards.
    const QList<DuplicateGroup> groups = find([&](qint64 done, qint64 total) {
        told << std::pair(done, total);
        return true;
    });
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].records.size(), 6);
    ASSERT_FALSE(told.isEmpty());
    // The first report comes before a record is read and already knows the total: (0, 6). The last
    // is (6, 6). In between the count may repeat but must not fall.
    EXPECT_EQ(told.first(), std::pair(qint64(0), qint64(6)));
    EXPECT_EQ(told.last(), std::pair(qint64(6), qint64(6)));
    for (qsizetype i = 1; i < told.size(); ++i)
        EXPECT_LE(told[i - 1].first, told[i].first);

    // With 3 the callback refuses in the middle of the reading; with 6 it refuses at the final
    // report, when everything has been read. In both cases the search must give no result.
    for (const qint64 stopAt : {qint64(3), qint64(6)}) {
        told.clear();
        const auto stopped =
            findDuplicates(*state.db, state.header, [&](qint64 done, qint64 total) {
                told << std::pair(done, total);
                // For a stop at 3 this answers true for 0, 1 and 2 and false for 3. The check on
                // the last call needs a report at exactly that count, so reporting in steps that
                // jump over 3 would fail here.
                return done < stopAt;
            });
        // A stopped search gives an empty optional, which differs from a finished search that
        // found nothing and gives an empty list.
        EXPECT_FALSE(stopped.has_value()) << stopAt;
        EXPECT_EQ(told.last().first, stopAt) << "nothing is asked after the stop";
    }
}

// A block far larger than any household or office (5,000 cards of one name
// on one number) is paired by neighbours, not every card with every other,
// and still gives one group.
TEST(DuplicateBlocks, AHugeBlockIsPairedByNeighbours) {
    // Pairing every card with every other would make 5000 * 4999 / 2 = 12,497,500 pairs.
    constexpr int Cards = 5000;
    std::vector<DuplicateKeys> records;
    for (int i = 0; i < Cards; ++i) {
        Contact c;
        // Initials and full names alternate, so the block also holds cards whose names are
        // compatible but not the same, and these have to be joined too.
        c[Contact::FirstName] = i % 2 ? QStringLiteral("John") : QStringLiteral("J");
        c[Contact::Surname] = QStringLiteral("Smith");
        c[Contact::Telephone] = QStringLiteral("(02) 9000 0000");
        // The keys are built directly, without a database. Record numbers start at 1, which the
        // last expectation relies on.
        records.push_back(DuplicateKeys::of(i + 1, c, QString()));
    }
    // The limit grows with the number of cards times Window, not with the square of the number of
    // cards.
    EXPECT_LE(candidatePairs(records).size(), size_t(Cards * Window));
    const auto groups = groupDuplicates(records);
    ASSERT_TRUE(groups.has_value());
    // Neighbours that overlap form a chain: if 1 joins 2 and 2 joins 3, all three are one group.
    // Limiting the pairs must therefore not split the block or drop a card from it.
    ASSERT_EQ(groups->size(), 1);
    EXPECT_EQ(groups->first().records.size(), Cards);
    EXPECT_EQ(groups->first().records.first(), 1);
}

// What two cards may differ in and still read alike, and what they may not.
TEST(DuplicateKeys, FormsThatReadAlike) {
    using namespace duplicatekeys;
    const struct {
        // Each row names the key function to test, so one loop serves them all. A new key function
        // fits in if it takes and returns a QString in the same way.
        QString (*key)(const QString&);
        const char* a;
        const char* b;
        bool alike;
    } cases[] = {
        {surnameKey, "Müller", "MULLER", true},
        {surnameKey, "Østergaard", "Ostergaard", true},
        {surnameKey, "Strauß", "STRAUSS", true},
        {surnameKey, "O'Neil", "ONeil", true},
        {surnameKey, "Mac Donald", "MacDonald", true},
        {surnameKey, "Smith", "Smyth", false},
        {companyKey, "Acme Ltd", "ACME Limited", true},
        {companyKey, "Acme Pty Ltd", "Acme", true},
        {companyKey, "Acme Inc.", "Acme Incorporated", true},
        {companyKey, "Acme & Co", "Acme Company", true},
        {companyKey, "Smith & Jones", "Smith and Jones", true},
        {companyKey, "The Eureka Travel Co", "Eureka Travel", true},
        {companyKey, "Eureka Travel", "Eureka Printing", false},
        {phoneKey, "(02) 9876 5432", "+61 2 9876-5432", true},
        {phoneKey, "0412 345 678", "+61412345678", true},
        {phoneKey, "9876 5432", "9876 5433", false},
        {emailKey, " Ann@Example.com", "ann@example.com", true},
        {postcodeKey, "sl7 6js", "SL76JS", true},
        {addressKey, "10 Highett St.", "10 highett st", true},
    };
    for (const auto& c : cases) {
        const QString a = c.key(QString::fromUtf8(c.a));
        const QString b = c.key(QString::fromUtf8(c.b));
        // Two empty keys would be equal and let an alike row pass for the wrong reason. Once the
        // first key is known to be filled, an equal second one is filled too.
        EXPECT_FALSE(a.isEmpty()) << c.a;
        EXPECT_EQ(a == b, c.alike)
            << c.a << " / " << c.b << ": " << a.toStdString() << " / " << b.toStdString();
    }
    // Too few digits for a telephone, no "@" for an e-mail, only a legal form.
    EXPECT_EQ(phoneKey(QStringLiteral("ext 123")), QString());
    EXPECT_EQ(emailKey(QStringLiteral("none")), QString());
    EXPECT_EQ(companyKey(QStringLiteral("Pty Ltd")), QString());
    // The title is dropped, "J.R." is split at its points into two initials, and "van-Dyke"
    // becomes one word because the hyphen does not separate.
    EXPECT_EQ(nameWords(QStringLiteral("Dr. J.R. van-Dyke")), (QStringList{"j", "r", "vandyke"}));
}

// How names agree: initials, middle names on one side, titles.
TEST(DuplicateKeys, NameAgreement) {
    // Same needs an equal first name, with a middle name allowed on one side; Compatible covers an
    // initial or an empty first name, which do not contradict the other card. Two different middle
    // initials, as in "John A" and "John B", are enough for Different.
    const struct {
        const char* firstA;
        const char* firstB;
        NameAgreement agreement;
    } cases[] = {
        {"John", "john", NameAgreement::Same},
        {"John A", "John", NameAgreement::Same},
        {"Mr John", "John Andrew", NameAgreement::Same},
        {"J.", "John", NameAgreement::Compatible},
        {"", "John", NameAgreement::Compatible},
        {"John A", "John B", NameAgreement::Different},
        {"John", "Jane", NameAgreement::Different},
    };
    for (const auto& c : cases) {
        Contact a, b;
        // The surname is equal on both cards, so the first names alone decide the result.
        a[Contact::Surname] = b[Contact::Surname] = QStringLiteral("Smith");
        a[Contact::FirstName] = QString::fromUtf8(c.firstA);
        b[Contact::FirstName] = QString::fromUtf8(c.firstB);
        EXPECT_EQ(compareNames(DuplicateKeys::of(1, a, {}), DuplicateKeys::of(2, b, {})),
                  c.agreement)
            << c.firstA << " / " << c.firstB;
    }
}

// Each TEST_P above runs twice, once per engine form, with engineFormName supplying the name of
// the variant. The plain TEST cases need no database and run once.
INSTANTIATE_TEST_SUITE_P(Forms, FindDuplicatesTest,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

} // namespace
} // namespace qb::test
