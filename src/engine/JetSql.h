#pragma once

#include <QString>
#include <vector>

namespace qb::jetsql {

// One piece of an SQL text. The texts of all tokens, joined, give the SQL back.
struct Token {
    enum Kind { Space, Word, Number, Text, Identifier, Param, Symbol };
    Kind kind;
    QString text;
};

// Splits SQL into tokens. A double-quoted literal ("O'Neil") becomes a
// single-quoted one ('O''Neil'); [bracketed] and `quoted` names stay names.
// An unterminated literal or name throws EngineError 3075.
std::vector<Token> tokenize(const QString& sql);

// Translates one statement in the Jet form of the program to SQLite:
// double-quoted literals become single-quoted; in CREATE TABLE and ALTER TABLE
// ... ADD, TEXT (n) keeps its type (and no collation: the engine ignores case
// in its queries, see CaseRules.h), LONGTEXT and MEMO become TEXT, LONG,
// SHORT, BYTE and COUNTER become
// INTEGER; CREATE INDEX ... WITH PRIMARY becomes a unique index (WITH DISALLOW
// NULL and IGNORE NULL are dropped). LIKE patterns stay as written: the
// connection's like() understands them.
QString toSqlite(const QString& sql);

// The same for another engine: for PostgreSQL a sized TEXT (n) becomes
// VARCHAR (n), DOUBLE becomes DOUBLE PRECISION, DATETIME TIMESTAMP.
enum class Dialect { Sqlite, Postgres };
QString toDialect(const QString& sql, Dialect dialect);

// A single-table SELECT taken apart (after translation).
struct SelectQuery {
    QString table;   // the table's name without brackets
    QString from;    // "table [alias]" as written
    QString keyRef;  // what the row id is qualified with: the alias or the table
    QString columns; // the column list as written ("*" for a bare table)
    QString tail;    // everything after the table: WHERE, ORDER BY ...
};

// Takes apart "SELECT columns FROM table [[AS] alias] [WHERE ...] [ORDER BY ...]"
// or a bare table name. Joins, several tables, DISTINCT, GROUP BY and unions
// are refused with EngineError 3001 (such a query has no updatable rows).
SelectQuery parseSelect(const QString& translatedSql);

// Removes the brackets or quotes around a name.
QString unquoteName(const QString& name);

} // namespace qb::jetsql
