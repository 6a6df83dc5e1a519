// Times the delimited text import (RunDelimitedImport) of generated contact
// lines into an empty database, beside the sqlite3 command-line shell doing
// the same raw work: the same rows inserted with their numbers and the Header
// counters moved on, in the same batches of 100 (so both pay the same disk
// syncs), and, as the floor, `.import` of the file in one transaction.
//   import_bench [LINES]   (default 100000)
#include "core/AppState.h"
#include "data/Card.h"
#include "data/RecordOperations.h"
#include "data/engine/Database.h"
#include "import/TextImport.h"
#include "support/BenchTools.h"
#include "support/ContactGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = recordCount(argc, argv);
    QTemporaryDir dir;
    const QList<Row> rows = makeRows(n);

    QByteArray csv;
    QByteArray script;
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
    for (const QString& path : {ours, shell, floor}) {
        QDir().mkpath(QFileInfo(path).path());
        createContactDatabase(path, 0).reset();
    }

    PrintingPrompter prompter;
    AppState state(prompter);
    state.db = Database::open(ours);
    MemoryCard card;
    RecordOperations ops(state, card);
    QElapsedTimer t;
    t.start();
    const TextImportResult result =
        RunDelimitedImport(ops, csvPath, {Layout, ",", "\""}, ImportProgress{});
    const double oursMs = double(t.nsecsElapsed()) / 1e6;
    if (result.imported != n) {
        std::fprintf(stderr, "imported %lld of %d lines\n", qint64(result.imported), n);
        return 1;
    }
    state.db.reset();

    const double batchedMs = runShell(shell, ".read " + scriptPath);
    // .import makes a new table of the file (its first line naming the columns).
    const double floorMs = runShell(floor, QStringLiteral(".import --csv %1 t").arg(csvPath));
    std::printf("import_bench: delimited import of %d lines\n", n);
    report("import vs shell, batches of 100", oursMs, batchedMs);
    report("import vs shell .import, one transaction", oursMs, floorMs);
    return 0;
}
