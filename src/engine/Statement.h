#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace qb {

class Database;

// What a prepared statement of one engine form does; Statement holds one.
class PreparedStatement {
public:
    virtual ~PreparedStatement() = default;
    virtual void bind(const QVariantList& params) = 0;
    virtual bool step() = 0;
    virtual int run() = 0;
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    virtual QVariant value(int i) const = 0;
    virtual qint64 int64(int i) const = 0;
};

// One prepared statement of a Database, for work that runs the same
// statement many times (numbering new rows, long walks, batch updates). The
// SQL is taken as it is, with "?" for each value; it uses only what every
// engine form understands. Failures throw EngineError with the numbers of
// EngineError.h.
class Statement {
public:
    Statement() = default;
    Statement(const Database& db, const QString& sql);

    bool isNull() const { return impl_ == nullptr; }
    // Resets the statement and binds params to its "?" in order (3061 when
    // the numbers differ).
    void bind(const QVariantList& params) { impl_->bind(params); }
    // Steps once: true with a row, false when done.
    bool step() { return impl_->step(); }
    // Steps to the end and returns the number of rows changed.
    int run() { return impl_->run(); }
    void reset() {
        if (impl_)
            impl_->reset();
    }
    void finalize() { impl_.reset(); }

    int columnCount() const { return impl_->columnCount(); }
    QString columnName(int i) const { return impl_->columnName(i); }
    QVariant value(int i) const { return impl_->value(i); }
    qint64 int64(int i) const { return impl_->int64(i); }

private:
    std::unique_ptr<PreparedStatement> impl_;
};

} // namespace qb
