#pragma once

#include <QString>
#include <memory>

namespace qb {

class Database;

namespace bench {

// Appends n realistic contacts (titles, names, streets, towns with their
// states and postcodes, countries, telephones, companies, comments, some
// names in capitals and some with letters beyond ASCII) to an address
// database whose schema exists, numbered on from the Header's
// Next_Record_Number, and moves the Header's Record_Count and
// Next_Record_Number on by n. The same seed gives the same contacts. Commits
// every 10,000 rows, the counters moving with each batch.
void generateContacts(Database& db, int n, unsigned seed = 42);

// Creates an address database (no extra fields) at path, fills it with
// generateContacts and returns it open.
std::unique_ptr<Database> createContactDatabase(const QString& path, int n, unsigned seed = 42);

} // namespace bench
} // namespace qb
