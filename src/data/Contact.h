#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace qb {

// One contact: the texts of the record's 27 data columns (name, address,
// telephones, company, comments and the ten extra fields), all empty at
// first. The card shows one, imports gather one, exports and printouts
// write one. The fields are named by Contact::Field in the card's column
// order (cardFields()), which holds their column names.
class Contact {
public:
    enum Field : int {
        Title,
        FirstName,
        Surname,
        Initials,
        AddressLine1,
        AddressLine2,
        AddressLine3,
        Suburb,
        State,
        Postcode,
        Country,
        Telephone,
        Fax,
        MobileTelephone,
        CompanyTelephone,
        CompanyName,
        Comments,
        ExtraField1,
        ExtraField2,
        ExtraField3,
        ExtraField4,
        ExtraField5,
        ExtraField6,
        ExtraField7,
        ExtraField8,
        ExtraField9,
        ExtraField10,
    };
    static constexpr int FieldCount = 27;
    static constexpr int ExtraFieldCount = 10;

    // The Records column of a field ("Surname", "Extra_Field_3").
    static QString column(Field field);
    // The columns of `fields`, in their order.
    static QStringList columns(const QList<Field>& fields);
    // Every field, in the card's order.
    static const QList<Field>& allFields();
    // Extra field n (1 ... 10).
    static Field extraField(int n) { return Field(ExtraField1 + n - 1); }
    // The extra field's number (1 ... 10) of a field, 0 for the others.
    static int extraFieldNumber(Field field) {
        return field >= ExtraField1 ? field - ExtraField1 + 1 : 0;
    }

    // Every value, in field order.
    const std::array<QString, FieldCount>& values() const { return values_; }

    const QString& operator[](Field field) const { return values_.at(field); }
    QString& operator[](Field field) { return values_.at(field); }
    const QString& at(int index) const { return values_.at(index); }
    void setAt(int index, const QString& value) { values_.at(index) = value; }

    // By column name in any letter case: a name that is no data column reads
    // as empty and is not set.
    QString value(const QString& column) const;
    void set(const QString& column, const QString& value);

    // The full name: the title, first name and surname that are not blank,
    // trimmed and joined by single blanks; the company name when all three
    // are blank.
    QString fullName() const;

    // Whether every value is empty or blanks only.
    bool isBlank() const;
    void clearValues();

    bool operator==(const Contact&) const = default;

private:
    std::array<QString, FieldCount> values_;
};

} // namespace qb
