/*
 * Carries out the program's database calls on a PostgreSQL server. Execute(), scalar() and
 * prepared statements translate the program's SQL into one or more server statements and pass each
 * to run(), which shields an open transaction from a failed write, fetches a new row's number and
 * notes what was written; catalog questions go straight to the connection. Opening checks for the
 * address book, then sees to the collation, the write counter and the stored names before the
 * object is handed out. Answers from the catalog are cached in members, and Execute() drops the
 * caches of text columns, numbering columns and counted tables after a CREATE, ALTER or DROP.
 */
#include "engine/postgres/PgDatabase.h"

#include "engine/Dynaset.h"
#include "engine/JetSql.h"
#include "engine/Statement.h"
#include "engine/postgres/AdvisoryLock.h"
#include "engine/postgres/PgConnection.h"
#include "engine/postgres/PgRowSource.h"
#include "engine/postgres/PgSearchIndex.h"
#include "engine/postgres/PgSql.h"
#include "engine/postgres/WriteCounter.h"

#include <QRegularExpression>

namespace qb {

namespace {

// Holds the program's spelling of names with capitals, because the server folds unquoted names to
// lower case. tableNames() leaves this table out.
const QString NamesTable = QStringLiteral("qb_names");

QString firstWord(const QString& sql) {
    return sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
}

// Works on the translated text. Whatever starts with another word counts as a write, CREATE and
// DROP included.
bool isWrite(const QString& translated) {
    const QString w = firstWord(translated);
    return w != QLatin1String("SELECT") && w != QLatin1String("WITH");
}

EngineError closedError() {
    return EngineError(err::ObjectClosed, QStringLiteral("The database is closed"));
}

// A prepared statement of the server form: translated and run when it is
// first stepped after its values are bound (a LIKE pattern's form depends
// on its value).
class PgPrepared final : public PreparedStatement {
public:
    PgPrepared(PgDatabase& db, QString sql) : db_(db), sql_(std::move(sql)) {}

    // Drops the former result, so the next step() translates and runs the statement again with the
    // new values.
    void bind(const QVariantList& params) override {
        params_ = params;
        reset();
    }
    bool step() override {
        if (!done_)
            execute();
        // row_ starts at -1, before the first row. With two rows the calls give true, true, then
        // false, and go on giving false until reset().
        return ++row_ < result_.rowCount();
    }
    int run() override {
        // Executes at each call, whatever done_ says, and then stands past the last row, so a
        // step() that follows finds nothing.
        execute();
        row_ = result_.rowCount();
        return result_.affectedRows();
    }
    void reset() override {
        done_ = false;
        row_ = -1;
        result_ = PgResult();
    }
    int columnCount() const override {
        // The columns are known from a result, so the statement has to run first. The step() after
        // it uses that same result, which is why this const method may change the mutable members.
        if (!done_)
            execute();
        return result_.columnCount();
    }
    QString columnName(int i) const override {
        if (!done_)
            execute();
        return db_.spelling(result_.columnName(i));
    }
    // Valid after a step() that returned true; before that row_ is -1.
    QVariant value(int i) const override { return result_.value(row_, i); }
    qint64 int64(int i) const override { return result_.value(row_, i).toLongLong(); }

private:
    void execute() const {
        const std::vector<pgsql::PgStatement> statements =
            pgsql::translate(sql_, params_, db_.textColumnNames());
        // One statement may translate into several, run in order; the last one's result is kept.
        // If one throws, done_ stays false and the next step() starts again from the first.
        for (const pgsql::PgStatement& s : statements)
            result_ = db_.run(s);
        done_ = true;
        row_ = -1;
    }

