/*
 * Rewrites the program's SQL into statements PostgreSQL accepts. A statement is cut into tokens
 * whose texts are changed in place and joined again; finish() makes the common pass from left to
 * right and, through Values, numbers the values in the order it meets them, so no step may take a
 * value ahead of its turn. translate() handles whole statements and chooses the treatment by their
 * first words, while translateTail() handles conditions and an order that follow other SQL. LIKE
 * patterns pass through patternItems() into a LIKE pattern or a regular expression, and
 * matchingSql() splits lookups joined by OR.
 */
#include "engine/postgres/PgSql.h"

#include "engine/CaseRules.h"
#include "engine/EngineError.h"
#include "engine/JetSql.h"

namespace qb::pgsql {

using jetsql::Token;

namespace {

// Empty for tokens that are not plain words, so a quoted name or a text spelled like a keyword is
// not taken for one.
QString upperWord(const Token& t) {
    return t.kind == Token::Word ? t.text.toUpper() : QString();
}

bool isSymbol(const Token& t, const char* s) {
    return t.kind == Token::Symbol && t.text == QLatin1String(s);
}

// Returns tokens.size() when nothing follows, which callers must test before using it as an index.
size_t nextSignificant(const std::vector<Token>& tokens, size_t i) {
    for (size_t k = i + 1; k < tokens.size(); ++k)
        if (tokens[k].kind != Token::Space)
            return k;
    return tokens.size();
}

// Index of the significant token before i, or tokens.size() when none.
size_t previousSignificant(const std::vector<Token>& tokens, size_t i) {
    while (i > 0) {
        --i;
        if (tokens[i].kind != Token::Space)
            return i;
    }
    return tokens.size();
}

// Spaces are tokens too, so the statement keeps its layout, and a token whose text was cleared
// simply disappears.
QString join(const std::vector<Token>& tokens) {
    QString out;
    for (const Token& t : tokens)
        out += t.text;
    return out;
}

// Lowers the name whether or not it needs quotes, so that the spellings City and CITY both reach
// city, while Order No becomes "order no". Creating and querying must both go through here,
// because PostgreSQL tells the cases of quoted names apart.
QString pgName(const QString& name) {
    const QString lower = name.toLower();
    bool simple = !lower.isEmpty() && (lower[0].isLetter() || lower[0] == u'_');
    for (const QChar c : lower)
        simple = simple && (c.isLetterOrNumber() || c == u'_');
    if (simple)
        return lower;
    QString quoted = lower;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The text of a single-quoted literal token.
QString literalText(const Token& t) {
    return t.text.mid(1, t.text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
}

// The values and "?" of the tokens: each "?" becomes "$n" in order.
struct Values {
    explicit Values(const QVariantList& values) : given(values) {}
    // A reference, so the caller's list must outlive this object.
    const QVariantList& given;
    // The values to send, in the order of their $n. It can grow longer than given, since a LIKE
    // pattern written as a literal is also sent as a value.
    QVariantList out;
    int next = 0; // the next of `given`
    // Above 1 when the SQL before this piece already uses the lower numbers.
    int firstNumber = 1;

    // The number follows from the place in out: with firstNumber 3 the first value becomes $3 and
    // the second $4.
    QString take(const QVariant& value) {
        out << value;
        return QLatin1Char('$') + QString::number(firstNumber + out.size() - 1);
    }
    QVariant nextGiven() {
        if (next >= given.size())
            throw EngineError(err::ParameterCount,
                              QStringLiteral("The statement takes more values than were given"));
        return given[next++];
    }
};

// "column COLLATE NOCASE < value" as the program writes it for a range of
// letters (the "Other" tab: before "A", from "{" on) means the order of a
// file's NOCASE: the characters' codes, letters lowered. It becomes
// "lower(column) COLLATE "C" < lower(value)"; the collation that ignores
// case orders by language, where "{" comes before the letters. Returns
// whether it rewrote the tokens (collate at `collate`, its name at `name`).
bool orderedByCodePoints(std::vector<Token>& tokens, size_t collate, size_t name) {
    const size_t op = nextSignificant(tokens, name);
    if (op >= tokens.size() || tokens[op].kind != Token::Symbol)
        return false;
    // Only range comparisons are meant; with "=" the caller goes on to put the case collation in.
    static const QStringList ranges = {QStringLiteral("<"), QStringLiteral("<="),
                                       QStringLiteral(">"), QStringLiteral(">=")};
    if (!ranges.contains(tokens[op].text))
        return false;
    const size_t value = nextSignificant(tokens, op);
    // finish() has already passed the column, so its text is in PostgreSQL's form and can be
    // wrapped as it stands.
    const size_t column = previousSignificant(tokens, collate);
    if (value >= tokens.size() || column >= tokens.size() ||
        (tokens[value].kind != Token::Param && tokens[value].kind != Token::Text) ||
        (tokens[column].kind != Token::Word && tokens[column].kind != Token::Identifier))
        return false;
    tokens[column].text = QStringLiteral("lower(") + tokens[column].text + QLatin1Char(')');
    tokens[name].text = QStringLiteral("\"C\"");
    // The value is still to be numbered: it gets its own tokens around it.
    tokens.insert(tokens.begin() + qsizetype(value) + 1, {Token::Symbol, QStringLiteral(")")});
    // The closing token went in first because it lies further on; inserting this one first would
    // have moved the value's position. Both lie after the COLLATE that finish() is at, so it still
    // reaches the value and numbers it.
    tokens.insert(tokens.begin() + qsizetype(value), {Token::Symbol, QStringLiteral("lower(")});
    return true;
}

// Whether the function named at `name` is given more than one argument.
bool hasSeveralArguments(const std::vector<Token>& tokens, size_t name) {
    const size_t open = nextSignificant(tokens, name);
    if (open >= tokens.size() || !isSymbol(tokens[open], "("))
        return false;
    // Commas count at depth 1 only: MAX(a, b) has several arguments, MAX(f(a, b)) has one and
    // stays the aggregate.
    int depth = 0;
    for (size_t k = open; k < tokens.size(); ++k) {
        if (isSymbol(tokens[k], "("))
            ++depth;
        else if (isSymbol(tokens[k], ")") && --depth == 0)
            return false;
        else if (depth == 1 && isSymbol(tokens[k], ","))
            return true;
    }
    return false;
}

// "X [COLLATE c] [NOT] LIKE operand": the column side lowered, the operand a
// LIKE pattern or a regular expression of the program's pattern.
void rewriteLike(std::vector<Token>& tokens, size_t like, Values& values) {
    // Walks back from LIKE over NOT and then over COLLATE with its name, to the last token of the
    // value. finish() has already translated these tokens and numbered any values among them.
    size_t left = previousSignificant(tokens, like);
    bool negated = false;
    if (left < tokens.size() && upperWord(tokens[left]) == QLatin1String("NOT")) {
        negated = true;
        left = previousSignificant(tokens, left);
    }
    // The collation the case rules gave the column has no place in LIKE.
    if (left < tokens.size()) {
        const size_t before = previousSignificant(tokens, left);
        if (before < tokens.size() && upperWord(tokens[before]) == QLatin1String("COLLATE"))
            left = previousSignificant(tokens, before);
    }
    // Blanks all that stood between the value and LIKE: spaces, NOT and the collation. This is why
    // the operators set below begin with a space of their own and carry the NOT themselves.
    if (left < tokens.size())
        for (size_t k = left + 1; k < like; ++k)
            tokens[k].text.clear();
    if (left >= tokens.size())
        throw EngineError(err::SyntaxError, QStringLiteral("LIKE without a value before it"));
    // The operand before: a name (maybe qualified) or a closing parenthesis.
    size_t start = left;
    if (isSymbol(tokens[left], ")")) {
        int depth = 0;
        // Goes backwards from the closing parenthesis to its partner. The test lowers k before the
        // body runs, so index 0 is looked at too and the unsigned counter does not wrap inside the
        // loop.
        for (size_t k = left + 1; k-- > 0;) {
            if (isSymbol(tokens[k], ")"))
                ++depth;
            else if (isSymbol(tokens[k], "(") && --depth == 0) {
                start = k;
                break;
            }
        }
        const size_t fn = previousSignificant(tokens, start);
        if (fn < tokens.size() && tokens[fn].kind == Token::Word)
            start = fn;
    } else {
        // Takes in the qualifiers one dot at a time: for t.name the start moves from name to t,
        // which gives lower(t.name) and not t.lower(name).
        while (true) {
            const size_t dot = previousSignificant(tokens, start);
            if (dot >= tokens.size() || !isSymbol(tokens[dot], "."))
                break;
            const size_t owner = previousSignificant(tokens, dot);
            if (owner >= tokens.size())
                break;
            start = owner;
        }
    }
    // For a one-token value start and left are the same token, which then gets both ends:
    // lower(name).
    tokens[start].text.prepend(QStringLiteral("lower("));
    tokens[left].text.append(QLatin1Char(')'));

    const size_t right = nextSignificant(tokens, like);
    if (right >= tokens.size())
        throw EngineError(err::SyntaxError, QStringLiteral("LIKE without a pattern"));
    // The pattern must be known here, as its content decides between LIKE and a regular
    // expression; a column or an expression as pattern is therefore refused.
    Token& operand = tokens[right];
    QString pattern;
    if (operand.kind == Token::Param)
        pattern = values.nextGiven().toString();
    else if (operand.kind == Token::Text)
        pattern = literalText(operand);
    else
        throw EngineError(err::SyntaxError,
                          QStringLiteral("LIKE takes a pattern value or a literal"));
    // LIKE is preferred, because the index that createIndex() adds on lower(column) can serve it;
    // only a pattern LIKE cannot express becomes a regular expression. Both forms come out
    // lowered, to fit the lowered column.
    const std::optional<QString> like_ = likePattern(pattern);
    Token& op = tokens[like];
    if (like_) {
        op.text = negated ? QStringLiteral(" NOT LIKE") : QStringLiteral(" LIKE");
        operand.text = values.take(*like_);
    } else {
        op.text = negated ? QStringLiteral(" !~") : QStringLiteral(" ~");
        operand.text = values.take(regexPattern(pattern));
    }
    // finish() has yet to reach this token: left as a Param it would take a second value, and the
    // later ones would all be off by one.
    operand.kind = Token::Symbol; // taken care of
}

// Names, values, collations and LIKE in PostgreSQL's form.
QString finish(std::vector<Token>& tokens, Values& values) {
    // Runs by index and asks for the size each time, since orderedByCodePoints() may insert tokens
    // ahead of i.
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        switch (t.kind) {
        case Token::Identifier:
            t.text = pgName(jetsql::unquoteName(t.text));
            break;
        case Token::Param:
            t.text = values.take(values.nextGiven());
            break;
        case Token::Word: {
            const QString w = t.text.toUpper();
            if (w == QLatin1String("ROWID")) {
                t.text = QString::fromLatin1(KeyColumn);
            } else if (w == QLatin1String("MAX") || w == QLatin1String("MIN")) {
                // SQLite's max(a, b, ...) of several values is GREATEST.
                if (hasSeveralArguments(tokens, i))
                    t.text = w == QLatin1String("MAX") ? QStringLiteral("GREATEST")
                                                       : QStringLiteral("LEAST");
            } else if (w == QLatin1String("TYPEOF")) {
                // Renamed only when called, so a column of that name keeps it; typeofSql() defines
                // the function.
                const size_t open = nextSignificant(tokens, i);
                if (open < tokens.size() && isSymbol(tokens[open], "("))
                    t.text = QStringLiteral("qb_typeof");
            } else if (w == QLatin1String("LIKE")) {
                rewriteLike(tokens, i, values);
            } else if (w == QLatin1String("COLLATE")) {
                const size_t name = nextSignificant(tokens, i);
                if (name < tokens.size()) {
                    const QString c = jetsql::unquoteName(tokens[name].text).toUpper();
                    // A successful rewrite has inserted tokens, which can move the vector's
                    // storage, so t must not be touched afterwards; the break leaves the switch at
                    // once.
                    if (c == QLatin1String("NOCASE") && orderedByCodePoints(tokens, i, name))
                        break;
                    if (c == QLatin1String("NOCASE") || c == QLatin1String("QB_NOCASE"))
                        tokens[name].text = QString::fromLatin1(CaseCollation);
                }
            }
            break;
        }
        case Token::Symbol:
            if (t.text == QLatin1String("=="))
                t.text = QStringLiteral("=");
            break;
        default:
            break;
        }
    }
    // Too few values already failed in nextGiven(); this catches too many. It compares next and
    // not out.size(), which also counts patterns taken from literals.
    if (values.next != values.given.size())
        throw EngineError(err::ParameterCount,
                          QStringLiteral("The statement takes %1 values but %2 were given")
                              .arg(values.next)
                              .arg(values.given.size()));
    return join(tokens);
}

// "CREATE TABLE name (" gains the key column first. A column declared
// INTEGER PRIMARY KEY numbers new rows by itself, as on a file; the key
// column then is only unique.
void addKeyColumn(std::vector<Token>& tokens) {
    // Looks through the whole statement before adding anything: a table that names the key column
    // itself gets no second one, and a primary key declared anywhere decides how the added column
    // is constrained.
    bool primary = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if ((t.kind == Token::Word || t.kind == Token::Identifier) &&
            jetsql::unquoteName(t.text).toLower() == QLatin1String(KeyColumn))
            return;
        if (upperWord(t) != QLatin1String("PRIMARY"))
            continue;
        primary = true;
        // Only a type directly before PRIMARY is changed: "id INTEGER PRIMARY KEY" becomes an
        // identity column, while in "PRIMARY KEY (a, b)" at the end of the list a comma stands
        // there and the columns keep their types.
        const size_t type = previousSignificant(tokens, i);
        if (type < tokens.size() && upperWord(tokens[type]) == QLatin1String("INTEGER"))
            tokens[type].text = QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY");
    }
    for (Token& t : tokens) {
        if (isSymbol(t, "(")) {
            // UNIQUE when the program declared its own primary key, as PostgreSQL allows only one
            // for a table. Only the first parenthesis, which opens the column list, is extended.
            t.text += QString::fromLatin1(KeyColumn) +
                      QStringLiteral(" BIGINT GENERATED BY DEFAULT AS IDENTITY ") +
                      (primary ? QStringLiteral("UNIQUE, ") : QStringLiteral("PRIMARY KEY, "));
            return;
        }
    }
}

// CREATE [UNIQUE] INDEX name ON table (columns): text columns in the case
// collation; one text column of a plain index also gets its LIKE index.
std::vector<PgStatement> createIndex(std::vector<Token>& tokens, const QSet<QString>& textColumns,
                                     Values& values) {
    QString indexName;
    QString table;
    bool unique = false;
    size_t open = tokens.size();
    // Collects the names before anything is rewritten, as the second statement is put together
    // from them.
    for (size_t i = 0; i < tokens.size(); ++i) {
        const QString w = upperWord(tokens[i]);
        if (w == QLatin1String("UNIQUE"))
            unique = true;
        if (w == QLatin1String("INDEX") && indexName.isEmpty()) {
            const size_t n = nextSignificant(tokens, i);
            if (n < tokens.size())
                indexName = jetsql::unquoteName(tokens[n].text);
        }
        if (w == QLatin1String("ON") && table.isEmpty()) {
            const size_t n = nextSignificant(tokens, i);
            if (n < tokens.size())
                table = jetsql::unquoteName(tokens[n].text);
        }
        if (isSymbol(tokens[i], "(") && open == tokens.size())
            open = i;
    }
    QStringList textInIndex;
    int columns = 0;
    int depth = 0;
    // Names at depth 1 are counted as the columns, and the matching parenthesis ends the list. A
    // unique index does not get the key, because with a different key in every entry no two
    // entries could ever clash.
    for (size_t i = open; i < tokens.size(); ++i) {
        if (isSymbol(tokens[i], "(")) {
            ++depth;
        } else if (isSymbol(tokens[i], ")") && --depth == 0) {
            // A plain index ends with the key, so that a sorted open reads
            // its keys from the index alone, in a stable order.
            if (!unique)
                tokens[i].text.prepend(QStringLiteral(", ") + QString::fromLatin1(KeyColumn));
            break;
        }
        if (depth != 1 || (tokens[i].kind != Token::Word && tokens[i].kind != Token::Identifier))
            continue;
        const QString name = jetsql::unquoteName(tokens[i].text);
        const QString w = name.toUpper();
        if (w == QLatin1String("ASC") || w == QLatin1String("DESC"))
            continue;
        ++columns;
        // textColumns holds names in upper case. NULLS FIRST agrees with what nullsAsOnAFile()
        // writes into an ascending ORDER BY; PostgreSQL's default is last, and an index in that
        // order could not serve the sort.
        if (textColumns.contains(w)) {
            textInIndex << name;
            tokens[i].text = pgName(name) + QStringLiteral(" COLLATE ") +
                             QString::fromLatin1(CaseCollation) + QStringLiteral(" NULLS FIRST");
        }
    }
    // A braced list is evaluated from left to right, so values.out is read after finish() has
    // filled it. Swapping the two would send no values.
    std::vector<PgStatement> out{{finish(tokens, values), values.out}};
    // rewriteLike() compares lower(column), which the first index does not hold. With
    // text_pattern_ops this one serves patterns with a fixed beginning, such as ab%, whatever the
    // database's collation. A unique index or one over several columns gets no such companion.
    if (!unique && columns == 1 && textInIndex.size() == 1)
        out.push_back({QStringLiteral("CREATE INDEX ") +
                           pgName(indexName + QStringLiteral("_like")) + QStringLiteral(" ON ") +
                           pgName(table) + QStringLiteral(" (lower(") +
                           pgName(textInIndex.first()) + QStringLiteral(") text_pattern_ops)"),
                       {}});
    return out;
}

} // namespace

QString name(const QString& programName) {
    return pgName(programName);
}

// Answers with the words of SQLite's typeof(). NULL is tested first because it has a type here
// too, and types not listed, such as dates and booleans, count as text. OR REPLACE lets the
// statement run again.
QString typeofSql() {
    return QStringLiteral(
        "CREATE OR REPLACE FUNCTION qb_typeof(anyelement) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT CASE WHEN $1 IS NULL THEN 'null' WHEN pg_typeof($1) IN ('smallint'::regtype, "
        "'integer'::regtype, 'bigint'::regtype) THEN 'integer' WHEN pg_typeof($1) IN "
        "('real'::regtype, 'double precision'::regtype, 'numeric'::regtype) THEN 'real' WHEN "
        "pg_typeof($1) = 'bytea'::regtype THEN 'blob' ELSE 'text' END $$");
}

// Level 2 compares letters and accents but not case: a equals A and differs from á. It has to be
// non-deterministic, since a deterministic collation breaks ties by the bytes, which would make a
// = A false.
QString collationSql() {
    return QStringLiteral("CREATE COLLATION IF NOT EXISTS ") + QString::fromLatin1(CaseCollation) +
           QStringLiteral(" (provider = icu, locale = 'und-u-ks-level2', deterministic = false)");
}

// Gives one statement, or two for an index that gets a LIKE companion; they are to be run in
// order. textColumns holds the names of the text columns in upper case.
std::vector<PgStatement> translate(const QString& sql, const QVariantList& params,
                                   const QSet<QString>& textColumns) {
    const QString translated = jetsql::toDialect(sql, jetsql::Dialect::Postgres);
    std::vector<Token> first = jetsql::tokenize(translated);
    // Three words are enough to recognise CREATE UNIQUE INDEX. value() gives an empty string for a
    // missing word, so shorter statements need no test of their own.
    QStringList words;
    for (const Token& t : first)
        if (t.kind == Token::Word && words.size() < 3)
            words << t.text.toUpper();
    Values values(params);
    if (words.value(0) == QLatin1String("CREATE") && words.value(1) == QLatin1String("TABLE")) {
        addKeyColumn(first);
        return {{finish(first, values), values.out}};
    }
    if (words.value(0) == QLatin1String("CREATE") &&
        (words.value(1) == QLatin1String("INDEX") ||
         (words.value(1) == QLatin1String("UNIQUE") && words.value(2) == QLatin1String("INDEX"))))
        return createIndex(first, textColumns, values);
    if (words.value(0) == QLatin1String("DROP") && words.value(1) == QLatin1String("TABLE")) {
        // What hangs on a table (the search's functions over its rows) goes
        // with it, as a file's triggers go with theirs.
        QString drop = finish(first, values);
        if (!drop.contains(QLatin1String("CASCADE"), Qt::CaseInsensitive))
            drop += QStringLiteral(" CASCADE");
        return {{drop, values.out}};
    }
    // Other changes to the schema skip the case rules, which are for statements that read and
    // compare rows.
    if (words.value(0) == QLatin1String("ALTER") || words.value(0) == QLatin1String("DROP") ||
        words.value(0) == QLatin1String("CREATE"))
        return {{finish(first, values), values.out}};
    // The case rules work on the text and return text, so the tokens are cut anew; those in first
    // served only to recognise the statement.
    std::vector<Token> tokens =
        jetsql::tokenize(jetsql::ignoreCaseInStatement(translated, textColumns));
    return {{finish(tokens, values), values.out}};
}

// An ORDER BY sorts empty values (NULL) first, as a file does: ascending
// terms NULLS FIRST, descending ones NULLS LAST.
void nullsAsOnAFile(std::vector<Token>& tokens) {
    // Finds the last ORDER BY outside parentheses, so one in a subquery or a window is left alone.
    // PostgreSQL's defaults are the reverse of the file's: NULL last when ascending, first when
    // descending.
    int depth = 0;
    size_t order = tokens.size();
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (isSymbol(tokens[i], "("))
            ++depth;
        else if (isSymbol(tokens[i], ")"))
            --depth;
        else if (depth == 0 && upperWord(tokens[i]) == QLatin1String("ORDER")) {
            const size_t by = nextSignificant(tokens, i);
            if (by < tokens.size() && upperWord(tokens[by]) == QLatin1String("BY"))
                order = by;
        }
    }
    if (order >= tokens.size())
        return;
    // Where each term ends (its last significant token) and its own words.
    std::vector<std::pair<size_t, bool>> ends; // position, descending
    size_t last = tokens.size();
    bool descending = false;
    bool given = false;
    // Notes a term unless it says NULLS itself, then resets for the next one. With last at
    // tokens.size() there is no term and nothing is noted.
    auto endTerm = [&] {
        if (last < tokens.size() && !given)
            ends.emplace_back(last, descending);
        last = tokens.size();
        descending = false;
        given = false;
    };
    depth = 0;
    for (size_t i = order + 1; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Space)
            continue;
        if (isSymbol(t, "("))
            ++depth;
        else if (isSymbol(t, ")"))
            --depth;
        const QString w = upperWord(t);
        // Only a comma outside parentheses ends a term, so coalesce(a, b) stays whole. "city DESC,
        // name LIMIT 5" ends up as "city DESC NULLS LAST, name NULLS FIRST LIMIT 5".
        if (depth == 0 && (isSymbol(t, ",") || w == QLatin1String("LIMIT"))) {
            endTerm();
            if (w == QLatin1String("LIMIT"))
                break;
            continue;
        }
        if (depth == 0 && w == QLatin1String("DESC"))
            descending = true;
        if (depth == 0 && w == QLatin1String("NULLS"))
            given = true;
        // Spaces were skipped above, so this is the place right behind the term's text or its
        // DESC, where NULLS belongs.
        last = i;
    }
    // Closes a term that runs to the end of the tokens; after a LIMIT the state is already reset
    // and this adds nothing.
    endTerm();
    // Inserts from the back, so that the positions noted for earlier terms stay right.
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        const std::vector<Token> nulls = {
            {Token::Space, QStringLiteral(" ")},
            {Token::Word, QStringLiteral("NULLS")},
            {Token::Space, QStringLiteral(" ")},
            {Token::Word, it->second ? QStringLiteral("LAST") : QStringLiteral("FIRST")}};
        tokens.insert(tokens.begin() + qsizetype(it->first + 1), nulls.begin(), nulls.end());
    }
}

