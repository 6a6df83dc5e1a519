#pragma once

#include "core/DatabaseLocation.h"
#include "core/PrintSurfaceFactory.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/SettingsStore.h"
#include "core/ShownRecord.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace qb {

// One extra field as the Create dialog defines it: caption "#NOT USED#" and
// length "0" when unused.
struct ExtraFieldDefinition {
    QString caption = QStringLiteral("#NOT USED#");
    QString length = QStringLiteral("0");
};

inline const QString NotUsed = QStringLiteral("#NOT USED#");

// The program's working copy of the one Header row.
struct HeaderRow {
    int Record_Count = 0;
    int Next_Record_Number = 1;
    std::array<QString, 10> XF; // captions, "#NOT USED#" when unused
    std::array<int, 10> XFL{};  // lengths, 0 when unused
};

// The program-wide state, owned by the application and handed by reference to
// every part that needs it.
class AppState {
public:
    explicit AppState(Prompter& userPrompter) : prompter(&userPrompter) {}

    Prompter* prompter;
    // The settings: read them as `settings`; change them through the store.
    SettingsStore settingsStore{prompter};
    const Settings& settings = settingsStore.values();

    // Result and request text of modal dialogs and routines.
    QString ReplyFlag;
    // Set while this program holds the claim on the shown record.
    bool RecordClaimed = false;
    // Login name, first 10 characters: the value written into Locked_Flag.
    QString UserLockName;
    // Folder of QUILLBOX.MDB, always ending in "/".
    QString DatabaseFolder;
    QString HelpFilePath;

    // Record list: build state (1 at start, 99 while an enhancement waits for
    // the build to stop) and the flag set while a build runs.
    int listBuildState = 1;
    bool listBuilding = false;
    std::array<ExtraFieldDefinition, 10> extraFields;

    bool SplashDone = false;
    bool FontListReady = false;
    int versionMajor = 1;
    QString versionMinor = QStringLiteral("4c");

    // The open database, its main recordset (order of "Sort Sequence") and
    // the working copy of its Header row.
    std::unique_ptr<Database> db;
    std::unique_ptr<Recordset> mainRs;
    HeaderRow header;

    // Hooks the window layer (or a test) installs.
    // Ends the program with the exit code; unset: std::exit.
    std::function<void(int exitCode)> endProgram;
    // Called whenever `header` was loaded anew (the database was opened): the
    // main window shows the count and sets up the extra-field boxes from it.
    std::function<void()> headerChanged;
    // The record the card shows, while record operations exist: used by
    // ReportError for "changed by another user" and by the Find dialog.
    ShownRecord* shownRecord = nullptr;
    // Opens a print surface for one printout: the window layer installs the
    // printer (or PDF) form with its preview, tests a recording surface.
    // Unset: nothing can be printed.
    PrintSurfaceFactory openPrintSurface;

    // What the engine opens: QUILLBOX.MDB in DatabaseFolder (its name matched
    // without regard to case), or the server's URI DatabaseFolder holds.
    QString databasePath() const { return databaseLocation(DatabaseFolder); }
    bool onServer() const { return Database::namesServer(DatabaseFolder); }
};

} // namespace qb
