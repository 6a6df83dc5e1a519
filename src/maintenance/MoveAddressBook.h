#pragma once

#include <QString>
#include <functional>

namespace qb {

class AppState;
class DialogHost;
class RecordOperations;

// What a move shows while it copies: one step of the main window's progress
// strip (DrawProgressStrip), and emptying it at the end. Either may be unset.
struct MoveProgress {
    std::function<void(const QString& caption, qint64 done, qint64 total)> draw;
    std::function<void()> clear;
};

// The caption of the copy's progress steps.
inline const QString MoveProgressCaption = QStringLiteral("Copying The Address Book (");

// Why `typed` cannot be the address of a server's database, in the engine's
// own words (no postgresql:// address, not valid, holds a password), or ""
// when it can.
QString serverAddressProblem(const QString& typed);

// "Copy To &Server...": copies the open database file, with every record, the
// trash and the change log, into the database at `serverAddress`, which must
// hold no address book yet. Settles the shown record, reserves the file for
// this program alone (so the copy is one consistent state), creates the
// server's address book and copies into it in one transaction, the counts
// checked. Every failure (an address book already there, the server not
// reached, a role without rights) is told with the engine's reason and leaves
// the server without an address book. The file is then opened shared again on
// record `number`; after a copy the user is told where it went and asked
// whether to use the server's database from now on: Yes makes it
// NetworkPath32 and opens it as the program's database.
void CopyToServer(RecordOperations& ops, const QString& serverAddress, const QString& number,
                  const MoveProgress& progress = {});

// "Copy To &File...": copies the open database of a server into QUILLBOX.MDB
// in the folder the file chooser gives. A folder that holds a database already
// is refused and nothing is written there. Settles the shown record, reserves
// the server's database for this program alone, writes the copy under a
// temporary name in the folder and gives it its name when whole (never over a
// file that appeared meanwhile). Then as CopyToServer: reopened, told, asked;
// Yes makes the folder NetworkPath32.
void CopyToFile(RecordOperations& ops, DialogHost& dialogs, const QString& number,
                const MoveProgress& progress = {});

// Why a move does not apply to the open database ("" when it does): a copy
// to a server needs a database file open, a copy to a file a server's.
QString copyToServerRefusal(const AppState& state);
QString copyToFileRefusal(const AppState& state);

} // namespace qb
