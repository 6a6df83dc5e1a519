/*
 * Keeps one Settings value in memory in step with the user's settings file, using a table that
 * ties each key to its name in the file and its member in Settings. Loading, writing and in-memory
 * edits each prepare a changed copy and hand it to take(), which replaces the current values and
 * signals the keys that differ. Only after that do load() and write() go to save(), so memory
 * already holds the new values if the file cannot be written.
 */
#include "core/SettingsStore.h"

#include "core/IniFile.h"
#include "core/Prompter.h"

namespace qb {

namespace {

// A key: its name in the file and its place in Settings (text or number).
struct KeyEntry {
    SettingKey key;
    const QString* name;
    // Each entry sets exactly one of text and number. The helpers below test text and otherwise
    // use number unchecked, so an entry with neither would go through a null member pointer.
    QString Settings::*text = nullptr;
    int Settings::*number = nullptr;
};

// In the order the file holds them.
const KeyEntry Keys[] = {
    {SettingKey::Country, &key::Country, &Settings::Country},
    {SettingKey::HomePath32, &key::HomePath32, &Settings::HomePath32},
    {SettingKey::ProgName32, &key::ProgName32, &Settings::ProgName32},
    {SettingKey::NetworkPath32, &key::NetworkPath32, &Settings::NetworkPath32},
    {SettingKey::AddressFormat, &key::AddressFormat, &Settings::AddressFormat},
    {SettingKey::NameFormat, &key::NameFormat, &Settings::NameFormat},
    {SettingKey::SortSequence, &key::SortSequence, &Settings::SortSequence},
    {SettingKey::SearchDisplay, &key::SearchDisplay, nullptr, &Settings::SearchDisplay},
    {SettingKey::DisplayField1, &key::DisplayField1, &Settings::DisplayField1},
    {SettingKey::DisplayField2, &key::DisplayField2, &Settings::DisplayField2},
    {SettingKey::DisplayField3, &key::DisplayField3, &Settings::DisplayField3},
    {SettingKey::PrinterCharacteristics, &key::PrinterCharacteristics,
     &Settings::PrinterCharacteristics},
    {SettingKey::QuillboxPos, &key::QuillboxPos, &Settings::QuillboxPos},
    {SettingKey::AbookPos, &key::AbookPos, &Settings::AbookPos},
    {SettingKey::AutoBackup, &key::AutoBackup, nullptr, &Settings::AutoBackup},
    {SettingKey::StartMinimized, &key::StartMinimized, nullptr, &Settings::StartMinimized},
    {SettingKey::AlwaysOnTop, &key::AlwaysOnTop, nullptr, &Settings::AlwaysOnTop},
    {SettingKey::TrashDays, &key::TrashDays, nullptr, &Settings::TrashDays},
    {SettingKey::CardDavUrl, &key::CardDavUrl, &Settings::CardDavUrl},
    {SettingKey::CardDavUser, &key::CardDavUser, &Settings::CardDavUser},
    {SettingKey::CardDavInterval, &key::CardDavInterval, nullptr, &Settings::CardDavInterval},
};

bool sameValue(const Settings& a, const Settings& b, const KeyEntry& k) {
    return k.text ? a.*k.text == b.*k.text : a.*k.number == b.*k.number;
}

void copyValue(const Settings& from, Settings& to, const KeyEntry& k) {
    if (k.text)
        to.*k.text = from.*k.text;
    else
        to.*k.number = from.*k.number;
}

// The value as the file holds it: numbers as decimal text.
QString fileText(const Settings& s, const KeyEntry& k) {
    return k.text ? s.*k.text : QString::number(s.*k.number);
}

QString notSavedText(const IniFile& file) {
    return QStringLiteral("Unable To Save The Quillbox Settings In\n%1\n(%2).\n"
                          "The Settings File Has Been Left As It Was.")
        .arg(file.path(), file.errorString());
}

} // namespace

// The member refers to the caller's pointer variable itself, so that variable must outlive the
// store.
SettingsStore::SettingsStore(Prompter* const& prompter) : prompter_(prompter) {}

void SettingsStore::load(const std::function<void(IniFile& file, Settings& values)>& read) {
    IniFile file(settingsFilePath());
    file.load();
    // Starting from the current values means a setting that `read` leaves alone keeps what it had.
    Settings next = values_;
    read(file, next);
    take(next);
    save(file); // a failure is told once; the values read stay in force
}

// The edit runs on a scratch copy and only the named keys are carried over. With keys = TrashDays,
// an edit that sets TrashDays to 30 and AutoBackup to 1 changes TrashDays alone.
bool SettingsStore::write(SettingKeys keys, const std::function<void(Settings& values)>& edit) {
    Settings edited = values_;
    edit(edited);
    Settings next = values_;
    for (const KeyEntry& k : Keys) {
        if (keys.testFlag(k.key))
            copyValue(edited, next, k);
    }
    take(next);
    IniFile file(settingsFilePath());
    file.load();
    for (const KeyEntry& k : Keys) {
        if (keys.testFlag(k.key))
            file.setValue(key::Section, *k.name, fileText(next, k));
    }
    return save(file);
}

void SettingsStore::setInMemory(const std::function<void(Settings& values)>& edit) {
    Settings next = values_;
    edit(next);
    take(next);
}

// The comparison must come before the assignment, or no difference would be found. The assignment
// comes before the signal, so slots that call values() see the new ones.
void SettingsStore::take(const Settings& next) {
    SettingKeys keys;
    for (const KeyEntry& k : Keys) {
        if (!sameValue(values_, next, k))
            keys |= k.key;
    }
    values_ = next;
    if (keys)
        emit changed(keys);
}

bool SettingsStore::save(IniFile& file) {
    // An unmodified file counts as success and is not written.
    if (!file.isModified() || file.save())
        return true;
    prompter_->ask(notSavedText(file), Buttons::Ok, Icon::Exclamation);
    return false;
}

} // namespace qb
