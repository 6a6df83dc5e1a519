/*
 * Reads the record number from the text after a list line's last tab, so "Smith", tab, " 42" gives
 * 42; no tab gives nothing, and no digits after it gives 0.
 */
#include "search/RecordListView.h"

namespace qb {

std::optional<int> ListLineRecordNumber(const QString& line) {
    const qsizetype tab = line.lastIndexOf(QLatin1Char('\t'));
    if (tab < 0)
        return std::nullopt;
    // Leading blanks count towards the 9 characters.
    const QString text = line.mid(tab + 1, 9);
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    // At most 9 digits: the value always fits an int.
    int value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace qb
