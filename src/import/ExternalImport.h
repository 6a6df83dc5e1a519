#pragma once

#include "data/Contact.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace qb {

class AppState;
class ExternalSource;

// The import of one table of an external database (Access, dBASE, FoxPro,
// Paradox) into Records, without a screen: the window (Import_External) only
// collects the source column chosen for each of the eighteen targets.

// One mapping target: its combo box, its caption label, the field it fills
// (none for "Full Name", which splits the name) and the width the value is
// cut to.
struct ExternalTarget {
    const char* combo;
    const char* caption;
    std::optional<Contact::Field> field;
    int width;
};
constexpr int ExternalTargetCount = 18;
// In the order the import handles them: Combo2 "Title" ... Combo19 "Comments".
const std::array<ExternalTarget, ExternalTargetCount>& externalTargets();

// The source column chosen for each target, in externalTargets() order; ""
// leaves the target out.
using ExternalMapping = std::array<QString, ExternalTargetCount>;

// The first mapped column name that the source's open table lacks (compared
// ignoring letter case), "" when every one is there.
QString MissingExternalColumn(const ExternalSource& source, const ExternalMapping& mapping);

// Copies every row of the source's open table into Records from its first
// row on. A row becomes a record as soon as one target is mapped, even when
// all its mapped values are empty. Each value loses its apostrophes and outer
// blanks and is cut to its width; "Full Name" goes through SplitFullName and
// its non-empty title, first name and surname replace those mapped directly;
// an "Address Line 1" value of several lines fills Address_Line_1 to 3 (lines
// after the third are dropped), unless Address Line 2 or 3 are mapped
// themselves. Records are committed in batches of 100 (ImportedRecordStore).
//
// showCount is called with the running count every 10 records and once with
// the final count. Returns the number of records imported. Throws EngineError
// (a damaged source row, a database failure) after rolling back the open
// batch; committed then holds the number of records that stay in the file.
//
// Only the mapped columns are read (ExternalSource::readOnly), so a damaged
// memo file stops the import only when a memo column is mapped.
// controlRecords, when given, receives the number of records whose values
// lost control characters (ImportedRecordStore).
qint64 ImportExternalRows(AppState& state, ExternalSource& source, const ExternalMapping& mapping,
                          const std::function<void(qint64 count)>& showCount,
                          qint64* committed = nullptr, qint64* controlRecords = nullptr);

// The sentences the import's final message adds after its count: the
// records that lost control characters, and the memos the table's memo file
// could not give (ExternalSource::memoProblem), each on a line of its own.
QString ExternalImportNotes(const ExternalSource& source, qint64 controlRecords);

} // namespace qb
