#pragma once

#include "engine/OwnWrites.h"
#include "engine/Statement.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3_stmt;

namespace qb {

class SqliteDatabase;

// One prepared SQLite statement of a SqliteDatabase. The SQL is taken as it is (the
// caller has translated the Jet forms already). Failures throw EngineError
// with the numbers of EngineError.h.
class SqliteStatement final : public PreparedStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(const SqliteDatabase& db, const QString& sql);
    ~SqliteStatement() override;
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isNull() const { return stmt_ == nullptr; }
    // Resets the statement and binds params to its "?" in order (3061 when the
    // numbers differ).
    void bind(const QVariantList& params) override;
    // Steps once: true with a row, false when done.
    bool step() override;
    // Steps to the end and returns the number of rows changed.
    int run() override;
    void reset() override;
    void finalize();

    int columnCount() const override;
    QString columnName(int i) const override;
    QVariant value(int i) const override;
    qint64 int64(int i) const override;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    const SqliteDatabase* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool writes_ = false; // noted in the connection's own writes at each step
    WriteReach reach_;
};

} // namespace qb
