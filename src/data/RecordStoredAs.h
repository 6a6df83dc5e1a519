#pragma once

#include <QVariantList>

namespace qb {

class Database;

// Whether record `number` in the file holds `values`, the texts of the card's
// fields in cardFields() order (an empty value and none alike). A commit can
// fail after the new rows reached the file, when only its last step failed
// (emptying the journal); SQLite then has ended the transaction, and this
// tells a new record that is there from one that was rolled back, so that it
// is neither added twice nor counted as missing. Never throws: a record that
// cannot be read counts as not there.
bool recordStoredAs(Database& db, int number, const QVariantList& values);

} // namespace qb
