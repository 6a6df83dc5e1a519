#pragma once

#include "data/Contact.h"

namespace qb {

struct FullNameParts;

// The contact gathered for one imported record, all values empty at first,
// and whether the import gave it any.
class ImportedRecord : public Contact {
public:
    // Title, first name, surname and initials from a split full name.
    void setName(const FullNameParts& parts);

    // Whether a column was given a value since the last clear (even an empty one).
    bool hasData() const { return hasData_; }
    void markData() { hasData_ = true; }

    void clear();

private:
    bool hasData_ = false;
};

} // namespace qb
