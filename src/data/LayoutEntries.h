#pragma once

#include <QString>
#include <QStringList>

namespace qb {

// The layout lists of the delimited import and the export: entries reading
// "Field ", the position as two digits, " - " and a caption ("Field 03 -
// Surname"), in file order.

// The entry for `caption` at 1-based `position`.
QString LayoutEntryText(int position, const QString& caption);
// The caption of an entry: everything after its first "-", trimmed.
QString LayoutEntryCaption(const QString& entry);

// "Add ->": appends an entry for each caption in order, skipping a caption
// the layout already holds (compared with the entry's text from its twelfth
// character on), except `repeatable` (a discard entry), which may be added
// any number of times.
void AddToLayout(QStringList& layout, const QStringList& captions,
                 const QString& repeatable = QString());
// "<- Remove": removes entry `index` and numbers the rest from 1 again.
void RemoveFromLayout(QStringList& layout, int index);

} // namespace qb
