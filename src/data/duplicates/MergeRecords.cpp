/*
 * Folds a group of duplicate records into its first one and carries the differing values of the
 * others over into it. The reading and listing functions prepare the user's choice field by field,
 * and mergeRecords then writes the result. Other users can act between those two stages, so
 * mergeRecords claims and compares each record again inside its transaction before it computes the
 * merged contact. The list has to stand in rising record order: its first entry is the one kept,
 * and earlier entries win where values compete.
 */
#include "data/duplicates/MergeRecords.h"

#include "core/AppState.h"
#include "data/FieldCaptions.h"
#include "data/RecordHistory.h"
#include "data/RecordsTable.h"
#include "data/duplicates/DuplicateKeys.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/WriteTransaction.h"

#include <algorithm>
#include <array>

namespace qb {

namespace {

// The four telephone fields, in the order a number without a place of its
// own fills them.
constexpr std::array<Contact::Field, 4> PhoneFields{Contact::Telephone, Contact::MobileTelephone,
                                                    Contact::CompanyTelephone, Contact::Fax};

bool isPhone(Contact::Field field) {
    return std::find(PhoneFields.begin(), PhoneFields.end(), field) != PhoneFields.end();
}

// Trims the value, reduces each run of blanks to one and ignores letter case. Accents still count,
// unlike in duplicatekeys::folded, so "José" and "Jose" are different values here and the one not
// chosen is noted.
QString folded(const QString& value) {
    return value.simplified().toCaseFolded();
}

// Whether `merged` holds `value` of `field` already.
bool holds(const Contact& merged, Contact::Field field, const QString& value) {
    if (folded(merged[field]) == folded(value))
        return true;
    // A number counts as held whichever telephone field it stands in: "+61 3 9555 0000" as Fax
    // matches "03 9555 0000" as Telephone, since both have the key 95550000.
    if (isPhone(field)) {
        // The number as the search compares it: spacing, punctuation and a
        // country code aside.
        const QString key = duplicatekeys::phoneKey(value);
        // Numbers of fewer than 6 digits have the key "", as blank fields do. Without this test a
        // short extension would match any empty telephone field and be lost.
        if (!key.isEmpty())
            for (const Contact::Field phone : PhoneFields)
                if (duplicatekeys::phoneKey(merged[phone]) == key)
                    return true;
    }
    return false;
}

// A value noted in Comments and the records it came from.
struct Note {
    Contact::Field field;
    // Spelled as in the first record that had it; later spellings that fold alike only add their
    // record number.
    QString value;
    QList<int> records;
};

// The four texts go to one arg call, which fills the places in a single pass, so a "%1" typed in a
// value or caption stays as it is.
QString noteText(const Note& note, const QString& country, const HeaderRow& header) {
    QStringList numbers;
    for (const int n : note.records)
        numbers << QString::number(n);
    return QStringLiteral("%1 (%2 %3): %4")
        .arg(mergeFieldCaption(note.field, country, header),
             note.records.size() == 1 ? QStringLiteral("record") : QStringLiteral("records"),
             numbers.join(QStringLiteral(", ")), note.value);
}

// Whether the file holds the merge: the kept record as merged and free, the
// others gone.
bool mergeStored(RecordsTable& table, int kept, const Contact& merged, const QList<int>& others) {
    // A deleted row yields an empty optional, which differs from any contact, so a missing kept
    // record counts as not stored. The holder must be present but blank.
    if (table.contact(kept) != merged || table.holder(kept) != QString())
        return false;
    return std::none_of(others.begin(), others.end(),
                        [&](int number) { return table.contact(number).has_value(); });
}

MergeOutcome refused(const QString& message) {
    return {MergeOutcome::Kind::Refused, 0, message};
}

} // namespace

QList<MergeRecord> readMergeRecords(Database& db, const QList<int>& numbers) {
    // Sorted first because std::unique removes only neighbouring repeats: 14, 3, 14 becomes 3, 14,
    // and record 3 will be the one kept.
    QList<int> rising = numbers;
    std::sort(rising.begin(), rising.end());
    rising.erase(std::unique(rising.begin(), rising.end()), rising.end());
    RecordsTable table(db);
    QList<MergeRecord> records;
    for (const int number : rising)
        if (const std::optional<Contact> contact = table.contact(number))
            records.append({number, *contact});
    return records;
}

// A field without a caption still needs a name, because mergedContact may have to note its value
// in Comments.
QString mergeFieldCaption(Contact::Field field, const QString& country, const HeaderRow& header) {
    const QString caption = CaptionForColumn(Contact::column(field), country, header);
    if (!caption.isEmpty())
        return caption;
    return QStringLiteral("Extra Field %1").arg(Contact::extraFieldNumber(field));
}

QList<Contact::Field> mergeFields(const QList<MergeRecord>& records, const HeaderRow& header) {
    QList<Contact::Field> fields;
    for (const Contact::Field f : Contact::allFields()) {
        const int extra = Contact::extraFieldNumber(f);
        const bool filled = std::any_of(records.begin(), records.end(), [f](const MergeRecord& r) {
            return !r.contact[f].isEmpty();
        });
        // The test for 0 must come first: an ordinary field has no extra-field number, and XF
        // would be indexed with -1. An unused extra field is listed once any record has a value in
        // it, so that value can be chosen.
        if (extra == 0 || ExtraFieldInUse(header.XF[extra - 1]) || filled)
            fields << f;
    }
    return fields;
}

bool mergeFieldDiffers(const QList<MergeRecord>& records, Contact::Field field) {
    // The first record is looked up only inside the test, so an empty list gives false without
    // touching it.
    return std::any_of(records.begin(), records.end(), [&](const MergeRecord& r) {
        return r.contact[field] != records.first().contact[field];
    });
}

Contact defaultMergeChoice(const QList<MergeRecord>& records) {
    Contact chosen;
    for (const Contact::Field f : Contact::allFields()) {
        for (const MergeRecord& r : records) {
            if (!r.contact[f].isEmpty()) {
                chosen[f] = r.contact[f];
                // The first filled value wins, so the lowest record number has precedence in each
                // field separately.
                break;
            }
        }
    }
    return chosen;
}

// Starts from the chosen values and goes through each field of each record, placing or noting what
// is not yet held. The check runs against the growing result, so a number placed from one record
// is recognised when a later record has it too.
Contact mergedContact(const QList<MergeRecord>& records, const Contact& chosen,
                      const QString& country, const HeaderRow& header) {
    Contact merged = chosen;
    QList<Note> notes;
    // Gathers equal values of one field into one note: "Sales" in record 14 and "sales" in record
    // 20 become a single line naming both records.
    auto note = [&](Contact::Field field, const QString& value, int number) {
        for (Note& n : notes) {
            if (n.field == field && folded(n.value) == folded(value)) {
                if (!n.records.contains(number))
                    n.records << number;
                return;
            }
        }
        notes.append({field, value, {number}});
    };
    for (const Contact::Field f : Contact::allFields()) {
        for (const MergeRecord& r : records) {
            const QString& value = r.contact[f];
            if (value.isEmpty() || holds(merged, f, value))
                continue;
            if (f == Contact::Comments) {
                // Comments already contained word for word in the chosen ones are not added a
                // second time.
                if (!merged[f].contains(value))
                    note(f, value, r.number);
                continue;
            }
            if (isPhone(f)) {
                // For a Fax number the order tried is Fax, Telephone, Mobile Telephone, Company
                // Telephone.
                QList<Contact::Field> places{f};
                for (const Contact::Field phone : PhoneFields)
                    if (phone != f)
                        places << phone;
                const auto place =
                    std::find_if(places.begin(), places.end(), [&](Contact::Field p) {
                        // A width of 0 sets no limit here. Otherwise a number longer than the
                        // column is passed over, and one that fits no empty field falls through to
                        // a note.
                        const int width = ColumnWidth(Contact::column(p), header);
                        return merged[p].isEmpty() && (width == 0 || value.size() <= width);
                    });
                if (place != places.end()) {
                    merged[*place] = value;
                    continue;
                }
            }
            note(f, value, r.number);
        }
    }
    // With nothing to note, Comments stays exactly as chosen.
    if (notes.isEmpty())
        return merged;
    QString& comments = merged[Contact::Comments];
    // Lines end as the record's own Comments end theirs.
    const QString lineEnd =
        comments.contains(QLatin1Char('\n')) && !comments.contains(QLatin1String("\r\n"))
            ? QStringLiteral("\n")
            : QStringLiteral("\r\n");
    // The notes are appended only now, after all fields were compared, so the checks above saw
    // Comments without any note lines.
    QStringList lines;
    if (!comments.isEmpty())
        lines << comments;
    for (const Note& n : notes)
        lines << noteText(n, country, header);
    comments = lines.join(lineEnd);
    return merged;
}

MergeOutcome mergeRecords(Database& db, const QList<MergeRecord>& records, const Contact& chosen,
                          const QString& country, const HeaderRow& header, const QString& user,
                          const QDateTime& when) {
    if (records.size() < 2)
        return refused(QStringLiteral("There are fewer than two records left to merge."));
    try {
        // Every return before the commit leaves through its destructor, which rolls back the
        // claims made so far, unless a caller's transaction was joined.
        WriteTransaction transaction(db);
        RecordsTable table(db);
        QList<int> others;
        for (const MergeRecord& r : records) {
            // Read before the claim, because the refusal below names the user who held the record
            // until then. No value at all means the row is gone.
            const std::optional<QString> holder = table.holder(r.number);
            if (!holder) {
                const QString by = trash::deletedBy(db, r.number);
                return refused(
                    QStringLiteral("Record %1 was deleted by %2 since it was shown, so the "
                                   "records cannot be merged.")
                        .arg(r.number)
                        .arg(by.isEmpty() ? QStringLiteral("another user") : by));
            }
            if (!table.claim(r.number, user))
                return refused(QStringLiteral("Record %1 is being edited by %2, so the records "
                                              "cannot be merged now.")
                                   .arg(r.number)
                                   .arg(*holder));
            // Compared only after the claim succeeded. A difference means the user's choices were
            // made on outdated values.
            if (table.contact(r.number) != r.contact)
                return refused(QStringLiteral("Record %1 was changed since it was shown, so the "
                                              "records cannot be merged. Find the duplicates "
                                              "again to see it as it is now.")
                                   .arg(r.number));
            if (r.number != records.first().number)
                others << r.number;
        }
        const Contact merged = mergedContact(records, chosen, country, header);
        // The exception undoes the transaction on its way to the outer catch, which reports it as
        // Failed and not as Refused.
        if (!table.mergeInto(records.first().number, merged, others, user, when))
            throw EngineError(err::ChangedByOther,
                              QStringLiteral("A record changed while the records were merged"));
        try {
            transaction.commit();
        } catch (const EngineError&) {
            // A commit can fail after the merge reached the file, when only
            // its last step failed (emptying the journal): the file is
            // asked, so the user is never told of a failure that is not.
            transaction.rollback();
            // Asked after the rollback, so the answer comes from what the file really holds. If
            // the merge is not there, the commit's own error goes on to the outer catch.
            if (!mergeStored(table, records.first().number, merged, others))
                throw;
        }
        return {MergeOutcome::Kind::Merged, records.first().number, QString()};
    } catch (const EngineError& e) {
        return {MergeOutcome::Kind::Failed, 0,
                QStringLiteral("The records could not be merged; nothing was changed.\n") +
                    e.description()};
    }
}

} // namespace qb
