#pragma once

#include "print/NameAddressFormat.h"

#include <QString>

namespace qb {

class AppState;

// The text of one record in a lookup reply: the name parts by "Name Format"
// (title, forename and initials each followed by a blank, then the surname)
// and a tab; the company and a tab when included and not empty; the first
// street line, and a tab before each further street line that is not empty;
// a tab and the town part of the layout (layout 1 "Marlow , Bucks , SL7 6JS",
// layout 2 with a tab after the suburb, layout 3 with tabs between all three)
// when it is not blank; a tab and the country when included, not empty and
// not the user's own (`home`). Trailing blanks are removed.
QString DdeLookupRecordText(const NameFormat& name, const AddressFormat& address,
                            const QString& home, const Contact& c);

// The lookup of the lookup service: every record whose surname or company
// name begins with `text` (letter case ignored; the text is taken literally,
// so an apostrophe, "*" or "%" stands for itself), in the order of the
// records in the file. The reply is the count, then for each record the
// escape character (27) and its text, then one escape character; with no
// match (or no open database) it is "[NO MATCHES]". The main recordset and
// the shown record are not touched. Settings are those in memory.
QString DdeLookup(AppState& state, const QString& text);

namespace lookuptext {
inline const QString NoMatches = QStringLiteral("[NO MATCHES]");
inline constexpr QChar Escape = QChar(27);
inline constexpr QChar Tab = QChar(9);
} // namespace lookuptext

} // namespace qb