PgStatement translateTail(const QString& tail, const QVariantList& params,
                          const QSet<QString>& textColumns, int firstParam) {
    // The case rules come before the NULLS words, because a COLLATE must stand ahead of NULLS
    // FIRST in a term.
    const jetsql::CaseIgnoringTail rules =
        jetsql::ignoreCaseInTail(jetsql::toDialect(tail, jetsql::Dialect::Postgres), textColumns);
    std::vector<Token> tokens = jetsql::tokenize(rules.tail);
    nullsAsOnAFile(tokens);
    Values values(params);
    // With firstParam 2, "city = ?" becomes a comparison with $2, leaving $1 to the SQL in front
    // of the tail.
    values.firstNumber = firstParam;
    const QString sql = finish(tokens, values);
    return {sql, values.out};
}

namespace {

// The pattern's items: what LIKE and regular expressions both need.
struct PatternItem {
    // Digit and Set have no counterpart in LIKE, so a single one of them sends the whole pattern
    // to regexPattern().
    enum Kind { Literal, AnyOne, AnyText, Digit, Set } kind;
    QString text; // the literal character, or the set's inside in regex form
};

std::vector<PatternItem> patternItems(const QString& jet) {
    std::vector<PatternItem> items;
    // Lowers the pattern once for both outputs, as rewriteLike() lowers the column; the ends of a
    // range are lowered too, so [A-F] becomes [a-f].
    const QString p = jet.toLower();
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        // Several stars in a row mean the same as one and give a single item.
        if (c == u'*') {
            if (items.empty() || items.back().kind != PatternItem::AnyText)
                items.push_back({PatternItem::AnyText, {}});
        } else if (c == u'?') {
            items.push_back({PatternItem::AnyOne, {}});
        } else if (c == u'#') {
            items.push_back({PatternItem::Digit, {}});
        } else if (c == u'[') {
            // Without a closing bracket the [ is an ordinary character and the rest is read as
            // usual. Between brackets *, ? and # lose their meaning: [*] is a set holding only the
            // star.
            const qsizetype close = p.indexOf(u']', i + 1);
            if (close < 0) {
                items.push_back({PatternItem::Literal, QStringLiteral("[")});
                continue;
            }
            QString inside = p.mid(i + 1, close - i - 1);
            i = close;
            bool negate = inside.startsWith(u'!');
            if (negate)
                inside.remove(0, 1);
            if (inside.isEmpty() && !negate)
                continue; // "[]" stands for no character at all
            // Inside brackets a backslash before a letter would start an
            // escape of its own (\d, \a): only other characters are escaped.
            auto member = [](QChar ch) {
                return ch.isLetterOrNumber() ? QString(ch) : QLatin1Char('\\') + QString(ch);
            };
            QString set;
            for (qsizetype k = 0; k < inside.size(); ++k) {
                const QChar ch = inside[k];
                // A hyphen makes a range only between two characters; at either end it is a member
                // itself, so [a-] holds a and the hyphen. Ends in the wrong order are swapped,
                // because a regular expression rejects [z-a].
                if (k + 2 < inside.size() && inside[k + 1] == u'-') {
                    QChar from = ch;
                    QChar to = inside[k + 2];
                    if (to < from)
                        std::swap(from, to);
                    set += member(from) + QLatin1Char('-') + member(to);
                    // Together with the loop's own step this passes all three characters of the
                    // range.
                    k += 2;
                } else {
                    set += member(ch);
                }
            }
            items.push_back(
                {PatternItem::Set,
                 (negate ? QStringLiteral("[^") : QStringLiteral("[")) + set + QLatin1Char(']')});
        } else {
            items.push_back({PatternItem::Literal, QString(c)});
        }
    }
    return items;
}

} // namespace

