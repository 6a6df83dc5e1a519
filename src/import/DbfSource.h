#pragma once

#include "import/CodePage.h"
#include "import/DbfMemoFile.h"
#include "import/ExternalSource.h"

#include <QFile>
#include <optional>
#include <vector>

namespace qb {

// A dBASE III/IV or FoxPro 2.x (also Visual FoxPro) table: the .dbf file,
// with its .DBT or .FPT memo file when it has memo columns. The whole header
// is checked when the table is opened; every row read is checked against it.
// Deleted rows are skipped. The language driver byte of the header decides
// the code page of the texts.
class DbfSource : public ExternalSource {
public:
    explicit DbfSource(const QString& path); // throws EngineError

    QStringList tableNames() const override { return {tableName_}; }
    void openTable(const QString& table) override;
    QStringList columnNames() const override;
    bool nextRow(QStringList& values) override;
    void rewind() override;
    void readOnly(const QStringList& columns) override;
    QString memoProblem() const override {
        return memoProblem_ ? memoProblem_->description() : QString();
    }

private:
    struct Field {
        QString name;
        char type;
        int offset; // in the record, after the deletion mark
        int length;
        bool hidden;      // FoxPro's system column _NullFlags
        bool read = true; // wanted by the caller
    };

    void readHeader();
    void openMemoFile();
    bool readRecord(quint32 index, QByteArray& record);
    QString fieldText(const Field& field, const char* data);
    QString memoText(const Field& field, const char* data);

    QString path_;
    QString tableName_;
    QFile file_;
    quint8 version_ = 0;
    quint32 recordCount_ = 0;
    quint32 headerLength_ = 0;
    quint32 recordLength_ = 0;
    CodePage codePage_;
    std::vector<Field> fields_;
    std::optional<DbfMemoFile> memo_;
    std::optional<EngineError> memoProblem_;
    quint32 next_ = 0; // index of the next record to read

    // Records are read in blocks to keep the file reads few.
    QByteArray block_;
    quint32 blockFirst_ = 0;
    quint32 blockCount_ = 0;
};

} // namespace qb
