#pragma once

#include <QString>
#include <QStringList>

namespace qb {

struct HeaderRow;

// The fields the export offers and what each writes. (Kept with the export
// until the shared caption-to-column layer takes it over.)

// The field list of the export window: the name fields, "Fullname", the
// street lines, the three captions of the country setting ("City", "State",
// "Zipcode" for "USA"; "Town", "County", "Postcode" for "UK"; "Suburb",
// "State", "Postcode" otherwise), "Country", the telephones, the company, and
// the captions of the extra fields in use in field order. No comments.
QStringList ExportFieldCaptions(const QString& country, const HeaderRow& header);

// What a layout caption writes and its width in a fixed-length file.
struct ExportField {
    enum class Kind { None, Column, Fullname };
    Kind kind = Kind::None;
    QString column; // for Column
    int width = 0;
};

// "Fullname" composes the name (width 40); an extra field's caption (the first
// of the ten that equals it) writes its Extra_Field_n with its defined length;
// "City" and "Zipcode" under "USA" and "Town" and "County" under "UK" write
// Suburb, Postcode and State; any other caption writes the column named by it
// with blanks made "_", with that column's defined width. A caption that names
// no column writes nothing.
ExportField ExportFieldFor(const QString& caption, const QString& country, const HeaderRow& header);

} // namespace qb
