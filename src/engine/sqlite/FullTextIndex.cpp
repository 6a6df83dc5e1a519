#include "engine/sqlite/FullTextIndex.h"

#include "engine/sqlite/SqliteDatabase.h"

#include "engine/Database.h"
#include "engine/SearchText.h"
#include "engine/Statement.h"
#include "engine/WriteTransaction.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <string>

namespace qb::fulltext {

namespace {

// How many rows the build writes between two calls of its progress.
constexpr qint64 ProgressStep = 1000;

// How many segments of one size the index lets pile up before it merges
// them (FTS5's automerge; 4 by default).
constexpr int AutoMerge = 8;

// The function registerFolding registers.
constexpr const char* FoldFunction = "quillbox_search_fold";

// Doubled quotes keep a text with an apostrophe one SQL literal: O'Brien becomes 'O''Brien'.
QString sqlText(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Written as a char(N) call, so the separator never stands raw inside the stored SQL.
QString separator() {
    return QStringLiteral("char(%1)").arg(int(searchtext::FieldSeparator));
}

// The columns as text joined by the separator, NULL as empty, in one
// printf (a chain of || copies the growing text at every column).
QString joined(const QStringList& columns) {
    if (columns.isEmpty())
        return QStringLiteral("''");
    QStringList formats(columns.size(), QStringLiteral("'%s'"));
    return QStringLiteral("printf(") +
           formats.join(QStringLiteral(" || ") + separator() + QStringLiteral(" || ")) +
           QStringLiteral(", ") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The telephone columns joined, without their punctuation (which holds no
// separator, so it can go from the joined text at once).
QString phoneDigitsSql(const QStringList& columns) {
    QString sql = joined(columns);
    for (const char16_t p : searchtext::PhonePunctuation)
        if (p != 0)
            sql = QStringLiteral("replace(") + sql + QStringLiteral(", ") +
                  sqlText(QString(QChar(p))) + QStringLiteral(", '')");
    return sql;
}

// The view and the triggers take their names from the index name, for example Records_Search_Text
// and Records_Search_Insert, so the table name alone is enough to find them all again in drop.
QString textViewName(const SearchIndexLayout& layout) {
    return indexName(layout) + QStringLiteral("_Text");
}

QString triggerName(const SearchIndexLayout& layout, const char* what) {
    return indexName(layout) + QLatin1Char('_') + QLatin1String(what);
}

QString configName(const SearchIndexLayout& layout) {
    return indexName(layout) + QStringLiteral("_config");
}

// The key, in the index's own settings table, of the mark an InsertRun
// leaves for the length of its run: the last rowid of the table before it.
// The index's engine reads only the keys it knows.
QString deferredKey() {
    return QStringLiteral("'deferred-after'");
}

// typeof tells how the value is stored, not what it looks like: 12 passes, while the text '12', a
// real number and NULL do not. The key becomes the FTS5 rowid, which has to be an integer.
QString isWholeNumber(const QString& expression) {
    return QStringLiteral("typeof(") + expression + QStringLiteral(") = 'integer'");
}

// The folding a row needs in the view depends on the letters with accents it
// holds: most rows hold none; of the others most hold only small letters of
// the Latin-1 Supplement. Each branch folds the letters `covers` names and is
// taken for a row holding none of the letters in `absent` (a GLOB class),
// the last for any row; a row replaces only its own branch's letters.
struct FoldBranch {
    const char16_t* absent;
    bool (*covers)(char16_t letter);
};
const FoldBranch FoldBranches[] = {
    {u"[\u00c0-\u00df\u0100-\u017f]", [](char16_t l) { return l >= 0xe0 && l < 0x100; }},
    {u"[\u0100-\u017f]", [](char16_t l) { return l < 0x100; }},
    {nullptr, [](char16_t) { return true; }},
};

// Whether the row's text is ASCII alone, which needs no folding: then it has
// as many characters as bytes (cheaper than a GLOB over every character).
QString asciiOnly() {
    return QStringLiteral("length(Raw) = length(CAST(Raw AS BLOB))");
}

QString holdsNone(const FoldBranch& branch) {
    return QStringLiteral("Raw NOT GLOB ") +
           sqlText(QLatin1Char('*') + QString::fromUtf16(branch.absent) + QLatin1Char('*'));
}

// The letters with accents of each branch, its own after those of the
// branches before it (each branch covers those before it).
std::vector<searchtext::AccentFold> foldsInBranchOrder(std::vector<int>& branchEnds) {
    std::vector<searchtext::AccentFold> ordered;
    for (const FoldBranch& branch : FoldBranches) {
        for (const searchtext::AccentFold& f : searchtext::accentFolds())
            if (branch.covers(f.letter) &&
                std::none_of(ordered.begin(), ordered.end(),
                             [&](const searchtext::AccentFold& o) { return o.letter == f.letter; }))
                ordered.push_back(f);
        branchEnds.push_back(int(ordered.size()));
    }
    return ordered;
}

// The first part of both forms of a table's rows as the index holds them:
// Row (the table's rowid), Number (its key), Raw (the text columns joined)
// and Digits.
QString rowsStart(const SearchIndexLayout& layout) {
    return QStringLiteral("SELECT rowid AS Row, ") + layout.keyColumn +
           QStringLiteral(" AS Number, ") + joined(layout.textColumns) +
           QStringLiteral(" AS Raw, ") + phoneDigitsSql(layout.phoneColumns) +
           QStringLiteral(" AS Digits");
}

// The view giving each row of the table as the index holds it: Row, Number,
// Words and Digits; the triggers index a row through it. It is short, since
// every statement writing the table compiles it anew into each trigger that
// statement fires: a row holding anything but ASCII has its letters with
// accents replaced one at a time by a recursive query over the letters of
// its branch, held in two texts (each letter, and its plain form in two
// places).
QString textViewSql(const SearchIndexLayout& layout) {
    std::vector<int> ends;
    const auto folds = foldsInBranchOrder(ends);
    QString letters;
    QString plains;
    for (const searchtext::AccentFold& f : folds) {
        letters += QChar(f.letter);
        plains += QString::fromLatin1(f.plain).leftJustified(2, QLatin1Char(' '));
    }
    QString count = QStringLiteral("CASE");
    for (size_t b = 0; b < std::size(FoldBranches); ++b)
        count += FoldBranches[b].absent ? QStringLiteral(" WHEN ") + holdsNone(FoldBranches[b]) +
                                              QStringLiteral(" THEN %1").arg(ends[b])
                                        : QStringLiteral(" ELSE %1 END").arg(ends[b]);
    return QStringLiteral("CREATE VIEW ") + textViewName(layout) +
           QStringLiteral(" AS WITH Row0 AS (") + rowsStart(layout) + QStringLiteral(" FROM ") +
           layout.table + QStringLiteral(") SELECT Row, Number, CASE WHEN ") + asciiOnly() +
           QStringLiteral(" THEN Raw ELSE (WITH RECURSIVE Fold(i, n, t) AS (SELECT 1, ") + count +
           QStringLiteral(", Raw UNION ALL SELECT i + 1, n, replace(t, substr(") +
           sqlText(letters) + QStringLiteral(", i, 1), rtrim(substr(") + sqlText(plains) +
           QStringLiteral(
               ", 2 * i - 1, 2))) FROM Fold WHERE i <= n) SELECT t FROM Fold WHERE i = n "
               "+ 1) END AS Words, Digits FROM Row0");
}

// The rows of the table after rowid `after` (every row when `after` is
// false; the statement then binds nothing) with a whole number as key, as
// the index holds them (Number, Words, Digits), as the view gives them, the
// letters folded by FoldFunction: only this program runs these statements.
QString bulkRowsSql(const SearchIndexLayout& layout, bool after) {
    QString sql = QStringLiteral("SELECT Number, ") + QLatin1String(FoldFunction) +
                  QStringLiteral("(Raw) AS Words, Digits FROM (") + rowsStart(layout) +
                  QStringLiteral(" FROM ") + layout.table;
    if (after)
        sql += QStringLiteral(" WHERE rowid > ?");
    return sql + QStringLiteral(") WHERE ") + isWholeNumber(QStringLiteral("Number"));
}

// The plain form of each letter of U+00C0 ... U+017F, null for the others.
using PlainForms = std::array<const char*, 0x180 - 0xC0>;
const PlainForms& plainForms() {
    static const PlainForms forms = [] {
        PlainForms f{};
        for (const searchtext::AccentFold& fold : searchtext::accentFolds())
            f[fold.letter - 0xC0] = fold.plain;
        return f;
    }();
    return forms;
}

// The lead bytes of the UTF-8 forms of U+00C0 ... U+017F.
bool leadsFoldedLetter(unsigned char byte) {
    return byte >= 0xC3 && byte <= 0xC5;
}

// FoldFunction: the text with every letter of searchtext::accentFolds() in
// its plain form, byte for byte what the view's chain of replace() gives (a
// replacement is plain ASCII, which no other letter's form holds).
void foldLetters(sqlite3_context* context, int, sqlite3_value** arguments) {
    const unsigned char* text = sqlite3_value_text(arguments[0]);
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    const int size = sqlite3_value_bytes(arguments[0]);
    int i = 0;
    while (i < size && !leadsFoldedLetter(text[i]))
        ++i;
    if (i == size) {
        sqlite3_result_value(context, arguments[0]);
        return;
    }
    const PlainForms& forms = plainForms();
    std::string out(reinterpret_cast<const char*>(text), size_t(i));
    out.reserve(size_t(size));
    while (i < size) {
        const unsigned char byte = text[i];
        if (leadsFoldedLetter(byte) && i + 1 < size && (text[i + 1] & 0xC0) == 0x80) {
            const int letter = ((byte & 0x1F) << 6) | (text[i + 1] & 0x3F);
            if (const char* plain = forms[size_t(letter - 0xC0)]) {
                out += plain;
                i += 2;
                continue;
            }
        }
        out += char(byte);
        ++i;
    }
    sqlite3_result_text(context, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// The index row of the table row NEW, in place of any under its key.
QString insertRowSql(const SearchIndexLayout& layout) {
    // The DELETE comes first because the key may already have an index row, left by another table
    // row with the same key. The INSERT finds the table row by its rowid, not by its key, so it
    // copies just the row that fired the trigger, and a key that is no whole number inserts
    // nothing.
    return QStringLiteral("DELETE FROM ") + indexName(layout) +
           QStringLiteral(" WHERE rowid = NEW.") + layout.keyColumn +
           QStringLiteral("; INSERT INTO ") + indexName(layout) +
           QStringLiteral(" (rowid, words, digits) SELECT Number, Words, Digits FROM ") +
           textViewName(layout) + QStringLiteral(" WHERE Row = NEW.rowid AND ") +
           isWholeNumber(QStringLiteral("Number")) + QStringLiteral("; ");
}

// Goes by the OLD key so that a changed key leaves nothing behind: when 5 becomes 7, this removes
// row 5, and insertRowSql then clears and writes row 7.
QString deleteRowSql(const SearchIndexLayout& layout) {
    return QStringLiteral("DELETE FROM ") + indexName(layout) +
           QStringLiteral(" WHERE rowid = OLD.") + layout.keyColumn + QStringLiteral("; ");
}

// The connections with an InsertRun not finished, each with how many: their
// commits are refused. A rollback ends every run of its transaction.
std::mutex runsMutex;
std::map<void*, int> openRuns;

int refuseCommitWithOpenRun(void* connection) {
    const std::lock_guard lock(runsMutex);
    return openRuns.count(connection) ? 1 : 0;
}

void forgetRuns(void* connection) {
    const std::lock_guard lock(runsMutex);
    openRuns.erase(connection);
}

void runOpened(sqlite3* connection) {
    const std::lock_guard lock(runsMutex);
    ++openRuns[connection];
    sqlite3_commit_hook(connection, refuseCommitWithOpenRun, connection);
    sqlite3_rollback_hook(connection, forgetRuns, connection);
}

void runEnded(sqlite3* connection) {
    const std::lock_guard lock(runsMutex);
    const auto it = openRuns.find(connection);
    if (it != openRuns.end() && --it->second <= 0)
        openRuns.erase(it);
}

// How many characters the index's terms hold (the trigram tokenizer's).
constexpr qsizetype TermLength = 3;

// The words a row the index found must still be checked for: the index
// holds which rows hold each trigram, not where, so it proves only words of
// exactly one trigram; longer words (whose trigrams may lie apart in the
// row), and shorter ones, which it cannot look up at all, are sought in the
// row's text.
QStringList wordsToRecheck(const SearchTerms& terms) {
    QStringList words = terms.shortWords;
    for (const QString& word : terms.words)
        if (word.toUcs4().size() != TermLength)
            words << word;
    return words;
}

class FtsMatches : public SearchMatches {
public:
    FtsMatches(Statement statement, QStringList recheckedWords)
        : statement_(std::move(statement)), recheckedWords_(std::move(recheckedWords)) {}

    QVector<qint64> fetch(int most) override {
        QVector<qint64> numbers;
        while (numbers.size() < most && !end_) {
            if (!statement_.step()) {
                end_ = true;
                statement_.finalize(); // the file is free again
                break;
            }
            if (holdsRecheckedWords())
                numbers << statement_.int64(0);
        }
        return numbers;
    }
    bool atEnd() const override { return end_; }

private:
    // Each word as a whole in the row's words or digits (no word holds the
    // separator, so none is found across two fields).
    bool holdsRecheckedWords() const {
        if (recheckedWords_.isEmpty())
            return true;
        const QString text =
            searchtext::folded(statement_.value(1).toString() + QChar(searchtext::FieldSeparator) +
                               statement_.value(2).toString());
        for (const QString& word : recheckedWords_)
            if (!text.contains(word))
                return false;
        return true;
    }

    Statement statement_;
    QStringList recheckedWords_;
    bool end_ = false;
};

} // namespace

void registerFolding(sqlite3* connection) {
    sqlite3_create_function_v2(connection, FoldFunction, 1,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                               foldLetters, nullptr, nullptr, nullptr);
}

QString indexName(const SearchIndexLayout& layout) {
    return layout.table + QStringLiteral("_Search");
}

QStringList schemaSql(const SearchIndexLayout& layout) {
    const QString table = layout.table;
    return {
        QStringLiteral("CREATE VIRTUAL TABLE ") + indexName(layout) +
            QStringLiteral(" USING fts5(words, digits, tokenize = 'trigram', detail = none, "
                           "columnsize = 0)"),
        textViewSql(layout),
        QStringLiteral("CREATE TRIGGER ") + triggerName(layout, "Insert") +
            QStringLiteral(" AFTER INSERT ON ") + table +
            QStringLiteral(" WHEN NOT EXISTS (SELECT 1 FROM ") + configName(layout) +
            QStringLiteral(" WHERE k = ") + deferredKey() + QStringLiteral(") BEGIN ") +
            insertRowSql(layout) + QStringLiteral("END"),
        QStringLiteral("CREATE TRIGGER ") + triggerName(layout, "Delete") +
            QStringLiteral(" AFTER DELETE ON ") + table + QStringLiteral(" BEGIN ") +
            deleteRowSql(layout) + QStringLiteral("END"),
        QStringLiteral("CREATE TRIGGER ") + triggerName(layout, "Update") +
            QStringLiteral(" AFTER UPDATE OF ") +
            (QStringList{layout.keyColumn} + layout.textColumns).join(QStringLiteral(", ")) +
            QStringLiteral(" ON ") + table + QStringLiteral(" BEGIN ") + deleteRowSql(layout) +
            insertRowSql(layout) + QStringLiteral("END"),
    };
}

QString searchSql(const SearchIndexLayout& layout) {
    const QString index = indexName(layout);
    // The table's own name on the left of MATCH searches both columns, so a word may be found in
    // words or in digits.
    return QStringLiteral("SELECT rowid, words, digits FROM ") + index + QStringLiteral(" WHERE ") +
           index + QStringLiteral(" MATCH ? ORDER BY rowid");
}

QString matchText(const QStringList& words) {
    QStringList phrases;
    for (const QString& word : words) {
        const QList<uint> characters = word.toUcs4();
        for (qsizetype i = 0; i + TermLength <= characters.size(); ++i) {
            QString term;
            for (qsizetype k = i; k < i + TermLength; ++k)
                term += QChar::fromUcs4(char32_t(characters[k]));
            const QString phrase = QLatin1Char('"') +
                                   term.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                   QLatin1Char('"');
            if (!phrases.contains(phrase))
                phrases << phrase;
        }
    }
    return phrases.join(QLatin1Char(' '));
}

bool hasIndex(Database& db, const SearchIndexLayout& layout) {
    // Must stay in the order of schemaSql, since one index serves both lists below.
    const QStringList names = {indexName(layout), textViewName(layout),
                               triggerName(layout, "Insert"), triggerName(layout, "Delete"),
                               triggerName(layout, "Update")};
    const QStringList wanted = schemaSql(layout);
    Statement st(
        db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE name IN (?, ?, ?, ?, ?)"));
    st.bind({names[0], names[1], names[2], names[3], names[4]});
    int found = 0;
    while (st.step()) {
        const qsizetype i = names.indexOf(st.value(0).toString());
        if (i < 0 || st.value(1).toString() != wanted[i])
            return false;
        ++found;
    }
    // Fewer than five matches means a part is missing; a part whose SQL differs has already
    // returned false above.
    return found == names.size();
}

InsertRun::InsertRun(Database& db, const SearchIndexLayout& layout) : db_(db), layout_(layout) {}

InsertRun::~InsertRun() {
    try {
        rolledBack();
    } catch (const EngineError&) {
    }
}

bool InsertRun::fileHasIndex() {
    // Checked again only when the file's schema changed since.
    const qint64 version = db_.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
    if (version != schemaVersion_) {
        hasIndex_ = hasIndex(db_, layout_);
        schemaVersion_ = version;
        for (Statement* st : {&setMark_, &readMark_, &indexRows_, &clearMark_})
            st->finalize();
    }
    return hasIndex_;
}

bool InsertRun::markPresent() {
    if (readMark_.isNull())
        readMark_ = Statement(db_, QStringLiteral("SELECT v FROM ") + configName(layout_) +
                                       QStringLiteral(" WHERE k = ") + deferredKey());
    readMark_.bind({});
    return readMark_.step();
}

void InsertRun::begin() {
    if (!db_.inTransaction())
        throw EngineError(err::NoTransaction,
                          QStringLiteral("A run of new rows needs a write transaction"));
    if (open_ || !fileHasIndex())
        return;
    // The first mark of the transaction stays: a run inside another ends
    // both when it finishes, the outer one's finish then finding no mark.
    if (setMark_.isNull())
        setMark_ = Statement(db_, QStringLiteral("INSERT OR IGNORE INTO ") + configName(layout_) +
                                      QStringLiteral(" (k, v) VALUES (") + deferredKey() +
                                      QStringLiteral(", (SELECT coalesce(max(rowid), 0) FROM ") +
                                      layout_.table + QStringLiteral("))"));
    setMark_.bind({});
    setMark_.run();
    setMark_.reset();
    runOpened(sqliteHandleOf(db_));
    open_ = true;
}

void InsertRun::finish() {
    if (!open_)
        return;
    if (markPresent()) {
        const qint64 after = readMark_.int64(0);
        readMark_.reset();
        // Of rows sharing one key the last one stays, as the trigger leaves it.
        if (indexRows_.isNull())
            indexRows_ = Statement(
                db_, QStringLiteral("INSERT OR REPLACE INTO ") + indexName(layout_) +
                         QStringLiteral(" (rowid, words, digits) ") + bulkRowsSql(layout_, true));
        indexRows_.bind({after});
        indexRows_.run();
        indexRows_.reset();
        if (clearMark_.isNull())
            clearMark_ = Statement(db_, QStringLiteral("DELETE FROM ") + configName(layout_) +
                                            QStringLiteral(" WHERE k = ") + deferredKey());
        clearMark_.bind({});
        clearMark_.run();
        clearMark_.reset();
    }
    readMark_.reset();
    open_ = false;
    runEnded(sqliteHandleOf(db_));
}

void InsertRun::rolledBack() {
    if (!open_)
        return;
    const bool markStays = db_.inTransaction() && markPresent();
    readMark_.reset();
    if (markStays)
        return;
    open_ = false;
    runEnded(sqliteHandleOf(db_));
}

// The names depend on the table alone, so the rest of the layout may stay empty. IF EXISTS lets
// this also clear an index of which only some parts are there. The triggers go first, as they
// refer to the view and the index table.
void drop(Database& db, const QString& table) {
    SearchIndexLayout layout;
    layout.table = table;
    for (const char* trigger : {"Insert", "Delete", "Update"})
        Statement(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + triggerName(layout, trigger))
            .run();
    Statement(db, QStringLiteral("DROP VIEW IF EXISTS ") + textViewName(layout)).run();
    Statement(db, QStringLiteral("DROP TABLE IF EXISTS ") + indexName(layout)).run();
}

bool create(Database& db, const SearchIndexLayout& layout,
            const std::function<bool(qint64 done, qint64 total)>& progress) {
    WriteTransaction transaction(db);
    drop(db, layout.table);
    for (const QString& sql : schemaSql(layout))
        Statement(db, sql).run();
    // Merging the index's segments in larger steps keeps each save cheap:
    // every statement on a table with triggers writes its own segment. (With
    // the setting left unwritten, FTS5 also rereads its settings at each.)
    Statement(db, QStringLiteral("INSERT INTO ") + indexName(layout) + QStringLiteral(" (") +
                      indexName(layout) +
                      QStringLiteral(", rank) VALUES ('automerge', %1)").arg(AutoMerge))
        .run();

    Statement count(db, QStringLiteral("SELECT count(*) FROM ") + layout.table +
                            QStringLiteral(" WHERE ") + isWholeNumber(layout.keyColumn));
    const qint64 total = count.step() ? count.int64(0) : 0;
    count.finalize();
    Statement read(db, bulkRowsSql(layout, false));
    // Of rows sharing one key, the last one read stays, as a trigger leaves it.
    Statement write(db, QStringLiteral("INSERT OR REPLACE INTO ") + indexName(layout) +
                            QStringLiteral(" (rowid, words, digits) VALUES (?, ?, ?)"));
    qint64 done = 0;
    if (progress && !progress(done, total))
        return false;
    while (read.step()) {
        write.bind({read.value(0), read.value(1), read.value(2)});
        write.run();
        if (++done % ProgressStep == 0 && progress && !progress(done, total))
            return false;
    }
    read.finalize();
    write.finalize();
    if (progress && done % ProgressStep != 0 && !progress(done, total))
        return false;
    transaction.commit();
    return true;
}

std::unique_ptr<SearchMatches> search(Database& db, const SearchIndexLayout& layout,
                                      const SearchTerms& terms) {
    const QString match = matchText(terms.words);
    if (match.isEmpty())
        throw EngineError(err::ParameterCount,
                          QStringLiteral("A search needs a word of three characters or more"));
    Statement st(db, searchSql(layout));
    st.bind({match});
    return std::make_unique<FtsMatches>(std::move(st), wordsToRecheck(terms));
}

} // namespace qb::fulltext
