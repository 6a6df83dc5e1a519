/*
 * Splits SQL text into tokens and works on those, so that a keyword, comma or parenthesis inside a
 * literal or a bracketed name is never taken for syntax. Translation edits the texts of tokens in
 * place and joins them again, leaving their number and order alone, which keeps all indexes taken
 * beforehand valid. Taking a SELECT apart tokenizes the already translated text once more; that is
 * harmless, since a single-quoted literal comes out as it went in. Nothing but constant word sets
 * is kept between calls, and input that can't be handled ends in an EngineError.
 */
#include "engine/JetSql.h"

#include "engine/EngineError.h"

#include <QSet>

namespace qb::jetsql {

namespace {

bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

[[noreturn]] void syntaxError(const QString& what, const QString& sql) {
    throw EngineError(err::SyntaxError, what + QStringLiteral(" in: ") + sql);
}

// Gives an empty string for anything but a bare word, so a column named [Order] or a literal
// 'WITH' can't match a keyword in the tests below.
QString upper(const Token& t) {
    return t.kind == Token::Word ? t.text.toUpper() : QString();
}

// Indexes of the tokens that are not blanks.
std::vector<size_t> significant(const std::vector<Token>& tokens, size_t from, size_t to) {
    // Positions in the full token list are returned rather than copies, so callers can look at
    // neighbouring words and still edit or cut the text between them, blanks included.
    std::vector<size_t> out;
    for (size_t i = from; i < to; ++i)
        if (tokens[i].kind != Token::Space)
            out.push_back(i);
    return out;
}

QString join(const std::vector<Token>& tokens, size_t from, size_t to) {
    QString out;
    for (size_t i = from; i < to && i < tokens.size(); ++i)
        out += tokens[i].text;
    return out;
}

bool isOpen(const Token& t) {
    return t.kind == Token::Symbol && t.text == u'(';
}
bool isClose(const Token& t) {
    return t.kind == Token::Symbol && t.text == u')';
}
bool isComma(const Token& t) {
    return t.kind == Token::Symbol && t.text == u',';
}

// Index of the ")" matching the "(" at open, or tokens.size().
size_t matching(const std::vector<Token>& tokens, size_t open) {
    // The "(" at open itself raises the depth to 1, so the ")" that brings it back to 0 is its
    // partner: in "(a (b) c)" the first ")" only goes from 2 to 1.
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        if (isOpen(tokens[i]))
            ++depth;
        else if (isClose(tokens[i]) && --depth == 0)
            return i;
    }
    return tokens.size();
}

// Translates the type of one column definition, tokens [from, to).
void translateColumnDefinition(std::vector<Token>& tokens, size_t from, size_t to,
                               Dialect dialect) {
    // The first token that isn't blank is taken as the column's name and the second as its type; a
    // name alone has nothing to translate.
    const auto sig = significant(tokens, from, to);
    if (sig.size() < 2)
        return;
    static const QSet<QString> constraints = {QStringLiteral("CONSTRAINT"),
                                              QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                              QStringLiteral("FOREIGN"), QStringLiteral("CHECK")};
    // A table constraint stands where a column could, and its second word is no type. A column
    // written [Primary] is an Identifier, so it still gets translated.
    if (constraints.contains(upper(tokens[sig[0]])))
        return;
    Token& type = tokens[sig[1]];
    const QString t = upper(type);
    if (t.isEmpty())
        return;
    static const QSet<QString> memoTypes = {QStringLiteral("LONGTEXT"), QStringLiteral("MEMO"),
                                            QStringLiteral("NOTE"), QStringLiteral("LONGCHAR")};
    static const QSet<QString> integerTypes = {
        QStringLiteral("LONG"),    QStringLiteral("SHORT"),         QStringLiteral("BYTE"),
        QStringLiteral("COUNTER"), QStringLiteral("AUTOINCREMENT"), QStringLiteral("BIT"),
        QStringLiteral("YESNO"),   QStringLiteral("LOGICAL")};

    if (integerTypes.contains(t)) {
        type.text = QStringLiteral("INTEGER");
        return;
    }
    if (t == QLatin1String("SINGLE")) {
        type.text = QStringLiteral("REAL");
        return;
    }
    // TEXT (n) keeps its size as part of the type; no collation is declared:
    // the engine ignores case in its queries, so the database stays readable
    // by every tool.
    if (memoTypes.contains(t)) {
        type.text = QStringLiteral("TEXT");
        return;
    }
    // For SQLite the types not handled above, such as DOUBLE or DATETIME, stay as written.
    if (dialect != Dialect::Postgres)
        return;
    // PostgreSQL's own names: a sized text is VARCHAR (n), and its TEXT
    // takes no size.
    const size_t next = sig.size() > 2 ? sig[2] : to;
    if (t == QLatin1String("TEXT") && next < to && isOpen(tokens[next])) {
        // A field without a length (an unused extra field) holds any text.
        const bool unsized =
            sig.size() > 4 && tokens[sig[3]].text == QLatin1String("0") && isClose(tokens[sig[4]]);
        // With a size other than 0 only the word changes, and the parentheses after it stay: "TEXT
        // (20)" becomes "VARCHAR (20)".
        if (!unsized) {
            type.text = QStringLiteral("VARCHAR");
            return;
        }
        // Blanks everything after the type up to the ")", so "Extra TEXT (0)" becomes "Extra
        // TEXT". The tokens stay in the list with empty texts because the caller is still walking
        // it by index.
        for (size_t i = sig[1] + 1; i <= sig[4]; ++i)
            tokens[i].text.clear();
    }
    if (t == QLatin1String("DOUBLE") || t == QLatin1String("FLOAT"))
        type.text = QStringLiteral("DOUBLE PRECISION");
    else if (t == QLatin1String("DATETIME") || t == QLatin1String("DATE"))
        type.text = QStringLiteral("TIMESTAMP");
    else if (t == QLatin1String("CURRENCY"))
        type.text = QStringLiteral("NUMERIC (19, 4)");
}

// Translates the column definitions inside the parentheses at open.
void translateColumnList(std::vector<Token>& tokens, size_t open, Dialect dialect) {
    const size_t close = matching(tokens, open);
    size_t start = open + 1;
    int depth = 0;
    for (size_t i = open + 1; i <= close && i < tokens.size(); ++i) {
        // Only a comma outside inner parentheses ends a definition, so the one in "NUMERIC (10,
        // 2)" doesn't split it. The last definition has no comma after it and is ended by the
        // closing parenthesis.
        if (i == close || (depth == 0 && isComma(tokens[i]))) {
            translateColumnDefinition(tokens, start, i, dialect);
            start = i + 1;
        } else if (isOpen(tokens[i])) {
            ++depth;
        } else if (isClose(tokens[i])) {
            --depth;
        }
    }
}

void translateCreateIndex(std::vector<Token>& tokens, const std::vector<size_t>& sig) {
    // CREATE [UNIQUE] INDEX name ON table (columns) [WITH options]
    bool unique = upper(tokens[sig[1]]) == QLatin1String("UNIQUE");
    // The depth keeps a column named With inside the parentheses from being read as the start of
    // the options.
    int depth = 0;
    for (size_t k = 0; k < sig.size(); ++k) {
        const Token& t = tokens[sig[k]];
        if (isOpen(t))
            ++depth;
        else if (isClose(t))
            --depth;
        if (depth != 0 || upper(t) != QLatin1String("WITH"))
            continue;
        // The options run to the end of the statement unless a token that is no option word comes
        // first; that token and what follows are kept, such as a closing ";".
        size_t end = tokens.size();
        for (size_t m = k + 1; m < sig.size(); ++m) {
            const QString w = upper(tokens[sig[m]]);
            if (w == QLatin1String("PRIMARY")) {
                unique = true;
            } else if (w != QLatin1String("DISALLOW") && w != QLatin1String("IGNORE") &&
                       w != QLatin1String("NULL")) {
                end = sig[m];
                break;
            }
        }
        // Drop "WITH ..." and the blanks before it.
        size_t from = sig[k];
        while (from > 0 && tokens[from - 1].kind == Token::Space)
            --from;
        for (size_t i = from; i < end; ++i)
            tokens[i].text.clear();
        break;
    }
    // The word is appended to the text of CREATE instead of being inserted as a token: "CREATE
    // INDEX PK ON T (Id) WITH PRIMARY" gives "CREATE UNIQUE INDEX PK ON T (Id)". An index already
    // declared UNIQUE must not get the word twice.
    if (unique && upper(tokens[sig[1]]) != QLatin1String("UNIQUE"))
        tokens[sig[0]].text += QStringLiteral(" UNIQUE");
}

} // namespace