// Needs no anchors, since LIKE compares the whole value. An asterisk becomes %, and a literal % is
// escaped: 50%* gives 50\%%. The result is empty-handed (nullopt) when the pattern holds a digit
// or set item.
std::optional<QString> likePattern(const QString& jetPattern) {
    QString out;
    for (const PatternItem& item : patternItems(jetPattern)) {
        switch (item.kind) {
        case PatternItem::AnyText:
            out += QLatin1Char('%');
            break;
        case PatternItem::AnyOne:
            out += QLatin1Char('_');
            break;
        case PatternItem::Literal:
            if (item.text == QLatin1String("%") || item.text == QLatin1String("_") ||
                item.text == QLatin1String("\\"))
                out += QLatin1Char('\\');
            out += item.text;
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// The anchors are needed because ~ is content with a match anywhere in the value. For example,
// a.b#* becomes ^a\.b[0-9].*$.
QString regexPattern(const QString& jetPattern) {
    QString out = QStringLiteral("^");
    for (const PatternItem& item : patternItems(jetPattern)) {
        switch (item.kind) {
        case PatternItem::AnyText:
            out += QStringLiteral(".*");
            break;
        case PatternItem::AnyOne:
            out += QLatin1Char('.');
            break;
        case PatternItem::Digit:
            out += QStringLiteral("[0-9]");
            break;
        case PatternItem::Set:
            out += item.text;
            break;
        case PatternItem::Literal: {
            // patternItems() puts exactly one character into a Literal. Letters and digits get no
            // backslash, since \d or \1 would mean something else.
            const QChar c = item.text[0];
            if (!c.isLetterOrNumber() && !c.isSpace())
                out += QLatin1Char('\\');
            out += c;
            break;
        }
        }
    }
    return out + QLatin1Char('$');
}

namespace {

// The parts of criteria joined by OR at the top when each is a lookup of
// values ("column = value", "column IN (values)"); else the criteria whole.
QStringList lookupArms(const QString& criteria) {
    std::vector<jetsql::Token> tokens;
    // Criteria that cannot be cut into tokens go through unchanged, so a mistake in them is left
    // for the server to report.
    try {
        tokens = jetsql::tokenize(criteria);
    } catch (const EngineError&) {
        return {criteria};
    }
    // Starts with one empty arm. The tokens are added in their order, so the values keep theirs
    // across the arms.
    QStringList arms{QString()};
    bool lookup = false;
    int depth = 0;
    for (const jetsql::Token& t : tokens) {
        const QString upper = t.kind == jetsql::Token::Word ? t.text.toUpper() : QString();
        if (t.text == QLatin1String("("))
            ++depth;
        else if (t.text == QLatin1String(")"))
            --depth;
        // Only an OR outside parentheses divides. "a = 1 OR b IN (2, 3)" gives two arms, whereas
        // in "a > 1 OR b = 2" the first arm is no lookup and the criteria stay whole.
        if (depth == 0 && upper == QLatin1String("OR")) {
            if (!lookup)
                return {criteria};
            arms << QString();
            lookup = false;
            continue;
        }
        // These words outside parentheses make an arm more than a plain lookup, and a single such
        // arm keeps the criteria whole.
        if (depth == 0 && (upper == QLatin1String("AND") || upper == QLatin1String("NOT") ||
                           upper == QLatin1String("LIKE") || upper == QLatin1String("SELECT")))
            return {criteria};
        if (depth == 0 && (t.text == QLatin1String("=") || upper == QLatin1String("IN")))
            lookup = true;
        arms.last() += t.text;
    }
    if (!lookup)
        return {criteria};
    return arms;
}

} // namespace

// select must end inside an open parenthesis, which is closed here after each arm. Separate arms
// let the server use a different index for each. UNION ALL removes no duplicates, so a row that
// meets two arms comes back twice.
QString matchingSql(const QString& select, const QString& criteria) {
    QString sql;
    for (const QString& arm : lookupArms(criteria)) {
        if (!sql.isEmpty())
            sql += QStringLiteral(" UNION ALL ");
        sql += select + arm + QLatin1Char(')');
    }
    return sql;
}

} // namespace qb::pgsql
