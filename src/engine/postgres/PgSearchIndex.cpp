/*
 * Finds the rows whose text or telephone fields contain given words, through a PostgreSQL trigram
 * index over two generated SQL functions. schemaSql() writes the functions and the index; create()
 * runs them in one transaction and stores their digest as the index's comment, and hasIndex()
 * compares that comment with a digest computed afresh, so an index made by other statements counts
 * as absent. search() turns the words into escaped LIKE patterns, runs searchSql() with them and
 * hands over the numbers as a PgMatches, read in portions. Index, drops and queries take their
 * names from the same helpers, which keeps them in step.
 */
#include "engine/postgres/PgSearchIndex.h"

#include "engine/EngineError.h"
#include "engine/SearchText.h"
#include "engine/WriteTransaction.h"
#include "engine/postgres/PgDatabase.h"
#include "engine/postgres/PgResult.h"
#include "engine/postgres/PgSql.h"

#include <QCryptographicHash>

namespace qb::pgsearch {

namespace {

// Doubles the quotes, so that it's becomes 'it''s'. CREATE FUNCTION and COMMENT take no $n values,
// so their texts must stand in the statement itself.
QString literal(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString tableName(const SearchIndexLayout& layout) {
    return pgsql::name(layout.table);
}
// The suffix goes on before the quoting, so that a table name that needs quotes still gives one
// quoted name: "order items_search".
QString indexName(const SearchIndexLayout& layout) {
    return pgsql::name(layout.table + QStringLiteral("_search"));
}
QString wordsFunction(const SearchIndexLayout& layout) {
    return pgsql::name(layout.table + QStringLiteral("_search_words"));
}
QString digitsFunction(const SearchIndexLayout& layout) {
    return pgsql::name(layout.table + QStringLiteral("_search_digits"));
}

// Stands between the fields so that a word cannot match across two of them: "ab" and "cd" side by
// side do not contain "bc".
QString separator() {
    return QStringLiteral("chr(%1)").arg(int(searchtext::FieldSeparator));
}

// The row's columns, NULL as empty, joined by the separator.
QString joined(const QStringList& columns) {
    QStringList parts;
    for (const QString& c : columns)
        parts << QStringLiteral("coalesce(r.") + pgsql::name(c) + QStringLiteral("::text, '')");
    return QStringLiteral("concat_ws(") + separator() + QStringLiteral(", ") +
           parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The folding of the search (SearchText.h) in SQL: composed, letters with
// accents in their plain form (one letter by translate(), longer ones by
// replace()), lower case.
QString foldedSql(const QString& expression) {
    // translate() reads from and to in pairs, so a fold adds one character to both; a longer plain
    // form would shift the pairs and becomes a nested replace() instead. normalize() is innermost
    // because a letter followed by a combining accent meets no fold until composed, and lower() is
    // outermost so that capitals put in by a fold are lowered too.
    QString from;
    QString to;
    QString sql = QStringLiteral("normalize(") + expression + QStringLiteral(", NFC)");
    for (const searchtext::AccentFold& f : searchtext::accentFolds()) {
        const QString plain = QString::fromLatin1(f.plain);
        if (plain.size() == 1) {
            from += QChar(f.letter);
            to += plain;
        } else {
            sql = QStringLiteral("replace(") + sql + QStringLiteral(", ") +
                  literal(QString(QChar(f.letter))) + QStringLiteral(", ") + literal(plain) +
                  QLatin1Char(')');
        }
    }
    return QStringLiteral("lower(translate(") + sql + QStringLiteral(", ") + literal(from) +
           QStringLiteral(", ") + literal(to) + QStringLiteral("))");
}

QString digitsSql(const QStringList& columns) {
    // With an empty third argument translate() deletes the listed characters. Anything not listed
    // stays, letters included. A zero entry is left out of the list, as PostgreSQL text cannot
    // hold that character.
    QStringList parts;
    QString punctuation;
    for (const char16_t p : searchtext::PhonePunctuation)
        if (p != 0)
            punctuation += QChar(p);
    for (const QString& c : columns)
        parts << QStringLiteral("translate(coalesce(r.") + pgsql::name(c) +
                     QStringLiteral("::text, ''), ") + literal(punctuation) +
                     QStringLiteral(", '')");
    return QStringLiteral("concat_ws(") + separator() + QStringLiteral(", ") +
           parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// What the index's comment holds: the digest of the statements that made
// it, so that a layout of another build is made anew.
QString signature(const SearchIndexLayout& layout) {
    // The digest covers the full text of the statements, so other columns, folds or punctuation
    // change it and hasIndex() then answers false.
    return QString::fromLatin1(
        QCryptographicHash::hash(schemaSql(layout).join(QLatin1Char('\n')).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex());
}

// Characters that LIKE reads specially get a backslash, its default escape: 50% becomes %50\%%.
// Letter case is left alone, so words must come in lowered: the folded text is lower case and LIKE
// tells the cases apart.
QString likeAnywhere(const QString& word) {
    QString escaped;
    for (const QChar c : word) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Holds the complete result in memory, so reading it needs no further query; next_ counts the
// numbers already handed out.
class PgMatches final : public SearchMatches {
public:
    explicit PgMatches(QVector<qint64> numbers) : numbers_(std::move(numbers)) {}
    QVector<qint64> fetch(int most) override {
        // Limits the portion to what is left: of five numbers, fetch(3) gives three, the next call
        // two, and later ones an empty list.
        const qsizetype n = std::min<qsizetype>(most, numbers_.size() - next_);
        QVector<qint64> out = numbers_.mid(next_, n);
        next_ += n;
        return out;
    }
    bool atEnd() const override { return next_ >= numbers_.size(); }

private:
    QVector<qint64> numbers_;
    qsizetype next_ = 0;
};

} // namespace

QStringList schemaSql(const SearchIndexLayout& layout) {
    const QString table = tableName(layout);
    // The index expressions call both functions, so these must exist before it. They are IMMUTABLE
    // because PostgreSQL accepts no other functions in an index, and gin_trgm_ops needs the
    // pg_trgm extension, which create() adds first.
    return {
        QStringLiteral("CREATE FUNCTION ") + wordsFunction(layout) + QStringLiteral("(r ") + table +
            QStringLiteral(") RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ "
                           "SELECT ") +
            foldedSql(joined(layout.textColumns)) + QStringLiteral(" $$"),
        QStringLiteral("CREATE FUNCTION ") + digitsFunction(layout) + QStringLiteral("(r ") +
            table +
            QStringLiteral(") RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ "
                           "SELECT ") +
            digitsSql(layout.phoneColumns) + QStringLiteral(" $$"),
        QStringLiteral("CREATE INDEX ") + indexName(layout) + QStringLiteral(" ON ") + table +
            QStringLiteral(" USING gin (") + wordsFunction(layout) + QLatin1Char('(') + table +
            QStringLiteral(") gin_trgm_ops, ") + digitsFunction(layout) + QLatin1Char('(') + table +
            QStringLiteral(") gin_trgm_ops)"),
    };
}

bool hasIndex(PgDatabase& db, const SearchIndexLayout& layout) {
    // to_regclass() gives NULL for a missing index instead of an error, and obj_description()
    // passes that on; it cannot equal the 64 hex digits of the signature.
    return db.run(QStringLiteral("SELECT obj_description(to_regclass($1), 'pg_class')"),
                  {indexName(layout)})
               .value(0, 0)
               .toString() == signature(layout);
}

bool create(PgDatabase& db, const SearchIndexLayout& layout,
            const std::function<bool(qint64 done, qint64 total)>& progress) {
    const qint64 total = db.run(QStringLiteral("SELECT count(*) FROM ") + tableName(layout))
                             .value(0, 0)
                             .toLongLong();
    // Asked before the transaction begins, so a refusal here leaves the database untouched.
    if (progress && !progress(0, total))
        return false;
    WriteTransaction transaction(db);
    // A trusted extension: the database's owner may add it.
    db.run(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
    // The index goes before its functions: PostgreSQL refuses to drop a function that an index
    // still depends on.
    db.run(QStringLiteral("DROP INDEX IF EXISTS ") + indexName(layout));
    db.run(QStringLiteral("DROP FUNCTION IF EXISTS ") + wordsFunction(layout) + QLatin1Char('(') +
           tableName(layout) + QLatin1Char(')'));
    db.run(QStringLiteral("DROP FUNCTION IF EXISTS ") + digitsFunction(layout) + QLatin1Char('(') +
           tableName(layout) + QLatin1Char(')'));
    for (const QString& sql : schemaSql(layout))
        db.run(sql);
    // The digest is written in the same transaction as the index, so neither is committed without
    // the other.
    db.run(QStringLiteral("COMMENT ON INDEX ") + indexName(layout) + QStringLiteral(" IS ") +
           literal(signature(layout)));
    // A refusal here returns without reaching commit(), although the index has been built by then.
    if (progress && !progress(total, total))
        return false;
    transaction.commit();
    return true;
}

QString searchSql(const SearchIndexLayout& layout, int words) {
    const QString table = tableName(layout);
    // The calls repeat the indexed expressions exactly, as the planner uses an expression index
    // only for a matching expression.
    const QString folded = wordsFunction(layout) + QLatin1Char('(') + table + QLatin1Char(')');
    const QString digits = digitsFunction(layout) + QLatin1Char('(') + table + QLatin1Char(')');
    QStringList conditions;
    // Both sides of the OR share one $n, so a word needs one value: two words give "(w LIKE $1 OR
    // d LIKE $1) AND (w LIKE $2 OR d LIKE $2)". words must be at least 1, or the WHERE would begin
    // with AND.
    for (int n = 1; n <= words; ++n) {
        const QString mark = QLatin1Char('$') + QString::number(n);
        conditions << QLatin1Char('(') + folded + QStringLiteral(" LIKE ") + mark +
                          QStringLiteral(" OR ") + digits + QStringLiteral(" LIKE ") + mark +
                          QLatin1Char(')');
    }
    const QString key = pgsql::name(layout.keyColumn);
    return QStringLiteral("SELECT DISTINCT ") + key + QStringLiteral(" FROM ") + table +
           QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")) +
           QStringLiteral(" AND ") + key + QStringLiteral(" IS NOT NULL ORDER BY ") + key;
}

QString likeAnywhereValue(const QString& word) {
    return likeAnywhere(word);
}

std::unique_ptr<SearchMatches> search(PgDatabase& db, const SearchIndexLayout& layout,
                                      const SearchTerms& terms) {
    // A pattern shorter than three characters between its % signs yields no trigram to look up, so
    // at least one longer word must lead the search; the short words only narrow its result.
    if (terms.words.isEmpty())
        throw EngineError(err::ParameterCount,
                          QStringLiteral("A search needs a word of three characters or more"));
    // The patterns' positions are their $n, and searchSql() is told the same count, so conditions
    // and values agree.
    QVariantList params;
    for (const QString& word : terms.words + terms.shortWords)
        params << likeAnywhere(word);
    const PgResult r = db.run(searchSql(layout, int(params.size())), params);
    QVector<qint64> numbers;
    numbers.reserve(r.rowCount());
    for (int row = 0; row < r.rowCount(); ++row)
        numbers << r.value(row, 0).toLongLong();
    return std::make_unique<PgMatches>(std::move(numbers));
}

} // namespace qb::pgsearch
