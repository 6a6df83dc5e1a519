/*
 * Tests text against simple position patterns and builds the postcode test on them. A postcode is
 * split at its first space, and each half is matched on its own.
 */
#include "data/PostcodePatterns.h"

#include <QList>

namespace qb {

bool MatchesPattern(const QString& text, const QString& pattern) {
    const QList<uint> cps = text.toUcs4();
    const QList<uint> pat = pattern.toUcs4();
    for (qsizetype i = 0; i < pat.size(); ++i) {
        // The space standing in for a missing character fails both "X" and "9", so a text too
        // short for those positions is refused.
        const uint c = i < cps.size() ? cps[i] : uint(U' ');
        switch (pat[i]) {
        case U'X':
            if (c < 65 || c > 122)
                return false;
            break;
        case U'9':
            if (c < U'0' || c > U'9')
                return false;
            break;
        default:
            if (c != pat[i])
                return false;
        }
    }
    return true;
}

bool IsUkPostcode(const QString& postcode) {
    const qsizetype space = postcode.indexOf(QLatin1Char(' '));
    const QString outward = space >= 0 ? postcode.left(space) : QString();
    // Trimming allows for extra spaces: "A1  2BC" splits into "A1" and " 2BC", which becomes
    // "2BC".
    const QString inward = (space >= 0 ? postcode.mid(space + 1) : postcode).trimmed();

    static const char* const OutwardPatterns[] = {"XX9", "X99", "XX99", "XX9X", "X9", "X9X"};
    bool outwardOk = false;
    for (const char* pattern : OutwardPatterns) {
        if (MatchesPattern(outward, QString::fromLatin1(pattern))) {
            outwardOk = true;
            break;
        }
    }
    const bool inwardOk = inward.isEmpty() || MatchesPattern(inward, QStringLiteral("9XX"));
    return outwardOk && inwardOk;
}

} // namespace qb
