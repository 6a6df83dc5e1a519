#pragma once

#include "core/IniFile.h"

#include <QString>

namespace qb::test {

// A key of the settings file as a user or another program left it there: the
// file is read for this one value ("" when the key or the file is missing).
inline QString ReadIniValue(const QString& section, const QString& key,
                            const QString& file = settingsFilePath()) {
    IniFile ini(file);
    ini.load();
    return ini.value(section, key);
}

// One key put into the settings file as a user or another program would: the
// file is read, changed and saved. False when the file could not be written
// (it is then left as it was) or the value holds a line break.
inline bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                          const QString& file = settingsFilePath()) {
    IniFile ini(file);
    if (!ini.load())
        return false;
    if (!ini.setValue(section, key, value))
        return false;
    return !ini.isModified() || ini.save();
}

} // namespace qb::test