    // A reference, so the database object must outlive its prepared statements.
    PgDatabase& db_;
    QString sql_;
    QVariantList params_;
    mutable PgResult result_;
    mutable bool done_ = false;
    mutable int row_ = -1;
};

} // namespace

PgDatabase::PgDatabase(const QString& uri, Mode mode, std::unique_ptr<PgConnection> conn)
    : Database(uri, mode), conn_(std::move(conn)) {}

PgDatabase::~PgDatabase() {
    // Recordsets are closed first, while the connection they read through still exists.
    closeRecordsets();
    // Undoes the innermost level; the server discards an outer one still open when the session
    // ends.
    if (conn_ && conn_->inTransaction())
        conn_->rollback();
}

std::unique_ptr<PgDatabase> PgDatabase::open(const QString& uri, Mode mode) {
    auto conn = PgConnection::open(uri, mode == Mode::Exclusive ? PgConnection::Use::Exclusive
                                                                : PgConnection::Use::Shared);
    std::unique_ptr<PgDatabase> db(new PgDatabase(uri, mode, std::move(conn)));
    // Asked before the calls below, which may create things, so a database without an address book
    // is left as it was. to_regclass gives null for an unknown name, where a cast to regclass
    // would raise an error.
    if (db->conn_->scalar(QStringLiteral("SELECT to_regclass('records') IS NOT NULL")).toBool() ==
        false)
        throw EngineError(err::FileNotFound, QStringLiteral("There is no address book in ") +
                                                 db->conn_->location().describe());
    db->ensureCollation();
    db->ensureWriteCounter();
    db->loadNames();
    return db;
}

std::unique_ptr<PgDatabase> PgDatabase::create(const QString& uri) {
    auto conn = PgConnection::open(uri, PgConnection::Use::Shared);
    std::unique_ptr<PgDatabase> db(new PgDatabase(uri, Mode::Shared, std::move(conn)));
    // The reverse of the test in open(): an existing address book is refused before anything is
    // made. The records table is not made in this function, so until the caller makes it an open()
    // of the same place still fails.
    if (db->conn_->scalar(QStringLiteral("SELECT to_regclass('records') IS NOT NULL")).toBool())
        throw EngineError(err::FileExists, QStringLiteral("There is an address book in ") +
                                               db->conn_->location().describe() +
                                               QStringLiteral(" already."));
    db->checkCreateRights();
    db->ensureCollation();
    db->ensureWriteCounter();
    db->loadNames();
    return db;
}

// The tables, the collation and the search's extension (unless the database
// has it already) are made only by a role that may: otherwise the user is told which grant the
// database's owner is to give, before anything is made.
void PgDatabase::checkCreateRights() {
    // One query, one row: role, database, schema, then the two rights. The right on the database
    // is not needed when pg_trgm is already installed.
    const PgResult r = conn_->exec(QStringLiteral(
        "SELECT current_user, current_database(), current_schema(), "
        "has_schema_privilege(current_schema(), 'CREATE'), "
        "has_database_privilege(current_database(), 'CREATE') OR EXISTS (SELECT 1 FROM "
        "pg_extension WHERE extname = 'pg_trgm')"));
    const QString role = r.value(0, 0).toString();
    const QString database = r.value(0, 1).toString();
    const QString schema = r.value(0, 2).toString();
    // Gathers every missing right, so the user sees them at once. For a role clerk without the
    // schema right the entry reads GRANT CREATE ON SCHEMA public TO clerk.
    QStringList grants;
    if (!r.value(0, 3).toBool())
        grants << QStringLiteral("GRANT CREATE ON SCHEMA ") + schema + QStringLiteral(" TO ") +
                      role;
    if (!r.value(0, 4).toBool())
        grants << QStringLiteral("GRANT CREATE ON DATABASE ") + database + QStringLiteral(" TO ") +
                      role;
    if (grants.isEmpty())
        return;
    throw EngineError(err::ReadOnly,
                      QStringLiteral("The role ") + role +
                          QStringLiteral(" may not create the address book's tables in ") +
                          conn_->location().describe() +
                          QStringLiteral(". The database's owner can allow it with: ") +
                          grants.join(QStringLiteral("; ")));
}

void PgDatabase::ensureCollation() {
    // Looks before creating, so an opening that finds both the collation and the function in place
    // needs no right to create them.
    const bool present = conn_
                             ->scalar(QStringLiteral("SELECT count(*) FROM pg_collation WHERE "
                                                     "collname = $1"),
                                      {QString::fromLatin1(pgsql::CaseCollation)})
                             .toInt() > 0;
    if (!present)
        conn_->execute(pgsql::collationSql());
    if (conn_->scalar(QStringLiteral("SELECT to_regprocedure('qb_typeof(anyelement)') IS NULL"))
            .toBool())
        conn_->execute(pgsql::typeofSql());
}

void PgDatabase::ensureWriteCounter() {
    // Without the count every dynaset reads its keys again at each Requery:
    // slower, never wrong, so a count that cannot be made (two programs
    // making it at once, say) does not stop the opening.
    try {
        writecounter::ensure(*conn_);
    } catch (const EngineError& e) {
        // A lost connection says nothing about the counter, so it goes to the caller and the
        // opening fails.
        if (e.number() == err::DiskOrNetwork)
            throw;
    }
}

// Asks the server once for each table and remembers a no as well as a yes, until Execute() changes
// the schema.
bool PgDatabase::countsWrites(const QString& serverTable) {
    auto known = countedTables_.constFind(serverTable);
    if (known == countedTables_.constEnd())
        known = countedTables_.insert(serverTable, writecounter::counts(*conn_, serverTable));
    return known.value();
}

void PgDatabase::loadNames() {
    names_.clear();
    // The table is made when the first name with capitals is stored, so it may be absent; names_
    // then stays empty and spelling() returns the server's names as they are.
    if (!conn_->scalar(QStringLiteral("SELECT to_regclass($1) IS NOT NULL"), {NamesTable}).toBool())
        return;
    const PgResult r = conn_->exec(QStringLiteral("SELECT name FROM ") + NamesTable);
    for (int row = 0; row < r.rowCount(); ++row) {
        const QString name = r.value(row, 0).toString();
        // Keyed by the folded form the server reports: a stored LastName is found under lastname.
        names_.insert(name.toLower(), name);
    }
}

QString PgDatabase::spelling(const QString& serverName) const {
    // A name without an entry comes back unchanged, as a name written in lower case does.
    return names_.value(serverName, serverName);
}

// The names a CREATE TABLE or ALTER TABLE ... ADD gives, kept in the
// program's spelling.
void PgDatabase::rememberNames(const QString& sql) {
    const std::vector<jetsql::Token> tokens = jetsql::tokenize(sql);
    std::vector<QString> words; // the significant tokens, names unquoted
    std::vector<bool> nameLike;
    for (const jetsql::Token& t : tokens) {
        if (t.kind == jetsql::Token::Space)
            continue;
        // Spaces are gone and quotes are off, so the code below can go by position. nameLike keeps
        // what the token was, which the bare text no longer shows.
        words.push_back(t.kind == jetsql::Token::Identifier ? jetsql::unquoteName(t.text) : t.text);
        nameLike.push_back(t.kind == jetsql::Token::Word || t.kind == jetsql::Token::Identifier);
    }
    QStringList names;
    auto upperAt = [&](size_t i) { return i < words.size() ? words[i].toUpper() : QString(); };
    if (upperAt(0) == QLatin1String("CREATE") && upperAt(1) == QLatin1String("TABLE")) {
        size_t i = 2;
        // Steps over IF NOT EXISTS, three words, to the table's name.
        if (upperAt(i) == QLatin1String("IF"))
            i += 3;
        if (i < words.size())
            names << words[i];
        // A column name is the first word after the outer bracket or after a comma at depth 1.
        // From CREATE TABLE Cards (ID INTEGER, Price NUMERIC(10,2), CHECK (ID > 0)) this takes
        // Cards, ID and Price: the comma in (10,2) stands at depth 2, and CHECK opens a
        // constraint.
        int depth = 0;
        bool expectName = false;
        for (++i; i < words.size(); ++i) {
            if (words[i] == QLatin1String("(")) {
                if (++depth == 1) {
                    expectName = true;
                    continue;
                }
            } else if (words[i] == QLatin1String(")")) {
                --depth;
            } else if (depth == 1 && words[i] == QLatin1String(",")) {
                expectName = true;
                continue;
            }
            if (expectName && depth == 1 && nameLike[i]) {
                static const QStringList constraints = {
                    QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                    QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN"), QStringLiteral("CHECK")};
                if (!constraints.contains(words[i].toUpper()))
                    names << words[i];
            }
            expectName = false;
        }
    } else if (upperAt(0) == QLatin1String("ALTER") && upperAt(1) == QLatin1String("TABLE")) {
        // Takes the name after the first ADD, with or without the word COLUMN, and stops there.
        for (size_t i = 2; i + 1 < words.size(); ++i) {
            if (upperAt(i) == QLatin1String("ADD")) {
                size_t n = i + 1;
                if (upperAt(n) == QLatin1String("COLUMN"))
                    ++n;
                if (n < words.size())
                    names << words[n];
                break;
            }
        }
    }
    // Names already in lower case need no entry, and those known in the same spelling are not
    // written again. Of ID and note just ID is kept.
    QStringList kept;
    for (const QString& name : names)
        if (name != name.toLower() && names_.value(name.toLower()) != name)
            kept << name;
    if (kept.isEmpty())
        return;
    // Sent through the connection and not through run(), so this bookkeeping is not noted as a
    // write of the program and leaves lastKey_ alone.
    conn_->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + NamesTable +
                   QStringLiteral(" (name TEXT PRIMARY KEY)"));
    for (const QString& name : kept) {
        // Another program may have stored the same name since loadNames() read the table; the
        // conflict clause lets that pass.
        conn_->execute(QStringLiteral("INSERT INTO ") + NamesTable +
                           QStringLiteral(" (name) VALUES ($1) ON CONFLICT (name) DO NOTHING"),
                       {name});
        names_.insert(name.toLower(), name);
    }
}

PgResult PgDatabase::run(const pgsql::PgStatement& statement) {
    if (!conn_)
        throw closedError();
    // A copy, because RETURNING may be added to it; statement.sql stays as it was and serves below
    // as the cache key.
    QString sql = statement.sql;
    const bool write = isWrite(sql);
    // A new row's key, as a file's row id is known after an INSERT.
    static const QRegularExpression insertInto(QStringLiteral("^\\s*INSERT\\s+INTO\\s+(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch insert = insertInto.match(sql);
    // A new row's number, as a file gives its row id after an INSERT: the
    // table's integer primary key where it has one, else its key column.
    QString returning;
    // A statement with its own RETURNING keeps it; its result is the caller's, and lastKey_ does
    // not change.
    if (insert.hasMatch() && !sql.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive)) {
        // Lower case, as the server folds the name, so that one table has one entry in numbering_.
        // An empty answer is remembered too and means nothing to return.
        const QString table = insert.captured(1).toLower();
        auto known = numbering_.constFind(table);
        if (known == numbering_.constEnd())
            known = numbering_.insert(table, numberingColumn(table));
        returning = known.value();
        if (!returning.isEmpty())
            sql += QStringLiteral(" RETURNING ") + returning;
    }
    PgResult result;
    // After an error PostgreSQL refuses every further statement of a transaction until it is
    // rolled back, at least to a savepoint. The nested begin() sets that savepoint around each
    // write; reads go without it.
    if (write && conn_->inTransaction()) {
        // A failed statement ends only itself, as on a file: the caller's
        // transaction goes on (a number taken meanwhile is tried again).
        conn_->begin();
        try {
            result = conn_->exec(sql, statement.params);
            conn_->commit();
        } catch (...) {
            // When the connection was lost the transaction is already gone, and there is no level
            // left to undo.
            if (conn_->inTransaction())
                conn_->rollback();
            throw;
        }
    } else {
        result = conn_->exec(sql, statement.params);
    }
    if (write) {
        // Reached after success, since a failed statement has thrown by now. The reach is worked
        // out once for each statement text.
        auto reach = reaches_.constFind(statement.sql);
        if (reach == reaches_.constEnd()) {
            // Keeps the cache bounded: a new text that finds 1001 entries empties it and becomes
            // the first of the next round.
            if (reaches_.size() > 1000)
                reaches_.clear();
            reach = reaches_.insert(statement.sql, writeReach(statement.sql));
        }
        ownWrites().note(reach.value());
    }
    // An INSERT that added no row, through ON CONFLICT DO NOTHING for example, leaves the former
    // key. With several rows the first one returned counts.
    if (!returning.isEmpty() && result.rowCount() > 0)
        lastKey_ = result.value(0, 0).toLongLong();
    return result;
}

// Tries a primary key of one integer column, then the key column, and gives an empty string when
// there is neither. A table keyed by a text column or by two columns therefore falls to the second
// question.
QString PgDatabase::numberingColumn(const QString& table) {
    const QVariant primary = conn_->scalar(
        QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = "
                       "i.indrelid AND a.attnum = i.indkey[0] WHERE i.indrelid = to_regclass($1) "
                       "AND i.indisprimary AND i.indnatts = 1 AND a.atttypid IN "
                       "('int8'::regtype, 'int4'::regtype, 'int2'::regtype)"),
        {table});
    if (!primary.isNull())
        return primary.toString();
    const bool keyed = conn_
                           ->scalar(QStringLiteral("SELECT count(*) FROM pg_attribute WHERE "
                                                   "attrelid = to_regclass($1) AND attname = $2"),
                                    {table, QString::fromLatin1(pgsql::KeyColumn)})
                           .toInt() > 0;
    return keyed ? QString::fromLatin1(pgsql::KeyColumn) : QString();
}

// Expects SQL already in the server's form; nothing is translated here.
PgResult PgDatabase::run(const QString& sql, const QVariantList& params) {
    return run(pgsql::PgStatement{sql, params});
}

int PgDatabase::Execute(const QString& sql, const QVariantList& params) {
    if (!conn_)
        throw closedError();
    const std::vector<pgsql::PgStatement> statements =
        pgsql::translate(sql, params, textColumnNames());
    // Ends as the count of the last statement, not as a sum over all of them.
    int changed = 0;
    for (const pgsql::PgStatement& s : statements)
        changed = run(s).affectedRows();
    const QString first = firstWord(sql);
    if (first == QLatin1String("CREATE") || first == QLatin1String("ALTER") ||
        first == QLatin1String("DROP")) {
        // The change may have altered columns, keys or tables, so these answers are asked for
        // again when next needed. names_ stays, because rememberNames() adds to it.
        textColumns_.clear();
        numbering_.clear();
        countedTables_.clear();
        static const QRegularExpression createTable(
            QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"),
            QRegularExpression::CaseInsensitiveOption);
        // Reads the translated statements, since one call may make several tables, and sets up
        // write counting on each.
        for (const pgsql::PgStatement& s : statements) {
            const QRegularExpressionMatch made = createTable.match(s.sql);
            if (made.hasMatch())
                writecounter::countWritesOn(*conn_, made.captured(1).toLower());
        }
        // Gets the program's own SQL, where the spelling to keep still stands.
        rememberNames(sql);
    }
    // A negative count is given to the caller as 0.
    return std::max(changed, 0);
}

QVariant PgDatabase::scalar(const QString& sql, const QVariantList& params) {
    if (!conn_)
        throw closedError();
    // Ends as the result of the last translated statement; no row gives an invalid QVariant, which
    // reads as false or 0.
    PgResult r;
    for (const pgsql::PgStatement& s : pgsql::translate(sql, params, textColumnNames()))
        r = run(s);
    return r.rowCount() > 0 && r.columnCount() > 0 ? r.value(0, 0) : QVariant();
}

std::unique_ptr<PreparedStatement> PgDatabase::prepare(const QString& sql) const {
    // Nothing is sent yet, so an error in the SQL shows at the first step() or run(). The const is
    // cast away because running a statement changes the database object's caches.
    return std::make_unique<PgPrepared>(const_cast<PgDatabase&>(*this), sql);
}

std::unique_ptr<Recordset> PgDatabase::OpenRecordset(const QString& sqlOrTable,
                                                     const QVariantList& params) {
    if (!conn_)
        throw closedError();
    return std::make_unique<Dynaset>(*this,
                                     std::make_unique<PgRowSource>(*this, sqlOrTable, params));
}

void PgDatabase::BeginTrans() {
    if (!conn_)
        throw closedError();
    // Must be read before begin(), after which a transaction is open in either case. An inner call
    // just adds a savepoint, the outermost having taken the write lock.
    const bool outermost = !conn_->inTransaction();
    conn_->begin();
    if (!outermost)
        return;
    // A write transaction at once, as on a file: the next program's waits.
    try {
        advisory::takeWriteLock(*conn_);
    } catch (...) {
        // Without the write lock the transaction must not stay open, or the caller would hold one
        // that BeginTrans() reported as failed.
        if (conn_->inTransaction())
            conn_->rollback();
        throw;
    }
}

void PgDatabase::CommitTrans() {
    if (!conn_ || !conn_->inTransaction())
        throw EngineError(err::NoTransaction,
                          QStringLiteral("CommitTrans without a transaction begun"));
    // Closes one level. An inner commit releases its savepoint, and other sessions see the changes
    // after the outermost one.
    conn_->commit();
}

void PgDatabase::Rollback() {
    // Without a transaction this does nothing, where CommitTrans() throws.
    if (conn_ && conn_->inTransaction()) {
        // Rows read since the transaction began may be gone again.
        ownWrites().note(WriteReach{});
        conn_->rollback();
    }
}

bool PgDatabase::inTransaction() const {
    return conn_ && conn_->inTransaction();
}

QStringList PgDatabase::tableNames() {
    if (!conn_)
        throw closedError();
    // Covers ordinary and partitioned tables of the current schema; views and indexes have other
    // kinds and do not appear.
    const PgResult r = conn_->exec(
        QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                       "c.relnamespace WHERE n.nspname = current_schema() AND c.relkind IN "
                       "('r', 'p') AND c.relname <> $1 ORDER BY c.oid"),
        {NamesTable});
    QStringList names;
    for (int row = 0; row < r.rowCount(); ++row)
        names << spelling(r.value(row, 0).toString());
    return names;
}

