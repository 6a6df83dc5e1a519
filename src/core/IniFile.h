#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qb {

// Private-profile settings file: "[Section]" headers and "key=value" lines.
// Section and key names ignore letter case; every other line of the file
// (other sections, other keys, comments) is kept as it stands on a write.
//
// The file is read once (load) and written once (save), however many keys
// are read or set in between. A value standing in double or single quotes is
// read without them (NetworkPath32="/srv/office book"); a value that would
// not read back as written (outer blanks, outer quotes) is written quoted.
//
// save() writes the whole file under a temporary name in the same folder,
// checks every write and the flush to the disk, and only then renames it over
// the old file: a save that cannot complete (a full disk, a folder that may
// not be written) leaves the old file byte for byte as it was.
class IniFile {
public:
    explicit IniFile(QString path);

    // Reads the file. A missing file reads as empty and is fine; a file that
    // exists but cannot be read also reads as empty, returns false, and is
    // then never written over by save().
    bool load();

    // The value of key in section, or "" when the section or the key is
    // missing. The value comes back whole, trimmed of outer blanks and
    // without its enclosing quotes.
    QString value(const QString& section, const QString& key) const;
    // Sets key=value in section (appended to the section, or in a new section
    // at the end). Returns false, changing nothing, for a value holding a
    // line break, which the file cannot hold.
    bool setValue(const QString& section, const QString& key, const QString& value);

    // True when setValue changed something since load or the last save.
    bool isModified() const { return modified_; }
    // Writes the file (see above), creating its folder when missing. Returns
    // false and leaves the old file as it was when the write cannot complete;
    // errorString() then says why.
    bool save();
    QString errorString() const { return error_; }
    QString path() const { return path_; }

private:
    struct Line {
        QString text;
        bool header = false;
        QString name;              // section name of a header, key of an entry
        qsizetype valueStart = -1; // after "=" for an entry, -1 otherwise
    };
    static Line parse(const QString& text);
    // Index of the entry of key in section, -1 when missing.
    qsizetype find(const QString& section, const QString& key) const;

    QString path_;
    std::vector<Line> lines_;
    bool readable_ = true;
    bool modified_ = false;
    QString error_;
};

// The settings file of this user: $XDG_CONFIG_HOME/quillbox/Quillbox.ini
// (~/.config/quillbox/Quillbox.ini when XDG_CONFIG_HOME is unset).
QString settingsFilePath();

} // namespace qb
