#include "maintenance/MoveAddressBook.h"

#include "core/AppState.h"
#include "core/DatabaseLocation.h"
#include "core/DialogHost.h"
#include "core/Hourglass.h"
#include "data/AddressBookCopy.h"
#include "data/DatabaseFiles.h"
#include "data/EnterDatabaseFolder.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "engine/postgres/ServerLocation.h"
#include "maintenance/ReserveDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace qb {

namespace {

const QString DatabaseName = QStringLiteral("QUILLBOX.MDB");
// The purpose of ReserveDatabase: "To Copy the database ...".
const QString ReserveForCopy = QStringLiteral("3");

QString reasonOf(const EngineError& e) {
    if (e.number() == err::DiskFull)
        return QStringLiteral("There is not enough room on the disk.");
    return e.description().isEmpty() ? QStringLiteral("Error %1").arg(e.number()) : e.description();
}

std::function<bool(qint64, qint64)> stepsOf(const MoveProgress& progress) {
    if (!progress.draw)
        return {};
    return [&progress](qint64 done, qint64 total) {
        progress.draw(MoveProgressCaption, done, total);
        return true;
    };
}

void clear(const MoveProgress& progress) {
    if (progress.clear)
        progress.clear();
}

QString folderText(const QString& folder) {
    return folder.size() > 1 && folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
}

QString alreadyInFolderText(const QString& folder) {
    return QStringLiteral("A database already exists in ") + folderText(folder) +
           QStringLiteral(".\nNothing was copied.");
}

// Makes `location` (a folder ending in "/" or a server's URI) the program's
// database: NetworkPath32, and opened on record `number`. Where it cannot be
// opened after all, the database in use before stays in force.
void useFromNowOn(RecordOperations& ops, const QString& location, const QString& number) {
    AppState& state = ops.state();
    const QString before = state.DatabaseFolder;
    auto remember = [&state](const QString& value) {
        state.settingsStore.write(SettingKey::NetworkPath32,
                                  [&value](Settings& s) { s.NetworkPath32 = value; });
    };
    auto enter = [&state](const QString& where) {
        if (Database::namesServer(where)) {
            state.DatabaseFolder = where;
            return true;
        }
        return enterDatabaseFolder(state, where);
    };
    Hourglass hourglass;
    if (enter(location)) {
        remember(state.DatabaseFolder);
        if (ops.ReopenAndFind(number))
            return;
        remember(before);
    }
    enter(before);
    ops.ReopenAndFind(number);
}

// Tells where the copy went and asks whether to use it from now on.
void offerCopy(RecordOperations& ops, const AddressBookCopied& copied, const QString& described,
               const QString& question, const QString& location, const QString& number) {
    AppState& state = ops.state();
    state.prompter->notify(addressBookCopiedText(copied, described));
    if (state.prompter->ask(question, Buttons::YesNo, Icon::Question) == Answer::Yes)
        useFromNowOn(ops, location, number);
}

// Gives the whole copy `from` the name `to` in the same folder, never over a
// file of that name that appeared meanwhile (3204 then).
void nameCopy(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) !=
        0) {
        int e = errno;
        // A file system without the no-replace rename: asked just before.
        if (e == EINVAL || e == ENOSYS) {
            if (::access(target.constData(), F_OK) == 0)
                e = EEXIST;
            else if (::rename(source.constData(), target.constData()) == 0)
                e = 0;
            else
                e = errno;
        }
        if (e == EEXIST)
            throw EngineError(err::FileExists, alreadyInFolderText(QFileInfo(to).path()));
        if (e != 0)
            throw fileError(e, to);
    }
    syncPath(QFileInfo(to).absolutePath(), true);
}

// The folder a choice of the file chooser names: itself when it is one, the
// folder of the file name typed otherwise.
// The part both copies share: the shown record settled, the database held
// alone while `copy` runs (nobody changes it meanwhile, so the copy is one
// consistent state), then opened shared again on the shown record. A failure
// of `copy` is told in `failure`'s words. Returns what was copied.
std::optional<AddressBookCopied>
copyWhileReserved(RecordOperations& ops, const QString& number, const MoveProgress& progress,
                  const std::function<AddressBookCopied()>& copy,
                  const std::function<QString(const EngineError&)>& failure) {
    AppState& state = ops.state();
    // The database is closed below: a changed record is offered for saving
    // and this program's claim released first.
    if (!ops.SettleCurrentRecord())
        return std::nullopt;
    std::optional<AddressBookCopied> copied;
    {
        QString code = ReserveForCopy;
        ReserveDatabase(state, code);
        if (code.isEmpty() && state.db) {
            std::optional<Hourglass> hourglass(std::in_place);
            try {
                copied = copy();
            } catch (const EngineError& e) {
                copied.reset();
                hourglass.reset();
                clear(progress);
                state.prompter->notify(failure(e));
            }
        }
    }
    clear(progress);
    {
        Hourglass hourglass;
        ops.ReopenAndFind(number);
    }
    return copied;
}