// The branches are tried in order, and the symbol branch comes last because it takes any character
// left over. Each branch moves i forward by at least one, so the loop ends.
std::vector<Token> tokenize(const QString& sql) {
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            tokens.push_back({Token::Space, sql.mid(start, i - start)});
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            // A line comment shrinks to one blank, which still separates the tokens around it. Its
            // line break is not consumed and becomes a blank of its own.
            tokens.push_back({Token::Space, QStringLiteral(" ")});
        } else if (c == u'\'' || c == u'"') {
            // A literal; the quote doubled stands for itself.
            QString content;
            ++i;
            bool closed = false;
            while (i < n) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        content += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                content += sql[i++];
            }
            if (!closed)
                syntaxError(QStringLiteral("Unterminated text literal"), sql);
            // The content was collected with its doubled quotes reduced to one, so each apostrophe
            // is doubled here exactly once: "O'Neil" and 'O''Neil' both give 'O''Neil'.
            content.replace(QLatin1Char('\''), QLatin1String("''"));
            tokens.push_back({Token::Text, QLatin1Char('\'') + content + QLatin1Char('\'')});
        } else if (c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? u']' : u'`';
            const qsizetype end = sql.indexOf(close, i + 1);
            if (end < 0)
                syntaxError(QStringLiteral("Unterminated name"), sql);
            i = end + 1;
            tokens.push_back({Token::Identifier, sql.mid(start, i - start)});
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql[i]))
                ++i;
            tokens.push_back({Token::Word, sql.mid(start, i - start)});
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            // A sign belongs to the number only right after an e, so "1e-5" is one token while
            // "1-5" is three.
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'.' ||
                             ((sql[i] == u'+' || sql[i] == u'-') &&
                              (sql[i - 1] == u'e' || sql[i - 1] == u'E'))))
                ++i;
            tokens.push_back({Token::Number, sql.mid(start, i - start)});
        } else if (c == u'?') {
            ++i;
            tokens.push_back({Token::Param, QStringLiteral("?")});
        } else {
            static const QStringList pairs = {QStringLiteral("<>"), QStringLiteral("<="),
                                              QStringLiteral(">="), QStringLiteral("!="),
                                              QStringLiteral("=="), QStringLiteral("||")};
            qsizetype len = 1;
            // Two-character operators stay whole, so "<=" is one symbol and not two.
            if (i + 1 < n && pairs.contains(sql.mid(i, 2)))
                len = 2;
            i += len;
            tokens.push_back({Token::Symbol, sql.mid(start, len)});
        }
    }
    return tokens;
}

