#pragma once

#include <QString>

namespace qb {

class AppState;
class IniFile;

// The geometry start-up needs to fill in the position defaults, in twips.
struct StartupGeometry {
    double screenWidth = 0, screenHeight = 0;
    double windowWidth = 0, windowHeight = 0;
    double windowTop = 0, windowLeft = 0; // where the main window stands now
    double screenLeft = 0, screenTop = 0; // where the screen's free area starts
};

// A "top,left" position text split as the settings store it. A value counts
// only when it is greater than 0; otherwise the window keeps that coordinate.
struct WindowPosition {
    double top = 0, left = 0;
    bool hasTop() const { return top > 0; }
    bool hasLeft() const { return left > 0; }
};
// False for a text without a comma, which counts as missing.
bool parseWindowPosition(const QString& text, WindowPosition* pos);
// "top,left" as stored: decimal text of single-precision numbers.
QString formatWindowPosition(double top, double left);

// Reads one key of section Options; when it is missing (empty) sets the
// default in ini and returns it.
QString readSettingOrDefault(IniFile& ini, const QString& key, const QString& defaultValue);

// Loads every key of the settings file into the settings store
// (state.settingsStore.load) in the order of the key table, setting each
// missing default (the current folder for HomePath32 and NetworkPath32, the
// centred window for QuillboxPos, the main window's place for AbookPos).
// Sets DatabaseFolder (ending in "/") and HelpFilePath. The file is read once
// and, when defaults were missing, written once; a write that fails is told
// to the user in one message and leaves the file as it was (start-up goes on
// with the values in memory).
void readStartupSettings(AppState& state, const QString& currentFolder,
                         const StartupGeometry& geometry);

// The help manual's path for a help folder.
QString helpFilePathFor(const QString& homePath);

} // namespace qb
