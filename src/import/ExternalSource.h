#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace qb {

// The external database formats the import can read.
enum class ExternalFormat { Access, FoxPro20, FoxPro25, DBase3, DBase4, Paradox };

// One opened external database. Every failure throws qb::EngineError (engine/EngineError.h)
// with err::CannotOpen (cannot open/read) or err::UnrecognizedFormat (not a valid file) and a
// description that names the file.
class ExternalSource {
public:
    virtual ~ExternalSource() = default;
    // User tables in definition order (Access: system tables skipped, attribute mask 0x80000002
    // or the MSys* tables); the file-per-table formats give their one table, named as the file
    // name up to its first ".".
    virtual QStringList tableNames() const = 0;
    virtual void openTable(const QString& table) = 0; // throws EngineError
    virtual QStringList columnNames() const = 0;      // table definition order
    // Next row's values in column order, text (numbers/dates formatted, memo text whole, null ->
    // empty); false at the end. Throws EngineError on a damaged row/file.
    virtual bool nextRow(QStringList& values) = 0;
    virtual void rewind() = 0; // back before the first row

    // Reads from the next rewind on only these columns (names as
    // columnNames() gives them, compared ignoring letter case); the others
    // come back empty and their memos are not read, so a damaged memo file
    // stops nothing that does not use it. All columns until called.
    virtual void readOnly(const QStringList& columns) { (void)columns; }
    // Why the table's memo file cannot be read (missing, damaged header), ""
    // when it can or the table has none. Reading a memo column of such a
    // table throws that error; the other columns read.
    virtual QString memoProblem() const { return QString(); }
};

// path: the file itself (.mdb/.dbf/.db). Throws EngineError.
std::unique_ptr<ExternalSource> OpenExternalSource(ExternalFormat format, const QString& path);

} // namespace qb
