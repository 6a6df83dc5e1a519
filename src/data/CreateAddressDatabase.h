#pragma once

namespace qb {

class AppState;
class DialogHost;

// Makes a new, empty QUILLBOX.MDB in state.DatabaseFolder: first asks for the
// ten extra-field definitions (the Create dialog in its create mode, which
// leaves them in state.extraFields), then builds the tables, indexes and the
// Header row. The outcome says whether it was created, a database already
// existed in the folder (it was not touched), or it failed and the error has
// been reported (ReportError "Create_New_Database").
// The file is built under a temporary name in the same folder and takes the
// name QUILLBOX.MDB only when complete, so a failure leaves no file behind and
// other programs never see a half-built database. The new database is not
// opened; the caller opens it with OpenAddressDatabase.
enum class CreateOutcome { Created, AlreadyThere, Failed };
CreateOutcome CreateAddressDatabase(AppState& state, DialogHost& dialogs);

} // namespace qb
