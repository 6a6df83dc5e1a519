#include "enhance/AddressRules.h"

#include <QChar>
#include <QList>

#include <cstddef>

namespace qb {

namespace {

// A text as Unicode code points, as QString::toUcs4 gives it.
using CodePoints = QList<uint>;

struct Replacement {
    const char* from;
    const char* to;
};

// Street types at the end of address line 1, tried in this order. The
// three-letter forms match also at the end of a longer word.
constexpr Replacement StreetTypes[] = {
    {" St", " Street"}, {" st", " street"},   {" ST", " STREET"},   {" Rd", " Road"},
    {" RD", " ROAD"},   {" rd", " road"},     {"Ave", "Avenue"},    {"AVE", "AVENUE"},
    {"ave", "avenue"},  {"Cls", "Close"},     {"CLS", "CLOSE"},     {"cls", "close"},
    {"Gve", "Grove"},   {"GVE", "GROVE"},     {"gve", "grove"},     {"Crt", "Court"},
    {"CRT", "COURT"},   {"crt", "court"},     {"Hwy", "Highway"},   {"HWY", "HIGHWAY"},
    {"hwy", "highway"}, {"Pde", "Parade"},    {"PDE", "PARADE"},    {"pde", "parade"},
    {" Cl", " Close"},  {" CL", " CLOSE"},    {" cl", " close"},    {" Gr", " Grove"},
    {" GR", " GROVE"},  {" gr", " grove"},    {"Crs", "Cresent"},   {"CRS", "CRESENT"},
    {"crs", "cresent"}, {" Pk", " Park"},     {" PK", " PARK"},     {" pk", " park"},
    {"Tce", "Terrace"}, {"TCE", "TERRACE"},   {"tce", "terrace"},   {" Pl", " Place"},
    {" PL", " PLACE"},  {" pl", " place"},    {"Plc", "Place"},     {"PLC", "PLACE"},
    {"plc", "place"},   {" Dr", " Drive"},    {" DR", " DRIVE"},    {" dr", " drive"},
    {"Drv", "Drive"},   {"DRV", "DRIVE"},     {"drv", "drive"},     {" Ct", " Court"},
    {" CT", " COURT"},  {" ct", " court"},    {" Wy", " Way"},      {" WY", " WAY"},
    {" wy", " way"},    {"Esp", "Esplanade"}, {"ESP", "ESPLANADE"}, {"esp", "esplanade"},
};

// Longer street types, looked at after the table whatever it did.
constexpr Replacement LongStreetTypes[] = {
    {" Cres", " Cresent"},
    {" CRES", " CRESENT"},
    {" Qdrnt", " Quadrant"},
    {" QDRNT", " QUADRANT"},
};

// Australian states written as the last word of the suburb: the three-letter
// forms are looked for before the two-letter ones.
constexpr const char* StateAbbreviations[] = {"VIC", "NSW", "QLD", "ACT", "TAS", "SA", "NT", "WA"};

// The state a spelled-out state name stands for, by its first two letters.
constexpr Replacement StateKeys[] = {
    {"VI", "VIC"}, {"QU", "QLD"}, {"QL", "QLD"}, {"SO", "SA"},  {"SA", "SA"},
    {"TA", "TAS"}, {"WA", "WA"},  {"WE", "WA"},  {"NO", "NT"},  {"NT", "NT"},
    {"NE", "NSW"}, {"NS", "NSW"}, {"AU", "ACT"}, {"AC", "ACT"},
};

// The full name of each state, which a state field must hold (or the start of
// it, see SpelledOutStateAbbreviation) before it is abbreviated.
constexpr Replacement StateNames[] = {
    {"VIC", "VICTORIA"},          {"NSW", "NEW SOUTH WALES"},
    {"QLD", "QUEENSLAND"},        {"ACT", "AUSTRALIAN CAPITAL TERRITORY"},
    {"TAS", "TASMANIA"},          {"SA", "SOUTH AUSTRALIA"},
    {"NT", "NORTHERN TERRITORY"}, {"WA", "WESTERN AUSTRALIA"},
};

// The enhancement keeps 17 characters of a state; a longer state name cut to
// that length (or to the field's 20) is still recognised.
constexpr int ShortestCutStateName = 17;

const char32_t Separators[] = {U'-', U' ', U'/', U'(', U'{', U'[', U'\'', U')', U']', U'}'};

bool isSeparator(char32_t c) {
    for (char32_t s : Separators) {
        if (c == s)
            return true;
    }
    return false;
}

uint upper(uint c) {
    return QChar::toUpper(char32_t(c));
}
uint lower(uint c) {
    return QChar::toLower(char32_t(c));
}

QString fromCodePoints(const CodePoints& codePoints) {
    QString text;
    text.reserve(codePoints.size());
    for (uint c : codePoints) {
        if (QChar::requiresSurrogates(c)) {
            text.append(QChar(QChar::highSurrogate(c)));
            text.append(QChar(QChar::lowSurrogate(c)));
        } else {
            text.append(QChar(char16_t(c)));
        }
    }
    return text;
}

// Replaces the first occurrence of `from` in `text`, if any.
void replaceFirst(QString& text, const QString& from, const QString& to) {
    const qsizetype at = text.indexOf(from);
    if (at >= 0)
        text.replace(at, from.size(), to);
}

// Replaces the end of `text` by the first row of `table` whose first column it
// ends with; true when a row matched.
template <std::size_t N> bool replaceEnding(QString& text, const Replacement (&table)[N]) {
    for (const Replacement& row : table) {
        const QString from = QString::fromLatin1(row.from);
        if (text.endsWith(from)) {
            text.chop(from.size());
            text += QString::fromLatin1(row.to);
            return true;
        }
    }
    return false;
}

// The state of Australia whose postcodes begin with the postcode's first
// character, or "" when there is none.
QString StateForPostcode(const QString& postcode) {
    if (postcode.isEmpty())
        return {};
    switch (postcode.at(0).unicode()) {
    case u'2':
        return postcode.size() > 1 && postcode.at(1) == u'6' ? QStringLiteral("ACT")
                                                             : QStringLiteral("NSW");
    case u'3':
        return QStringLiteral("VIC");
    case u'4':
        return QStringLiteral("QLD");
    case u'5':
        return QStringLiteral("SA");
    case u'6':
        return QStringLiteral("WA");
    case u'7':
        return QStringLiteral("TAS");
    case u'0':
        return QStringLiteral("NT");
    default:
        return {};
    }
}

// The abbreviation of a state field that spells out an Australian state
// ("VICTORIA" gives "VIC"), or "" when the field holds anything else. The
// first two letters choose the state; the whole field must then be that
// state's name, so "NEVADA" or "WELLINGTON" are left alone.
QString SpelledOutStateAbbreviation(const QString& state) {
    const QString key = state.left(2);
    for (const Replacement& row : StateKeys) {
        if (key != QLatin1String(row.from))
            continue;
        for (const Replacement& name : StateNames) {
            if (QLatin1String(name.from) != QLatin1String(row.to))
                continue;
            const QString full = QString::fromLatin1(name.to);
            const bool whole = state == full;
            const bool cut = state.size() >= ShortestCutStateName && full.startsWith(state);
            return whole || cut ? QString::fromLatin1(row.to) : QString();
        }
    }
    return {};
}

// A suburb ending in a state abbreviation loses it where the state field then
// holds that state: the field is empty and receives it, or already holds it.
void MoveStateFromSuburb(AddressFields& f) {
    const QString padded = QLatin1Char(' ') + f.Suburb + QLatin1Char(' ');
    for (const char* abbreviation : StateAbbreviations) {
        const QString state = QString::fromLatin1(abbreviation);
        const QString word = QLatin1Char(' ') + state + QLatin1Char(' ');
        if (!padded.endsWith(word))
            continue;
        if (f.State.isEmpty() || f.State == state) {
            f.State = state;
            f.Suburb = padded.left(padded.size() - word.size()).trimmed();
        }
        return;
    }
}

} // namespace

QString UpperCase(const QString& text) {
    CodePoints cps = text.toUcs4();
    for (uint& c : cps)
        c = upper(c);
    return fromCodePoints(cps);
}

QString CapitaliseWords(const QString& text) {
    CodePoints cps = text.toUcs4();
    // The first character is never taken as a separator: "(rear)" keeps its r.
    for (qsizetype i = 0; i < cps.size(); ++i) {
        const bool capital = i == 0 || (i >= 2 && isSeparator(cps[i - 1]));
        cps[i] = capital ? upper(cps[i]) : lower(cps[i]);
    }
    return fromCodePoints(cps);
}

QString CapitaliseCompanyName(const QString& text) {
    CodePoints cps = CapitaliseWords(text).toUcs4();
    cps.append(U' ');

    // A two-letter word before the first " & " is upper-cased (not a word that
    // starts the text).
    for (qsizetype at = 0; at + 2 < cps.size(); ++at) {
        if (cps[at] == U' ' && cps[at + 1] == U'&' && cps[at + 2] == U' ') {
            if (at >= 3 && cps[at - 3] == U' ')
                cps[at - 1] = upper(cps[at - 1]);
            break;
        }
    }

    cps = fromCodePoints(cps).trimmed().toUcs4();

    // One letter after the first apostrophe that ends a word is lower-cased.
    const qsizetype apostrophe = cps.indexOf(U'\'');
    if (apostrophe >= 0 && apostrophe + 1 < cps.size()) {
        const qsizetype after = apostrophe + 1;
        const bool last = after == cps.size() - 1;
        if (last || cps[after + 1] == U' ')
            cps[after] = lower(cps[after]);
    }
    return fromCodePoints(cps);
}

AddressFields ApplyAddressRules(AddressFields f, const QString& homeCountry) {
    const bool homeUk = homeCountry == QLatin1String("UK");
    const bool homeAust = homeCountry == QLatin1String("AUST");

    // A United Kingdom postcode without a country is in the United Kingdom.
    if (homeUk) {
        f.Postcode = UpperCase(f.Postcode);
        if (IsUkPostcode(f.Postcode) && f.Country.isEmpty())
            f.Country = QStringLiteral("United Kingdom");
    }

    // Street types.
    replaceEnding(f.Address_Line_1, StreetTypes);
    replaceEnding(f.Address_Line_1, LongStreetTypes);

    // Post-office boxes.
    if (f.Address_Line_1.startsWith(QLatin1String("Po ")))
        f.Address_Line_1.replace(0, 3, QStringLiteral("PO "));
    else if (f.Address_Line_1.startsWith(QLatin1String("P O ")))
        f.Address_Line_1.replace(0, 4, QStringLiteral("PO "));
    else if (f.Address_Line_1.startsWith(QLatin1String("Gpo ")))
        f.Address_Line_1.replace(0, 4, QStringLiteral("GPO "));

    // Australian state and country by postcode.
    if (homeAust) {
        const QString state = StateForPostcode(f.Postcode);
        if (!state.isEmpty()) {
            f.State = state;
            f.Country = QStringLiteral("AUSTRALIA");
        }
    }

    // Suburb clean-up.
    QString suburb = QLatin1Char(' ') + f.Suburb + QLatin1Char(' ');
    replaceFirst(suburb, QStringLiteral(" NTH "), QStringLiteral(" NORTH "));
    replaceFirst(suburb, QStringLiteral(" STH "), QStringLiteral(" SOUTH "));
    replaceFirst(suburb, QStringLiteral(","), QStringLiteral(" "));
    replaceFirst(suburb, QStringLiteral("."), QStringLiteral(" "));
    f.Suburb = suburb.trimmed();

    // Australian states spelled out in the state field or written at the end
    // of the suburb.
    if (homeAust) {
        const QString abbreviation = SpelledOutStateAbbreviation(f.State);
        if (!abbreviation.isEmpty())
            f.State = abbreviation;
        MoveStateFromSuburb(f);
    }

    // Names of the United Kingdom.
    if (f.Country == QLatin1String("UK") || f.Country == QLatin1String("GB") ||
        f.Country == QLatin1String("GREAT BRITAIN") || f.Country == QLatin1String("BRITAIN") ||
        f.Country.startsWith(QLatin1String("ENGL")))
        f.Country = QStringLiteral("UNITED KINGDOM");

    return f;
}

} // namespace qb
