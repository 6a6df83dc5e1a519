#pragma once

#include "data/Contact.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace qb {

class Database;
struct HeaderRow;

// Merging a group of duplicates into one record: the lowest record number
// is kept and takes the values the user chose field by field; the others go
// to the trash. A value that was not chosen is never lost: a telephone
// number goes to a free telephone field of the kept record, anything else
// is added to its Comments ("Telephone (record 14): 03 9555 0000").

// One record of the group as it was read for the merge window.
struct MergeRecord {
    int number = 0;
    Contact contact;

    bool operator==(const MergeRecord&) const = default;
};

// The records `numbers` as they stand in the file, in rising order of their
// numbers; a record no longer there is left out. Throws EngineError.
QList<MergeRecord> readMergeRecords(Database& db, const QList<int>& numbers);

// The caption a field is shown and noted under ("Telephone", "Zipcode", an
// extra field's own caption; "Extra Field 3" for one not in use).
QString mergeFieldCaption(Contact::Field field, const QString& country, const HeaderRow& header);

// The fields the merge window lists: every field but the extra fields that
// are not in use and empty in every record.
QList<Contact::Field> mergeFields(const QList<MergeRecord>& records, const HeaderRow& header);

// Whether the records hold different values in `field` (an empty value
// differs from a filled one).
bool mergeFieldDiffers(const QList<MergeRecord>& records, Contact::Field field);

// The value the kept record takes unless the user chooses another: the
// lowest record's where it has one, else the first that is not empty.
Contact defaultMergeChoice(const QList<MergeRecord>& records);

// The kept record after the merge: `chosen`, with every value of the
// records that `chosen` does not hold already (letter case and blanks
// aside; a telephone number by its last digits, in any of the four
// telephone fields): a telephone number in the first empty telephone field it fits
// (its own field first, then Telephone, Mobile Telephone, Company Telephone,
// Fax), anything else (the other records' Comments too) as a line of its
// own at the end of Comments, naming its field and the records it came from.
Contact mergedContact(const QList<MergeRecord>& records, const Contact& chosen,
                      const QString& country, const HeaderRow& header);

struct MergeOutcome {
    enum class Kind {
        Merged,  // the kept record written, the others in the trash
        Refused, // another user holds, changed or deleted one: nothing changed
        Failed,  // the file could not be written: nothing changed
    };
    Kind kind = Kind::Failed;
    int kept = 0;    // Merged: the kept record's number
    QString message; // Refused, Failed: what the user is told
};

// Merges `records` (as they were shown, two or more, rising numbers) into
// the first, which takes mergedContact(records, chosen, ...), in one write
// transaction: every record is claimed for `user` as an edit claims it;
// when another user holds one, or one changed or went since it was read,
// the merge is refused and nothing is changed (the claims taken end with
// the transaction). The others go to the trash as deleted by `user` at
// `when`, counted out of the Header in the same transaction.
MergeOutcome mergeRecords(Database& db, const QList<MergeRecord>& records, const Contact& chosen,
                          const QString& country, const HeaderRow& header, const QString& user,
                          const QDateTime& when = QDateTime::currentDateTimeUtc());

// What the user is told when the search finds nothing.
inline const QString NoDuplicateRecords = QStringLiteral("There are no duplicate records.");

} // namespace qb
