#include "engine/sqlite/FullTextIndex.h"

#include "engine/Database.h"
#include "engine/SearchText.h"
#include "engine/Statement.h"
#include "engine/WriteTransaction.h"

#include <algorithm>

namespace qb::fulltext {

namespace {

// How many rows the build writes between two calls of its progress.
constexpr qint64 ProgressStep = 1000;

// How many segments of one size the index lets pile up before it merges
// them (FTS5's automerge; 4 by default).
constexpr int AutoMerge = 8;

// How many letters one step of the folding replaces: the parser of SQLite
// 3.40 takes some 30 nested calls at most.
constexpr size_t FoldsPerStep = 24;

QString sqlText(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString separator() {
    return QStringLiteral("char(%1)").arg(int(searchtext::FieldSeparator));
}

QString plain(const QString& expression) {
    return expression;
}

QString phoneDigitsSql(const QString& expression) {
    QString sql = expression;
    for (const char16_t p : searchtext::PhonePunctuation)
        if (p != 0)
            sql = QStringLiteral("replace(") + sql + QStringLiteral(", ") +
                  sqlText(QString(QChar(p))) + QStringLiteral(", '')");
    return sql;
}

// The columns as text, NULL as empty, each wrapped, joined by the separator.
QString joined(const QStringList& columns, QString (*wrap)(const QString&)) {
    QStringList parts;
    for (const QString& c : columns)
        parts << wrap(QStringLiteral("ifnull(") + c + QStringLiteral(", '')"));
    return parts.join(QStringLiteral(" || ") + separator() + QStringLiteral(" || "));
}

QString textViewName(const SearchIndexLayout& layout) {
    return indexName(layout) + QStringLiteral("_Text");
}

QString triggerName(const SearchIndexLayout& layout, const char* what) {
    return indexName(layout) + QLatin1Char('_') + QLatin1String(what);
}

QString isWholeNumber(const QString& expression) {
    return QStringLiteral("typeof(") + expression + QStringLiteral(") = 'integer'");
}

// The view giving each row of the table as the index holds it: Row (the
// table's rowid), Number (its key), Words and Digits. The letters with
// accents are replaced a few at a time, one common table expression each
// (SQLite flattens them into one expression); the replacing runs only for
// a row holding anything but printable ASCII and the separators.
QString textViewSql(const SearchIndexLayout& layout) {
    const QString text = joined(layout.textColumns, plain);
    QString sql = QStringLiteral("CREATE VIEW ") + textViewName(layout) +
                  QStringLiteral(" AS WITH Fold0 AS (SELECT rowid AS Row, ") + layout.keyColumn +
                  QStringLiteral(" AS Number, ") + text + QStringLiteral(" AS Raw, ") +
                  joined(layout.phoneColumns, phoneDigitsSql) + QStringLiteral(" AS Digits, ") +
                  text + QStringLiteral(" AS Folded FROM ") + layout.table + QLatin1Char(')');
    const auto folds = searchtext::accentFolds();
    int step = 0;
    for (size_t first = 0; first < folds.size(); first += FoldsPerStep) {
        QString expression = QStringLiteral("Folded");
        for (size_t i = first; i < std::min(folds.size(), first + FoldsPerStep); ++i)
            expression = QStringLiteral("replace(") + expression + QStringLiteral(", ") +
                         sqlText(QString(QChar(folds[i].letter))) + QStringLiteral(", ") +
                         sqlText(QLatin1String(folds[i].plain)) + QLatin1Char(')');
        sql += QStringLiteral(", Fold%1 AS (SELECT Row, Number, Raw, Digits, ").arg(step + 1) +
               expression + QStringLiteral(" AS Folded FROM Fold%1)").arg(step);
        ++step;
    }
    sql += QStringLiteral(" SELECT Row, Number, CASE WHEN Raw GLOB '*[^ -~' || char(9, 10, 13, "
                          "%1) || ']*' THEN Folded ELSE Raw END AS Words, Digits FROM Fold%2")
               .arg(int(searchtext::FieldSeparator))
               .arg(step);
    return sql;
}

// The index row of the table row NEW, in place of any under its key.
QString insertRowSql(const SearchIndexLayout& layout) {
    return QStringLiteral("DELETE FROM ") + indexName(layout) +
           QStringLiteral(" WHERE rowid = NEW.") + layout.keyColumn +
           QStringLiteral("; INSERT INTO ") + indexName(layout) +
           QStringLiteral(" (rowid, words, digits) SELECT Number, Words, Digits FROM ") +
           textViewName(layout) + QStringLiteral(" WHERE Row = NEW.rowid AND ") +
           isWholeNumber(QStringLiteral("Number")) + QStringLiteral("; ");
}

QString deleteRowSql(const SearchIndexLayout& layout) {
    return QStringLiteral("DELETE FROM ") + indexName(layout) +
           QStringLiteral(" WHERE rowid = OLD.") + layout.keyColumn + QStringLiteral("; ");
}

class FtsMatches : public SearchMatches {
public:
    FtsMatches(Statement statement, QStringList shortWords)
        : statement_(std::move(statement)), shortWords_(std::move(shortWords)) {}

    QVector<qint64> fetch(int most) override {
        QVector<qint64> numbers;
        while (numbers.size() < most && !end_) {
            if (!statement_.step()) {
                end_ = true;
                statement_.finalize(); // the file is free again
                break;
            }
            if (holdsShortWords())
                numbers << statement_.int64(0);
        }
        return numbers;
    }
    bool atEnd() const override { return end_; }

private:
    bool holdsShortWords() const {
        if (shortWords_.isEmpty())
            return true;
        const QString text =
            searchtext::folded(statement_.value(1).toString() + QChar(searchtext::FieldSeparator) +
                               statement_.value(2).toString());
        for (const QString& word : shortWords_)
            if (!text.contains(word))
                return false;
        return true;
    }

    Statement statement_;
    QStringList shortWords_;
    bool end_ = false;
};

} // namespace

QString indexName(const SearchIndexLayout& layout) {
    return layout.table + QStringLiteral("_Search");
}

QStringList schemaSql(const SearchIndexLayout& layout) {
    const QString table = layout.table;
    return {
        QStringLiteral("CREATE VIRTUAL TABLE ") + indexName(layout) +
            QStringLiteral(" USING fts5(words, digits, tokenize = 'trigram', columnsize = 0)"),
        textViewSql(layout),
        QStringLiteral("CREATE TRIGGER ") + triggerName(layout, "Insert") +
            QStringLiteral(" AFTER INSERT ON ") + table + QStringLiteral(" BEGIN ") +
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
    return QStringLiteral("SELECT rowid, words, digits FROM ") + index + QStringLiteral(" WHERE ") +
           index + QStringLiteral(" MATCH ? ORDER BY rowid");
}

QString matchText(const QStringList& words) {
    QStringList phrases;
    for (QString word : words)
        phrases << QLatin1Char('"') + word.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                       QLatin1Char('"');
    return phrases.join(QLatin1Char(' '));
}

bool hasIndex(Database& db, const SearchIndexLayout& layout) {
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
    return found == names.size();
}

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

    const QString number = isWholeNumber(QStringLiteral("Number"));
    Statement count(db, QStringLiteral("SELECT count(*) FROM ") + textViewName(layout) +
                            QStringLiteral(" WHERE ") + number);
    const qint64 total = count.step() ? count.int64(0) : 0;
    count.finalize();
    Statement read(db, QStringLiteral("SELECT Number, Words, Digits FROM ") + textViewName(layout) +
                           QStringLiteral(" WHERE ") + number);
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
    if (terms.words.isEmpty())
        throw EngineError(err::ParameterCount,
                          QStringLiteral("A search needs a word of three characters or more"));
    Statement st(db, searchSql(layout));
    st.bind({matchText(terms.words)});
    return std::make_unique<FtsMatches>(std::move(st), terms.shortWords);
}

} // namespace qb::fulltext
