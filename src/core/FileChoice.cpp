/*
 * Sends a file request to the dialog host through ReplyFlag, as three tab-joined parts, and takes
 * the answer from the same field.
 */
#include "core/FileChoice.h"

#include "core/AppState.h"
#include "core/DialogHost.h"

namespace qb {

QString chooseFile(AppState& state, DialogHost& dialogs, const QString& typeList,
                   const QString& folder, const QString& caption) {
    state.ReplyFlag = typeList + QLatin1Char('\t') + folder + QLatin1Char('\t') + caption;
    dialogs.showFileChooser(state);
    QString chosen = state.ReplyFlag;
    // Emptied so that the path is not taken for a later reply.
    state.ReplyFlag.clear();
    return chosen;
}

} // namespace qb
