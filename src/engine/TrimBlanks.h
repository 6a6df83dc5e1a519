#pragma once

#include <QString>

namespace qb {

// The text without the blanks (spaces only, not tabs) at either end, as the
// program's text boxes and stored values are trimmed. Never a null string:
// an empty text is bound as '' and not as NULL.
inline QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    if (begin == end)
        return QStringLiteral("");
    return (begin == 0 && end == text.size()) ? text : text.mid(begin, end - begin);
}

} // namespace qb
