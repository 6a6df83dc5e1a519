#pragma once

#include "data/Card.h"

#include <QString>
#include <array>

namespace qb {

struct FullNameParts;

// The values gathered for one imported record: one text for each data column
// of Records (Title ... Comments, Extra_Field_1 ... Extra_Field_10), in the
// card's column order. All start empty.
class ImportedRecord {
public:
    // Sets the value of a column; a name that is no data column is ignored.
    void set(const QString& column, const QString& value);
    QString value(const QString& column) const;
    const QString& at(int cardIndex) const { return values_.at(cardIndex); }
    void setAt(int cardIndex, const QString& value) { values_.at(cardIndex) = value; }

    // Title, first name, surname and initials from a split full name.
    void setName(const FullNameParts& parts);

    // Whether a column was given a value since the last clear (even an empty one).
    bool hasData() const { return hasData_; }
    void markData() { hasData_ = true; }

    void clear();

private:
    std::array<QString, CardFieldCount> values_;
    bool hasData_ = false;
};

} // namespace qb
