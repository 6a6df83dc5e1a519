// Times the delimited text import (RunDelimitedImport) of generated contact
// lines into an empty database, beside the sqlite3 command-line shell doing
// the same raw work: the same rows inserted with their numbers and the Header
// counters moved on, in the same batches of 100 (so both pay the same disk
// syncs), and, as the floor, `.import` of the file in one transaction. The
// same rows as a dBASE III table go through the external import
// (ImportExternalRows over DbfSource) beside the same batched shell run.
// Both imports run as their windows run them: the count shown in a label
// (offscreen) and, for the text import, window events let through after
// every line. The text import runs once more into a database without the
// search index, for what the index adds to an import.
//   import_bench [LINES]   (default 100000)
#include "core/AppState.h"
#include "data/Card.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "engine/sqlite/FullTextIndex.h"
#include "import/TextImport.h"
#include "support/BenchTools.h"
#include "support/ContactGenerator.h"

#include "core/Windows1252.h"
#include "import/DbfSource.h"
#include "import/ExternalImport.h"
#include "import/widgets/ImportDialogParts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

using namespace qb;
using namespace qb::bench;

namespace {

const QStringList Layout = {"Surname", "First Name", "Address Line 1", "Suburb",
                            "State",   "Postcode",   "Telephone",      "Company Name"};
const char* Columns =
    "Surname, First_Name, Address_Line_1, Suburb, State, Postcode, Telephone, Company_Name";

struct Row {
    QStringList values;
};

QList<Row> makeRows(int n) {
    static const char* surnames[] = {"Smith",  "Jones",  "Brown",  "Müller", "O'Neil",
                                     "Nguyen", "Taylor", "García", "Wilson", "Kowalski"};
    static const char* firsts[] = {"John", "Mary", "Anna", "José", "Li", "Peter", "Ines"};
    static const char* streets[] = {"High St", "Station Rd", "Elm Avenue", "King Street"};
    static const char* towns[] = {"Leeds", "Springfield", "Parramatta", "Zürich", "Dublin"};
    std::mt19937 random(42);
    QList<Row> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto pick = [&](const auto& list) {
            return QString::fromUtf8(list[random() % std::size(list)]);
        };
        rows.append(
            {{pick(surnames) + QString::number(i), pick(firsts),
              QString::number(random() % 300 + 1) + " " + pick(streets), pick(towns),
              "ST" + QString::number(random() % 9), QString::number(1000 + random() % 8999),
              "555-" + QString::number(100000 + random() % 899999), pick(surnames) + " Pty Ltd"}});
    }
    return rows;
}

