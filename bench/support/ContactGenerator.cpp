/*
 * Fills an address database with made-up contacts drawn from fixed word lists by one seeded random
 * generator. createContactDatabase makes the database and its schema, then hands it to
 * generateContacts, which draws the fields of each contact, binds them to one reused INSERT and
 * commits in batches together with the Header counters and the search index. The draws all come
 * from a single Generator, one after another, so adding, removing or moving a draw, or changing
 * the length of a list, changes the contacts that follow for the same seed.
 */
#include "support/ContactGenerator.h"

#include "core/AppState.h"
#include "data/AnywhereSearch.h"
#include "data/Schema.h"
#include "engine/Database.h"
#include "engine/Statement.h"

#include <QStringList>
#include <random>

namespace qb::bench {

namespace {

// Also the source of the second initial. The letters beyond ASCII reach QString as UTF-8 bytes
// through its const char* constructor, so this file must stay in that encoding.
const QStringList FirstNames = {
    "James",   "Mary",   "John",    "Patricia", "Robert",  "Jennifer", "Michael", "Linda",
    "William", "Susan",  "David",   "Jessica",  "Richard", "Sarah",    "Joseph",  "Karen",
    "Thomas",  "Nancy",  "Charles", "Lisa",     "Daniel",  "Margaret", "Matthew", "Betty",
    "Anthony", "Sandra", "Mark",    "Ashley",   "Paul",    "Dorothy",  "Steven",  "Kimberly",
    "Andrew",  "Emily",  "Kenneth", "Donna",    "Joshua",  "Michelle", "Kevin",   "Carol",
    "Brian",   "Amanda", "George",  "Melissa",  "Timothy", "Deborah",  "Ronald",  "Stephanie",
    "Jürgen",  "Zoë",    "Søren",   "Renée",    "Björn",   "Agnès",    "Ian",     "Fiona"};

const QStringList Surnames = {
    "Smith",        "Jones",     "Williams",   "Brown",      "Taylor",    "Wilson",    "Johnson",
    "White",        "Martin",    "Anderson",   "Thompson",   "Nguyen",    "Thomas",    "Walker",
    "Harris",       "Lee",       "Ryan",       "Robinson",   "Kelly",     "King",      "Davis",
    "Wright",       "Evans",     "Roberts",    "Green",      "Hall",      "Wood",      "Jackson",
    "Clarke",       "Patel",     "Khan",       "Lewis",      "James",     "Phillips",  "Mason",
    "Mitchell",     "Rose",      "Davies",     "Rodriguez",  "Cox",       "Alexander", "Morgan",
    "Moore",        "Mills",     "Cook",       "Mackenzie",  "MacDonald", "McLeod",    "ONeil",
    "OBrien",       "Müller",    "Schröder",   "Østergaard", "Åberg",     "Dvořák",    "Łukasz",
    "Papadopoulos", "Russo",     "Rossi",      "Kowalski",   "Novak",     "Hansen",    "Larsen",
    "Fischer",      "Weber",     "Meyer",      "Wagner",     "Becker",    "Schulz",    "Hoffmann",
    "Dubois",       "Laurent",   "Lefèvre",    "García",     "Fernández", "López",     "Martínez",
    "Sánchez",      "Pérez",     "Gómez",      "Chen",       "Wang",      "Li",        "Zhang",
    "Liu",          "Yang",      "Huang",      "Zhao",       "Wu",        "Zhou",      "Tanaka",
    "Suzuki",       "Takahashi", "Watanabe",   "Ito",        "Yamamoto",  "Nakamura",  "Kobayashi",
    "Young",        "Scott",     "Baker",      "Adams",      "Nelson",    "Hill",      "Campbell",
    "Carter",       "Parker",    "Turner",     "Collins",    "Edwards",   "Stewart",   "Morris",
    "Murphy",       "Cooper",    "Richardson", "Bailey",     "Bell",      "Ward",      "Watson",
    "Brooks",       "Gray",      "Hughes",     "Price",      "Sanders",   "Bennett",   "Wood",
    "Barnes",       "Ross",      "Henderson",  "Coleman",    "Jenkins",   "Perry",     "Powell",
    "Long",         "Patterson", "Fisher",     "Vaughan",    "Webb",      "Yates",     "Zimmerman"};

// Two of the eight entries are empty, so about a quarter of the contacts have no title.
const QStringList Titles = {"Mr", "Mrs", "Ms", "Miss", "Dr", "Prof", "", ""};

const QStringList StreetNames = {
    "High",    "Station", "Church",    "Victoria", "Park",      "George", "King",
    "Queen",   "Albert",  "Elizabeth", "Main",     "Oak",       "Pine",   "Maple",
    "Cedar",   "Hill",    "Lake",      "River",    "Bridge",    "Mill",   "Market",
    "Wattle",  "Banksia", "Acacia",    "Waratah",  "Jacaranda", "Ocean",  "Beach",
    "Railway", "Pacific", "Princes",   "Hume",     "Bay",       "Forest", "Spring"};

// Full and shortened forms stand side by side (Street and St, Road and Rd), so one street name can
// turn up in both spellings.
const QStringList StreetTypes = {"Street",  "St",      "Road",     "Rd",    "Avenue", "Ave",
                                 "Drive",   "Court",   "Crescent", "Place", "Lane",   "Parade",
                                 "Highway", "Terrace", "Way",      "Close"};

// One real combination of place details, drawn as a whole so that a suburb never gets another
// town's postcode. Postcodes are text because some start with 0 ("0800") or hold letters ("SW1A
// 1AA"); state may be empty.
struct Town {
    const char* suburb;
    const char* state;
    const char* postcode;
    const char* country;
};

// The country texts must match those Generator::phone compares with, or the town's numbers fall
// into the international format.
const Town Towns[] = {{"Sydney", "NSW", "2000", "Australia"},
                      {"Parramatta", "NSW", "2150", "Australia"},
                      {"Newcastle", "NSW", "2300", "Australia"},
                      {"Wollongong", "NSW", "2500", "Australia"},
                      {"Melbourne", "VIC", "3000", "Australia"},
                      {"Geelong", "VIC", "3220", "Australia"},
                      {"Ballarat", "VIC", "3350", "Australia"},
                      {"Brisbane", "QLD", "4000", "Australia"},
                      {"Cairns", "QLD", "4870", "Australia"},
                      {"Toowoomba", "QLD", "4350", "Australia"},
                      {"Adelaide", "SA", "5000", "Australia"},
                      {"Perth", "WA", "6000", "Australia"},
                      {"Fremantle", "WA", "6160", "Australia"},
                      {"Hobart", "TAS", "7000", "Australia"},
                      {"Launceston", "TAS", "7250", "Australia"},
                      {"Darwin", "NT", "0800", "Australia"},
                      {"Canberra", "ACT", "2600", "Australia"},
                      {"Auckland", "", "1010", "New Zealand"},
                      {"Wellington", "", "6011", "New Zealand"},
                      {"London", "", "SW1A 1AA", "United Kingdom"},
                      {"Manchester", "Lancashire", "M1 1AE", "United Kingdom"},
                      {"Leeds", "West Yorkshire", "LS1 4DY", "United Kingdom"},
                      {"Edinburgh", "", "EH1 1YZ", "United Kingdom"},
                      {"Boston", "MA", "02108", "USA"},
                      {"Seattle", "WA", "98101", "USA"},
                      {"Austin", "TX", "73301", "USA"},
                      {"München", "Bayern", "80331", "Germany"},
                      {"Zürich", "", "8001", "Switzerland"}};

const QStringList CompanyWords = {
    "Acme",     "Pacific",  "Southern", "Coastal",  "Summit",  "Harbour", "Golden",    "Blue Gum",
    "Eureka",   "Frontier", "Pioneer",  "Heritage", "Crown",   "Redgum",  "Orchard",   "Keystone",
    "Sterling", "Atlas",    "Northern", "Meridian", "Granite", "Silver",  "Evergreen", "Beacon"};

const QStringList CompanyKinds = {
    "Plumbing",  "Electrical",  "Accountants", "Legal",     "Builders", "Motors",   "Travel",
    "Printing",  "Consulting",  "Engineering", "Logistics", "Bakery",   "Pharmacy", "Realty",
    "Insurance", "Landscaping", "Dental",      "Software",  "Catering", "Florists"};

// The empty entry gives company names without a legal form; the blank that join leaves behind is
// trimmed in generateContacts.
const QStringList CompanyForms = {"Pty Ltd", "Ltd", "& Co", "& Sons", "Group", "Inc", ""};

// Four of the ten entries are empty, so about 40% of contacts have no comment. The last one holds
// a line break, which gives some records a comment of two lines.
const QStringList Comments = {"",
                              "",
                              "",
                              "",
                              "Met at the trade show.",
                              "Prefers e-mail.",
                              "Christmas card list.",
                              "Account overdue: call before sending goods.",
                              "Referred by head office.",
                              "Call after 10 am.\nAsk for accounts."};

// Wraps the random engine and turns its numbers into list entries, chances and telephone texts.
// Each call that draws moves the engine on, so the result depends on the calls made before it.
class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    // Gives 0 to n - 1; n must be above 0, as the remainder by 0 is undefined. The standard fixes
    // the numbers mt19937 gives for a seed, and a plain remainder keeps them the same across
    // standard libraries, which std::uniform_int_distribution does not promise.
    int below(int n) { return int(rng_() % unsigned(n)); }
    // chance(35) is true for the draws 0 to 34 out of 0 to 99; 0 is never true and 100 always is,
    // but both still use up a draw.
    bool chance(int percent) { return below(100) < percent; }
    // The list must not be empty, since below(0) is undefined. The reference points into the list,
    // so the list has to outlive it.
    const QString& pick(const QStringList& list) { return list[below(int(list.size()))]; }
    // Builds text rather than a number so that leading zeros stay: digits(4) can give "0072".
    QString digits(int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + below(10));
        return s;
    }
    // The format follows the town's country. Australia gets an area digit from 2 to 8, as in "(03)
    // 5550 1234"; the United Kingdom gets 0 and three digits, then groups of three and four;
    // elsewhere a code from 1 to 90 is drawn without regard to the country.
    QString phone(const Town& town) {
        if (QLatin1String(town.country) == QLatin1String("Australia"))
            return QStringLiteral("(0%1) %2 %3").arg(2 + below(7)).arg(digits(4), digits(4));
        if (QLatin1String(town.country) == QLatin1String("United Kingdom"))
            return QStringLiteral("0%1 %2 %3").arg(digits(3), digits(3), digits(4));
        return QStringLiteral("+%1 %2 %3").arg(1 + below(90)).arg(digits(3), digits(6));
    }
    // One format for every country: 04 and eight drawn digits, as in "0412 345 678".
    QString mobile() { return QStringLiteral("04%1 %2 %3").arg(digits(2), digits(3), digits(3)); }

private:
    std::mt19937 rng_;
};

} // namespace

