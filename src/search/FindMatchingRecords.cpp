#include "search/FindMatchingRecords.h"
#include "data/engine/TrimBlanks.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/RecordOperations.h"
#include "data/engine/EngineError.h"
#include "data/engine/Recordset.h"
#include "data/engine/TextCollation.h"

#include <optional>

namespace qb {

namespace {

constexpr int NarrowTwips = 2100;
constexpr int WideTwips = 2450;
// More blanks than any column of a list could take: the padding stops here
// even when a measuring rule gives blanks no width.
constexpr qsizetype MaxPadding = 4096;
// Case variants of a "Matching" text looked up in the indexes at most.
constexpr int MaxCaseVariants = 64;

// Keeps a surrogate pair whole when a text is cut after `length` units.
qsizetype wholeCharacters(const QString& text, qsizetype length) {
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate())
        return length - 1;
    return length;
}

} // namespace

QString FitColumnText(const QString& text, const TextWidthFn& width) {
    if (width(text) > NarrowTwips) {
        if (width(text) <= WideTwips)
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
    auto fitsWith = [&](qsizetype blanks) {
        return width(text + QString(blanks, QLatin1Char(' '))) < NarrowTwips;
    };
    if (!fitsWith(1))
        return text;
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
    return text + QString(fits, QLatin1Char(' '));
}

QString EscapeLikePattern(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') ||
            c == QLatin1Char('[')) {
            out += QLatin1Char('[');
            out += c;
            out += QLatin1Char(']');
        } else {
            out += c;
        }
    }
    return out;
}

FindCriteria findCriteria(const QString& text, FindMode mode) {
    if (mode == FindMode::Matching) {
        // Each name equal to T ignoring case is one of T's case variants:
        // looked up in the names' indexes. (A text with very many variants
        // is compared row by row instead.)
        const QStringList variants = textrules::caseVariants(text, MaxCaseVariants);
        if (variants.isEmpty())
            return {QStringLiteral("Surname = ? OR Company_Name = ?"), {text, text}};
        QStringList marks;
        QVariantList values;
        for (const QString& variant : variants) {
            marks << QStringLiteral("?");
            values << variant;
        }
        const QString in = QStringLiteral(" COLLATE NOCASE IN (") +
                           marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        return {QStringLiteral("Surname") + in + QStringLiteral(" OR Company_Name") + in,
                values + values};
    }
    const QString pattern = QStringLiteral("*") + EscapeLikePattern(text) + QStringLiteral("*");
    return {QStringLiteral("Surname LIKE ? OR Company_Name LIKE ?"), {pattern, pattern}};
}

QString ResultLineRecordNumber(const QString& line) {
    return line.mid(line.lastIndexOf(QLatin1Char('\t')) + 1).trimmed();
}

bool MoveToRecordNumber(Recordset& rs, const QString& number) {
    bool ok = false;
    const qlonglong n = number.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    rs.FindFirst(QStringLiteral("Record_Number = ?"), {n});
    return !rs.NoMatch();
}

namespace {

// The result line of the main recordset's current record.
QString resultLine(const Recordset& rs, const FindRequest& request, QString* recordNumber) {
    auto field = [&](const char* name) { return rs.text(QLatin1String(name)); };

    const QVariant numberValue = rs.field(QStringLiteral("Record_Number"));
    const qlonglong number = numberValue.toLongLong();
    *recordNumber = QString::number(number);

    const QString surname = field("Surname");
    const QString company = field("Company_Name");
    QString name = trimBlanks(field("Title") + QLatin1Char(' ') + field("First_Name") +
                              QLatin1Char(' ') + surname);
    if (request.mode == FindMode::Matching) {
        if (name.isEmpty())
            name = company;
        if (request.text.compare(company, Qt::CaseInsensitive) == 0)
            name = company;
    } else if (!name.toUpper().contains(request.text.toUpper())) {
        name = company;
    }

    QString column;
    if (request.display == ResultDisplay::Address) {
        column = field("Address_Line_1");
        for (const char* next :
             {"Address_Line_2", "Address_Line_3", "Suburb", "State", "Postcode"}) {
            const QString value = field(next);
            if (!value.isEmpty())
                column += QStringLiteral(", ") + value;
        }
    } else {
        QStringList phones;
        for (const char* next : {"Telephone", "Company_Telephone", "Mobile_Telephone"}) {
            const QString value = field(next);
            if (!value.isEmpty())
                phones << value;
        }
        column = phones.join(QStringLiteral(", "));
    }

    // The number as the program writes numbers: a blank where a sign would stand.
    const QString numberText = number < 0 ? *recordNumber : QStringLiteral(" ") + *recordNumber;
    return FitColumnText(name, request.width) + QLatin1Char('\t') + column +
           QStringLiteral("\t\t\t\t") + numberText;
}

} // namespace

FindOutcome FindMatchingRecords(AppState& state, const FindRequest& request) {
    FindOutcome outcome;
    std::optional<QString> message;
    {
        Hourglass hourglass;
        Recordset* rs = state.mainRs.get();
        const FindCriteria criteria = findCriteria(request.text, request.mode);

        // The matches in order, from one reading of the file; the search
        // then moves through them as FindFirst and FindNext would.
        QVector<int> matches;
        bool found = false;
        try {
            if (rs == nullptr)
                throw EngineError(err::NoCurrentRecord, QStringLiteral("No current record."));
            matches = rs->FindAll(criteria.criteria, criteria.params);
            found = !matches.isEmpty();
        } catch (const EngineError& e) {
            if (e.number() != err::NoCurrentRecord) {
                outcome.kind = FindOutcome::Kind::InvalidCriteria;
                message = findtext::InvalidCharacters;
            }
        }
        if (outcome.kind == FindOutcome::Kind::InvalidCriteria) {
            // The message is all.
        } else if (!found) {
            state.SelectedRecordNumber.clear();
            // Shown once the normal pointer is back.
            message = findtext::NoRecords;
        } else {
            qsizetype total = 0;
            qsizetype next = 1;
            try {
                while (found && !outcome.tooMany) {
                    QString number;
                    const QString line = resultLine(*rs, request, &number);
                    total += line.size();
                    if (total > MaxResultChars)
                        outcome.tooMany = true;
                    outcome.lines << line;
                    outcome.lastRecordNumber = number;
                    if (outcome.tooMany)
                        break;

                    found = next < matches.size();
                    if (found)
                        rs->setAbsolutePosition(matches[next++]);
                    if (request.processEvents)
                        request.processEvents();
                    if (request.cancelled && request.cancelled()) {
                        outcome.kind = FindOutcome::Kind::Cancelled;
                        return outcome;
                    }
                }
            } catch (const EngineError& e) {
                outcome.interrupted = true;
                QString text = findtext::Interrupted + QLatin1Char('\n') + e.description();
                if (!outcome.lines.isEmpty())
                    text += QLatin1Char('\n') + findtext::InterruptedPartial;
                message = text;
            }
            if (outcome.tooMany)
                message = findtext::TooMany;
            outcome.kind =
                outcome.lines.isEmpty() ? FindOutcome::Kind::NoMatch : FindOutcome::Kind::Found;
            state.SelectedRecordNumber.clear();
        }
    }
    if (message)
        state.prompter->notify(*message);
    return outcome;
}

} // namespace qb
