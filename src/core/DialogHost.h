#pragma once

namespace qb {

class AppState;

// The modal dialogs that core routines open. The window layer implements it
// with the real dialogs; each dialog reads its request from and leaves its
// answer in state.ReplyFlag (and, for the Create dialog, state.extraFields).
class DialogHost {
public:
    virtual ~DialogHost() = default;
    // The extra-field definitions dialog: create mode, or modify mode when
    // ReplyFlag is "1".
    virtual void showCreateDialog(AppState& state) = 0;
    // The "Network Drive Location" dialog.
    virtual void showNetLocn(AppState& state) = 0;
    // The program's file chooser: request and answer through ReplyFlag.
    virtual void showFileChooser(AppState& state) = 0;
    // The find dialog, with its record selection window.
    virtual void showFindDialog(AppState& /*state*/) {}
    // Lets pending window events run.
    virtual void processEvents() {}
};

} // namespace qb
