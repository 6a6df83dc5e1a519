#pragma once

#include <QString>
#include <QStringList>

namespace qb {

// One record of a comma separated file (RFC 4180): the fields joined by
// commas, a field holding a comma, a double quote, a line break or outer
// blanks put in double quotes with its quotes doubled; ended by CR LF.
// Line breaks inside a field stay as they are.
QString CsvLine(const QStringList& fields);

} // namespace qb
