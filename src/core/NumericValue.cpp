#include "core/NumericValue.h"

namespace qb {

double numericValue(const QString& text) {
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    QString number;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        number += text[i++];
    bool point = false;
    bool digits = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            number += c;
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            // A second point ends the number: "-1 2.5.3" collects "-12.5".
            number += c;
            point = true;
        } else if (c == QLatin1Char(' ')) {
            continue; // blanks inside a number are skipped
        } else {
            break;
        }
    }
    // A lone sign or point also ends here.
    if (!digits)
        return 0;
    return number.toDouble();
}

} // namespace qb
