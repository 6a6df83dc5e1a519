/*
 * Rewrites a database whose schema names the program's own collation into a copy that stock SQLite
 * tools can read, and puts the copy in the old file's place. convertFile drives this: it takes the
 * write lock on the old file, build recreates schema and rows in a temporary file beside it, check
 * compares the two, and only then is the file replaced. The lock is held from before the first
 * read until the replacement is under way, so a row written meanwhile cannot be lost. A failed
 * step comes back as false and the temporary file is deleted.
 */
#include "engine/sqlite/LegacyCollation.h"

#include "engine/CaseRules.h"
#include "engine/EngineError.h"
#include "engine/JetSql.h"
#include "engine/sqlite/FileReplacement.h"
#include "engine/sqlite/JetPattern.h"
#include "engine/sqlite/SharedFileMode.h"
#include "engine/sqlite/SharedFolderVfs.h"
#include "engine/sqlite/TextCollation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qb::legacy {

namespace {

// An SQLite connection closed with its scope.
struct Connection {
    sqlite3* db = nullptr;
    // Matters after a failed open too, since SQLite can hand out a handle even then, which has to
    // be closed.
    ~Connection() {
        if (db)
            sqlite3_close_v2(db);
    }
    bool open(const QString& path, int flags) {
        return sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                               flags | SQLITE_OPEN_NOMUTEX, sharedFolderVfsName()) == SQLITE_OK;
    }
    bool exec(const QString& sql) {
        return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
};

// A prepared statement finalized with its scope.
struct Query {
    sqlite3_stmt* st = nullptr;
    // A statement that does not compile leaves st null; ok and row then give false, and finalizing
    // null does nothing.
    Query(sqlite3* db, const QString& sql) {
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    }
    ~Query() { sqlite3_finalize(st); }
    bool ok() const { return st != nullptr; }
    bool row() { return st && sqlite3_step(st) == SQLITE_ROW; }
    // Valid only after row has given true. A NULL column comes back as an empty string.
    QString text(int i) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    }
};

QString quoteName(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The statement without any "COLLATE QB_NOCASE".
QString withoutProgramCollation(const QString& sql) {
    // The cut relies on the token texts joining back into the whole statement, so clearing some of
    // them removes just the clause: a TEXT COLLATE QB_NOCASE, b TEXT becomes a TEXT, b TEXT.
    std::vector<jetsql::Token> tokens = jetsql::tokenize(sql);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != jetsql::Token::Word ||
            tokens[i].text.compare(QLatin1String("COLLATE"), Qt::CaseInsensitive) != 0)
            continue;
        size_t name = i + 1;
        while (name < tokens.size() && tokens[name].kind == jetsql::Token::Space)
            ++name;
        // The name may stand bare or in quotes; a COLLATE with another name, such as NOCASE,
        // stays.
        if (name >= tokens.size() ||
            jetsql::unquoteName(tokens[name].text)
                    .remove(QLatin1Char('\''))
                    .compare(QLatin1String(textrules::CollationName), Qt::CaseInsensitive) != 0)
            continue;
        size_t from = i;
        while (from > 0 && tokens[from - 1].kind == jetsql::Token::Space)
            --from;
        for (size_t k = from; k <= name; ++k)
            tokens[k].text.clear();
    }
    QString out;
    for (const jetsql::Token& t : tokens)
        out += t.text;
    return out;
}

