/*
 * Cuts imported text into lines and lines into fields, and builds and reads back the entries that
 * describe a column layout. Delimited entries look like "Field 03 - Name"; fixed-width ones hold
 * position, caption and width parted by tabs. The functions share no state, but the ones that read
 * entries depend on the exact form the builders give them.
 */
#include "import/TextFieldCutting.h"

#include "data/RecordOperations.h"
#include "engine/TrimBlanks.h"

namespace qb {

// Returns the first field and shortens the caller's line to what follows it: "a,b" gives "a" and
// leaves "b". Without a further delimiter the whole line is the field and the line becomes empty.
QString CutDelimitedField(QString& line, const QString& fieldDelimiter,
                          const QString& textDelimiter) {
    const qsizetype at = fieldDelimiter.isEmpty() ? 0 : line.indexOf(fieldDelimiter);
    const QString raw = at < 0 ? line : line.left(at);
    // Cut in place: a long line is not copied for each of its fields.
    if (at < 0)
        line = QString();
    else
        line.remove(0, at + 1);

    QString field = raw;
    if (textDelimiter.size() == 1 && !field.isEmpty()) {
        const QChar quote = textDelimiter.at(0);
        const bool begins = field.startsWith(quote);
        const bool ends = field.endsWith(quote);
        // A lone quote both begins and ends the field, so it gives an empty text just as a pair
        // does.
        if (begins && ends)
            field = field.size() <= 2 ? QString() : field.mid(1, field.size() - 2);
        else if (begins)
            field.remove(0, 1);
        else if (ends)
            field.chop(1);
    }
    return field;
}

QStringList SplitTextLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        // CR LF counts as one break; otherwise "a\r\nb" would give an empty line between the two.
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A break at the very end adds no empty line: "a\n" gives one line, "a\n\n" two.
    if (start < size)
        lines << text.mid(start);
    return lines;
}

QString DelimitedLayoutEntry(int position, const QString& caption) {
    return QStringLiteral("Field %1 - ").arg(position, 2, 10, QLatin1Char('0')) + caption;
}

QString DelimitedLayoutCaption(const QString& entry) {
    // The first dash is the separator, so dashes in the caption survive: "Field 03 - E-mail" gives
    // "E-mail".
    const qsizetype dash = entry.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : trimBlanks(entry.mid(dash + 1));
}

// Replaces the first eight characters, the length of "Field 03", and keeps the separator and
// caption; the old entry must therefore have a two-digit number.
QString RenumberedLayoutEntry(const QString& entry, int position) {
    return QStringLiteral("Field %1").arg(position, 2, 10, QLatin1Char('0')) + entry.mid(8);
}

QString FixedLayoutEntry(int position, const QString& caption, const QString& width) {
    return QString::number(position) + QLatin1Char('\t') + caption + QLatin1Char('\t') + width;
}

// Parts that are missing stay empty, and tabs after the second remain in the third part.
TabFields SplitTabFields(const QString& entry) {
    TabFields parts;
    const qsizetype first = entry.indexOf(QLatin1Char('\t'));
    if (first < 0) {
        parts.first = entry;
        return parts;
    }
    parts.first = entry.left(first);
    const qsizetype second = entry.indexOf(QLatin1Char('\t'), first + 1);
    if (second < 0) {
        parts.second = entry.mid(first + 1);
        return parts;
    }
    parts.second = entry.mid(first + 1, second - first - 1);
    parts.third = entry.mid(second + 1);
    return parts;
}

// Reads as far as the digits go: " -7x" gives -7, and text without a leading number gives 0.
int LeadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the ASCII limit.
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > 1000000000)
            break;
    }
    return int(negative ? -value : value);
}

} // namespace qb
