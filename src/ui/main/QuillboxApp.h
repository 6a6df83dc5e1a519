#pragma once

#include "app/SingleInstance.h"
#include "app/widgets/IdentWindow.h"
#include "core/AppState.h"
#include "ui/QtPrompter.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

class QListWidget;

namespace qb {

// Told when E&xit or closing the main window stops because the card keeps
// typed changes that were not saved (a failed save, or a save that met
// another user's change and the user chose not to refresh).
inline const QString NotClosedWhileUnsaved =
    QStringLiteral("Quillbox has not been closed: your changes to the current\n"
                   "record have not been saved.\n\n"
                   "Save the record, or answer No when asked to update your\n"
                   "changes, and then exit again.");

class LookupService;
class MainWindow;
class MiniWindow;
class WidgetDialogHost;

// The life of the program: the start-up sequence that the main window's load
// runs, the shutdown sequence of its close, and "E&xit".
class QuillboxApp : public QObject {
    Q_OBJECT
public:
    // With prompter null the program's own message boxes are used.
    explicit QuillboxApp(Prompter* prompter = nullptr);
    ~QuillboxApp() override;

    // Runs start-up. False when the program must end at once (another
    // instance runs, or no database could be opened).
    bool start();
    // The close of the main window: settle, backup question, close the
    // database, store both positions, end. Runs once.
    void shutdown();
    // "E&xit": settle, store both positions and end at once.
    void exitCommand();

    // The windows are top-level widgets named `Quillbox` (the MainWindow)
    // and `Abook` (the MiniWindow); the main window holds the hidden
    // fixed-pitch font list `List3`.
    AppState& state() { return state_; }
    bool ended() const { return ended_; }

    // Exit code the program ends with (set when it ends).
    int exitCode() const { return exitCode_; }

private:
    void applyPositions();
    void storePositions();
    void buildFixedPitchFontList();
    void endProgram(int code);
    void installCommands();
    // The timed CardDAV sync follows the setting "CardDAV Interval".
    void scheduleCardDavSync();

    QtPrompter qtPrompter_;
    AppState state_;
    SingleInstance instance_;
    std::unique_ptr<WidgetDialogHost> dialogs_;
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<MiniWindow> mini_;
    std::unique_ptr<LookupService> lookup_;
    QPointer<IdentWindow> ident_;
    QListWidget* list3_ = nullptr;
    QTimer cardDavTimer_;
    bool shutdownRun_ = false;
    bool ended_ = false;
    int exitCode_ = 0;
};

} // namespace qb