QString toSqlite(const QString& sql) {
    return toDialect(sql, Dialect::Sqlite);
}

QString toDialect(const QString& sql, Dialect dialect) {
    std::vector<Token> tokens = tokenize(sql);
    const auto sig = significant(tokens, 0, tokens.size());
    // Shorter statements have nothing to translate, and the index branch reads the third token
    // without checking again. Statements of other kinds change only in their literals and
    // comments.
    if (sig.size() >= 3) {
        const QString w0 = upper(tokens[sig[0]]);
        const QString w1 = upper(tokens[sig[1]]);
        if (w0 == QLatin1String("CREATE") && w1 == QLatin1String("TABLE")) {
            for (size_t k = 2; k < sig.size(); ++k) {
                if (isOpen(tokens[sig[k]])) {
                    translateColumnList(tokens, sig[k], dialect);
                    break;
                }
            }
        } else if (w0 == QLatin1String("CREATE") &&
                   (w1 == QLatin1String("INDEX") ||
                    (w1 == QLatin1String("UNIQUE") &&
                     upper(tokens[sig[2]]) == QLatin1String("INDEX")))) {
            translateCreateIndex(tokens, sig);
        } else if (w0 == QLatin1String("ALTER") && w1 == QLatin1String("TABLE")) {
            for (size_t k = 2; k < sig.size(); ++k) {
                if (upper(tokens[sig[k]]) == QLatin1String("ADD")) {
                    size_t first = k + 1;
                    if (first < sig.size() && upper(tokens[sig[first]]) == QLatin1String("COLUMN"))
                        ++first;
                    // Everything to the end of the statement counts as one definition. ADD
                    // CONSTRAINT also arrives here and is left alone by the constraint test.
                    if (first < sig.size())
                        translateColumnDefinition(tokens, sig[first], tokens.size(), dialect);
                    break;
                }
            }
        }
    }
    return join(tokens, 0, tokens.size());
}

QString unquoteName(const QString& name) {
    // Only a matching outer pair is removed; any other name comes back unchanged.
    if (name.size() >= 2 && ((name.front() == u'[' && name.back() == u']') ||
                             (name.front() == u'`' && name.back() == u'`')))
        return name.mid(1, name.size() - 2);
    return name;
}

