#pragma once

#include "core/AppState.h"
#include "core/DialogHost.h"

#include <functional>

namespace qb::test {

// A DialogHost for tests without a screen: each dialog is replaced by a
// script that does what the user would have achieved in it, through
// state.ReplyFlag and state.extraFields as the real dialogs do. Unscripted:
// the Create dialog leaves ten unused fields, the "Network Drive Location"
// dialog is quit ("0") and the file chooser is cancelled ("").
class ScriptedDialogHost : public DialogHost {
public:
    std::function<void(AppState&)> createDialog;
    std::function<void(AppState&)> netLocn;
    std::function<void(AppState&)> fileChooser;

    int createDialogCalls = 0;
    int netLocnCalls = 0;
    int fileChooserCalls = 0;
    // ReplyFlag as each dialog found it.
    QStringList netLocnRequests;

    void showCreateDialog(AppState& state) override {
        ++createDialogCalls;
        if (createDialog)
            createDialog(state);
        else
            state.extraFields = {};
    }
    void showNetLocn(AppState& state) override {
        ++netLocnCalls;
        netLocnRequests << state.ReplyFlag;
        if (netLocn)
            netLocn(state);
        else
            state.ReplyFlag = QStringLiteral("0");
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