// Text columns of a table of the old file (upper case).
QSet<QString> textColumns(sqlite3* db, const QString& table) {
    Query q(db, QStringLiteral("SELECT name, upper(type) FROM pragma_table_info(%1)")
                    .arg(QLatin1Char('\'') +
                         QString(table).replace(QLatin1Char('\''), QLatin1String("''")) +
                         QLatin1Char('\'')));
    QSet<QString> names;
    while (q.row()) {
        const QString type = q.text(1);
        // A column declared without a type can hold text as well, so it counts. VARCHAR(20) is
        // caught by CHAR.
        if (type.isEmpty() || type.contains(QLatin1String("CHAR")) ||
            type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
            names.insert(q.text(0).toUpper());
    }
    return names;
}

// Gives -1 when the table cannot be read, which check tells apart from the 0 of an empty table.
qint64 rowCount(sqlite3* db, const QString& table) {
    Query q(db, QStringLiteral("SELECT count(*) FROM ") + quoteName(table));
    return q.row() ? sqlite3_column_int64(q.st, 0) : -1;
}

bool copyRows(sqlite3* from, sqlite3* to, const QString& table) {
    Query columns(from, QStringLiteral("SELECT name FROM pragma_table_info('") +
                            QString(table).replace(QLatin1Char('\''), QLatin1String("''")) +
                            QStringLiteral("')"));
    QStringList names;
    while (columns.row())
        names << quoteName(columns.text(0));
    if (names.isEmpty())
        return false;
    // One mark more than there are columns, for the row id in front: columns a and b give three
    // marks, and result column i goes to parameter i + 1.
    QStringList marks(names.size() + 1, QStringLiteral("?"));
    Query read(from, QStringLiteral("SELECT rowid, ") + names.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM ") + quoteName(table));
    Query write(to, QStringLiteral("INSERT INTO ") + quoteName(table) +
                        QStringLiteral(" (rowid, ") + names.join(QStringLiteral(", ")) +
                        QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                        QLatin1Char(')'));
    if (!read.ok() || !write.ok())
        return false;
    int rc;
    while ((rc = sqlite3_step(read.st)) == SQLITE_ROW) {
        // A statement that has been stepped takes new values only after a reset; in the first
        // round the reset does nothing.
        sqlite3_reset(write.st);
        for (int i = 0; i <= names.size(); ++i)
            sqlite3_bind_value(write.st, i + 1, sqlite3_column_value(read.st, i));
        if (sqlite3_step(write.st) != SQLITE_DONE)
            return false;
    }
    // The loop also ends on a read error; only SQLITE_DONE shows that the last row was reached.
    return rc == SQLITE_DONE;
}

// Builds the converted copy at `to` from the old file open on `from`.
bool build(sqlite3* from, const QString& to) {
    // Closed on every return: an unfinished transaction is rolled back, and a finished file is
    // free for check to open.
    Connection out;
    if (!out.open(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) ||
        !out.exec(QStringLiteral("PRAGMA journal_mode=MEMORY")) ||
        !out.exec(QStringLiteral("BEGIN")))
        return false;
    // Tables come first, then views and triggers, then indexes: a table sorts as (1, 0), a trigger
    // as (0, 0), an index as (0, 1). Triggers thus do not exist while rows are copied and cannot
    // fire, and indexes are built over filled tables. Entries without SQL are automatic indexes,
    // which SQLite makes itself along with the table.
    Query schema(from, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE "
                                      "sql IS NOT NULL AND substr(name, 1, 7) <> 'sqlite_' "
                                      "ORDER BY type = 'table' DESC, type = 'index', rowid"));
    if (!schema.ok())
        return false;
    while (schema.row()) {
        const QString type = schema.text(0);
        const QString table = schema.text(2);
        QString sql = withoutProgramCollation(schema.text(3));
        // With the clause gone from the tables, an index would compare text by exact case, so its
        // text columns, looked up in the old file, get the folding in the index itself.
        if (type == QLatin1String("index"))
            sql = jetsql::caseIgnoringIndex(sql, textColumns(from, table));
        if (!out.exec(sql))
            return false;
        if (type == QLatin1String("table") && !copyRows(from, out.db, table))
            return false;
    }
    return out.exec(QStringLiteral("COMMIT"));
}

// The copy as a tool that knows no collation of the program sees it.
bool check(sqlite3* from, const QString& copy) {
    Connection c;
    if (!c.open(copy, SQLITE_OPEN_READONLY))
        return false;
    {
        // Checking an index compares its entries, so a collation this connection does not know
        // would show up here. A sound file gives the single row "ok".
        Query integrity(c.db, QStringLiteral("PRAGMA integrity_check"));
        if (!integrity.row() || integrity.text(0) != QLatin1String("ok"))
            return false;
    }
    Query tables(from, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                      "substr(name, 1, 7) <> 'sqlite_'"));
    while (tables.row()) {
        const QString table = tables.text(0);
        const qint64 n = rowCount(from, table);
        if (n < 0 || rowCount(c.db, table) != n)
            return false;
    }
    return true;
}

} // namespace

