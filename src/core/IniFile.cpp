/*
 * Holds a settings file in memory as a list of lines, each keeping its full text beside the name
 * and value position found in it. load() fills the list, value() and setValue() work on it through
 * find(), and save() writes all of it back, so lines that were not set go out with the text they
 * came in with. The quoting helpers work as a pair: what one adds on writing, the other takes off
 * on reading. A failed load() blocks save() until a later load() succeeds.
 */
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

QString systemError(int code) {
    return qt_error_string(code);
}

bool isQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// A value as the file holds it: enclosing quotes taken off.
QString unquoted(QStringView value) {
    // The size check keeps a lone quote character as a value. Only one pair comes off, so ""a""
    // reads as "a" with its quotes.
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        return value.mid(1, value.size() - 2).toString();
    return value.toString();
}

// The text written for a value: quoted when reading it back unquoted and
// trimmed would change it.
QString quotedForFile(const QString& value) {
    const bool outerBlanks =
        !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    const bool outerQuotes =
        value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    // A value that already has outer quotes gets a second pair, because reading removes one; a
    // value with quotes only inside is written plain.
    if (outerBlanks || outerQuotes)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

// Writes all of data to fd, going on after short writes.
bool writeAll(int fd, const QByteArray& data, int* error) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

// Sorts a line into header, entry or other. Only an entry gets a valueStart of 0 or more, which is
// how find() passes over comments, blank lines and lines without "=".
IniFile::Line IniFile::parse(const QString& text) {
    Line line;
    line.text = text;
    const QStringView t = QStringView(text).trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        line.header = true;
        line.name = t.mid(1, t.size() - 2).trimmed().toString();
        return line;
    }
    if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return line;
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return line;
    line.name = QStringView(text).left(eq).trimmed().toString();
    // The position counts in the untrimmed text: for "Left = 5" the "=" is at 5 and valueStart is
    // 6, and value() trims the blank that follows.
    line.valueStart = eq + 1;
    return line;
}

bool IniFile::load() {
    lines_.clear();
    modified_ = false;
    error_.clear();
    readable_ = true;
    QFile f(path_);
    // readable_ is still true here, so save() may create the missing file.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        readable_ = false;
        error_ = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        readable_ = false;
        error_ = f.errorString();
        return false;
    }
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList texts = text.split(QLatin1Char('\n'));
    // The line break ending the file leaves an empty last piece. Since save() ends each line with
    // a break, keeping that piece would add a blank line on every load and save.
    if (!texts.isEmpty() && texts.last().isEmpty())
        texts.removeLast();
    lines_.reserve(size_t(texts.size()));
    for (const QString& t : texts)
        lines_.push_back(parse(t));
    return true;
}

// The first match in file order wins. A section whose header appears twice is searched in both
// places.
qsizetype IniFile::find(const QString& section, const QString& key) const {
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.header)
            inSection = line.name.compare(section, Qt::CaseInsensitive) == 0;
        else if (inSection && line.valueStart >= 0 &&
                 line.name.compare(key, Qt::CaseInsensitive) == 0)
            return qsizetype(i);
    }
    return -1;
}

QString IniFile::value(const QString& section, const QString& key) const {
    const qsizetype i = find(section, key);
    if (i < 0)
        return {};
    const Line& line = lines_[size_t(i)];
    return unquoted(QStringView(line.text).mid(line.valueStart).trimmed());
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return false;
    const QString text = key + QLatin1Char('=') + quotedForFile(value);
    const qsizetype found = find(section, key);
    if (found >= 0) {
        // The whole line is compared, not just the value: "Left = 5" set to 5 becomes "Left=5" and
        // counts as a change.
        if (lines_[size_t(found)].text != text) {
            lines_[size_t(found)] = parse(text);
            modified_ = true;
        }
        return true;
    }
    // After the last non-blank line of the first matching section, or in a
    // new section at the end.
    qsizetype insertAt = -1;
    // Blank lines that close a section stay below the new entry. With "[A]", "x=1", "" and "[B]"
    // at 0 to 3, insertAt goes to 1, then 2, and the entry lands before the blank line.
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.header) {
            if (inSection)
                break;
            inSection = line.name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection)
                insertAt = qsizetype(i) + 1;
        } else if (inSection && !QStringView(line.text).trimmed().isEmpty()) {
            insertAt = qsizetype(i) + 1;
        }
    }
    if (insertAt < 0) {
        // One blank line sets the new section off, unless the file is empty or already ends in
        // one.
        if (!lines_.empty() && !QStringView(lines_.back().text).trimmed().isEmpty())
            lines_.push_back(parse(QString()));
        lines_.push_back(parse(QLatin1Char('[') + section + QLatin1Char(']')));
        lines_.push_back(parse(text));
    } else {
        lines_.insert(lines_.begin() + insertAt, parse(text));
    }
    modified_ = true;
    return true;
}

bool IniFile::save() {
    error_.clear();
    // After a failed load the list is empty, and writing it would wipe out the settings still in
    // the file.
    if (!readable_) {
        error_ = QStringLiteral("the file could not be read, so it is not written over");
        return false;
    }
    // A settings file that is a link to another file: that file is written.
    QString target = path_;
    // Renaming over path_ itself would replace the link with a plain file and leave its target
    // unchanged.
    const QFileInfo info(path_);
    if (info.isSymLink())
        target = info.symLinkTarget();
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) {
        error_ = QStringLiteral("the folder %1 could not be made").arg(folder);
        return false;
    }

    QByteArray data;
    for (const Line& line : lines_) {
        data += line.text.toUtf8();
        data += '\n';
    }

    // mkstemp puts the real name into this buffer, which the rename and unlink below then use. The
    // file lies in the target's folder because rename cannot cross file systems.
    QByteArray tempName = QFile::encodeName(folder + QStringLiteral("/.Quillbox.ini.XXXXXX"));
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        error_ = systemError(errno);
        return false;
    }
    int error = 0;
    bool ok = writeAll(fd, data, &error);
    // The file keeps the permissions it had; a new one is for this user only.
    struct stat old {};
    // When stat finds no old file, the mode mkstemp gave stays. The mask drops the file type bits
    // from st_mode.
    if (ok && ::stat(QFile::encodeName(target).constData(), &old) == 0 &&
        ::fchmod(fd, old.st_mode & 07777) != 0) {
        error = errno;
        ok = false;
    }
    // The data must be on the disk before the rename, or a crash could leave the final name on a
    // file with missing content.
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    // The descriptor is closed on every path, but an earlier error is kept, as it is the one to
    // report.
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(tempName.constData(), QFile::encodeName(target).constData()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        error_ = systemError(error);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    // The new file is already in place, so a failure here does not turn the save into a failed
    // one.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    modified_ = false;
    return true;
}

QString settingsFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A variable that is set but empty counts as unset.
    if (base.isEmpty())
        base = QDir::homePath() + QLatin1String("/.config");
    return base + QLatin1String("/quillbox/Quillbox.ini");
}

} // namespace qb
