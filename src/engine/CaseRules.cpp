/*
 * Rewrites SQL text so that text columns compare and sort without regard to letter case. The
 * rewrites cut the SQL into tokens, append a COLLATE clause to tokens that are column references
 * and join them again; no token is inserted or removed, so indexes found earlier stay valid.
 * Conditions get the folding collation, index columns the built-in NOCASE, and an ORDER BY one or
 * the other, depending on whether plainTerm accepts all its terms. The column sets must hold
 * upper-case names, because references are looked up in upper case.
 */
#include "engine/CaseRules.h"

#include "engine/JetSql.h"
#include "engine/sqlite/TextCollation.h"

namespace qb::jetsql {

namespace {

const QString& foldingCollation() {
    static const QString clause =
        QStringLiteral(" COLLATE ") + QString::fromLatin1(textrules::CollationName);
    return clause;
}

QString upperWord(const Token& t) {
    return t.kind == Token::Word ? t.text.toUpper() : QString();
}

bool isSymbol(const Token& t, QChar c) {
    return t.kind == Token::Symbol && t.text.size() == 1 && t.text[0] == c;
}

// Index of the next token after i that is not a blank, or tokens.size().
size_t nextSignificant(const std::vector<Token>& tokens, size_t i) {
    // An i already at tokens.size() yields tokens.size() again, which lets ignoreCaseInTail nest
    // two calls.
    for (size_t k = i + 1; k < tokens.size(); ++k)
        if (tokens[k].kind != Token::Space)
            return k;
    return tokens.size();
}

bool isTextColumnReference(const std::vector<Token>& tokens, size_t i,
                           const QSet<QString>& textColumns) {
    const Token& t = tokens[i];
    if (t.kind != Token::Word && t.kind != Token::Identifier)
        return false;
    if (!textColumns.contains(unquoteName(t.text).toUpper()))
        return false;
    const size_t next = nextSignificant(tokens, i);
    // A name before "(" is a function and one before "." a qualifier, so in Records.Surname only
    // Surname counts. A COLLATE that follows is the statement's own choice, and a second one must
    // not override it.
    if (next < tokens.size()) {
        const Token& n = tokens[next];
        if (isSymbol(n, u'(') || isSymbol(n, u'.') || upperWord(n) == QLatin1String("COLLATE"))
            return false;
    }
    return true;
}

QString join(const std::vector<Token>& tokens, size_t from, size_t to) {
    QString out;
    for (size_t i = from; i < to && i < tokens.size(); ++i)
        out += tokens[i].text;
    return out;
}

void foldReferences(std::vector<Token>& tokens, size_t from, size_t to,
                    const QSet<QString>& textColumns) {
    for (size_t i = from; i < to; ++i)
        if (isTextColumnReference(tokens, i, textColumns))
            tokens[i].text += foldingCollation();
}

// Where an ORDER BY begins at the outer level of the tail: the index of
// "ORDER", or tokens.size().
size_t orderByStart(const std::vector<Token>& tokens) {
    // Only depth 0 counts, so the ORDER BY of a subquery within the conditions is passed over.
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (isSymbol(t, u'('))
            ++depth;
        else if (isSymbol(t, u')'))
            --depth;
        else if (depth == 0 && upperWord(t) == QLatin1String("ORDER")) {
            const size_t by = nextSignificant(tokens, i);
            if (by < tokens.size() && upperWord(tokens[by]) == QLatin1String("BY"))
                return i;
        }
    }
    return tokens.size();
}

// A plain term: [qualifier .] column [ASC | DESC].
bool plainTerm(const std::vector<Token>& tokens, size_t from, size_t to, SortTerm* term,
               size_t* nameIndex) {
    std::vector<size_t> sig;
    for (size_t i = from; i < to; ++i)
        if (tokens[i].kind != Token::Space)
            sig.push_back(i);
    if (sig.empty())
        return false;
    const QString last = upperWord(tokens[sig.back()]);
    if (last == QLatin1String("ASC") || last == QLatin1String("DESC")) {
        term->descending = last == QLatin1String("DESC");
        sig.pop_back();
    }
    auto isName = [&](size_t i) {
        return (tokens[i].kind == Token::Word || tokens[i].kind == Token::Identifier) &&
               upperWord(tokens[i]) != QLatin1String("COLLATE");
    };
    if (sig.size() == 1 && isName(sig[0])) {
        *nameIndex = sig[0];
        term->expression = tokens[sig[0]].text;
        return true;
    }
    // "Records.Surname DESC" gives the expression "Records.Surname" and the index of Surname,
    // where a collation has to go. "Surname COLLATE X" also has three tokens, but the middle one
    // is no dot, so it is not a plain term.
    if (sig.size() == 3 && isName(sig[0]) && isSymbol(tokens[sig[1]], u'.') && isName(sig[2])) {
        *nameIndex = sig[2];
        term->expression = join(tokens, sig[0], sig[2] + 1);
        return true;
    }
    return false;
}

} // namespace

