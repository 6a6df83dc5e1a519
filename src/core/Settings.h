#pragma once

#include <QFlags>
#include <QString>

namespace qb {

// In-memory copies of the keys of section "Options" of Quillbox.ini. The
// program reads them as state.settings; every change goes through the
// SettingsStore. No password is ever kept here: the file is plain text.
struct Settings {
    QString Country;
    QString HomePath32;
    QString ProgName32;
    QString NetworkPath32;
    QString AddressFormat;
    QString NameFormat;
    QString SortSequence;
    int SearchDisplay = 0;
    QString DisplayField1;
    QString DisplayField2;
    QString DisplayField3;
    QString PrinterCharacteristics;
    QString QuillboxPos;
    QString AbookPos;
    int AutoBackup = 0;
    int StartMinimized = 0;
    int AlwaysOnTop = 0;
    // Days deleted records stay in the trash; 0 keeps them until it is
    // emptied.
    int TrashDays = 30;
    // The CardDAV address book synced with, the user name to sign in with
    // (its password is kept in the desktop's secret store or a file of the
    // user's own, never here) and the minutes between syncs while the
    // program runs, 0 for syncs by hand only.
    QString CardDavUrl;
    QString CardDavUser;
    int CardDavInterval = 0;
};

// The keys, for naming which ones a write sets and which ones changed.
enum class SettingKey : unsigned {
    Country = 1u << 0,
    HomePath32 = 1u << 1,
    ProgName32 = 1u << 2,
    NetworkPath32 = 1u << 3,
    AddressFormat = 1u << 4,
    NameFormat = 1u << 5,
    SortSequence = 1u << 6,
    SearchDisplay = 1u << 7,
    DisplayField1 = 1u << 8,
    DisplayField2 = 1u << 9,
    DisplayField3 = 1u << 10,
    PrinterCharacteristics = 1u << 11,
    QuillboxPos = 1u << 12,
    AbookPos = 1u << 13,
    AutoBackup = 1u << 14,
    StartMinimized = 1u << 15,
    AlwaysOnTop = 1u << 16,
    TrashDays = 1u << 17,
    CardDavUrl = 1u << 18,
    CardDavUser = 1u << 19,
    CardDavInterval = 1u << 20,
};
Q_DECLARE_FLAGS(SettingKeys, SettingKey)
Q_DECLARE_OPERATORS_FOR_FLAGS(SettingKeys)

// Key names as they stand in the file.
namespace key {
inline const QString Section = QStringLiteral("Options");
inline const QString Country = QStringLiteral("Country");
inline const QString HomePath32 = QStringLiteral("HomePath32");
inline const QString ProgName32 = QStringLiteral("ProgName32");
inline const QString NetworkPath32 = QStringLiteral("NetworkPath32");
inline const QString AddressFormat = QStringLiteral("Address Format");
inline const QString NameFormat = QStringLiteral("Name Format");
inline const QString SortSequence = QStringLiteral("Sort Sequence");
inline const QString SearchDisplay = QStringLiteral("Search Display");
inline const QString DisplayField1 = QStringLiteral("Display Field 1");
inline const QString DisplayField2 = QStringLiteral("Display Field 2");
inline const QString DisplayField3 = QStringLiteral("Display Field 3");
inline const QString PrinterCharacteristics = QStringLiteral("Printer Characteristics");
inline const QString QuillboxPos = QStringLiteral("QuillboxPos");
inline const QString AbookPos = QStringLiteral("AbookPos");
inline const QString AutoBackup = QStringLiteral("Auto Backup");
inline const QString StartMinimized = QStringLiteral("Start Minimized");
inline const QString AlwaysOnTop = QStringLiteral("Always On Top");
inline const QString TrashDays = QStringLiteral("Trash Days");
inline const QString CardDavUrl = QStringLiteral("CardDAV URL");
inline const QString CardDavUser = QStringLiteral("CardDAV User");
inline const QString CardDavInterval = QStringLiteral("CardDAV Interval");
} // namespace key

} // namespace qb
