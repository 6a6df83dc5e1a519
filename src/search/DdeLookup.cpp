/*
 * A name prefix is looked up here and all matches are returned as one string. DdeLookup() walks a
 * recordset opened for this search alone, has DdeLookupRecordText() lay out each contact, and
 * joins the texts with escape characters. The count leads the reply but is known only after the
 * walk, so the texts are gathered separately first. Engine errors do not reach the caller; apart
 * from a deleted row, which is skipped, they turn the whole reply into the no-match text.
 */
#include "search/DdeLookup.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/ContactReader.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"
#include "search/FindMatchingRecords.h"

namespace qb {

using lookuptext::Escape;
using lookuptext::Tab;

namespace {

// Rows read from the file in one go while the matches are walked.
constexpr int ReadAheadRows = 256;

} // namespace

QString DdeLookupRecordText(const NameFormat& name, const AddressFormat& address,
                            const QString& home, const Contact& c) {
    QString out;
    // The name.
    const QString& title = c[Contact::Title];
    const QString& firstName = c[Contact::FirstName];
    const QString& initials = c[Contact::Initials];
    const QString& surname = c[Contact::Surname];
    const QString& company = c[Contact::CompanyName];
    if (name.title && !title.isEmpty())
        out += title + QLatin1Char(' ');
    if (name.forename && !firstName.isEmpty())
        out += firstName + QLatin1Char(' ');
    if (name.initials && !initials.isEmpty())
        out += initials + QLatin1Char(' ');
    if (name.surname && !surname.isEmpty())
        out += surname;
    // This tab is written even when the name is empty, so the first part of the text is the name
    // in every reply. A missing company, in contrast, leaves no tab behind.
    out += Tab;
    // The company.
    if (address.company && !company.isEmpty())
        out += company + Tab;
    // The street lines.
    out += c[Contact::AddressLine1];
    for (const Contact::Field line : {Contact::AddressLine2, Contact::AddressLine3}) {
        if (!c[line].isEmpty())
            out += Tab + c[line];
    }
    // The town part.
    const int layout = address.layoutNumber();
    // Layout number 0 leaves out the town part.
    if (layout != 0) {
        const QString& suburb = c[Contact::Suburb];
        const QString& state = c[Contact::State];
        const QString& postcode = c[Contact::Postcode];
        QString town;
        if (!suburb.isEmpty())
            town += suburb + QLatin1Char(' ');
        if (!state.isEmpty()) {
            // A separator goes in only when something stands before it, so a missing suburb gives
            // no leading comma or tab. Without a state, layout 2 gives "Marlow , SL7 6JS", and
            // layout 3 puts a tab in place of the comma.
            if (!town.isEmpty())
                town += layout == 1 ? QStringLiteral(", ") : QString(Tab);
            town += state + QLatin1Char(' ');
        }
        if (!postcode.isEmpty()) {
            if (!town.isEmpty())
                town += layout == 3 ? QString(Tab) : QStringLiteral(", ");
            town += postcode;
        }
        if (!town.trimmed().isEmpty())
            out += Tab + town;
    }
    // The country.
    const QString& country = c[Contact::Country];
    if (address.country && !country.isEmpty() && !IsHomeCountry(home, country))
        out += Tab + country;
    // No trailing blanks.
    qsizetype end = out.size();
    // Only blanks are cut, not tabs: a record with nothing but a surname still ends with the tab
    // after it.
    while (end > 0 && out.at(end - 1) == QLatin1Char(' '))
        --end;
    out.truncate(end);
    return out;
}

QString DdeLookup(AppState& state, const QString& text) {
    const NameFormat name = NameFormat::parse(state.settings.NameFormat);
    const AddressFormat address = AddressFormat::parse(state.settings.AddressFormat);
    const QString home = state.settings.Country;
    Hourglass wait;
    if (!state.db)
        return lookuptext::NoMatches;
    try {
        // The text is bound, never part of the SQL: a search for O'Neil
        // works, and the pattern characters in it stand for themselves.
        const QString pattern = EscapeLikePattern(text) + QLatin1Char('*');
        auto rs = state.db->OpenRecordset(
            QStringLiteral("SELECT * FROM Records WHERE Surname LIKE ? OR Company_Name LIKE ?"),
            {pattern, pattern});
        rs->setReadAhead(ReadAheadRows);
        const ContactReader reader(*rs, NameAndAddressFields());
        QString blocks;
        int count = 0;
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            Contact c;
            try {
                c = reader.read();
            } catch (const EngineError& e) {
                // The deleted row is neither listed nor counted. Any other error goes on to the
                // outer handler, and the texts gathered so far are discarded.
                if (e.number() == err::RecordDeleted)
                    continue; // deleted by another user since the set was read
                throw;
            }
            blocks += Escape + DdeLookupRecordText(name, address, home, c);
            ++count;
        }
        if (count == 0)
            return lookuptext::NoMatches;
        // Two matches give "2", escape, first text, escape, second text, escape.
        return QString::number(count) + blocks + Escape;
    } catch (const EngineError&) {
        // A lookup never ends the program; a failed one finds nothing.
        return lookuptext::NoMatches;
    }
}

} // namespace qb