QStringList PgDatabase::fieldNames(const QString& table) {
    if (!conn_)
        throw closedError();
    // Leaves out system columns, dropped columns, which the catalog still lists, and the key
    // column. For an unknown table to_regclass is null, so the list comes back empty and no error
    // is raised.
    const PgResult r = conn_->exec(
        QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass($1) AND "
                       "attnum > 0 AND NOT attisdropped AND attname <> $2 ORDER BY attnum"),
        {pgsql::name(table), QString::fromLatin1(pgsql::KeyColumn)});
    QStringList names;
    for (int row = 0; row < r.rowCount(); ++row)
        names << spelling(r.value(row, 0).toString());
    return names;
}

QSet<QString> PgDatabase::textColumnNames(const QString& table) {
    if (!conn_)
        throw closedError();
    // An empty table name has an entry of its own, holding the text columns of all tables
    // together. A column that is text in one table and a number in another is in that set.
    const QString key = table.toUpper();
    const auto cached = textColumns_.constFind(key);
    if (cached != textColumns_.constEnd())
        return cached.value();
    const PgResult r = conn_->exec(
        QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = "
                       "a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                       "n.nspname = current_schema() AND c.relkind IN ('r', 'p') AND a.attnum > "
                       "0 AND NOT a.attisdropped AND a.atttypid IN ('text'::regtype, "
                       "'varchar'::regtype, 'bpchar'::regtype) AND ($1 = '' OR c.relname = $1)"),
        {table.isEmpty() ? QString() : pgsql::name(table)});
    QSet<QString> names;
    // Upper case throughout: a server column lastname stored as LastName goes in as LASTNAME, so
    // callers have to look names up in upper case.
    for (int row = 0; row < r.rowCount(); ++row)
        names.insert(spelling(r.value(row, 0).toString()).toUpper());
    textColumns_.insert(key, names);
    return names;
}