QString ignoreCaseInCondition(const QString& condition, const QSet<QString>& textColumns) {
    if (textColumns.isEmpty())
        return condition;
    std::vector<Token> tokens = tokenize(condition);
    foldReferences(tokens, 0, tokens.size(), textColumns);
    return join(tokens, 0, tokens.size());
}

QString ignoreCaseInStatement(const QString& sql, const QSet<QString>& textColumns) {
    if (textColumns.isEmpty())
        return sql;
    std::vector<Token> tokens = tokenize(sql);
    // Whether the tokens at each level of parentheses are part of a condition:
    // a level begins as the one around it (a parenthesised condition) until a
    // SELECT of its own starts a column list.
    std::vector<bool> inCondition(1, false);
    // In "WHERE Record_Number IN (SELECT Surname FROM T WHERE Surname = ?) ORDER BY Surname" the
    // parenthesis copies true, its SELECT sets false and its WHERE true again. Only the Surname
    // before "=" gains the collation, since ORDER ends the outer condition.
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (isSymbol(t, u'(')) {
            inCondition.push_back(inCondition.back());
            continue;
        }
        if (isSymbol(t, u')')) {
            // The outermost level stays even at an unmatched ")", so that back() has an element to
            // return.
            if (inCondition.size() > 1)
                inCondition.pop_back();
            continue;
        }
        const QString w = upperWord(t);
        if (w == QLatin1String("WHERE") || w == QLatin1String("HAVING")) {
            inCondition.back() = true;
            continue;
        }
        if (w == QLatin1String("SELECT") || w == QLatin1String("SET") ||
            w == QLatin1String("ORDER") || w == QLatin1String("GROUP") ||
            w == QLatin1String("LIMIT") || w == QLatin1String("UNION") ||
            w == QLatin1String("EXCEPT") || w == QLatin1String("INTERSECT") ||
            w == QLatin1String("WINDOW") || w == QLatin1String("RETURNING") ||
            w == QLatin1String("VALUES")) {
            inCondition.back() = false;
            continue;
        }
        if (inCondition.back() && isTextColumnReference(tokens, i, textColumns))
            tokens[i].text += foldingCollation();
    }
    return join(tokens, 0, tokens.size());
}

