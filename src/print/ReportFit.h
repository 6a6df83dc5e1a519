#pragma once

#include "print/PagedPrinting.h"

#include <QString>
#include <QStringList>

namespace qb {

class Prompter;
class PrintSurface;
struct HeaderRow;

// The columns of a report that do not fit whole across the page, by their
// heading captions: a column whose printed width runs past the paper's edge
// would be cut off or left out. Measured on `surface` (which is set to
// `setting`'s font, size and orientation; nothing is printed).
QStringList columnsNotFitting(PrintSurface& surface, const QStringList& columns,
                              const HeaderRow& header, const PrinterSetting& setting);

// Before a report prints: when columns do not fit, says which and offers the
// largest size at which all of them fit in landscape and in the present
// orientation (down to 6 points). Returns the printer setting to print with
// (`setting` itself when everything fits or the user prints as set), or an
// empty text when the user chose to print nothing.
QString settingForReport(PrintSurface& surface, Prompter& prompter, const QStringList& columns,
                         const HeaderRow& header, const QString& setting);

} // namespace qb
