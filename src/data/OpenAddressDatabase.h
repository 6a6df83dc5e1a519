#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace qb {

class AppState;
class DialogHost;
struct HeaderRow;

// Opens QUILLBOX.MDB in state.DatabaseFolder shared: closes the current
// database, opens the file into state.db, the main recordset in the order of
// the setting "Sort Sequence" into state.mainRs (on its first row, if any),
// reads the Header row into state.header and calls state.headerChanged.
//
// When the file cannot be opened the user is led through the failure
// dialogue: create a new database (file missing), choose another folder in
// the "Network Drive Location" dialog (path not valid, cannot open, in use),
// retry after fixing the problem, or give up. Returns true when the database
// is open, false when the user gave up (after the message "Without a database
// Quillbox is unable to continue.") or an unexpected error was reported
// (ReportError "Open_Database", which ends the program).
//
// May run inside itself: the dialog's "&Create New" opens the new database
// before the outer call resumes.
//
// A file without the index of the "Anywhere" search (made by an earlier
// build) gets it here when nobody else has the file open: it is opened alone
// for the while, and drawProgress, when given, is called with the caption
// openProgressCaption() as the rows are indexed. A file others hold open stays
// as it is (the search then says so) until such an open.
using OpenProgress = std::function<void(const QString& caption, qint64 done, qint64 total)>;
bool OpenAddressDatabase(AppState& state, DialogHost& dialogs,
                         const OpenProgress& drawProgress = {});
// "Building the search index ("
QString openProgressCaption();

// The query of the main recordset for a "Sort Sequence" setting:
// "SELECT * From Records ORDER BY " + the field, then ",Surname" unless the
// field is Surname (in any letter case). Only a column of `recordsColumns`
// (compared ignoring case) is accepted as the field; anything else sorts by
// Surname.
// The questions of the failure dialogue, also asked when the preferences
// change the database folder.
namespace opentext {
QString lockedByAnotherUser(const QString& folder); // "The Database in <folder> is locked ..."
QString rectifyAndRetry(const QString& folder);     // "Please rectify problem with <folder> ..."
QString createOne(const QString& folder);           // "Database does not exist in <folder> ..."
} // namespace opentext

QString mainRecordsetSql(const QString& sortSequence, const QStringList& recordsColumns);

// Which extra-field boxes the main window shows for a Header row, and their
// maximum lengths: field n is shown when its caption XFn is not "#NOT USED#".
struct ExtraFieldPanel {
    std::array<bool, 10> visible{};
    std::array<int, 10> maxLength{};
};
ExtraFieldPanel extraFieldPanel(const HeaderRow& header);

} // namespace qb
