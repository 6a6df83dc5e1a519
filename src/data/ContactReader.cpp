#include "data/ContactReader.h"

#include "engine/Recordset.h"

namespace qb {

ContactReader::ContactReader(const Recordset& rs, const QList<Contact::Field>& fields) : rs_(rs) {
    index_.reserve(fields.size());
    for (const Contact::Field f : fields) {
        const int index = rs.fieldIndex(Contact::column(f));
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

} // namespace qb
