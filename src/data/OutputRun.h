#pragma once

#include "core/AnsiTextFile.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qb {

class Recordset;
class RecordOperations;

// What became of a run that writes every record to a file: an export or a
// mail-merge file.
enum class OutputOutcome {
    Written,    // the file is whole under its name (message shown)
    NoFileName, // no file name in the path (message shown)
    Declined,   // the file exists and the user would not overwrite it
    CannotOpen, // the path cannot be written (message shown)
    NoFields,   // nothing was chosen to be written (message shown)
    Failed      // writing failed; the file under the name is as before (message shown)
};

// One such run: where it writes, and how it writes the records.
struct OutputRun {
    QString path;    // as typed
    QString routine; // the routine a failure message names
    AnsiTextFile::Encoding encoding = AnsiTextFile::Encoding::Windows1252;
    // When not empty, told after the path's checks, and nothing is written
    // (NoFields).
    QString refusal;
    // The fields the records are read ahead with (every field when empty).
    QStringList fields;
    // Writes the file: given it open, the main recordset read afresh and the
    // database's record count. May throw EngineError.
    std::function<void(AnsiTextFile& file, Recordset& records, qint64 total)> write;
};

// Runs `run`: checks the path (checkOutputFile) and the refusal, opens the
// file under a temporary name, reads the main recordset afresh
// (RequeryForOutput) and has run.write write the records. Then the record
// that was shown before is shown again, read afresh from the file (a new card
// when there was none, or when another user deleted it meanwhile), the file
// takes its name when whole, and the message names the record count and the
// file name (and how many values held characters written as "?"). A failure
// leaves the file under the name as it was and is told (reportUnfinishedFile).
OutputOutcome RunOutput(RecordOperations& ops, const OutputRun& run);

namespace outputtext {
// The count, then this, then the file name.
inline const QString Written = QStringLiteral(" Records Written To ");
} // namespace outputtext

} // namespace qb