CaseIgnoringTail ignoreCaseInTail(const QString& tail, const QSet<QString>& textColumns) {
    std::vector<Token> tokens = tokenize(tail);
    const size_t order = orderByStart(tokens);
    foldReferences(tokens, 0, order, textColumns);
    CaseIgnoringTail out;
    if (order == tokens.size()) {
        out.tail = join(tokens, 0, tokens.size());
        return out;
    }
    const size_t first = nextSignificant(tokens, nextSignificant(tokens, order));

    // The terms, split at the commas of the outer level; a LIMIT ends them.
    std::vector<std::pair<size_t, size_t>> spans;
    bool plain = true;
    size_t end = tokens.size();
    {
        int depth = 0;
        size_t start = first;
        for (size_t i = first; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (isSymbol(t, u'('))
                ++depth;
            else if (isSymbol(t, u')'))
                --depth;
            else if (depth == 0 && isSymbol(t, u',')) {
                spans.push_back({start, i});
                start = i + 1;
            } else if (depth == 0 && (upperWord(t) == QLatin1String("LIMIT") ||
                                      upperWord(t) == QLatin1String("OFFSET"))) {
                // SQLite applies the LIMIT before the engine could move any row, so its own sort
                // must already be right: plain goes false. Setting end here keeps the LIMIT out of
                // the last span.
                end = i;
                plain = false;
                break;
            }
        }
        spans.push_back({start, end});
    }

    std::vector<SortTerm> terms;
    std::vector<size_t> names;
    for (const auto& [from, to] : spans) {
        SortTerm term;
        size_t name = 0;
        // One term that is not plain leaves the whole ORDER BY to SQLite, as a partial list of
        // terms would not describe the order.
        if (!plainTerm(tokens, from, to, &term, &name)) {
            plain = false;
            continue;
        }
        term.text = textColumns.contains(unquoteName(tokens[name].text).toUpper());
        terms.push_back(term);
        names.push_back(name);
    }
    if (plain) {
        // The collation goes on the name's token, not at the end of the term, because SQL wants it
        // before the direction: "Surname DESC" becomes "Surname COLLATE NOCASE DESC". The
        // expressions in terms were copied earlier and stay without it.
        for (size_t k = 0; k < terms.size(); ++k)
            if (terms[k].text)
                tokens[names[k]].text += QStringLiteral(" COLLATE NOCASE");
        out.terms = std::move(terms);
    } else {
        // Sorted by SQLite alone: every text column without a collation of
        // its own folds case there.
        foldReferences(tokens, first, end, textColumns);
    }
    out.tail = join(tokens, 0, tokens.size());
    return out;
}

QString indexedTable(const QString& sql) {
    const std::vector<Token> tokens = tokenize(sql);
    std::vector<size_t> sig;
    for (size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind != Token::Space)
            sig.push_back(i);
    // "CREATE INDEX n ON t" is the shortest form, five tokens. That minimum also keeps the reads
    // at k below in range.
    if (sig.size() < 5 || upperWord(tokens[sig[0]]) != QLatin1String("CREATE"))
        return QString();
    size_t k = 1;
    if (upperWord(tokens[sig[k]]) == QLatin1String("UNIQUE"))
        ++k;
    if (upperWord(tokens[sig[k]]) != QLatin1String("INDEX"))
        return QString();
    // The search for ON passes over the index name and an IF NOT EXISTS; k + 1 < sig.size()
    // ensures that a token follows it.
    for (; k + 1 < sig.size(); ++k)
        if (upperWord(tokens[sig[k]]) == QLatin1String("ON"))
            return unquoteName(tokens[sig[k + 1]].text);
    return QString();
}

QString caseIgnoringIndex(const QString& sql, const QSet<QString>& textColumns) {
    if (indexedTable(sql).isEmpty())
        return sql;
    std::vector<Token> tokens = tokenize(sql);
    // The first "(" opens the column list. Without one, open stays at the end and no collation is
    // added.
    size_t open = tokens.size();
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (isSymbol(tokens[i], u'(')) {
            open = i;
            break;
        }
    }
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        if (isSymbol(tokens[i], u'(')) {
            ++depth;
            continue;
        }
        if (isSymbol(tokens[i], u')')) {
            // The list ends here, so the WHERE of a partial index stays as written.
            if (--depth == 0)
                break;
            continue;
        }
        // Depth 1 is the list itself; in lower(Surname) the column lies at depth 2 and is left
        // alone.
        if (depth != 1 || !isTextColumnReference(tokens, i, textColumns))
            continue;
        // Only a bare column of the list: "(Surname)", "(Surname DESC, ...)".
        size_t before = i;
        while (before > 0 && tokens[before - 1].kind == Token::Space)
            --before;
        // A column after an operator, such as Surname in 'x' || Surname, is part of an expression
        // and gains no collation.
        const bool listStart = before > 0 && (isSymbol(tokens[before - 1], u'(') ||
                                              isSymbol(tokens[before - 1], u','));
        if (listStart)
            tokens[i].text += QStringLiteral(" COLLATE NOCASE");
    }
    return join(tokens, 0, tokens.size());
}

} // namespace qb::jetsql
