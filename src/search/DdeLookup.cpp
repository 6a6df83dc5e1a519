#include "search/DdeLookup.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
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
                            const QString& home, const ContactText& c) {
    QString out;
    // The name.
    if (name.title && !c.title.isEmpty())
        out += c.title + QLatin1Char(' ');
    if (name.forename && !c.firstName.isEmpty())
        out += c.firstName + QLatin1Char(' ');
    if (name.initials && !c.initials.isEmpty())
        out += c.initials + QLatin1Char(' ');
    if (name.surname && !c.surname.isEmpty())
        out += c.surname;
    out += Tab;
    // The company.
    if (address.company && !c.company.isEmpty())
        out += c.company + Tab;
    // The street lines.
    out += c.address1;
    for (const QString* line : {&c.address2, &c.address3}) {
        if (!line->isEmpty())
            out += Tab + *line;
    }
    // The town part.
    const int layout = address.layoutNumber();
    if (layout != 0) {
        QString town;
        if (!c.suburb.isEmpty())
            town += c.suburb + QLatin1Char(' ');
        if (!c.state.isEmpty()) {
            if (!town.isEmpty())
                town += layout == 1 ? QStringLiteral(", ") : QString(Tab);
            town += c.state + QLatin1Char(' ');
        }
        if (!c.postcode.isEmpty()) {
            if (!town.isEmpty())
                town += layout == 3 ? QString(Tab) : QStringLiteral(", ");
            town += c.postcode;
        }
        if (!town.trimmed().isEmpty())
            out += Tab + town;
    }
    // The country.
    if (address.country && !c.country.isEmpty() && !IsHomeCountry(home, c.country))
        out += Tab + c.country;
    // No trailing blanks.
    qsizetype end = out.size();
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
        QString blocks;
        int count = 0;
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            ContactText c;
            try {
                c = ContactText::fromRecordset(*rs);
            } catch (const EngineError& e) {
                if (e.number() == err::RecordDeleted)
                    continue; // deleted by another user since the set was read
                throw;
            }
            blocks += Escape + DdeLookupRecordText(name, address, home, c);
            ++count;
        }
        if (count == 0)
            return lookuptext::NoMatches;
        return QString::number(count) + blocks + Escape;
    } catch (const EngineError&) {
        // A lookup never ends the program; a failed one finds nothing.
        return lookuptext::NoMatches;
    }
}

} // namespace qb
