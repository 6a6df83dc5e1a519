#pragma once

#include <QString>

namespace qb {

// The four name values a full name gives.
struct FullNameParts {
    QString title;
    QString firstName;
    QString surname;
    QString initials; // always empty: the initials are not guessed from a full name
};

// Splits a full name as the imports do:
// - the word after the last blank is the surname (none without a blank);
// - the first word is a title when its first three characters, upper-cased,
//   read MR, MRS, MIS, MS, DR, DOC, REV or SIR ("Mr", "Mrs", "Miss", "Ms",
//   "Dr", "Dr", "Rev", "Sir"), otherwise it is the first name;
// - whatever stands between the first word and the surname replaces that
//   first name.
// Names keep the letter case they were typed in.
// "Mr John Smith" -> Mr / John / Smith; "John Smith" -> "" / John / Smith;
// "John Paul Smith" -> "" / Paul / Smith; "Dr. Who" -> "" / Dr. / Who.
FullNameParts SplitFullName(const QString& fullName);

} // namespace qb
