/*
 * Owns one libpq result and converts its text cells into typed QVariants. value() first asks
 * isNull(), which also does the range check, then typedValue() picks the conversion by the
 * column's type oid. An object without a result behaves as an empty one: no rows, no columns,
 * every cell null.
 */
#include "engine/postgres/PgResult.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <libpq-fe.h>

namespace qb {

namespace {

// The type oids of PostgreSQL's built-in types (fixed in its catalogue).
enum TypeOid : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    NumericOid = 1700,
};

// Expects the server's text format and ISO dates. A numeric column becomes a double, so digits
// beyond a double's precision are lost; a type not listed stays a string.
QVariant typedValue(Oid type, const char* text, int length) {
    const QString s = QString::fromUtf8(text, length);
    switch (type) {
    case BoolOid:
        return QVariant(s == QLatin1String("t"));
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return QVariant(s.toLongLong());
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return QVariant(s.toDouble());
    case DateOid:
        return QVariant(QDate::fromString(s, Qt::ISODate));
    case TimeOid:
        return QVariant(QTime::fromString(s, Qt::ISODateWithMs));
    case TimestampOid:
        return QVariant(QDateTime::fromString(
            QString(s).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs));
    case TimestampTzOid: {
        QString iso = QString(s).replace(QLatin1Char(' '), QLatin1Char('T'));
        // The server writes a whole-hour offset as "+02"; ISO wants "+02:00".
        const qsizetype sign =
            std::max(iso.lastIndexOf(QLatin1Char('+')), iso.lastIndexOf(QLatin1Char('-')));
        // In "2024-05-01T12:30:00+02" the sign is at 19 and the size is 22, so the difference is 3
        // and ":00" is added; "+05:30" gives 6 and stays. Requiring a place past 10 keeps the
        // hyphens of the date from passing for an offset.
        if (sign > 10 && iso.size() - sign == 3)
            iso += QStringLiteral(":00");
        return QVariant(QDateTime::fromString(iso, Qt::ISODateWithMs));
    }
    case ByteaOid: {
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        if (!bytes)
            return QVariant(QByteArray());
        // Copies the bytes, since libpq's buffer is released on the next line and must go back
        // through PQfreemem.
        QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(data);
    }
    default:
        return QVariant(s);
    }
}

} // namespace

PgResult::~PgResult() {
    if (result_)
        PQclear(result_);
}

// Frees the result held so far, then leaves the source empty so that its destructor does not clear
// the same result again.
PgResult& PgResult::operator=(PgResult&& other) noexcept {
    if (this != &other) {
        if (result_)
            PQclear(result_);
        result_ = other.result_;
        other.result_ = nullptr;
    }
    return *this;
}

int PgResult::rowCount() const {
    return result_ ? PQntuples(result_) : 0;
}

int PgResult::columnCount() const {
    return result_ ? PQnfields(result_) : 0;
}

QString PgResult::columnName(int column) const {
    return result_ ? QString::fromUtf8(PQfname(result_, column)) : QString();
}

// With two columns of the same name the first one is found.
int PgResult::columnIndex(const QString& name) const {
    for (int c = 0; c < columnCount(); ++c)
        if (columnName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The range tests stand before PQgetisnull, so libpq is not asked about a cell outside the result.
bool PgResult::isNull(int row, int column) const {
    return !result_ || row < 0 || column < 0 || row >= rowCount() || column >= columnCount() ||
           PQgetisnull(result_, row, column);
}

QVariant PgResult::value(int row, int column) const {
    // Needed because libpq gives an empty string for null, which would otherwise turn into 0 or an
    // empty text.
    if (isNull(row, column))
        return QVariant();
    return typedValue(PQftype(result_, column), PQgetvalue(result_, row, column),
                      PQgetlength(result_, row, column));
}

int PgResult::affectedRows() const {
    if (!result_)
        return 0;
    // libpq gives the count as text, "3" for three rows, and an empty string for a statement
    // without a count, which toInt() makes 0.
    return QByteArray(PQcmdTuples(result_)).toInt();
}

} // namespace qb
