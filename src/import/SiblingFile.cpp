/*
 * Compares directory entries itself, so letter case is ignored even where the file system heeds
 * it.
 */
#include "import/SiblingFile.h"

#include <QDir>
#include <QFileInfo>

namespace qb {

QString findSiblingFile(const QString& path, const QString& extension) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts no extension: ".db" with ".mb" looks for ".db.mb".
    const QString wanted = (dot > 0 ? name.left(dot) : name) + extension;
    const QStringList entries = info.dir().entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return info.dir().filePath(entry);
    return {};
}

} // namespace qb
