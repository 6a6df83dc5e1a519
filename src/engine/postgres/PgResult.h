#pragma once

#include <QString>
#include <QVariant>

struct pg_result;

namespace qb {

// The rows of one statement run on a PostgreSQL server, owned (RAII over
// PGresult). Values come typed by their column's type: integers as qint64,
// floating and numeric columns as double, booleans, dates and times, bytea
// as QByteArray, everything else as QString; SQL null as a null QVariant.
class PgResult {
public:
    explicit PgResult(pg_result* result = nullptr) : result_(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int rowCount() const;
    int columnCount() const;
    QString columnName(int column) const;
    // The column of that name (-1 when there is none).
    int columnIndex(const QString& name) const;
    bool isNull(int row, int column) const;
    QVariant value(int row, int column) const;
    // The rows an INSERT, UPDATE or DELETE touched.
    int affectedRows() const;

private:
    pg_result* result_;
};

} // namespace qb