void generateContacts(Database& db, int n, unsigned seed) {
    Generator g(seed);
    // Contact i gets the number first + i. The value is read once, so the numbers run on across
    // batches while the Header's counter moves only at the end of each.
    const int first = db.scalar(QStringLiteral("SELECT Next_Record_Number FROM Header")).toInt();
    // The values are bound by position: the list given to bind below must keep the order and count
    // of these 19 columns.
    Statement insert(
        db, QStringLiteral("INSERT INTO Records (Record_Number, Title, First_Name, Surname, "
                           "Initials, Address_Line_1, Address_Line_2, Address_Line_3, Suburb, "
                           "State, Postcode, Country, Telephone, Fax, Mobile_Telephone, "
                           "Company_Name, Company_Telephone, Comments, Locked_Flag) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    constexpr int Batch = 10000;
    db.BeginTrans();
    // Each batch is indexed at its end, as an import's batch is.
    const std::unique_ptr<SearchInsertRun> indexRun = db.searchInsertRun(recordsSearchLayout());
    // The index run begins inside the open transaction and finishes before the commit, in each
    // batch, so the rows and their index entries are committed together.
    indexRun->begin();
    try {
        for (int i = 0; i < n; ++i) {
            const Town& town = Towns[g.below(int(std::size(Towns)))];
            QString surname = g.pick(Surnames);
            // The second chance is drawn only when the first fails, so about 4% of surnames are in
            // capitals and 2% of the other 96%, just under 2% of all, in small letters.
            if (g.chance(4))
                surname = surname.toUpper(); // as some imports leave them
            else if (g.chance(2))
                surname = surname.toLower();
            const QString firstName = g.pick(FirstNames);
            QString initials = firstName.left(1);
            if (g.chance(40))
                initials += g.pick(FirstNames).left(1);
            // Decides the company name, the company telephone and whether a "Level" line is
            // possible. Private contacts skip those draws, so contacts differ in how many numbers
            // they use.
            const bool business = g.chance(35);
            const QString company =
                business
                    ? QStringList{g.pick(CompanyWords), g.pick(CompanyKinds), g.pick(CompanyForms)}
                          .join(u' ')
                          .trimmed()
                    : QString();
            // The street line is built first and may then move down: "12 High Street" becomes the
            // second line when "Unit 7" or a PO Box takes the first.
            QString line1 = QStringLiteral("%1 %2 %3")
                                .arg(1 + g.below(250))
                                .arg(g.pick(StreetNames), g.pick(StreetTypes));
            QString line2;
            if (g.chance(15)) {
                line2 = line1;
                line1 = g.chance(50) ? QStringLiteral("Unit %1").arg(1 + g.below(40))
                                     : QStringLiteral("PO Box %1").arg(1 + g.below(9000));
            }
            // && stops at a private contact, so no chance is drawn for it; about 7% of all
            // contacts (20% of 35%) get this line.
            const QString line3 = business && g.chance(20)
                                      ? QStringLiteral("Level %1").arg(1 + g.below(30))
                                      : QString();
            // A braced list is evaluated from left to right, so the draws inside it happen in
            // column order. The town's texts go through fromUtf8 because some hold letters beyond
            // ASCII.
            insert.bind({first + i, g.pick(Titles), firstName, surname, initials, line1, line2,
                         line3, QString::fromUtf8(town.suburb), QString::fromUtf8(town.state),
                         QString::fromUtf8(town.postcode), QString::fromUtf8(town.country),
                         g.chance(80) ? g.phone(town) : QString(),
                         g.chance(25) ? g.phone(town) : QString(),
                         g.chance(60) ? g.mobile() : QString(), company,
                         business ? g.phone(town) : QString(), g.pick(Comments), QString()});
            insert.run();
            // The counters move with each batch, so a committed batch is whole.
            if ((i + 1) % Batch == 0 || i + 1 == n) {
                // The rows in this batch alone: with n = 25000 the batches end at i = 9999, 19999
                // and 24999 and add 10000, 10000 and 5000.
                const int added = (i % Batch) + 1;
                db.Execute(QStringLiteral("UPDATE Header SET Record_Count = Record_Count + ?, "
                                          "Next_Record_Number = Next_Record_Number + ?"),
                           {added, added});
                indexRun->finish();
                db.CommitTrans();
                // No new transaction follows the last batch, so after a normal run none is left
                // open.
                if (i + 1 < n) {
                    db.BeginTrans();
                    indexRun->begin();
                }
            }
        }
        // Reached with a transaction still open when n is 0 or less: the loop never ran, and the
        // one begun above it has to be closed.
        if (db.inTransaction()) {
            indexRun->finish();
            db.CommitTrans();
        }
    } catch (...) {
        // Undoes the current batch only; batches already committed stay, with counters that match
        // them. The index run is told after the database has rolled back, and the exception then
        // goes on to the caller.
        db.Rollback();
        indexRun->rolledBack();
        throw;
    }
}

// The schema has to exist before the contacts, as generateContacts reads and updates the Header.
// When a step throws, db is destroyed on the way out, but nothing here removes the file at path.
std::unique_ptr<Database> createContactDatabase(const QString& path, int n, unsigned seed) {
    auto db = Database::create(path);
    createAddressSchema(*db, std::array<ExtraFieldDefinition, 10>{});
    generateContacts(*db, n, seed);
    return db;
}

} // namespace qb::bench