SelectQuery parseSelect(const QString& translatedSql) {
    std::vector<Token> tokens = tokenize(translatedSql);
    // A trailing ";" is allowed.
    while (!tokens.empty() && (tokens.back().kind == Token::Space ||
                               (tokens.back().kind == Token::Symbol && tokens.back().text == u';')))
        tokens.pop_back();
    // Taken after the trailing tokens are dropped, so no index points past the end and a bare name
    // followed by ";" still counts as one token.
    const auto sig = significant(tokens, 0, tokens.size());
    // Always throws; the return type is only formal. The code after each call relies on not being
    // reached.
    auto notSingleTable = [&]() -> SelectQuery {
        throw EngineError(err::InvalidArgument,
                          QStringLiteral("The query is not a selection of rows from one table: ") +
                              translatedSql);
    };
    if (sig.empty())
        notSingleTable();

    SelectQuery q;
    // A bare name stands for all rows and columns: "[Order Details]" gives that text as from and
    // keyRef, Order Details as table, and an empty tail.
    if (sig.size() == 1 &&
        (tokens[sig[0]].kind == Token::Word || tokens[sig[0]].kind == Token::Identifier)) {
        q.from = q.keyRef = tokens[sig[0]].text;
        q.table = unquoteName(q.from);
        q.columns = QStringLiteral("*");
        return q;
    }
    if (upper(tokens[sig[0]]) != QLatin1String("SELECT"))
        notSingleTable();

    // A FROM inside parentheses belongs to a subquery in the column list, so only one at depth 0
    // counts.
    int depth = 0;
    size_t fromK = 0;
    for (size_t k = 1; k < sig.size(); ++k) {
        const Token& t = tokens[sig[k]];
        if (isOpen(t))
            ++depth;
        else if (isClose(t))
            --depth;
        else if (depth == 0 && upper(t) == QLatin1String("FROM")) {
            fromK = k;
            break;
        }
    }
    // Refuses a missing FROM (fromK still 0), an empty column list (fromK is 1) and a FROM with
    // nothing after it.
    if (fromK < 2 || fromK + 1 >= sig.size())
        notSingleTable();
    q.columns = join(tokens, sig[1], sig[fromK]).trimmed();
    const QString firstColumnWord = upper(tokens[sig[1]]);
    if (firstColumnWord == QLatin1String("DISTINCT") || firstColumnWord == QLatin1String("ALL") ||
        firstColumnWord == QLatin1String("TOP") || firstColumnWord == QLatin1String("DISTINCTROW"))
        notSingleTable();

    const Token& tableToken = tokens[sig[fromK + 1]];
    if (tableToken.kind != Token::Word && tableToken.kind != Token::Identifier)
        notSingleTable();
    if (fromK + 2 < sig.size() && isOpen(tokens[sig[fromK + 2]]))
        notSingleTable(); // a table-valued function has no rows of its own
    q.table = unquoteName(tableToken.text);
    q.keyRef = tableToken.text;
    // afterTable is a position in tokens and k one in sig. Both must move together past an alias,
    // since from and tail are cut at the first and the checks start at the second.
    size_t afterTable = sig[fromK + 1] + 1;
    size_t k = fromK + 2;

    // Words that may follow the table without being its alias: in "FROM Customers c WHERE" c is
    // the alias, in "FROM Customers WHERE" there is none.
    static const QSet<QString> clauseWords = {
        QStringLiteral("WHERE"),  QStringLiteral("ORDER"),     QStringLiteral("GROUP"),
        QStringLiteral("HAVING"), QStringLiteral("LIMIT"),     QStringLiteral("UNION"),
        QStringLiteral("INNER"),  QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),
        QStringLiteral("JOIN"),   QStringLiteral("CROSS"),     QStringLiteral("NATURAL"),
        QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("WINDOW"),
        QStringLiteral("OUTER"),  QStringLiteral("FULL")};
    if (k < sig.size()) {
        const QString w = upper(tokens[sig[k]]);
        if (w == QLatin1String("AS") && k + 1 < sig.size()) {
            q.keyRef = tokens[sig[k + 1]].text;
            afterTable = sig[k + 1] + 1;
            k += 2;
        } else if ((tokens[sig[k]].kind == Token::Word && !clauseWords.contains(w)) ||
                   tokens[sig[k]].kind == Token::Identifier) {
            q.keyRef = tokens[sig[k]].text;
            afterTable = sig[k] + 1;
            ++k;
        }
    }
    q.from = join(tokens, sig[fromK + 1], afterTable);

    static const QSet<QString> refused = {QStringLiteral("GROUP"),  QStringLiteral("HAVING"),
                                          QStringLiteral("UNION"),  QStringLiteral("JOIN"),
                                          QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"),
                                          QStringLiteral("WINDOW")};
    depth = 0;
    // A comma is refused only directly after the table or alias, where it starts a second table;
    // later ones, as in "ORDER BY a, b", are fine. INNER or LEFT need no entry in the set because
    // the JOIN after them is found. Subqueries in parentheses are not examined.
    for (size_t m = k; m < sig.size(); ++m) {
        const Token& t = tokens[sig[m]];
        if (isOpen(t))
            ++depth;
        else if (isClose(t))
            --depth;
        else if (depth == 0 && (isComma(t) && m == k))
            notSingleTable();
        else if (depth == 0 && refused.contains(upper(t)))
            notSingleTable();
    }
    // Keeps its leading blank, so from and tail can be joined directly: " WHERE Id = 1". It is
    // empty when nothing follows the table.
    q.tail = join(tokens, afterTable, tokens.size());
    return q;
}

} // namespace qb::jetsql
