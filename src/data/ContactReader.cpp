/*
 * Builds contacts from recordset rows or from plain lists of values. A reader looks up the column
 * positions once, when constructed, so reading a row needs no search by name.
 */
#include "data/ContactReader.h"

#include "engine/Recordset.h"
#include "engine/TrimBlanks.h"

#include <algorithm>

namespace qb {

ContactReader::ContactReader(const Recordset& rs, const QList<Contact::Field>& fields) : rs_(rs) {
    index_.reserve(fields.size());
    for (const Contact::Field f : fields) {
        const int index = rs.fieldIndex(Contact::column(f));
        // A field whose column the recordset lacks is left out and stays empty in the contacts
        // read.
        if (index >= 0)
            index_.append({f, index});
    }
}

Contact ContactReader::read() const {
    Contact c;
    for (const auto& [field, index] : index_)
        c[field] = rs_.text(index);
    return c;
}

Contact ContactReader::fromValues(const QList<Contact::Field>& fields,
                                  std::span<const QVariant> values) {
    Contact c;
    // The shorter list sets the count: surplus fields stay empty, as do those with a null value,
    // and surplus values are ignored.
    const size_t n = std::min(size_t(fields.size()), values.size());
    for (size_t i = 0; i < n; ++i)
        if (!values[i].isNull())
            c[fields[qsizetype(i)]] = trimBlanks(values[i].toString());
    return c;
}

} // namespace qb
