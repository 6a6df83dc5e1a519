#include "engine/postgres/PgSql.h"

#include "engine/JetSql.h"

#include <QHash>

namespace qb::pgsql {

namespace {

using jetsql::Token;

const QString CompareAs = QStringLiteral(") COLLATE \"C\"");

QString upper(const Token& t) {
    return t.kind == Token::Word ? t.text.toUpper() : QString();
}
bool isSymbol(const Token& t, const char* s) {
    return t.kind == Token::Symbol && t.text == QLatin1String(s);
}
bool isComparison(const Token& t) {
    if (t.kind != Token::Symbol)
        return false;
    static const QSet<QString> ops = {
        QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),  QStringLiteral(">"),
        QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("!="), QStringLiteral("==")};
    return ops.contains(t.text);
}
bool isValue(const Token& t) {
    return t.kind == Token::Text || t.kind == Token::Param;
}

size_t nextSig(const std::vector<Token>& tokens, size_t i) {
    for (size_t k = i + 1; k < tokens.size(); ++k)
        if (tokens[k].kind != Token::Space)
            return k;
    return tokens.size();
}
size_t prevSig(const std::vector<Token>& tokens, size_t i) {
    for (size_t k = i; k-- > 0;)
        if (tokens[k].kind != Token::Space)
            return k;
    return tokens.size();
}

// The name of a [bracketed] or `quoted` name as PostgreSQL's quoted name.
QString quotedName(const QString& name) {
    QString inner = jetsql::unquoteName(name).toLower();
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The name a word or a "quoted" name stands for.
QString nameOf(const Token& t) {
    if (t.kind == Token::Identifier && t.text.size() >= 2 && t.text.front() == u'"')
        return t.text.mid(1, t.text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return t.text;
}

// Whether token i names a text column (not a function, not a qualifier).
bool isTextColumn(const std::vector<Token>& tokens, size_t i, const QSet<QString>& textColumns) {
    const Token& t = tokens[i];
    if (t.kind != Token::Word && t.kind != Token::Identifier)
        return false;
    if (!textColumns.contains(nameOf(t).toUpper()))
        return false;
    const size_t n = nextSig(tokens, i);
    return n >= tokens.size() || !(isSymbol(tokens[n], "(") || isSymbol(tokens[n], "."));
}

void lowerValue(Token& t) {
    t.text = QStringLiteral("lower(") + t.text + QLatin1Char(')');
}

// The text of a literal token without its quotes.
QString literalText(const Token& t) {
    return t.text.mid(1, t.text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
}

struct Rewriter {
    std::vector<Token>& tokens;
    const QSet<QString>& textColumns;
    std::vector<size_t> patternTokens; // Param tokens used as patterns

    // Rewrites the condition or sort tokens [from, to).
    void caseless(size_t from, size_t to, bool sort) {
        for (size_t i = from; i < to; ++i) {
            if (!isTextColumn(tokens, i, textColumns))
                continue;
            size_t start = i;
            const size_t before = prevSig(tokens, i);
            if (before < tokens.size() && isSymbol(tokens[before], ".")) {
                const size_t qualifier = prevSig(tokens, before);
                if (qualifier < tokens.size())
                    start = qualifier;
            }
            tokens[start].text = QStringLiteral("lower(") + tokens[start].text;
            tokens[i].text += CompareAs;
            if (!sort)
                operands(start, i, to);
        }
    }

    // The values a text column at [start, end] is compared with.
    void operands(size_t start, size_t end, size_t to) {
        const size_t before = prevSig(tokens, start);
        if (before < tokens.size() && isComparison(tokens[before])) {
            const size_t v = prevSig(tokens, before);
            if (v < tokens.size() && isValue(tokens[v]))
                lowerValue(tokens[v]);
        }
        size_t op = nextSig(tokens, end);
        if (op >= to)
            return;
        bool negated = false;
        if (upper(tokens[op]) == QLatin1String("NOT")) {
            negated = true;
            const size_t n = nextSig(tokens, op);
            if (n >= to)
                return;
            tokens[op].text.clear();
            // Keep one blank between the column and the operator.
            if (op + 1 < tokens.size() && tokens[op + 1].kind == Token::Space)
                tokens[op + 1].text.clear();
            op = n;
        }
        const QString w = upper(tokens[op]);
        const size_t v = nextSig(tokens, op);
        if (isComparison(tokens[op])) {
            if (v < to && isValue(tokens[v]))
                lowerValue(tokens[v]);
        } else if (w == QLatin1String("LIKE")) {
            tokens[op].text = negated ? QStringLiteral("!~") : QStringLiteral("~");
            if (v < to && tokens[v].kind == Token::Text) {
                QString re = jetPattern(literalText(tokens[v]));
                tokens[v].text = QLatin1Char('\'') +
                                 re.replace(QLatin1Char('\''), QLatin1String("''")) +
                                 QLatin1Char('\'');
            } else if (v < to && tokens[v].kind == Token::Param) {
                patternTokens.push_back(v);
            }
        } else if (w == QLatin1String("IN") && v < to && isSymbol(tokens[v], "(")) {
            int depth = 0;
            for (size_t k = v; k < to; ++k) {
                if (isSymbol(tokens[k], "("))
                    ++depth;
                else if (isSymbol(tokens[k], ")") && --depth == 0)
                    break;
                else if (depth == 1 && isValue(tokens[k]))
                    lowerValue(tokens[k]);
            }
        } else if (w == QLatin1String("BETWEEN")) {
            if (v < to && isValue(tokens[v]))
                lowerValue(tokens[v]);
            const size_t andWord = nextSig(tokens, v);
            const size_t high = andWord < to ? nextSig(tokens, andWord) : to;
            if (high < to && upper(tokens[andWord]) == QLatin1String("AND") &&
                isValue(tokens[high]))
                lowerValue(tokens[high]);
        }
    }
};

QString columnType(const QString& jetType, const std::vector<Token>& tokens, size_t typeIndex,
                   size_t to, size_t* consumedTo) {
    *consumedTo = typeIndex + 1;
    const QString t = jetType.toUpper();
    if (t == QLatin1String("TEXT") || t == QLatin1String("CHAR") || t == QLatin1String("VARCHAR")) {
        // TEXT (n): a size in parentheses after it.
        const size_t open = nextSig(tokens, typeIndex);
        if (open < to && isSymbol(tokens[open], "(")) {
            const size_t n = nextSig(tokens, open);
            const size_t close = n < to ? nextSig(tokens, n) : to;
            if (close < to && tokens[n].kind == Token::Number && isSymbol(tokens[close], ")")) {
                *consumedTo = close + 1;
                return QStringLiteral("varchar(") + tokens[n].text + QLatin1Char(')');
            }
        }
        return QStringLiteral("text");
    }
    static const QHash<QString, QString> types = {
        {QStringLiteral("LONGTEXT"), QStringLiteral("text")},
        {QStringLiteral("MEMO"), QStringLiteral("text")},
        {QStringLiteral("NOTE"), QStringLiteral("text")},
        {QStringLiteral("LONGCHAR"), QStringLiteral("text")},
        {QStringLiteral("LONG"), QStringLiteral("integer")},
        {QStringLiteral("COUNTER"), QStringLiteral("integer")},
        {QStringLiteral("AUTOINCREMENT"), QStringLiteral("integer")},
        {QStringLiteral("SHORT"), QStringLiteral("smallint")},
        {QStringLiteral("BYTE"), QStringLiteral("smallint")},
        {QStringLiteral("BIT"), QStringLiteral("integer")},
        {QStringLiteral("YESNO"), QStringLiteral("integer")},
        {QStringLiteral("LOGICAL"), QStringLiteral("integer")},
        {QStringLiteral("SINGLE"), QStringLiteral("real")},
        {QStringLiteral("DOUBLE"), QStringLiteral("double precision")},
        {QStringLiteral("DATETIME"), QStringLiteral("timestamp")},
        {QStringLiteral("CURRENCY"), QStringLiteral("numeric(19,4)")},
    };
    return types.value(t, jetType);
}

// Translates one column definition, tokens [from, to).
void columnDefinition(std::vector<Token>& tokens, size_t from, size_t to) {
    size_t name = from;
    while (name < to && tokens[name].kind == Token::Space)
        ++name;
    if (name >= to)
        return;
    static const QSet<QString> constraints = {QStringLiteral("CONSTRAINT"),
                                              QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                              QStringLiteral("FOREIGN"), QStringLiteral("CHECK")};
    if (constraints.contains(upper(tokens[name])))
        return;
    const size_t type = nextSig(tokens, name);
    if (type >= to || tokens[type].kind != Token::Word)
        return;
    size_t end = type;
    const QString pg = columnType(tokens[type].text, tokens, type, to, &end);
    tokens[type].text = pg;
    for (size_t k = type + 1; k < end; ++k)
        tokens[k].text.clear();
}

void columnList(std::vector<Token>& tokens, size_t open) {
    int depth = 0;
    size_t start = open + 1;
    for (size_t i = open; i < tokens.size(); ++i) {
        if (isSymbol(tokens[i], "(")) {
            ++depth;
        } else if (isSymbol(tokens[i], ")")) {
            if (--depth == 0) {
                columnDefinition(tokens, start, i);
                return;
            }
        } else if (depth == 1 && isSymbol(tokens[i], ",")) {
            columnDefinition(tokens, start, i);
            start = i + 1;
        }
    }
}

void createIndex(std::vector<Token>& tokens, size_t first, Rewriter& rewriter) {
    // CREATE [UNIQUE] INDEX name ON table (columns) [WITH options]
    const size_t second = nextSig(tokens, first);
    bool unique = upper(tokens[second]) == QLatin1String("UNIQUE");
    size_t open = tokens.size();
    for (size_t i = second; i < tokens.size(); ++i) {
        if (isSymbol(tokens[i], "(")) {
            open = i;
            break;
        }
    }
    if (open == tokens.size())
        return;
    size_t close = open;
    int depth = 0;
    for (; close < tokens.size(); ++close) {
        if (isSymbol(tokens[close], "("))
            ++depth;
        else if (isSymbol(tokens[close], ")") && --depth == 0)
            break;
    }
    rewriter.caseless(open + 1, close, true);
    for (size_t k = close + 1; k < tokens.size(); ++k) {
        if (upper(tokens[k]) != QLatin1String("WITH"))
            continue;
        for (size_t m = k; m < tokens.size(); ++m) {
            if (upper(tokens[m]) == QLatin1String("PRIMARY"))
                unique = true;
            tokens[m].text.clear();
        }
        size_t blank = k;
        while (blank > 0 && tokens[blank - 1].kind == Token::Space)
            tokens[--blank].text.clear();
        break;
    }
    if (unique && upper(tokens[second]) != QLatin1String("UNIQUE"))
        tokens[first].text += QStringLiteral(" UNIQUE");
}

// The ends of the clauses that hold conditions or sorts.
bool endsCondition(const QString& w) {
    static const QSet<QString> words = {QStringLiteral("ORDER"),  QStringLiteral("GROUP"),
                                        QStringLiteral("LIMIT"),  QStringLiteral("UNION"),
                                        QStringLiteral("OFFSET"), QStringLiteral("RETURNING"),
                                        QStringLiteral("WHERE"),  QStringLiteral("HAVING")};
    return words.contains(w);
}

} // namespace

QString jetPattern(const QString& pattern) {
    const QString p = pattern.toLower();
    QString re = QStringLiteral("^");
    const auto literal = [&](QChar c) {
        if (c.isLetterOrNumber() || c.unicode() > 127)
            re += c;
        else
            re += QLatin1Char('\\') + QString(c);
    };
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == u'*') {
            re += QStringLiteral(".*");
        } else if (c == u'?') {
            re += QLatin1Char('.');
        } else if (c == u'#') {
            re += QStringLiteral("[0-9]");
        } else if (c == u'[') {
            const qsizetype close = p.indexOf(QLatin1Char(']'), i + 2);
            if (close < 0) {
                literal(c);
                continue;
            }
            QString set = p.mid(i + 1, close - i - 1);
            i = close;
            bool negate = false;
            if (set.startsWith(QLatin1Char('!')) && set.size() > 1) {
                negate = true;
                set = set.mid(1);
            }
            QString inner;
            for (QChar s : set) {
                if (s == u'\\' || s == u'^' || s == u'[' || s == u']')
                    inner += QLatin1Char('\\');
                inner += s;
            }
            re += (negate ? QStringLiteral("[^") : QStringLiteral("[")) + inner + QLatin1Char(']');
        } else {
            literal(c);
        }
    }
    return re + QLatin1Char('$');
}

Statement toPostgres(const QString& sql, const QSet<QString>& textColumns) {
    std::vector<Token> tokens = jetsql::tokenize(sql);
    for (Token& t : tokens)
        if (t.kind == Token::Identifier)
            t.text = quotedName(t.text);
    Rewriter rewriter{tokens, textColumns, {}};
    std::vector<size_t> params;
    for (size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind == Token::Param)
            params.push_back(i);

    const size_t first = nextSig(tokens, size_t(-1));
    const size_t second = first < tokens.size() ? nextSig(tokens, first) : tokens.size();
    const QString w0 = first < tokens.size() ? upper(tokens[first]) : QString();
    const QString w1 = second < tokens.size() ? upper(tokens[second]) : QString();
    if (w0 == QLatin1String("CREATE") && w1 == QLatin1String("TABLE")) {
        for (size_t i = second; i < tokens.size(); ++i) {
            if (isSymbol(tokens[i], "(")) {
                columnList(tokens, i);
                break;
            }
        }
    } else if (w0 == QLatin1String("CREATE") &&
               (w1 == QLatin1String("INDEX") || w1 == QLatin1String("UNIQUE"))) {
        createIndex(tokens, first, rewriter);
    } else if (w0 == QLatin1String("ALTER") && w1 == QLatin1String("TABLE")) {
        for (size_t i = second; i < tokens.size(); ++i) {
            if (upper(tokens[i]) == QLatin1String("ADD")) {
                size_t col = nextSig(tokens, i);
                if (col < tokens.size() && upper(tokens[col]) == QLatin1String("COLUMN"))
                    col = nextSig(tokens, col);
                if (col < tokens.size())
                    columnDefinition(tokens, col, tokens.size());
                break;
            }
        }
    } else {
        // Conditions after WHERE and HAVING, sorts after ORDER BY, at any depth.
        for (size_t i = 0; i < tokens.size(); ++i) {
            const QString w = upper(tokens[i]);
            const bool condition = w == QLatin1String("WHERE") || w == QLatin1String("HAVING");
            const bool sort = w == QLatin1String("ORDER");
            if (!condition && !sort)
                continue;
            size_t end = i + 1;
            int depth = 0;
            for (; end < tokens.size(); ++end) {
                if (isSymbol(tokens[end], "("))
                    ++depth;
                else if (isSymbol(tokens[end], ")") && --depth < 0)
                    break;
                else if (depth == 0 && endsCondition(upper(tokens[end])))
                    break;
            }
            rewriter.caseless(i + 1, end, sort);
            i = end - 1;
        }
    }

    Statement out;
    for (size_t n = 0; n < params.size(); ++n) {
        Token& t = tokens[params[n]];
        t.text.replace(QLatin1String("?"), QStringLiteral("$") + QString::number(n + 1));
        for (size_t p : rewriter.patternTokens)
            if (p == params[n])
                out.patternParameters.push_back(int(n));
    }
    for (const Token& t : tokens)
        out.sql += t.text;
    return out;
}

QVariantList boundValues(const Statement& statement, const QVariantList& params) {
    QVariantList values = params;
    for (int p : statement.patternParameters)
        if (p < values.size() && !values[p].isNull())
            values[p] = jetPattern(values[p].toString());
    return values;
}

} // namespace qb::pgsql
