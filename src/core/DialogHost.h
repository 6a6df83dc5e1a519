#pragma once

#include "core/FileChoice.h"
#include "core/FindAnswer.h"

#include <QString>

namespace qb {

class AppState;

// What the extra-field definitions dialog is shown for.
enum class ExtraFieldsMode { Create, Modify };

// The modal dialogs that core routines open. The window layer implements it
// with the real dialogs.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    // The extra-field definitions dialog. Create mode leaves the definitions
    // in state.extraFields; modify mode changes the reserved database.
    virtual void showCreateDialog(AppState& state, ExtraFieldsMode mode) = 0;
    // The "Network Drive Location" dialog: true when it opened a database
    // in the folder typed, false when the user quit it.
    virtual bool showNetLocn(AppState& state) = 0;
    // The program's file chooser: the chosen path (the folder, "/" and the
    // file name typed, which may be empty), "" when the user cancelled. The
    // file need not exist.
    virtual QString chooseFile(AppState& state, const FileChoiceRequest& request) = 0;
    // The find dialog, with its record selection window: how it ended.
    virtual FindAnswer findRecord(AppState& /*state*/) { return FindAnswer::NoChoice; }
    // Lets pending window events run.
    virtual void processEvents() {}
};

} // namespace qb