bool PgDatabase::hasSearchIndex(const SearchIndexLayout& layout) {
    if (!conn_)
        throw closedError();
    return pgsearch::hasIndex(*this, layout);
}

bool PgDatabase::createSearchIndex(const SearchIndexLayout& layout,
                                   const std::function<bool(qint64, qint64)>& progress) {
    if (!conn_)
        throw closedError();
    return pgsearch::create(*this, layout, progress);
}

std::unique_ptr<SearchMatches> PgDatabase::searchAnywhere(const SearchIndexLayout& layout,
                                                          const SearchTerms& terms) {
    if (!conn_)
        throw closedError();
    return pgsearch::search(*this, layout, terms);
}

std::unique_ptr<SearchInsertRun> PgDatabase::searchInsertRun(const SearchIndexLayout&) {
    // The index is over expressions of each row, which the server keeps
    // with every insert; there is nothing to gather.
    class RowByRow final : public SearchInsertRun {
    public:
        void begin() override {}
        void finish() override {}
        void rolledBack() override {}
    };
    return std::make_unique<RowByRow>();
}

void PgDatabase::setBusyTimeout(int ms) {
    // The base class takes the value even when there is no connection; unlike most calls here this
    // one does not throw on a closed database.
    Database::setBusyTimeout(ms);
    if (conn_)
        conn_->setBusyTimeout(ms);
}

bool PgDatabase::tryHoldSyncLock() {
    if (!conn_)
        throw closedError();
    // While the lock is held the server is not asked again, so one releaseSyncLock() ends it
    // however often this was called. A refusal leaves the flag false, and a later call tries anew.
    if (!syncHeld_)
        syncHeld_ = advisory::tryTakeSyncLock(*conn_);
    return syncHeld_;
}

void PgDatabase::releaseSyncLock() {
    // Sent just when this object holds the lock, so calling it twice or without the lock does no
    // more than clear the flag.
    if (conn_ && syncHeld_)
        advisory::releaseSyncLock(*conn_);
    syncHeld_ = false;
}

bool PgDatabase::othersWaiting() const {
    if (!conn_)
        return false;
    // True when another session in this database waits for a lock, whoever holds it; waits for
    // advisory locks count as well. A closed database answers false.
    return conn_
        ->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE datname = "
                                "current_database() AND pid <> pg_backend_pid() AND "
                                "wait_event_type = 'Lock')"))
        .toBool();
}

} // namespace qb
