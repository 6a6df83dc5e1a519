#pragma once

#include <QString>
#include <QStringList>

namespace qb {

struct HeaderRow;

// The mapping proposed for a comma separated file with a heading row: for
// each heading, in file order, the caption of the delimited import's field
// list it fills (by the country setting), or "{Discard Field}".
//
// Headings are compared ignoring letter case, blanks and punctuation
// (CaptionKey). A heading that is one of those captions (what this program's
// CSV export writes, extra fields' captions included) takes it, an exactly
// equal one first. Then the headings that the usual address books in English
// write (Google Contacts old and new, Outlook, Apple, Thunderbird, Roundcube)
// are matched: names, company, notes, telephones, the e-mail field when the
// database has one (EmailFieldColumn), and one address - of the address
// groups (business or work, home, Google's "Address 1", one without a kind:
// "Street", "City", "Postal Code" ..., Outlook's other) the one whose first
// heading still unmatched comes first in the file. Google's numbered
// telephones ("Phone 1 - Value") are placed by the type the first record
// gives them ("Mobile", "Work Fax" ...). A whole name ("Name", "Display
// Name") is proposed only when neither first name nor surname is. Each
// caption is proposed once.
QStringList ProposeCsvCaptions(const QStringList& headings, const QStringList& firstRow,
                               const QString& country, const HeaderRow& header);

} // namespace qb
