/*
 * Writes split names into an imported contact and empties it for reuse; setName leaves hasData()
 * as it was.
 */
#include "import/ImportedRecord.h"

#include "import/SplitFullName.h"

namespace qb {

void ImportedRecord::setName(const FullNameParts& parts) {
    (*this)[Title] = parts.title;
    (*this)[FirstName] = parts.firstName;
    (*this)[Surname] = parts.surname;
    (*this)[Initials] = parts.initials;
}

void ImportedRecord::clear() {
    clearValues();
    hasData_ = false;
}

} // namespace qb
