#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3_stmt;

namespace qb {

class Database;

// One prepared SQLite statement of a Database. The SQL is taken as it is (the
// caller has translated the Jet forms already). Failures throw EngineError
// with the numbers of EngineError.h.
class Statement {
public:
    Statement() = default;
    Statement(const Database& db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isNull() const { return stmt_ == nullptr; }
    // Resets the statement and binds params to its "?" in order (3061 when the
    // numbers differ).
    void bind(const QVariantList& params);
    // Steps once: true with a row, false when done.
    bool step();
    // Steps to the end and returns the number of rows changed.
    int run();
    void reset();
    void finalize();

    int columnCount() const;
    QString columnName(int i) const;
    QVariant value(int i) const;
    qint64 int64(int i) const;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    const Database* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace qb
