#include "data/ListLineText.h"

#include <algorithm>

namespace qb {

namespace {

constexpr int NarrowTwips = 2100;
constexpr int WideTwips = 2450;
// More blanks than any column of a list could take: the padding stops here
// even when a measuring rule gives blanks no width.
constexpr qsizetype MaxPadding = 4096;

// Keeps a surrogate pair whole when a text is cut after `length` units.
qsizetype wholeCharacters(const QString& text, qsizetype length) {
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate())
        return length - 1;
    return length;
}

} // namespace

QString FitColumnText(const QString& text, const TextWidthFn& width) {
    const int textWidth = width(text);
    if (textWidth > NarrowTwips) {
        if (textWidth <= WideTwips)
            return text;
        // The longest shorter prefix at most WideTwips wide: the empty one
        // always is, the whole text is not.
        qsizetype fits = 0;
        qsizetype tooWide = text.size();
        while (tooWide - fits > 1) {
            const qsizetype mid = fits + (tooWide - fits) / 2;
            if (width(text.left(mid)) <= WideTwips)
                fits = mid;
            else
                tooWide = mid;
        }
        return text.left(wholeCharacters(text, fits));
    }

    // The most blanks n for which the text plus n blanks is narrower than
    // NarrowTwips, counting up from none as long as one more blank fits.
    // One buffer for every trial: the text and as many blanks as tried.
    QString padded;
    padded.reserve(text.size() + 64);
    padded.append(text);
    auto fitsWith = [&](qsizetype blanks) {
        padded.resize(text.size() + blanks, QLatin1Char(' '));
        return width(padded) < NarrowTwips;
    };
    if (!fitsWith(1))
        return text;
    // Blanks are as wide as each other: the count the widths suggest is
    // nearly always the answer, which two trials confirm.
    const int blankWidth = width(QStringLiteral(" "));
    if (blankWidth > 0) {
        const qsizetype guess =
            std::clamp<qsizetype>((NarrowTwips - 1 - textWidth) / blankWidth, 1, MaxPadding - 1);
        if (fitsWith(guess) && !fitsWith(guess + 1)) {
            padded.resize(text.size() + guess, QLatin1Char(' '));
            return padded;
        }
    }
    qsizetype fits = 1;
    qsizetype tooWide = 2;
    while (fitsWith(tooWide)) {
        fits = tooWide;
        if (tooWide >= MaxPadding)
            return text + QString(MaxPadding, QLatin1Char(' '));
        tooWide = std::min(tooWide * 2, MaxPadding);
    }
    while (tooWide - fits > 1) {
        const qsizetype mid = fits + (tooWide - fits) / 2;
        if (fitsWith(mid))
            fits = mid;
        else
            tooWide = mid;
    }
    padded.resize(text.size() + fits, QLatin1Char(' '));
    return padded;
}

std::optional<int> ListLineRecordNumber(const QString& line) {
    const qsizetype tab = line.lastIndexOf(QLatin1Char('\t'));
    if (tab < 0)
        return std::nullopt;
    return ListLineNumberField(QStringView(line).mid(tab + 1));
}

int ListLineNumberField(QStringView field) {
    const QStringView text = field.left(9);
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
