/*
 * Builds the two reader errors for callers to throw themselves; they differ in error code and
 * wording, and both show the path with the platform's own separators.
 */
#include "import/ReaderErrors.h"

#include <QDir>

namespace qb {

EngineError readerCannotOpen(const QString& path, const QString& cause) {
    return EngineError(
        err::CannotOpen,
        QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), cause));
}

EngineError readerNotValid(const QString& path, const QString& cause) {
    return EngineError(err::UnrecognizedFormat,
                       QStringLiteral("%1 is not a valid database file: %2")
                           .arg(QDir::toNativeSeparators(path), cause));
}

} // namespace qb
