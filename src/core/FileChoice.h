#pragma once

#include <QString>

namespace qb {

class AppState;
class DialogHost;

// Asks the program's file chooser for a file. typeList names the files shown
// ("Quillbox Database(QUILLBOX.MDB)", "" for every file), folder is where it
// opens and caption its title. Returns the chosen path, "" when the user
// cancelled. The request and the answer travel through ReplyFlag, which is
// left empty.
QString chooseFile(AppState& state, DialogHost& dialogs, const QString& typeList,
                   const QString& folder, const QString& caption);

} // namespace qb
