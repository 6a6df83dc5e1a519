/*
 * Works out from a statement's text which table and columns it may change, and from a query's
 * table and tail which names its rows depend on. Both go through the same tokenizing, so their
 * names meet as equal hash keys. OwnWrites numbers each noted write and keeps the latest number by
 * reach; touching() returns the greatest one that concerns a query, so a caller compares an
 * earlier answer with a later one.
 */
#include "engine/OwnWrites.h"

#include "engine/EngineError.h"
#include "engine/JetSql.h"

#include <algorithm>
#include <vector>

namespace qb {

namespace {

// The significant tokens of a statement, names unquoted and upper-cased;
// none when it cannot be read.
std::vector<jetsql::Token> words(const QString& sql) {
    std::vector<jetsql::Token> out;
    try {
        for (jetsql::Token& t : jetsql::tokenize(sql)) {
            if (t.kind == jetsql::Token::Space)
                continue;
            if (t.kind == jetsql::Token::Identifier)
                t.text = jetsql::unquoteName(t.text);
            if (t.kind == jetsql::Token::Identifier || t.kind == jetsql::Token::Word)
                t.text = t.text.toUpper();
            out.push_back(std::move(t));
        }
    } catch (const EngineError&) {
        // Drops tokens gathered before the throw, so callers see no tokens rather than a shorter
        // statement.
        out.clear();
    }
    return out;
}

bool isName(const jetsql::Token& t) {
    return t.kind == jetsql::Token::Word || t.kind == jetsql::Token::Identifier;
}

} // namespace

WriteReach writeReach(const QString& sql) {
    const std::vector<jetsql::Token> w = words(sql);
    // Past the end this gives an empty string, so looking ahead needs no bounds check.
    auto at = [&](size_t i) { return i < w.size() ? w[i].text : QString(); };
    WriteReach reach;
    if (at(0) == QLatin1String("INSERT") || at(0) == QLatin1String("REPLACE")) {
        size_t i = 1;
        while (i < w.size() && at(i) != QLatin1String("INTO"))
            ++i;
        if (i + 1 < w.size() && isName(w[i + 1]))
            reach.table = at(i + 1);
        return reach;
    }
    if (at(0) == QLatin1String("DELETE") && at(1) == QLatin1String("FROM") && w.size() > 2 &&
        isName(w[2])) {
        reach.table = at(2);
        return reach;
    }
    if (at(0) != QLatin1String("UPDATE"))
        return reach;
    size_t i = 1;
    // Skips OR and its action word: in UPDATE OR IGNORE t the table is at 3.
    if (at(i) == QLatin1String("OR"))
        i += 2;
    if (i >= w.size() || !isName(w[i]) || at(i + 1) != QLatin1String("SET"))
        return reach;
    reach.table = at(i);
    // SET a = ..., b = ... up to a WHERE (or FROM, RETURNING) outside brackets.
    QSet<QString> columns;
    // Commas within brackets start no new column: a = max(b, 1), c = 2 gives A and C.
    int depth = 0;
    bool expectColumn = true;
    for (i += 2; i < w.size(); ++i) {
        const QString& t = w[i].text;
        if (t == QLatin1String("(")) {
            ++depth;
        } else if (t == QLatin1String(")")) {
            --depth;
        } else if (depth == 0 && t == QLatin1String(",")) {
            expectColumn = true;
            continue;
        } else if (depth == 0 && w[i].kind == jetsql::Token::Word &&
                   (t == QLatin1String("WHERE") || t == QLatin1String("FROM") ||
                    t == QLatin1String("RETURNING"))) {
            break;
        }
        if (expectColumn) {
            // A column list (a, b) = (...) or anything unusual: the whole row.
            if (!isName(w[i]) || at(i + 1) != QLatin1String("="))
                return reach;
            columns.insert(t);
        }
        expectColumn = false;
    }
    if (!columns.isEmpty())
        reach.columns = std::move(columns);
    return reach;
}

QueryReach queryReach(const QString& table, const QString& tail) {
    QueryReach reach;
    reach.table = jetsql::unquoteName(table).toUpper();
    const std::vector<jetsql::Token> w = words(tail);
    if (w.empty() && !tail.trimmed().isEmpty())
        reach.everything = true;
    // Keywords and function names get in too; an extra name can only raise what touching()
    // returns, never hide a write.
    for (const jetsql::Token& t : w) {
        if (t.text == QLatin1String("SELECT"))
            reach.everything = true;
        else if (isName(t))
            reach.columns.insert(t.text);
    }
    return reach;
}

// Counting first makes the numbers start at 1, leaving 0 for never written.
void OwnWrites::note(const WriteReach& reach) {
    ++count_;
    if (reach.table.isEmpty())
        lastAnything_ = count_;
    else if (reach.columns.isEmpty())
        lastRows_.insert(reach.table, count_);
    else
        for (const QString& column : reach.columns)
            lastColumn_[reach.table].insert(column, count_);
}

// After an INSERT into T (1), an UPDATE of T.A (2) and one of T.B (3), a query on T naming only A
// gets 2.
qint64 OwnWrites::touching(const QueryReach& query) const {
    if (query.everything)
        return count_;
    qint64 last = std::max(lastAnything_, lastRows_.value(query.table));
    const auto columns = lastColumn_.constFind(query.table);
    if (columns != lastColumn_.constEnd())
        for (const QString& column : query.columns)
            last = std::max(last, columns->value(column));
    return last;
}

} // namespace qb
