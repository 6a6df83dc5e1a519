/*
 * Takes a full name apart from both ends: the surname is cut off first, then the first word is
 * tried as a title, and what is left supplies the first name. Upper-casing serves the title test
 * alone.
 */
#include "import/SplitFullName.h"

#include "data/RecordOperations.h"
#include "engine/TrimBlanks.h"

namespace qb {

namespace {

QString trim(const QString& text) {
    return trimBlanks(text);
}

// The title a first word stands for, judged by its first three characters
// (trimmed); empty when it is no title.
QString titleOf(const QString& upperWord) {
    // The match is exact after the cut: "MRS." becomes "MRS" and matches, while "MR." keeps its
    // dot and does not.
    const QString start = trim(upperWord.left(3));
    if (start == QLatin1String("MR"))
        return QStringLiteral("Mr");
    if (start == QLatin1String("MRS"))
        return QStringLiteral("Mrs");
    if (start == QLatin1String("MIS"))
        return QStringLiteral("Miss");
    if (start == QLatin1String("MS"))
        return QStringLiteral("Ms");
    if (start == QLatin1String("DR") || start == QLatin1String("DOC"))
        return QStringLiteral("Dr");
    if (start == QLatin1String("REV"))
        return QStringLiteral("Rev");
    if (start == QLatin1String("SIR"))
        return QStringLiteral("Sir");
    return QString();
}

} // namespace

FullNameParts SplitFullName(const QString& fullName) {
    FullNameParts parts;
    QString rest = trim(fullName);

    const qsizetype lastBlank = rest.lastIndexOf(QLatin1Char(' '));
    // A single word skips this and goes on to the title test, so "Smith" ends up as the first
    // name.
    if (lastBlank >= 0) {
        parts.surname = rest.mid(lastBlank + 1);
        rest = rest.left(lastBlank);
    }

    const qsizetype firstBlank = rest.indexOf(QLatin1Char(' '));
    const QString firstWord = firstBlank >= 0 ? rest.left(firstBlank) : rest;
    const QString remainder = firstBlank >= 0 ? rest.mid(firstBlank + 1) : QString();

    parts.title = titleOf(firstWord.toUpper());
    if (parts.title.isEmpty())
        parts.firstName = firstWord;
    // With nothing in between, a title leaves the first name empty: "Mr Smith" gives Mr / "" /
    // Smith.
    if (!remainder.isEmpty())
        parts.firstName = remainder;

    parts.title = trim(parts.title);
    // Doubled blanks leave some behind: "Mr  John Smith" has " John" as its remainder.
    parts.firstName = trim(parts.firstName);
    parts.surname = trim(parts.surname);
    return parts;
}

} // namespace qb
