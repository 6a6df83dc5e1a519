// Addresses written whole, taken apart into the record's address fields.
#include "import/WholeAddress.h"

#include "import/ImportedRecord.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(WholeAddress, PartsFromTheEnd) {
    const struct {
        const char* text;
        const char* parts; // street parts / suburb / state / postcode / country; "-" none
    } cases[] = {
        {"999 Super Way, Super, CA, 94043", "999 Super Way|Super|CA|94043|"},
        {"1600 Amphitheatre Pkwy, Mountain View, CA 94043, USA",
         "1600 Amphitheatre Pkwy|Mountain View|CA|94043|USA"},
        {"1 George St, Sydney NSW 2000", "1 George St|Sydney|NSW|2000|"},
        {"Level 2, 10 Work Road, Carlton VIC 3053, Australia",
         "Level 2+10 Work Road|Carlton|VIC|3053|Australia"},
        {"10 Downing Street, London, SW1A 2AA", "10 Downing Street|London||SW1A 2AA|"},
        {"Flat 2,  10 Downing Street ,London SW1A 2AA",
         "Flat 2+10 Downing Street|London||SW1A 2AA|"},
        {"5 Main St, Springfield, IL 62704-1234", "5 Main St|Springfield|IL|62704-1234|"},
        {"999 Super Way\nSuper, CA 94043\r\nUSA", "999 Super Way|Super|CA|94043|USA"},
        {"12 Main St, 3000", "12 Main St|||3000|"},
        // Nothing to tell apart: no postcode at the end, or one part only.
        {"Unit 5, 10 Smith St", "-"},
        {"PO Box 123, Springfield", "-"},
        {"5 Rue de la Paix, 75002 Paris", "-"},
        {"CA 94043", "-"},
        {"94043, Super", "-"},
        {", 94043", "-"},
        {"", "-"},
    };
    for (const auto& c : cases) {
        const std::optional<WholeAddressParts> a = SplitWholeAddress(QString::fromUtf8(c.text));
        const QString got =
            a ? QStringList{a->street.join('+'), a->suburb, a->state, a->postcode, a->country}.join(
                    '|')
              : QStringLiteral("-");
        EXPECT_EQ(got, QString::fromUtf8(c.parts)) << c.text;
    }
}

// The column for Address Line 1 fills only what the layout leaves free.
TEST(WholeAddress, FillsTheFieldsTheLayoutLeaves) {
    const QStringList fields{"Address_Line_1", "Address_Line_2", "Address_Line_3", "Suburb",
                             "State",          "Postcode",       "Country"};
    const struct {
        QStringList layout;
        const char* value;
        const char* record; // the fields above, joined by "|"
    } cases[] = {
        {{"Address_Line_1"},
         "Unit 4, 12 Long Rd, Carlton, VIC, 3053, Australia",
         "Unit 4|12 Long Rd||Carlton|VIC|3053|Australia"},
        {{"Address_Line_1", "Country"},
         "999 Super Way, Super, CA, 94043, USA",
         "999 Super Way|||Super|CA|94043|"},
        {{"Address_Line_1"}, "A, B, C, D, Town, 1234", "A|B|C, D|Town||1234|"},
        // A postcode of its own: the value is the street.
        {{"Address_Line_1", "Postcode"},
         "999 Super Way, Super, CA, 94043",
         "999 Super Way, Super, CA, 94043||||||"},
        // Lines of their own: the value is the first line.
        {{"Address_Line_1", "Address_Line_2"},
         "999 Super Way, Super, CA, 94043",
         "999 Super Way, Super, CA, 94043||||||"},
        // No postcode: lines fill the address lines, one line stays whole.
        {{"Address_Line_1"}, "Unit 5\n10 Smith St\nRear\nGate", "Unit 5|10 Smith St|Rear||||"},
        {{"Address_Line_1"}, "Unit 5, 10 Smith St", "Unit 5, 10 Smith St||||||"},
    };
    for (const auto& c : cases) {
        ImportedRecord record;
        WholeAddressColumn(c.layout).fill(record, QString::fromUtf8(c.value));
        QStringList got;
        for (const QString& f : fields)
            got << record.value(f);
        EXPECT_EQ(got.join('|'), QString::fromUtf8(c.record)) << c.value;
    }
}

} // namespace
} // namespace qb
