#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace qb {

// One contact read from a vCard, as the values of the record's columns
// ("Title", "First_Name", "Surname", "Initials", "Address_Line_1" ...,
// "Suburb", "State", "Postcode", "Country", "Telephone", "Fax",
// "Mobile_Telephone", "Company_Name", "Company_Telephone", "Comments").
// What has no box of its own (further e-mail addresses, telephones and
// addresses, birthday, web addresses, job title ...) is added to "Comments"
// as labelled lines after the card's note.
struct VCardContact {
    QHash<QString, QString> fields;
    // Values this program wrote under a field caption of its own
    // ("X-QUILLBOX-FIELD:Member No;1234") and the card's first e-mail address
    // under EmailCaption: caption and value, in card order.
    QList<std::pair<QString, QString>> captionedFields;
    int line = 0; // the line of its BEGIN:VCARD
};

struct VCardReadResult {
    QList<VCardContact> contacts;
    // One text per card that could not be read, naming the file and the
    // line: "contacts.vcf, line 12: the card has no END:VCARD".
    QStringList problems;
};

// Reads every card of a vCard file (versions 2.1, 3.0 and 4.0): folded
// lines, quoted-printable values with soft line breaks, CHARSET parameters,
// escapes, grouped properties ("item1.ADR"), TYPE parameters in their
// several spellings, UTF-8 with or without a byte-order mark (text that is
// not UTF-8 is read as Windows-1252), CR LF, LF or CR line ends. A malformed
// card is left out and named in `problems`; the cards around it are read.
VCardReadResult ReadVCards(const QByteArray& data, const QString& fileName);

} // namespace qb
