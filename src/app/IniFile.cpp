/*
 * Reads and changes single entries of an INI text file by working on its list of lines. Both the
 * read and the write load the whole file through readLines() and recognise headers and entries
 * with the same helpers, so they agree on what counts as a match. A write changes or inserts one
 * line and then replaces the file as a whole. Nothing is kept in memory between calls.
 */
#include "app/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace qb {

namespace {

// Sets ok to true for a missing file as well, since a write may create it; only a file that exists
// but cannot be opened gives false.
QStringList readLines(const QString& file, bool* ok = nullptr) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = !f.exists();
        return {};
    }
    if (ok)
        *ok = true;
    QString text = QString::fromUtf8(f.readAll());
    // Windows line ends become plain newlines here, so a later write stores the whole file with
    // plain newlines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A closing newline leaves an empty last piece after the split; without this each write would
    // add a blank line at the end.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// "[Name]" gives Name; any other line gives a null string.
QString sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

bool isComment(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// Splits "key=value"; returns false for lines without "=".
bool splitEntry(const QString& line, QString* key, QString* value) {
    if (isComment(line))
        return false;
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

} // namespace

QString settingsFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QLatin1String("/.config");
    return base + QLatin1String("/quillbox/Quillbox.ini");
}

QString ReadIniValue(const QString& section, const QString& key, const QString& file) {
    const QStringList lines = readLines(file);
    bool inSection = false;
    for (const QString& line : lines) {
        const QString name = sectionName(line);
        if (!name.isNull()) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString k, v;
        // The first matching entry wins, also when the section or key occurs twice.
        if (inSection && splitEntry(line, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                   const QString& file) {
    bool readable = true;
    QStringList lines = readLines(file, &readable);
    // Stopping here keeps an unreadable file from being replaced by one that holds just the new
    // entry.
    if (!readable)
        return false;

    const QString entry = key + QLatin1Char('=') + value;
    int sectionStart = -1; // index of the section header
    // With the lines "[Options]", "A=1", "" and "[Other]", insertAt goes from 1 to 2, so a new key
    // lands after "A=1" and before the blank line.
    int insertAt = -1;     // after the last non-blank line of the section
    bool written = false;
    for (int i = 0; i < lines.size() && !written; ++i) {
        const QString name = sectionName(lines[i]);
        if (!name.isNull()) {
            if (sectionStart >= 0)
                break; // the section ended without the key
            if (name.compare(section, Qt::CaseInsensitive) == 0) {
                sectionStart = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        QString k, v;
        if (splitEntry(lines[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            written = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!written) {
        if (sectionStart < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines.append(QString());
            lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            lines.append(entry);
        } else {
            lines.insert(insertAt, entry);
        }
    }

    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file, and commit() puts it in place only when the writes
    // before it succeeded, so a failure leaves the old settings whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(lines.join(QLatin1Char('\n')).toUtf8());
    out.write("\n");
    return out.commit();
}

} // namespace qb
