#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <utility>

namespace qb {

// One record as a vCard 4.0 (RFC 6350) in UTF-8, lines ended by CR LF and
// folded at 75 octets (never inside a character). `fields` holds the values
// of the record's columns ("Title", "First_Name" ... "Comments"); `captioned`
// the extra fields in use as caption and value. Written: FN (the full name,
// the company when there is none), N (surname; first name; the initials one
// letter a middle name; title), ORG, one ADR (the three address lines as the
// street's lines, suburb, state, postcode, country), TEL for telephone
// (home), fax, mobile (cell) and company telephone (work), NOTE (comments)
// and an X-QUILLBOX-FIELD ("caption;value") for each extra field holding a
// value. Empty values are left out; ReadVCards reads every field back.
QByteArray WriteVCard(const QHash<QString, QString>& fields,
                      const QList<std::pair<QString, QString>>& captioned);

// A text value escaped for a vCard: "\" "," ";" and line breaks (CR LF, CR
// or LF become "\n").
QString EscapeVCardText(const QString& text);

} // namespace qb
