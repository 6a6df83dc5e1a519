// Hostile files against every text import reader, each imported into an
// empty database the way its window does (the window's event pacing
// included): a huge line, millions of separators, endless quotes, a flood of
// NUL bytes, a huge CSV heading row. Prints the time and the peak memory each
// import added to the program, so a reader that holds a whole file shows.
//   import_hostile_bench [MEGABYTES]   (default 20: the size of each hostile text)
//   import_hostile_bench FILE.vcf|FILE.csv   imports that file alone (CSV: its
//   headings taken as captions) and prints its time and the program's peak
//   memory, e.g. a file of a million contacts under /usr/bin/time -v
#include "core/AppState.h"
#include "data/Card.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "import/CsvReader.h"
#include "import/TextImport.h"
#include "support/BenchTools.h"
#include "support/ContactGenerator.h"
#include "support/PeakMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using namespace qb;
using namespace qb::bench;

namespace {

// Writes each hostile payload to a file in the shape each reader expects, imports it and prints
// one table row per run. The payload and the reader are picked in two nested loops in main;
// fileFor frames the payload, runImport calls the matching import function, and the row is built
// from a timer and a peak counter started just before it. These runs share one database, one
// RecordOperations and one file path, so the file is rewritten and Records emptied before each
// import in the loops. A .vcf or .csv argument takes a separate, earlier branch that returns
// before the table.
enum class Reader { Delimited, Fixed, Csv, VCard };

// The payload lands inside the first data record, and an ordinary Last/Row record follows it, so
// the record count hints at whether a reader got past the hostile part.
QByteArray fileFor(Reader reader, const QByteArray& payload) {
    switch (reader) {
    case Reader::Csv:
        // These headings are the two captions runImport asks for, so the payload is met as data
        // and not as part of the heading row.
        return "Surname,First Name\r\n" + payload + "\r\nLast,Row\r\n";
    case Reader::VCard:
        return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + payload +
               "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Last;Row\r\nEND:VCARD\r\n";
    default:
        return payload + "\r\nLast,Row\r\n";
    }
}

TextImportResult runImport(RecordOperations& ops, Reader reader, const QString& path,
                           const ImportProgress& progress) {
    switch (reader) {
    case Reader::Delimited:
        return RunDelimitedImport(ops, path, {{"Surname", "First Name"}, ",", "\""}, progress);
    case Reader::Fixed:
        // The two field widths, 100 and 29900, add up to the 30000 given first; change them
        // together.
        return RunFixedImport(ops, path, {30000, {{"Surname", 100}, {"{Discard}", 29900}}},
                              progress);
    case Reader::Csv:
        return RunCsvImport(ops, path, {"Surname", "First Name"}, progress);
    case Reader::VCard:
        return RunVCardImport(ops, path, progress);
    }
    // Reached only by a value outside the four enumerators; without it such a value would run off
    // the end of a non-void function.
    return {};
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // The endings are matched case-sensitively; any other argument is read as a number of
    // megabytes.
    const bool oneFile =
        given.endsWith(QLatin1String(".vcf")) || given.endsWith(QLatin1String(".csv"));
    // The cast comes before the multiplications, so they are done in qsizetype: 3000 gives
    // 3,000,000,000, which a 32-bit int could not hold. Text that is no number counts as 0.
    const qsizetype size = qsizetype(argc > 1 && !oneFile ? given.toInt() : 20) * 1000 * 1000;
    QTemporaryDir dir;
    const QString dbFile = dir.path() + QStringLiteral("/QUILLBOX.MDB");
    // Asks for 0 contacts and lets go of the returned handle at once, before the same file is
    // opened again below.
    createContactDatabase(dbFile, 0).reset();

    PrintingPrompter prompter;
    AppState state(prompter);
    state.db = Database::open(dbFile);
    state.mainRs =
        state.db->OpenRecordset(QStringLiteral("SELECT * From Records ORDER BY Surname"));
    MemoryCard card;
    RecordOperations ops(state, card);
    ImportProgress progress;
    progress.processEvents = [] { QCoreApplication::processEvents(); };

    if (oneFile) {
        QElapsedTimer t;
        t.start();
        // For a CSV the preview that fetches the headings runs after the timer has started, so its
        // time is part of the figure printed.
        const TextImportResult result =
            given.endsWith(QLatin1String(".vcf"))
                ? RunVCardImport(ops, given, progress)
                : RunCsvImport(ops, given, PreviewCsvFile(given, 0).headings, progress);
        std::printf("%s: %lld records in %.0f ms; the program's peak: %.1f MiB\n",
                    qPrintable(given), qint64(result.imported), double(t.nsecsElapsed()) / 1e6,
                    peakMemoryMiB());
        return 0;
    }

    // Functions rather than ready texts, so a payload exists only while its file is being written.
    // Each repeat count is the size divided by the pattern's length: at 20 MB, 10,000,000 times
    // "A," or 5,000,000 times the four bytes of ",,\r\n".
    const std::pair<const char*, std::function<QByteArray()>> cases[] = {
        {"one line of A,", [&] { return QByteArray("A,").repeated(size / 2); }},
        {"one line of A;", [&] { return QByteArray("A;").repeated(size / 2); }},
        {"lines of separators", [&] { return QByteArray(",,\r\n").repeated(size / 4); }},
        {"quotes", [&] { return QByteArray(size, '"'); }},
        {"NUL bytes", [&] { return QByteArray(size, '\0'); }},
        {"escaped separators", [&] { return QByteArray("\\;").repeated(size / 2); }},
    };
    const std::pair<Reader, const char*> readers[] = {{Reader::Delimited, "delimited"},
                                                      {Reader::Fixed, "fixed length"},
                                                      {Reader::Csv, "CSV with headings"},
                                                      {Reader::VCard, "vCard"}};
    std::printf("%-44s %10s %12s %10s\n", "reader, hostile text", "ms", "peak +MiB", "records");
    auto row = [](const QString& what, double ms, const PeakMemory& peak, qint64 records) {
        std::printf("%-44s %10.0f %12.1f %10lld%s\n", qPrintable(what), ms, peak.growthMiB(),
                    records, peak.exact() ? "" : " (peak since start)");
    };
    const QString path = dir.path() + QStringLiteral("/hostile.txt");
    for (const auto& [caseName, payload] : cases) {
        for (const auto& [reader, readerName] : readers) {
            {
                // The inner block closes the file, flushing it, and frees the payload before the
                // import reads the path and the peak is started. WriteOnly truncates, so nothing
                // of a longer earlier file remains.
                QFile f(path);
                if (!f.open(QIODevice::WriteOnly) || f.write(fileFor(reader, payload())) < 0)
                    return 1;
            }
            // Done before the peak and the timer start, so emptying the table is not charged to
            // the reader.
            state.db->Execute(QStringLiteral("DELETE FROM Records"));
            PeakMemory peak;
            peak.start();
            QElapsedTimer t;
            t.start();
            const TextImportResult result = runImport(ops, reader, path, progress);
            row(QStringLiteral("%1, %2").arg(QLatin1String(readerName), QLatin1String(caseName)),
                double(t.nsecsElapsed()) / 1e6, peak, result.imported);
        }
    }
    {
        QFile f(path);
        // No line break is written, so at 20 MB the whole file is a single heading row of
        // 10,000,000 "A," pairs, and the caption Surname asked for below is not among them.
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray("A,").repeated(size / 2)) < 0)
            return 1;
    }
    PeakMemory peak;
    peak.start();
    QElapsedTimer t;
    t.start();
    const TextImportResult refused = RunCsvImport(ops, path, {"Surname"}, progress);
    row(QStringLiteral("CSV with headings, a heading row of A,"), double(t.nsecsElapsed()) / 1e6,
        peak, refused.imported);
    return 0;
}
