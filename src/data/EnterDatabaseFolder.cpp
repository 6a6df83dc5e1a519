/*
 * Turns typed text into an absolute folder path ending in "/", stores it in the state and then
 * changes the process's current folder to it, reporting a failure.
 */
#include "data/EnterDatabaseFolder.h"

#include "core/AppState.h"
#include "data/ReportError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace qb {

bool enterDatabaseFolder(AppState& state, const QString& typed) {
    QString folder = typed.trimmed();
    if (!folder.isEmpty() && QDir::isRelativePath(folder))
        folder = QDir::current().absoluteFilePath(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    state.DatabaseFolder = folder;

    // The closing "/" is dropped except for the root folder, which would become empty.
    const QString dir = folder.size() > 1 ? folder.chopped(1) : folder;
    if (::chdir(QFile::encodeName(dir).constData()) == 0)
        return true;
    // Saved first, as later calls may change errno.
    const int e = errno;
    ReportError(state, osErrorNumber(e),
                QString::fromLocal8Bit(std::strerror(e)) + QStringLiteral(": ") + dir,
                QStringLiteral("Net_Locn"), false);
    return false;
}

} // namespace qb
