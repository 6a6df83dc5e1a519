/*
 * Turns the settings file into the values the program starts with, supplying a default where a key
 * is missing. readStartupSettings does its work inside the settings store's load callback: small
 * helpers read a key from the IniFile and, for most keys, put the default back into it, while the
 * results go into Settings and a few AppState fields. Window positions travel as "top,left" text,
 * and the main window's place has to be settled before the mini window's default can be built from
 * it.
 */
#include "app/StartupSettings.h"

#include "core/AppState.h"
#include "core/IniFile.h"
#include "core/NumericValue.h"
#include "data/Contact.h"

#include <algorithm>

namespace qb {

// "1200,3000" gives top 1200 and left 3000. A part without a number reads as 0, so "," is still
// accepted and gives 0 for both. Without a comma, pos is left untouched.
bool parseWindowPosition(const QString& text, WindowPosition* pos) {
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    pos->top = numericValue(text.left(comma));
    pos->left = numericValue(text.mid(comma + 1, 99));
    return true;
}

// QString::number always writes a decimal point, whatever the locale, so the comma can only be the
// separator: 4567.5 and 3000 give "4567.5,3000".
QString formatWindowPosition(double top, double left) {
    return QString::number(float(top)) + QLatin1Char(',') + QString::number(float(left));
}

QString readSettingOrDefault(IniFile& ini, const QString& key, const QString& defaultValue) {
    // The parameter key does not hide the namespace key here: a name before :: is looked up among
    // namespaces and types only. An empty stored value counts as missing.
    const QString value = ini.value(key::Section, key);
    if (!value.isEmpty())
        return value;
    ini.setValue(key::Section, key, defaultValue);
    return defaultValue;
}

// Accepts the folder with or without its closing slash: "/opt/qb" and "/opt/qb/" give the same
// path.
QString helpFilePathFor(const QString& homePath) {
    QString folder = homePath;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("qb0104.html");
}

namespace {

// A position key; a text without a comma counts as missing.
QString readPosition(IniFile& ini, const QString& key, const QString& defaultValue) {
    const QString value = ini.value(key::Section, key);
    WindowPosition pos;
    if (!value.isEmpty() && parseWindowPosition(value, &pos))
        return value;
    // Replaces unusable text as well as a missing key. A text such as "0,0" has a comma and is
    // therefore kept, although neither coordinate then counts as set.
    ini.setValue(key::Section, key, defaultValue);
    return defaultValue;
}

// Text that is no number reads as 0, and a fraction is cut off; other numbers are kept as they
// are, so the result is not limited to 0 and 1.
int readFlag(IniFile& ini, const QString& key) {
    return int(numericValue(readSettingOrDefault(ini, key, QStringLiteral("0"))));
}

} // namespace

void readStartupSettings(AppState& state, const QString& currentFolder, const StartupGeometry& g) {
    state.settingsStore.load([&](IniFile& ini, Settings& s) {
        s.Country = readSettingOrDefault(ini, key::Country, QStringLiteral("USA"));
        s.HomePath32 = readSettingOrDefault(ini, key::HomePath32, currentFolder);
        s.ProgName32 = readSettingOrDefault(ini, key::ProgName32, QStringLiteral("QB320104.EXE"));
        s.NetworkPath32 = readSettingOrDefault(ini, key::NetworkPath32, currentFolder);
        state.DatabaseFolder = s.NetworkPath32;
        state.HelpFilePath = helpFilePathFor(s.HomePath32);
        // Only DatabaseFolder gets the slash; NetworkPath32 keeps the text as stored. On a server
        // the text is left without one.
        if (!state.onServer() && !state.DatabaseFolder.endsWith(QLatin1Char('/')))
            state.DatabaseFolder += QLatin1Char('/');

        s.AddressFormat = readSettingOrDefault(ini, key::AddressFormat, QStringLiteral("1110"));
        s.NameFormat = readSettingOrDefault(ini, key::NameFormat, QStringLiteral("1111"));
        s.SortSequence =
            readSettingOrDefault(ini, key::SortSequence, Contact::column(Contact::Surname));
        // Anything that reads as 0, including a missing key, "abc" or "0.5", is set to "0" in the
        // file, unlike the other keys, where only an empty value is replaced.
        s.SearchDisplay = int(numericValue(ini.value(key::Section, key::SearchDisplay)));
        if (s.SearchDisplay == 0)
            ini.setValue(key::Section, key::SearchDisplay, QStringLiteral("0"));
        s.DisplayField1 =
            readSettingOrDefault(ini, key::DisplayField1, QStringLiteral("Full Name"));
        s.DisplayField2 =
            readSettingOrDefault(ini, key::DisplayField2, QStringLiteral("Company Name"));
        s.DisplayField3 =
            readSettingOrDefault(ini, key::DisplayField3, QStringLiteral("Telephone"));
        s.PrinterCharacteristics = readSettingOrDefault(ini, key::PrinterCharacteristics,
                                                        QStringLiteral("Courier,12,Portrait"));

        // The main window centred on the screen's free area; the mini window
        // where the main window stands (which, when the main window has just
        // been centred, is the same place).
        const double centredLeft = g.screenLeft + (g.screenWidth - g.windowWidth) / 2;
        // Half the spare height, counted from the top of the free area: with screenTop 300, height
        // 15000 and a window of 9000 this is 300 + 3000 = 3300.
        const double centredTop = g.screenTop + (g.screenHeight - g.windowHeight) / 2;
        double mainTop = g.windowTop, mainLeft = g.windowLeft;
        // Has to be read before readPosition fills in the default, as afterwards a missing
        // position could no longer be told from a stored one. With a usable position, mainTop and
        // mainLeft stay where the window stands now and serve only as the default for AbookPos.
        const QString stored = ini.value(key::Section, key::QuillboxPos);
        WindowPosition probe;
        if (stored.isEmpty() || !parseWindowPosition(stored, &probe)) {
            mainTop = centredTop;
            mainLeft = centredLeft;
        }
        s.QuillboxPos =
            readPosition(ini, key::QuillboxPos, formatWindowPosition(mainTop, mainLeft));
        s.AbookPos = readPosition(ini, key::AbookPos, formatWindowPosition(mainTop, mainLeft));

        s.AutoBackup = readFlag(ini, key::AutoBackup);
        s.StartMinimized = readFlag(ini, key::StartMinimized);
        s.AlwaysOnTop = readFlag(ini, key::AlwaysOnTop);
        // Written only once the user sets it in the preferences.
        const QString trashDays = ini.value(key::Section, key::TrashDays);
        // A missing key takes the default of a fresh Settings and is not put into the file; "-5"
        // becomes 0.
        s.TrashDays =
            trashDays.isEmpty() ? Settings().TrashDays : std::max(0, int(numericValue(trashDays)));
        // The CardDAV keys too: written once the user sets them.
        s.CardDavUrl = ini.value(key::Section, key::CardDavUrl).trimmed();
        s.CardDavUser = ini.value(key::Section, key::CardDavUser).trimmed();
        // A missing or negative interval becomes 0.
        s.CardDavInterval =
            std::max(0, int(numericValue(ini.value(key::Section, key::CardDavInterval))));
    });
}

} // namespace qb
