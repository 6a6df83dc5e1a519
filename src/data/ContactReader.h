#pragma once

#include "data/Contact.h"

#include <QList>

namespace qb {

class Recordset;

// Reads the contact of the current row of a recordset, its fields looked up
// once, for a walk over many rows. Only `fields` are read (each with outer
// blanks removed, a null as empty); the others stay empty, as do fields the
// recordset lacks.
class ContactReader {
public:
    explicit ContactReader(const Recordset& rs,
                           const QList<Contact::Field>& fields = Contact::allFields());
    // The current row; throws EngineError as Recordset::text does.
    Contact read() const;

private:
    const Recordset& rs_;
    QList<std::pair<Contact::Field, int>> index_; // field and its position in rs
};

} // namespace qb