QString sqlText(const QString& v) {
    QString t = v;
    t.remove(QLatin1Char('\''));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// The rows as a dBASE III table (code page 1252), one character column per
// value, named as the layout's fields.
const char* DbfNames[] = {"SURNAME", "FIRSTNAME", "ADDRESS", "SUBURB",
                          "STATE",   "POSTCODE",  "PHONE",   "COMPANY"};
const int DbfWidths[] = {30, 20, 30, 20, 20, 20, 20, 50};

QByteArray dbfTable(const QList<Row>& rows) {
    constexpr int Fields = 8;
    int recordSize = 1;
    for (int w : DbfWidths)
        recordSize += w;
    const int headerSize = 32 + 32 * Fields + 1;
    QByteArray out(32, '\0');
    out[0] = 0x03;
    out[1] = char(126);
    out[2] = 12;
    out[3] = 14;
    const quint32 count = quint32(rows.size());
    for (int i = 0; i < 4; ++i)
        out[4 + i] = char((count >> (8 * i)) & 0xff);
    out[8] = char(headerSize & 0xff);
    out[9] = char(headerSize >> 8);
    out[10] = char(recordSize & 0xff);
    out[11] = char(recordSize >> 8);
    out[29] = 0x57; // Windows ANSI
    for (int f = 0; f < Fields; ++f) {
        QByteArray field(32, '\0');
        const QByteArray name(DbfNames[f]);
        field.replace(0, name.size(), name);
        field[11] = 'C';
        field[16] = char(DbfWidths[f]);
        out += field;
    }
    out += '\r';
    out.reserve(out.size() + rows.size() * recordSize + 1);
    for (const Row& row : rows) {
        out += ' ';
        for (int f = 0; f < Fields; ++f) {
            QByteArray v = toWindows1252(row.values[f], DbfWidths[f]);
            out += v.leftJustified(DbfWidths[f], ' ', true);
        }
    }
    out += char(0x1a);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = recordCount(argc, argv);
    QTemporaryDir dir;
    const QList<Row> rows = makeRows(n);

    QByteArray csv;
    QByteArray script = "PRAGMA journal_mode=TRUNCATE;\n"; // the journal as the program keeps it
    for (int i = 0; i < n; ++i) {
        csv += rows[i].values.join(QLatin1Char(',')).toUtf8() + "\r\n";
        if (i % 100 == 0)
            script += "BEGIN IMMEDIATE;\n";
        QStringList values;
        for (const QString& v : rows[i].values)
            values << sqlText(v);
        script += QStringLiteral("UPDATE Header SET Next_Record_Number = Next_Record_Number + 1, "
                                 "Record_Count = Record_Count + 1;\n"
                                 "INSERT INTO Records (Record_Number, %1, Locked_Flag) VALUES "
                                 "((SELECT Next_Record_Number - 1 FROM Header), %2, '');\n")
                      .arg(QLatin1String(Columns), values.join(QStringLiteral(", ")))
                      .toUtf8();
        if (i % 100 == 99 || i == n - 1)
            script += "COMMIT;\n";
    }
    const QString csvPath = dir.path() + "/contacts.csv";
    const QString scriptPath = dir.path() + "/batches.sql";
    writeFile(csvPath, csv);
    writeFile(scriptPath, script);

    // Ours: the import into an empty address database.
    const QString ours = dir.path() + "/ours/QUILLBOX.MDB";
    const QString shell = dir.path() + "/shell/QUILLBOX.MDB";
    const QString floor = dir.path() + "/floor/QUILLBOX.MDB";
    const QString oursDbf = dir.path() + "/dbf/QUILLBOX.MDB";
    const QString unindexed = dir.path() + "/unindexed/QUILLBOX.MDB";
    for (const QString& path : {ours, shell, floor, oursDbf, unindexed}) {
        QDir().mkpath(QFileInfo(path).path());
        createContactDatabase(path, 0).reset();
    }

    PrintingPrompter prompter;
    AppState state(prompter);
    state.db = Database::open(ours);
    MemoryCard card;
    RecordOperations ops(state, card);
    // The import window's count label, shown.
    QLabel count;
    count.resize(80, 20);
    count.show();
    QElapsedTimer t;
    t.start();
    const TextImportResult result =
        RunDelimitedImport(ops, csvPath, {Layout, ",", "\""}, importui::countingProgress(&count));
    const double oursMs = double(t.nsecsElapsed()) / 1e6;
    if (result.imported != n) {
        std::fprintf(stderr, "imported %lld of %d lines\n", qint64(result.imported), n);
        return 1;
    }
    state.db.reset();

    // The same import into a database without the search index.
    state.db = Database::open(unindexed);
    fulltext::drop(*state.db, QStringLiteral("Records"));
    t.restart();
    const TextImportResult plain =
        RunDelimitedImport(ops, csvPath, {Layout, ",", "\""}, importui::countingProgress(&count));
    const double unindexedMs = double(t.nsecsElapsed()) / 1e6;
    state.db.reset();
    if (plain.imported != n) {
        std::fprintf(stderr, "imported %lld of %d lines without the index\n",
                     qint64(plain.imported), n);
        return 1;
    }

    // The same rows from a dBASE table, mapped as the layout above.
    const QString dbfPath = dir.path() + "/contacts.dbf";
    writeFile(dbfPath, dbfTable(rows));
    state.db = Database::open(oursDbf);
    ExternalMapping mapping;
    const int targets[] = {2, 1, 5, 8, 9, 10, 12, 15}; // in externalTargets() order
    for (int f = 0; f < 8; ++f)
        mapping[targets[f]] = QString::fromLatin1(DbfNames[f]);
    t.restart();
    qint64 dbfImported = 0;
    {
        DbfSource source(dbfPath);
        source.openTable(source.tableNames().value(0));
        dbfImported = ImportExternalRows(state, source, mapping, [&count](qint64 stored) {
            count.setText(QString::number(stored));
            count.repaint();
        });
    }
    const double dbfMs = double(t.nsecsElapsed()) / 1e6;
    state.db.reset();
    if (dbfImported != n) {
        std::fprintf(stderr, "imported %lld of %d dBASE rows\n", dbfImported, n);
        return 1;
    }

    const double batchedMs = runShell(shell, ".read " + scriptPath);
    // .import makes a new table of the file (its first line naming the columns).
    const double floorMs = runShell(floor, QStringLiteral(".import --csv %1 t").arg(csvPath));
    std::printf("import_bench: delimited import of %d lines\n", n);
    report("import vs shell, batches of 100", oursMs, batchedMs);
    report("import vs shell .import, one transaction", oursMs, floorMs);
    report("import vs the import without the index", oursMs, unindexedMs);
    std::printf("import_bench: external import of a %d-row dBASE table\n", n);
    report("import vs shell, batches of 100", dbfMs, batchedMs);
    return 0;
}
