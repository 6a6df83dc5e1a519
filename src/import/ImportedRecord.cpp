#include "import/ImportedRecord.h"

#include "import/SplitFullName.h"

namespace qb {

void ImportedRecord::set(const QString& column, const QString& value) {
    const int index = cardIndexOfColumn(column);
    if (index >= 0)
        values_[index] = value;
}

QString ImportedRecord::value(const QString& column) const {
    const int index = cardIndexOfColumn(column);
    return index >= 0 ? values_[index] : QString();
}

void ImportedRecord::setName(const FullNameParts& parts) {
    set(QStringLiteral("Title"), parts.title);
    set(QStringLiteral("First_Name"), parts.firstName);
    set(QStringLiteral("Surname"), parts.surname);
    set(QStringLiteral("Initials"), parts.initials);
}

void ImportedRecord::clear() {
    for (QString& v : values_)
        v.clear();
    hasData_ = false;
}

} // namespace qb
