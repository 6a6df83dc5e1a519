#pragma once

#include <QString>

namespace qb {

// Private-profile settings file: "[Section]" headers and "key=value" lines.
// Section and key names ignore letter case; every other line of the file
// (other sections, other keys, comments) is kept as it stands on a write.

// The settings file of this user: $XDG_CONFIG_HOME/quillbox/Quillbox.ini
// (~/.config/quillbox/Quillbox.ini when XDG_CONFIG_HOME is unset).
QString settingsFilePath();

// The value of key in section, or "" when the file, the section or the key is
// missing or unreadable. The value comes back whole, trimmed of outer blanks.
QString ReadIniValue(const QString& section, const QString& key,
                     const QString& file = settingsFilePath());

// Writes key=value into section, creating the file and its folder when
// missing. Returns false when the file could not be written.
bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                   const QString& file = settingsFilePath());

} // namespace qb