QString folderOfChoice(const QString& chosen) {
    if (chosen.endsWith(QLatin1Char('/')))
        return chosen;
    if (QFileInfo(chosen).isDir())
        return chosen + QLatin1Char('/');
    return QFileInfo(chosen).absolutePath() + QLatin1Char('/');
}

} // namespace

QString serverAddressProblem(const QString& typed) {
    try {
        ServerLocation::parse(typed.trimmed());
        return QString();
    } catch (const EngineError& e) {
        return e.description();
    }
}

QString copyToServerRefusal(const AppState& state) {
    if (!state.onServer())
        return QString();
    QString where = QStringLiteral("the server");
    try {
        where = ServerLocation::parse(state.databasePath()).describe();
    } catch (const EngineError&) {
        // An address the engine did not take is not shown.
    }
    return QStringLiteral("The database in use is already on a server (") + where +
           QStringLiteral(").\nCopy To Server copies a database file; Copy To File brings this "
                          "one back to a file.");
}

QString copyToFileRefusal(const AppState& state) {
    if (state.onServer())
        return QString();
    return QStringLiteral("The database in use is already a file (") + state.databasePath() +
           QStringLiteral(").\nCopy To File copies a database on a server; Copy To Server takes "
                          "this one to a server.");
}

void CopyToServer(RecordOperations& ops, const QString& serverAddress, const QString& number,
                  const MoveProgress& progress) {
    AppState& state = ops.state();
    const QString refusal = copyToServerRefusal(state);
    if (!refusal.isEmpty()) {
        state.prompter->notify(refusal);
        return;
    }
    const QString address = serverAddress.trimmed();
    const QString problem = serverAddressProblem(address);
    if (!problem.isEmpty()) {
        state.prompter->notify(problem);
        return;
    }
    const std::optional<AddressBookCopied> copied = copyWhileReserved(
        ops, number, progress,
        [&] {
            std::unique_ptr<Database> server = Database::create(address);
            return copyAddressBook(*state.db, *server, stepsOf(progress));
        },
        [](const EngineError& e) {
            return QStringLiteral("The address book could not be copied to the server.\n") +
                   reasonOf(e);
        });
    if (!copied)
        return;
    offerCopy(ops, *copied, ServerLocation::parse(address).describe(),
              QStringLiteral("Do you wish to use the database on the server from now on?"), address,
              number);
}

void CopyToFile(RecordOperations& ops, DialogHost& dialogs, const QString& number,
                const MoveProgress& progress) {
    AppState& state = ops.state();
    const QString refusal = copyToFileRefusal(state);
    if (!refusal.isEmpty()) {
        state.prompter->notify(refusal);
        return;
    }
    const QString chosen = dialogs.chooseFile(
        state, {QStringLiteral("Quillbox Database(QUILLBOX.MDB)"), QDir::homePath() + u'/',
                QStringLiteral("Set The Folder Of The Database File")});
    if (chosen.isEmpty())
        return;
    const QString folder = folderOfChoice(chosen);
    if (!QFileInfo(folder).isDir()) {
        state.prompter->notify(QStringLiteral("The folder ") + folderText(folder) +
                               QStringLiteral(" does not exist.\nNothing was copied."));
        return;
    }
    const QString target = databaseFilePath(folder);
    if (QFileInfo::exists(target)) {
        state.prompter->notify(alreadyInFolderText(folder));
        return;
    }
    const std::optional<AddressBookCopied> copied = copyWhileReserved(
        ops, number, progress,
        [&] {
            // What a killed copy left goes only while no other copy is
            // written into that folder.
            const CopyInFolder writing(folder, DatabaseName);
            const QString temporary = temporaryPathFor(folder, DatabaseName);
            try {
                AddressBookCopied done;
                {
                    std::unique_ptr<Database> file = Database::create(temporary);
                    done = copyAddressBook(*state.db, *file, stepsOf(progress));
                }
                shareWithFolder(temporary);
                nameCopy(temporary, target);
                // The copy's journal and lock file under its old name.
                removeDatabaseFileSet(temporary);
                return done;
            } catch (const EngineError&) {
                removeDatabaseFileSet(temporary);
                throw;
            }
        },
        [&folder](const EngineError& e) {
            return e.number() == err::FileExists
                       ? e.description()
                       : QStringLiteral("The address book could not be copied to ") +
                             folderText(folder) + QStringLiteral(".\n") + reasonOf(e);
        });
    if (!copied)
        return;
    offerCopy(ops, *copied, target,
              QStringLiteral("Do you wish to use the database file from now on?"), folder, number);
}

} // namespace qb
