/*
 * Holds the fixed table that ties a record box to its column and length limit, finds rows of it by
 * name, and copies a whole contact to or from a card. A row's position is the index used
 * throughout: setText, Contact::at and the Contact::Field values all count in this order. Moving a
 * row therefore means moving the matching Field value too, or values would land in the wrong
 * columns.
 */
#include "data/Card.h"

#include "engine/ColumnList.h"

namespace qb {

const std::array<CardField, CardFieldCount>& cardFields() {
    static const std::array<CardField, CardFieldCount> fields{{
        {"Title", "Text2", 10},
        {"First_Name", "Text3", 20},
        {"Surname", "Text4", 30},
        {"Initials", "Text5", 5},
        {"Address_Line_1", "Text6", 30},
        {"Address_Line_2", "Text7", 30},
        {"Address_Line_3", "Text8", 30},
        {"Suburb", "Text9", 20},
        {"State", "Text10", 20},
        {"Postcode", "Text11", 20},
        {"Country", "Text12", 20},
        {"Telephone", "Text13", 20},
        {"Fax", "Text14", 20},
        {"Mobile_Telephone", "Text15", 20},
        {"Company_Telephone", "Text16", 20},
        {"Company_Name", "Text17", 50},
        {"Comments", "Text18", 0},
        {"Extra_Field_1", "Text23", 0},
        {"Extra_Field_2", "Text24", 0},
        {"Extra_Field_3", "Text25", 0},
        {"Extra_Field_4", "Text26", 0},
        {"Extra_Field_5", "Text27", 0},
        {"Extra_Field_6", "Text28", 0},
        {"Extra_Field_7", "Text29", 0},
        {"Extra_Field_8", "Text30", 0},
        {"Extra_Field_9", "Text31", 0},
        {"Extra_Field_10", "Text32", 0},
    }};
    return fields;
}

QString cardColumns() {
    return columnList(cardFields(), [](const CardField& f) { return f.column; });
}

// Box names must match in exact letter case, while column names below match in any.
int cardIndexOfBox(const QString& box) {
    const auto& f = cardFields();
    for (int i = 0; i < CardFieldCount; ++i)
        if (box == QLatin1String(f[i].box))
            return i;
    return -1;
}

int cardIndexOfColumn(const QString& column) {
    const auto& f = cardFields();
    for (int i = 0; i < CardFieldCount; ++i)
        if (column.compare(QLatin1String(f[i].column), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Contact Card::contact() const {
    Contact c;
    for (int i = 0; i < CardFieldCount; ++i)
        c.setAt(i, text(i));
    return c;
}

// Label22 is left alone, so the number of the shown record has to be set separately.
void Card::show(const Contact& contact) {
    for (int i = 0; i < CardFieldCount; ++i)
        setText(i, contact.at(i));
}

void Card::clear() {
    // The label is emptied before the boxes, so code that reacts to a box change already finds the
    // card marked as a new record.
    setLabel22(QString());
    for (int i = 0; i < CardFieldCount; ++i)
        setText(i, QString());
}

} // namespace qb
