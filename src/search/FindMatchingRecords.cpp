#include "search/FindMatchingRecords.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/AnywhereSearch.h"
#include "data/Contact.h"
#include "data/FieldCaptions.h"
#include "data/RecordOperations.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"
#include "engine/TrimBlanks.h"
#include "engine/sqlite/TextCollation.h"

#include <optional>

namespace qb {

namespace {

// Case variants of a "Matching" text looked up in the indexes at most.
constexpr int MaxCaseVariants = 64;

} // namespace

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
        return {Contact::column(Contact::Surname) + in + QStringLiteral(" OR ") +
                    Contact::column(Contact::CompanyName) + in,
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

// The fields of the contact a result line is made of.
const QList<Contact::Field> ResultContactFields{
    Contact::Title,          Contact::FirstName,    Contact::Surname,
    Contact::CompanyName,    Contact::AddressLine1, Contact::AddressLine2,
    Contact::AddressLine3,   Contact::Suburb,       Contact::State,
    Contact::Postcode,       Contact::Telephone,    Contact::CompanyTelephone,
    Contact::MobileTelephone};
// The columns read for a result line: the record number, then those fields.
const QStringList ResultFields =
    QStringList{QStringLiteral("Record_Number")} + Contact::columns(ResultContactFields);
// An "Anywhere" line names the field that matched: every field is read.
const QList<Contact::Field> AnywhereContactFields = Contact::allFields();
const QStringList AnywhereFields =
    QStringList{QStringLiteral("Record_Number")} + Contact::columns(AnywhereContactFields);

// Characters of a matched field's text shown on its line at most.
constexpr qsizetype MatchedTextChars = 60;

// What an "Anywhere" line shows after the name: the caption of the field that
// matched, ": " and its text on one line.
QString matchedFieldColumn(const Contact& c, const AnywhereQuery& query, const AppState& state) {
    const std::optional<Contact::Field> field = matchedField(c, query);
    if (!field)
        return QString();
    const QString column = Contact::column(*field);
    QString caption = CaptionForColumn(column, state.settings.Country, state.header);
    if (caption.isEmpty())
        caption = column;
    QString text = c[*field].simplified();
    if (text.size() > MatchedTextChars)
        text = text.left(MatchedTextChars - 3) + QStringLiteral("...");
    return caption + QStringLiteral(": ") + text;
}

// Rows read from the file at a time for the result lines.
constexpr qsizetype RowsPerRead = 128;

// The result line of one matching row (its ResultFields, or AnywhereFields
// for an "Anywhere" search of `query`).
QString resultLine(const QVariantList& row, const FindRequest& request, QString* recordNumber,
                   const AnywhereQuery* query, const AppState& state) {
    Contact c;
    const QList<Contact::Field>& fields = query ? AnywhereContactFields : ResultContactFields;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QVariant& v = row.at(i + 1);
        c[fields[i]] = v.isNull() ? QString() : trimBlanks(v.toString());
    }

    const qlonglong number = row.at(0).toLongLong();
    *recordNumber = QString::number(number);

    const QString surname = c[Contact::Surname];
    const QString company = c[Contact::CompanyName];
    QString name = trimBlanks(c[Contact::Title] + QLatin1Char(' ') + c[Contact::FirstName] +
                              QLatin1Char(' ') + surname);
    if (request.mode == FindMode::Matching) {
        if (name.isEmpty())
            name = company;
        if (request.text.compare(company, Qt::CaseInsensitive) == 0)
            name = company;
    } else if (request.mode == FindMode::Anywhere) {
        if (name.isEmpty())
            name = company;
    } else if (!name.toUpper().contains(request.text.toUpper())) {
        name = company;
    }

    QString column;
    if (query) {
        column = matchedFieldColumn(c, *query, state);
    } else if (request.display == ResultDisplay::Address) {
        column = c[Contact::AddressLine1];
        for (const Contact::Field next : {Contact::AddressLine2, Contact::AddressLine3,
                                          Contact::Suburb, Contact::State, Contact::Postcode}) {
            const QString& value = c[next];
            if (!value.isEmpty())
                column += QStringLiteral(", ") + value;
        }
    } else {
        QStringList phones;
        for (const Contact::Field next :
             {Contact::Telephone, Contact::CompanyTelephone, Contact::MobileTelephone}) {
            const QString& value = c[next];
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

// The criteria on Records of an "Anywhere" search: the record numbers the
// index found (at most MaxAnywhereMatches), "" when it found none. Nothing,
// with *message set, when the text cannot be searched.
std::optional<FindCriteria> anywhereCriteria(AppState& state, const AnywhereQuery& query,
                                             std::optional<QString>* message) {
    if (!state.db)
        throw EngineError(err::NoCurrentRecord, QStringLiteral("No current record."));
    AnywhereResult result = searchAnywhere(*state.db, query);
    if (!result.matches) {
        const QString why = result.message();
        if (!why.isEmpty()) {
            *message = why;
            return std::nullopt;
        }
        return FindCriteria{};
    }
    QVariantList numbers;
    while (!result.matches->atEnd() && numbers.size() < MaxAnywhereMatches)
        for (const qint64 number : result.matches->fetch(1000))
            numbers << number;
    result.matches.reset();
    if (numbers.isEmpty())
        return FindCriteria{};
    QStringList marks(numbers.size(), QStringLiteral("?"));
    return FindCriteria{QStringLiteral("Record_Number IN (") + marks.join(QLatin1Char(',')) +
                            QLatin1Char(')'),
                        numbers};
}

} // namespace

FindOutcome FindMatchingRecords(AppState& state, const FindRequest& request) {
    FindOutcome outcome;
    std::optional<QString> message;
    {
        Hourglass hourglass;
        Recordset* rs = state.mainRs.get();
        std::optional<AnywhereQuery> anywhere;
        if (request.mode == FindMode::Anywhere)
            anywhere = anywhereQuery(request.text);

        // The matches in order, from one reading of the file; the search
        // then moves through them as FindFirst and FindNext would.
        QVector<int> matches;
        bool found = false;
        bool searched = true;
        try {
            if (rs == nullptr)
                throw EngineError(err::NoCurrentRecord, QStringLiteral("No current record."));
            std::optional<FindCriteria> criteria;
            if (anywhere)
                criteria = anywhereCriteria(state, *anywhere, &message);
            else
                criteria = findCriteria(request.text, request.mode);
            // No criteria: the text cannot be searched (message set).
            searched = criteria.has_value();
            if (criteria && !criteria->criteria.isEmpty())
                matches = rs->FindAll(criteria->criteria, criteria->params);
            found = !matches.isEmpty();
        } catch (const EngineError& e) {
            if (e.number() != err::NoCurrentRecord) {
                outcome.kind = FindOutcome::Kind::InvalidCriteria;
                message = findtext::InvalidCharacters;
            }
        }
        if (!searched) {
            // The message says why.
        } else if (outcome.kind == FindOutcome::Kind::InvalidCriteria) {
            // The message is all.
        } else if (!found) {
            // Shown once the normal pointer is back.
            message = findtext::NoRecords;
        } else {
            qsizetype total = 0;
            QVector<QVariantList> rows;
            try {
                // The matches' rows are read a block at a time; the set moves
                // to each match as its line is made.
                for (qsizetype next = 0; next < matches.size() && !outcome.tooMany; ++next) {
                    if (next % RowsPerRead == 0)
                        rows = rs->readRowsAt(matches.mid(next, RowsPerRead),
                                              anywhere ? AnywhereFields : ResultFields);
                    rs->setAbsolutePosition(matches[next]);
                    const QVariantList& row = rows.at(next % RowsPerRead);
                    if (row.isEmpty())
                        throw EngineError(err::RecordDeleted,
                                          QStringLiteral("The record was deleted by another user"));
                    QString number;
                    const QString line =
                        resultLine(row, request, &number, anywhere ? &*anywhere : nullptr, state);
                    total += line.size();
                    if (total > MaxResultChars)
                        outcome.tooMany = true;
                    outcome.lines << line;
                    outcome.lastRecordNumber = number;
                    if (outcome.tooMany)
                        break;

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
        }
    }
    if (message)
        state.prompter->notify(*message);
    return outcome;
}

} // namespace qb
