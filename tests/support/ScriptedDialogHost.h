#pragma once

#include "core/AppState.h"
#include "core/DialogHost.h"

#include <functional>

namespace qb::test {

// A DialogHost for tests without a screen: each dialog is replaced by a
// script that does what the user would have achieved in it, leaving its
// answer where the real dialog does (its result or state.extraFields).
// Unscripted: the Create dialog leaves
// ten unused fields, the "Network Drive Location" dialog is quit and the file
// chooser is cancelled ("").
class ScriptedDialogHost : public DialogHost {
public:
    std::function<void(AppState&, ExtraFieldsMode)> createDialog;
    std::function<bool(AppState&)> netLocn;
    std::function<QString(const FileChoiceRequest&)> fileChooser;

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
    QString chooseFile(AppState& /*state*/, const FileChoiceRequest& request) override {
        ++fileChooserCalls;
        return fileChooser ? fileChooser(request) : QString();
    }
};

// A file chooser request as one line: the type list, a tab, the folder, a
// tab and the caption.
inline QString requestLine(const FileChoiceRequest& request) {
    return request.typeList + QLatin1Char('\t') + request.folder + QLatin1Char('\t') +
           request.caption;
}

} // namespace qb::test
