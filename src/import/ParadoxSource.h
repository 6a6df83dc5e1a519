#pragma once

#include "import/ExternalSource.h"
#include "import/IsolatedReader.h"

#include <memory>

namespace qb {

// A Paradox table (.DB, versions 3 to 7), with its .MB file for memos. The
// header is checked here; the records are walked by pxlib in a child process
// of its own (IsolatedReader), which hands over each row as text. Memo texts
// longer than the part kept in the record come from ParadoxBlobReader, never
// from pxlib's blob reading (it aborts in the version Debian ships).
class ParadoxSource : public ExternalSource {
public:
    explicit ParadoxSource(const QString& path); // throws EngineError

    QStringList tableNames() const override { return {tableName_}; }
    void openTable(const QString& table) override;
    QStringList columnNames() const override { return columns_; }
    bool nextRow(QStringList& values) override;
    void rewind() override;
    void readOnly(const QStringList& columns) override {
        readAll_ = false;
        wanted_ = columns;
    }
    QString memoProblem() const override { return memoProblem_; }

private:
    void checkHeader();

    QString path_;
    QString tableName_;
    QString blobPath_;
    int codePage_ = 0;
    QStringList columns_;
    bool readAll_ = true;
    QStringList wanted_; // without readAll_, the columns read
    QString memoProblem_;
    std::unique_ptr<IsolatedReader> rows_;
};

} // namespace qb
