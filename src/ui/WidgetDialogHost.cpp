/*
 * Forwards dialog requests from the program logic to the static run functions of the matching
 * dialogs, handing each one parent_ as its parent. findRecord also passes the record list and a
 * callback that shows the record.
 */
#include "ui/WidgetDialogHost.h"

#include "core/AppState.h"
#include "filechooser/widgets/Filedlg.h"
#include "search/widgets/FindDialog.h"
#include "setup/widgets/CreateDialog.h"
#include "setup/widgets/NetLocnDialog.h"

#include <QCoreApplication>

namespace qb {

void WidgetDialogHost::showCreateDialog(AppState& state, ExtraFieldsMode mode) {
    CreateDialog::run(state, mode, parent_);
}

bool WidgetDialogHost::showNetLocn(AppState& state) {
    return NetLocnDialog::run(state, *this, parent_);
}

QString WidgetDialogHost::chooseFile(AppState& state, const FileChoiceRequest& request) {
    return Filedlg::run(state, request, parent_);
}

FindAnswer WidgetDialogHost::findRecord(AppState& state) {
    return FindDialog::run(
        state,
        [&state] {
            // Tested each time the callback runs, so nothing is shown while no record view is set.
            if (state.shownRecord)
                state.shownRecord->ShowCurrentRecord();
        },
        recordList_, parent_);
}

void WidgetDialogHost::processEvents() {
    QCoreApplication::processEvents();
}

} // namespace qb
