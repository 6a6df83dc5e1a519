#pragma once

#include "import/ExternalSource.h"
#include "import/IsolatedReader.h"

#include <memory>

namespace qb {

// A Microsoft Access database (Jet 3 and Jet 4 .mdb files), read through
// mdbtools' libmdb in a child process of its own (IsolatedReader): libmdb
// trusts the file's pages, and a damaged database must not take the program
// down. The file's first page is checked here before libmdb sees it.
class AccessSource : public ExternalSource {
public:
    explicit AccessSource(const QString& path); // throws EngineError

    QStringList tableNames() const override { return tables_; }
    void openTable(const QString& table) override;
    QStringList columnNames() const override { return columns_; }
    bool nextRow(QStringList& values) override;
    void rewind() override;

private:
    void checkFirstPage();
    void startTable();

    QString path_;
    QStringList tables_;
    QString table_;
    QStringList columns_;
    std::unique_ptr<IsolatedReader> rows_;
};

} // namespace qb
