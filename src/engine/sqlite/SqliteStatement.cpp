/*
 * Compiles one SQL statement, binds values to it, steps through its rows and converts SQLite
 * columns to QVariant and back. Whether the statement writes, and what its writes reach, is worked
 * out once at construction; each step of a writing statement reports that to the connection's own
 * writes. Callers bind first, then step and read columns while step returns true. The object owns
 * its handle and borrows the database, which must outlive it.
 */
#include "engine/sqlite/SqliteStatement.h"

#include "engine/sqlite/SqliteDatabase.h"
#include "engine/sqlite/SqliteError.h"

#include <sqlite3.h>
#include <utility>

namespace qb {

SqliteStatement::SqliteStatement(const SqliteDatabase& db, const QString& sql) : db_(&db) {
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db.handle(), text.constData(), int(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt_, &tail);
    if (rc != SQLITE_OK)
        db.throwLastError(rc, sql);
    if (stmt_ == nullptr)
        throw EngineError(err::SyntaxError, QStringLiteral("The SQL text holds no statement"));
    // Blanks and semicolons may follow the statement: "SELECT 1; " passes, while "SELECT 1; SELECT
    // 2" stops at the second S. A comment after the semicolon is refused too.
    for (; tail && *tail; ++tail) {
        if (*tail != ' ' && *tail != '\t' && *tail != '\n' && *tail != '\r' && *tail != ';') {
            // A constructor that throws gets no destructor call, so the handle must be released
            // here.
            finalize();
            throw EngineError(err::SyntaxError,
                              QStringLiteral("Only one statement may be run at a time: ") + sql);
        }
    }
    writes_ = !sqlite3_stmt_readonly(stmt_);
    if (writes_)
        reach_ = writeReach(sql);
}

SqliteStatement::~SqliteStatement() {
    finalize();
}

// The source is left with a null handle, so its destructor does not finalize the statement now
// owned here.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), writes_(other.writes_),
      reach_(std::move(other.reach_)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    // Without this test a self-move would finalize the statement it is meant to keep.
    if (this != &other) {
        finalize();
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
        writes_ = other.writes_;
        reach_ = std::move(other.reach_);
    }
    return *this;
}

void SqliteStatement::finalize() {
    if (stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

void SqliteStatement::reset() {
    if (stmt_)
        sqlite3_reset(stmt_);
}

void SqliteStatement::bind(const QVariantList& params) {
    // SQLite refuses to bind to a statement that is partway through its rows, so the reset comes
    // first.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    const int wanted = sqlite3_bind_parameter_count(stmt_);
    if (wanted != params.size())
        throw EngineError(err::ParameterCount,
                          QStringLiteral("The statement takes %1 values but %2 were given: %3")
                              .arg(wanted)
                              .arg(params.size())
                              .arg(QString::fromUtf8(sqlite3_sql(stmt_))));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        const int index = i + 1;
        int rc = SQLITE_OK;
        // In Qt 6 a variant holding a null QString is not null itself: it passes this test and is
        // bound as empty text, not as NULL.
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt_, index);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                rc = sqlite3_bind_int64(stmt_, index, v.toLongLong());
                break;
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                // SQLite integers are signed 64-bit, so values above 9223372036854775807 keep
                // their bits and read back negative.
                rc = sqlite3_bind_int64(stmt_, index, qint64(v.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, as b is gone before the statement
                // is stepped.
                rc = sqlite3_bind_blob64(stmt_, index, b.constData(), sqlite3_uint64(b.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray s = v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt_, index, s.constData(), sqlite3_uint64(s.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            db_->throwLastError(rc, QStringLiteral("binding value %1").arg(index));
    }
}

bool SqliteStatement::step() {
    // Noted before stepping, so a step that fails is counted as well.
    if (writes_)
        db_->ownWrites().note(reach_);
    const int rc = sqlite3_step(stmt_);
    db_->markWaiting(false); // a wait for another program's lock is over
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        // Ends the statement's hold on the database; the bindings stay, so another step would run
        // it again with the same values.
        sqlite3_reset(stmt_);
        return false;
    }
    // Take the message before reset, which keeps the code but may change the text.
    const EngineError e = sqliteError(rc, db_->handle(), QString::fromUtf8(sqlite3_sql(stmt_)));
    sqlite3_reset(stmt_);
    throw e;
}

int SqliteStatement::run() {
    while (step()) {
    }
    // sqlite3_changes keeps the count of the last write on the connection: a SELECT run after a
    // 5-row UPDATE would otherwise return 5.
    return sqlite3_stmt_readonly(stmt_) ? 0 : sqlite3_changes(db_->handle());
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QString SqliteStatement::columnName(int i) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, i));
}

QVariant SqliteStatement::value(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, i));
    case SQLITE_TEXT: {
        // The text is fetched before its length, because this call may convert the value to UTF-8
        // and so change the byte count.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(stmt_, i)));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(stmt_, i)));
    }
    default:
        // SQL NULL becomes an invalid QVariant, which bind turns back into NULL.
        return QVariant();
    }
}

qint64 SqliteStatement::int64(int i) const {
    // No type check here: NULL reads as 0, so a caller that must tell them apart uses value.
    return sqlite3_column_int64(stmt_, i);
}

} // namespace qb
