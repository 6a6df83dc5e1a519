#include "data/Contact.h"

#include "data/ContactReader.h"

#include <gtest/gtest.h>

namespace qb::test {
namespace {

// Each field names its Records column, and a value set by column (in any
// letter case) is the field's.
TEST(Contact, FieldsAndTheirColumns) {
    const struct {
        Contact::Field field;
        const char* column;
    } cases[] = {
        {Contact::Title, "Title"},
        {Contact::FirstName, "First_Name"},
        {Contact::Surname, "Surname"},
        {Contact::Initials, "Initials"},
        {Contact::AddressLine1, "Address_Line_1"},
        {Contact::AddressLine2, "Address_Line_2"},
        {Contact::AddressLine3, "Address_Line_3"},
        {Contact::Suburb, "Suburb"},
        {Contact::State, "State"},
        {Contact::Postcode, "Postcode"},
        {Contact::Country, "Country"},
        {Contact::Telephone, "Telephone"},
        {Contact::Fax, "Fax"},
        {Contact::MobileTelephone, "Mobile_Telephone"},
        {Contact::CompanyTelephone, "Company_Telephone"},
        {Contact::CompanyName, "Company_Name"},
        {Contact::Comments, "Comments"},
        {Contact::ExtraField1, "Extra_Field_1"},
        {Contact::extraField(10), "Extra_Field_10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Contact::column(c.field), QLatin1String(c.column));
        Contact contact;
        contact.set(QString::fromLatin1(c.column).toUpper(), QStringLiteral("v"));
        EXPECT_EQ(contact[c.field], QStringLiteral("v")) << c.column;
        EXPECT_EQ(contact.value(QLatin1String(c.column)), QStringLiteral("v")) << c.column;
    }
    EXPECT_EQ(Contact::allFields().size(), Contact::FieldCount);
    EXPECT_EQ(Contact::extraFieldNumber(Contact::ExtraField10), 10);
    EXPECT_EQ(Contact::extraFieldNumber(Contact::Comments), 0);

    Contact contact;
    contact.set(QStringLiteral("Record_Number"), QStringLiteral("7"));
    EXPECT_TRUE(contact.isBlank());
    EXPECT_EQ(contact.value(QStringLiteral("Record_Number")), QString());
}

// A row read ahead fills its fields as a row read on its own does: outer
// blanks removed, a null as empty, the other fields left empty.
TEST(ContactReader, FromTheValuesOfARow) {
    const QVariant values[] = {QStringLiteral("  Smith "), QVariant(), QStringLiteral("Acme\t")};
    const Contact c = ContactReader::fromValues(
        {Contact::Surname, Contact::FirstName, Contact::CompanyName}, values);
    EXPECT_EQ(c[Contact::Surname], QStringLiteral("Smith"));
    EXPECT_EQ(c[Contact::FirstName], QString());
    EXPECT_EQ(c[Contact::CompanyName], QStringLiteral("Acme\t"));
    EXPECT_EQ(c[Contact::Title], QString());
}

} // namespace
} // namespace qb::test
