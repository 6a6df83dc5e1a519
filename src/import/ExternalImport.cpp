/*
 * Copies the rows of an external table into contact records. The mapping holds one column name per
 * entry of externalTargets(), in the same order, with an empty name for a target left out.
 * ImportExternalRows() resolves the names to column positions, tells the source which columns it
 * needs, then builds one record per row and hands it to the store. Targets are filled in table
 * order, so a later one can replace what an earlier one wrote.
 */
#include "import/ExternalImport.h"

#include "core/AppState.h"
#include "data/RecordOperations.h"
#include "engine/EngineError.h"
#include "engine/TrimBlanks.h"
#include "import/ExternalSource.h"
#include "import/ImportedRecord.h"
#include "import/ImportedRecordStore.h"
#include "import/SplitFullName.h"

#include <QRegularExpression>

namespace qb {

namespace {

// The width is applied before the trim, so blanks at the front use up part of it and the result
// may be shorter than the column allows.
QString cut(const QString& value, int width) {
    return trimBlanks(value.left(width));
}

// The lines of a multi-line value: split at each line break (carriage return
// and line feed, or either alone).
QStringList valueLines(const QString& value) {
    // The pair is listed first so that it counts as one break; otherwise "a\r\nb" would give three
    // lines instead of two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return value.split(breaks);
}

} // namespace

// The position of an entry is its index in the mapping, so reordering the list changes what a
// mapping means. The entry without a field is the full name, which is split over several fields;
// its width of 0 is not used.
const std::array<ExternalTarget, ExternalTargetCount>& externalTargets() {
    static const std::array<ExternalTarget, ExternalTargetCount> targets{{
        {"Combo2", "Title", Contact::Title, 10},
        {"Combo3", "First Name", Contact::FirstName, 20},
        {"Combo4", "Surname", Contact::Surname, 30},
        {"Combo5", "Initials", Contact::Initials, 3},
        {"Combo6", "Full Name", std::nullopt, 0},
        {"Combo7", "Address Line 1", Contact::AddressLine1, 30},
        {"Combo8", "Address Line 2", Contact::AddressLine2, 30},
        {"Combo9", "Address Line 3", Contact::AddressLine3, 30},
        {"Combo10", "Suburb", Contact::Suburb, 20},
        {"Combo11", "State", Contact::State, 20},
        {"Combo12", "Postcode", Contact::Postcode, 20},
        {"Combo13", "Country", Contact::Country, 20},
        {"Combo14", "Telephone", Contact::Telephone, 20},
        {"Combo15", "Facsimile", Contact::Fax, 20},
        {"Combo16", "Mobile Telephone", Contact::MobileTelephone, 20},
        {"Combo17", "Company Name", Contact::CompanyName, 50},
        {"Combo18", "Company Telephone", Contact::CompanyTelephone, 20},
        {"Combo19", "Comments", Contact::Comments, 5000},
    }};
    return targets;
}

// Gives the first mapped name the source lacks, or an empty string when none is missing, so a
// caller can ask before starting an import.
QString MissingExternalColumn(const ExternalSource& source, const ExternalMapping& mapping) {
    const QStringList columns = source.columnNames();
    for (const QString& name : mapping)
        if (!name.isEmpty() && !columns.contains(name, Qt::CaseInsensitive))
            return name;
    return QString();
}

qint64 ImportExternalRows(AppState& state, ExternalSource& source, const ExternalMapping& mapping,
                          const std::function<void(qint64 count)>& showCount, qint64* committed,
                          qint64* controlRecords) {
    const auto& targets = externalTargets();
    const QStringList columns = source.columnNames();
    std::array<int, ExternalTargetCount> index{};
    bool anyMapped = false;
    for (int t = 0; t < ExternalTargetCount; ++t) {
        // The whole name must match, without regard to case. Escaping keeps a heading such as
        // "Phone (home)" from being read as a pattern. Of two equal headings the first is taken.
        index[t] = mapping[t].isEmpty()
                       ? -1
                       : int(columns.indexOf(QRegularExpression(
                             QStringLiteral("^") + QRegularExpression::escape(mapping[t]) +
                                 QStringLiteral("$"),
                             QRegularExpression::CaseInsensitiveOption)));
        // Thrown before the store exists, so nothing has been written and the caller's counters
        // are untouched.
        if (!mapping[t].isEmpty() && index[t] < 0)
            throw EngineError(err::ItemNotFound, QStringLiteral("The table has no column named ") +
                                                     mapping[t] + QLatin1Char('.'));
        anyMapped = anyMapped || index[t] >= 0;
    }

    QStringList used;
    for (int t = 0; t < ExternalTargetCount; ++t)
        if (index[t] >= 0)
            used << columns[index[t]];
    source.readOnly(used);

    ImportedRecordStore store(state, ImportedRecordStore::Initials::AsGiven);
    // Runs on success and on an EngineError alike, so the caller learns how many records were
    // committed even when the import breaks off.
    auto report = [&] {
        if (committed)
            *committed = store.committed();
        if (controlRecords)
            *controlRecords = store.recordsWithControlCharacters();
    };
    try {
        source.rewind();
        ImportedRecord record;
        QStringList row;
        while (source.nextRow(row)) {
            if (!anyMapped)
                continue;
            for (int t = 0; t < ExternalTargetCount; ++t) {
                if (index[t] < 0)
                    continue;
                // A row may be shorter than the headings; its missing fields count as empty.
                const QString raw = index[t] < row.size() ? row[index[t]] : QString();
                const QString value = StripApostrophes(raw + QLatin1Char(' '));
                const ExternalTarget& target = targets[t];
                if (!target.field) {
                    // Parts that were not found leave the record alone, so a title, first name or
                    // surname from its own column survives. Parts that were found replace it.
                    const FullNameParts parts = SplitFullName(value);
                    if (!parts.title.isEmpty())
                        record[Contact::Title] = cut(parts.title, 10);
                    if (!parts.firstName.isEmpty())
                        record[Contact::FirstName] = cut(parts.firstName, 20);
                    if (!parts.surname.isEmpty())
                        record[Contact::Surname] = cut(parts.surname, 30);
                } else if (*target.field == Contact::AddressLine1 &&
                           (value.contains(QLatin1Char('\n')) ||
                            value.contains(QLatin1Char('\r')))) {
                    const QStringList lines = valueLines(value);
                    // Lines after the third are dropped. A column mapped to the second or third
                    // address line is handled later and replaces the line put there.
                    for (int l = 0; l < 3 && l < lines.size(); ++l) {
                        const QString line = cut(trimBlanks(lines[l]), 30);
                        // The value "12 High St\n" splits into the street and a lone blank, which
                        // trims to nothing and is skipped. An empty line in the middle is kept.
                        if (l > 0 && line.isEmpty() && lines.size() == l + 1)
                            break; // empty trailing text adds nothing
                        // Relies on the three address fields having consecutive numbers.
                        record[Contact::Field(Contact::AddressLine1 + l)] = line;
                    }
                } else {
                    record[*target.field] = cut(value, target.width);
                }
            }
            store.StoreImportedRecord(record);
            // Without this, a value from this row could carry over into the next, as parts of a
            // name are set only when found.
            record.clear();
            if (store.stored() % 10 == 0 && showCount)
                showCount(store.stored());
        }
        // Inside the try block, so a failure while finishing also fills in the counters.
        store.finish();
    } catch (const EngineError&) {
        report();
        throw;
    }
    report();
    if (showCount)
        showCount(store.stored());
    return store.stored();
}

// Joins the remark on control characters with the source's memo problem, which is added on its own
// line only when there is one.
QString ExternalImportNotes(const ExternalSource& source, qint64 controlRecords) {
    QString text = ControlCharactersSentence(controlRecords);
    const QString memos = source.memoProblem();
    if (!memos.isEmpty())
        text += QStringLiteral("\nThe Memos Could Not Be Read And Were Not Imported: ") + memos;
    return text;
}

} // namespace qb
