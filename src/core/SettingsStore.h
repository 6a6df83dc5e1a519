#pragma once

#include "core/Settings.h"

#include <QObject>
#include <functional>

namespace qb {

class IniFile;
class Prompter;

// The one owner of the settings: the copy in memory that the program reads
// (state.settings) and the settings file of this user (settingsFilePath()).
// Every change goes through it and is told to the windows by changed().
//
// A write reads the file afresh, sets its keys and writes the file whole
// under a temporary name that is renamed over the old one (IniFile::save):
// a file that cannot be written (a full disk, a folder that may not be
// written, a file that could not be read) is left byte for byte as it was,
// the user is told "Unable To Save The Quillbox Settings In ..." through the
// program's prompter, and the values stay in memory all the same. A write
// that changes nothing in the file does not write it.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    // `prompter` is the program's prompter pointer (AppState::prompter): a
    // failed write is told through whichever prompter it points to then.
    explicit SettingsStore(Prompter* const& prompter);

    const Settings& values() const { return values_; }

    // Start-up: the file is read once and `read` takes the value of every
    // key into the settings, setting in `file` the default of each key that
    // is missing; the file is then written once when a default was set.
    void load(const std::function<void(IniFile& file, Settings& values)>& read);

    // Changes the settings `keys` by `edit` (which is given the settings as
    // they are; what it does to other keys is not taken), in memory and in
    // the file. False when the file could not be written (the user has been
    // told).
    bool write(SettingKeys keys, const std::function<void(Settings& values)>& edit);

    // Changes the settings in memory by `edit`, leaving the file alone: for
    // programs that run without a settings file of their own (the peer and
    // benchmark programs) and for tests.
    void setInMemory(const std::function<void(Settings& values)>& edit);

signals:
    // The keys whose values in memory changed.
    void changed(qb::SettingKeys keys);

private:
    void take(const Settings& next);
    bool save(IniFile& file);

    Prompter* const& prompter_;
    Settings values_;
};

} // namespace qb
