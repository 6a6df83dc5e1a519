/*
 * Turns one stored string, a database folder or a server's URI, into what the engine opens or into
 * text for messages, and leads from a database's location back to that string.
 * Database::namesServer tells the two forms apart each time. Folder and file name are joined
 * without a separator, so the folder must already end in "/".
 */
#include "core/DatabaseLocation.h"

#include "engine/Database.h"
#include "engine/postgres/ServerLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace qb {

QString databaseFilePath(const QString& folder) {
    static const QString Name = QStringLiteral("QUILLBOX.MDB");
    const QString exact = folder + Name;
    struct stat st = {};
    if (::stat(QFile::encodeName(exact).constData(), &st) == 0)
        return exact;
    // Plain files and links to them; a folder of that name is no database.
    const QStringList entries =
        QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    QString found;
    for (const QString& entry : entries) {
        if (entry.compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        // Compares the encoded names, so the choice does not hang on the order QDir lists them in:
        // Quillbox.mdb wins over quillbox.mdb, "Q" being the lower byte.
        if (found.isEmpty() || QFile::encodeName(entry) < QFile::encodeName(found))
            found = entry;
    }
    return found.isEmpty() ? exact : folder + found;
}

QString databaseLocation(const QString& folderOrServer) {
    return Database::namesServer(folderOrServer) ? folderOrServer
                                                 : databaseFilePath(folderOrServer);
}

QString databaseLocationText(const QString& folderOrServer) {
    if (!Database::namesServer(folderOrServer))
        return folderOrServer;
    try {
        return ServerLocation::parse(folderOrServer).describe();
    } catch (const EngineError&) {
        return folderOrServer;
    }
}

QString databaseFolderOf(const QString& location) {
    if (Database::namesServer(location))
        return location;
    return QFileInfo(location).absolutePath() + QLatin1Char('/');
}

} // namespace qb
