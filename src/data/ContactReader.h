#pragma once

#include "data/Contact.h"

#include <QList>
#include <QVariant>
#include <span>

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

    // A contact from one row that Recordset::readRowsInFileOrder or
    // readRowsAt read with the columns Contact::columns(fields): each value
    // fills its field as read() fills it (outer blanks removed, a null as
    // empty).
    static Contact fromValues(const QList<Contact::Field>& fields,
                              std::span<const QVariant> values);

private:
    const Recordset& rs_;
    QList<std::pair<Contact::Field, int>> index_; // field and its position in rs
};

} // namespace qb
