#include "data/CreateAddressDatabase.h"

#include "core/AppState.h"
#include "core/DialogHost.h"
#include "core/Hourglass.h"
#include "data/ReportError.h"
#include "data/Schema.h"
#include "engine/Database.h"
#include "engine/WriteTransaction.h"
#include "engine/sqlite/SqliteDatabase.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

const QString RoutineName = QStringLiteral("Create_New_Database");

bool pathExists(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A name in `folder` that no file has yet, for the database while it is built.
QString temporaryDatabasePath(const QString& folder) {
    for (;;) {
        const QString name =
            QStringLiteral("QBNEW%1.MDB")
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                .toUpper();
        if (!pathExists(folder + name))
            return folder + name;
    }
}

// Removes the file at `path` and whatever the engine may have left beside it.
void removeDatabaseFiles(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(SqliteDatabase::lockFilePath(path));
}

// Gives the complete file at `from` the name `to`, failing with EEXIST when
// `to` exists: never replaces a database another program has just made.
int renameNoReplace(const QString& from, const QString& to) {
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // File systems without the atomic form: a hard link refuses an existing
    // name just as well.
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
        return errno;
    if (pathExists(to))
        return EEXIST;
    return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
}

// On a server the tables are made in one transaction: other programs find
// no address book or the whole one.
CreateOutcome createOnServer(AppState& state, std::optional<Hourglass>& hourglass) {
    try {
        std::unique_ptr<Database> db = Database::create(state.databasePath());
        WriteTransaction transaction(*db);
        createAddressSchema(*db, state.extraFields);
        transaction.commit();
        return CreateOutcome::Created;
    } catch (const EngineError& e) {
        hourglass.reset();
        // Another program made the tables meanwhile: use those.
        if (e.number() == err::FileExists || e.number() == err::DuplicateKey ||
            e.number() == err::TableExists)
            return CreateOutcome::AlreadyThere;
        ReportError(state, e, RoutineName, false);
        return CreateOutcome::Failed;
    }
}

} // namespace

CreateOutcome CreateAddressDatabase(AppState& state, DialogHost& dialogs) {
    dialogs.showCreateDialog(state, ExtraFieldsMode::Create);
    dialogs.processEvents();
    std::optional<Hourglass> hourglass(std::in_place);
    if (state.onServer())
        return createOnServer(state, hourglass);

    const QString finalPath = state.databasePath();
    if (pathExists(finalPath)) {
        // A database is already there: it is used as it stands.
        return CreateOutcome::AlreadyThere;
    }

    const QString buildPath = temporaryDatabasePath(state.DatabaseFolder);
    std::unique_ptr<Database> db;
    try {
        db = Database::create(buildPath);
    } catch (const EngineError& e) {
        hourglass.reset();
        if (e.number() == err::FileExists) {
            return CreateOutcome::AlreadyThere;
        }
        removeDatabaseFiles(buildPath);
        ReportError(state, e, RoutineName, false);
        return CreateOutcome::Failed;
    }
    if (!db) {
        hourglass.reset();
        removeDatabaseFiles(buildPath);
        state.prompter->notify(QStringLiteral("Could Not Create Database"));
        return CreateOutcome::Failed;
    }

    try {
        createAddressSchema(*db, state.extraFields);
    } catch (const EngineError& e) {
        db.reset();
        removeDatabaseFiles(buildPath);
        hourglass.reset();
        ReportError(state, e, RoutineName, false);
        return CreateOutcome::Failed;
    }
    db.reset();

    const int rc = renameNoReplace(buildPath, finalPath);
    if (rc == 0) {
        removeDatabaseFiles(buildPath);
        return CreateOutcome::Created;
    }
    removeDatabaseFiles(buildPath);
    hourglass.reset();
    if (rc == EEXIST) {
        // Another program made the database meanwhile: use that one.
        return CreateOutcome::AlreadyThere;
    }
    ReportError(state, osErrorNumber(rc), QString::fromLocal8Bit(std::strerror(rc)), RoutineName,
                false);
    return CreateOutcome::Failed;
}

} // namespace qb
