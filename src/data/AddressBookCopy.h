#pragma once

#include <QString>
#include <functional>

namespace qb {

class Database;

// What one copy moved.
struct AddressBookCopied {
    qint64 records = 0;
    qint64 trashed = 0;
};

// Copies the whole address book of `from` into `to`, which holds none yet,
// whatever form either has (a database file, a server's database): the
// tables with the extra fields' captions and lengths, every record under its
// number (claims are left behind), the trash and the change log, and the
// counters (Record_Count the records copied, Next_Record_Number never
// below the highest number + 1). All in one transaction of `to`; then the
// rows of `to` are counted against those read, and a difference fails the
// copy (3043, nothing kept). progress(done, total) is told the records as
// they go; answering false stops the copy and leaves `to` without tables.
AddressBookCopied
copyAddressBook(Database& from, Database& to,
                const std::function<bool(qint64 done, qint64 total)>& progress = {});

// Replaces the address book of `to` by a copy of `from`'s in one
// transaction: the tables of the program in `to` are dropped and made anew.
AddressBookCopied replaceAddressBook(Database& from, Database& to);

// The sentence that says where a copy went: "1234 records (and 5 deleted
// records) were copied to LOCATION."
QString addressBookCopiedText(const AddressBookCopied& copied, const QString& location);

} // namespace qb