// A plain text search of the schema, which also finds the name outside a COLLATE clause. Only the
// schema side is upper-cased, so CollationName has to be in capitals.
bool namesProgramCollation(sqlite3* db) {
    Query q(db,
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE instr(upper(sql), ?) > 0"));
    if (!q.ok())
        return false;
    sqlite3_bind_text(q.st, 1, textrules::CollationName, -1, SQLITE_STATIC);
    return q.row() && sqlite3_column_int64(q.st, 0) > 0;
}

namespace {

// Removes the copies (and their journals) that a rewrite killed half way
// left in `folder`. Only one program converts at a time, holding the
// database alone, so none of them is still being written.
void removeConversionLeftovers(const QString& folder) {
    // The glob below is wider than this pattern, which keeps to the names convertFile makes:
    // QBCONV0012AB3F.MDB and its journal go, QBCONVERT.MDB stays.
    static const QRegularExpression name(QStringLiteral("^QBCONV[0-9A-F]{8}\\.MDB(-journal)?$"));
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("QBCONV*")}, QDir::Files | QDir::Hidden);
    for (const QString& file : names)
        if (name.match(file).hasMatch())
            QFile::remove(folder + file);
}

} // namespace

bool convertFile(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    removeConversionLeftovers(folder);
    QString temp;
    // Eight hex digits, zero-padded and in capitals, as removeConversionLeftovers expects:
    // 0x12ab3f gives QBCONV0012AB3F.MDB. Staying in the same folder lets the copy be renamed over
    // the old file.
    do
        temp = folder + QStringLiteral("QBCONV%1.MDB")
                            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                            .toUpper();
    while (QFileInfo::exists(temp));

    Connection old;
    if (!old.open(path, SQLITE_OPEN_READWRITE))
        return false;
    textrules::registerCollation(old.db);
    // Waits up to five seconds for the write lock; after that BEGIN fails, with no copy created
    // yet.
    sqlite3_busy_timeout(old.db, 5000);
    // The write lock keeps other programs' writes waiting until the new file
    // is in place; reads within it see one state of the file.
    if (!old.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    bool done = build(old.db, temp) && check(old.db, temp);
    if (done) {
        struct stat st = {};
        // The copy takes over the old file's permission bits. The owner is carried over only as
        // root, since other users cannot give files away.
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
            ::chmod(QFile::encodeName(temp).constData(), st.st_mode & 07777);
            if (::geteuid() == 0)
                ::chown(QFile::encodeName(temp).constData(), st.st_uid, st.st_gid);
        }
        // Has to follow the chmod, which sets the whole mode and would take away the bits added
        // here.
        sharedfile::applyFolderSharing(temp);
        try {
            // Where the folder's sticky bit forbids renaming over another
            // user's file, the copy is written into it, which needs the
            // write lock this connection holds.
            replaceFile(temp, path, [&old] { old.exec(QStringLiteral("ROLLBACK")); });
        } catch (const EngineError&) {
            done = false;
        }
    }
    // If the callback has already ended the transaction, this fails without effect; otherwise it
    // releases the write lock. Nothing was written in the transaction, so nothing is undone.
    old.exec(QStringLiteral("ROLLBACK"));
    if (!done)
        QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    return done;
}

} // namespace qb::legacy
