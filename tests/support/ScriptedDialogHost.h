#pragma once

#include "core/AppState.h"
#include "core/DialogHost.h"

#include <functional>

namespace qb::test {

// A DialogHost for tests without a screen: each dialog is replaced by a
// script that does what the user would have achieved in it, leaving its
// answer where the real dialog does (its result, state.extraFields, or
// state.ReplyFlag for the file chooser). Unscripted: the Create dialog leaves
// ten unused fields, the "Network Drive Location" dialog is quit and the file
// chooser is cancelled ("").
class ScriptedDialogHost : public DialogHost {
public:
    std::function<void(AppState&, ExtraFieldsMode)> createDialog;
    std::function<bool(AppState&)> netLocn;
    std::function<void(AppState&)> fileChooser;

    int createDialogCalls = 0;
    int netLocnCalls = 0;
    int fileChooserCalls = 0;

    void showCreateDialog(AppState& state, ExtraFieldsMode mode) override {
        ++createDialogCalls;
        if (createDialog)
            createDialog(state, mode);
        else
            state.extraFields = {};
    }
    bool showNetLocn(AppState& state) override {
        ++netLocnCalls;
        return netLocn && netLocn(state);
    }
    void showFileChooser(AppState& state) override {
        ++fileChooserCalls;
        if (fileChooser)
            fileChooser(state);
        else
            state.ReplyFlag.clear();
    }
};

} // namespace qb::test
