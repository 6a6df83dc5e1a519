// Hostile files against every import reader: a huge line, millions of
// separators, quotes repeated without end, floods of NUL bytes. Each import
// must end with its usual message in bounded memory and time: the bounds are
// generous fault checks (the readers hold one line or record and a fixed
// buffer), not measurements; bench/import_hostile_bench prints the figures.
#include "data/RecordTestFixture.h"
#include "import/ExternalImport.h"
#include "import/ExternalSource.h"
#include "import/TextImport.h"
#include "support/PeakMemory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>
#include <functional>

namespace qb::test {
namespace {

constexpr qsizetype Huge = 20 * 1000 * 1000;
constexpr double MaxGrowthMiB = 200;
constexpr qint64 MaxMs = 20000;

enum class Reader { Delimited, Fixed, Csv, VCard };

struct HostileCase {
    const char* name;
    std::function<QByteArray()> payload; // the hostile text, wrapped per reader
};

// The hostile text inside a file of the reader's kind.
QByteArray fileFor(Reader reader, const QByteArray& payload) {
    switch (reader) {
    case Reader::Csv:
        return "Surname,First Name\r\n" + payload + "\r\nLast,Row\r\n";
    case Reader::VCard:
        return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + payload +
               "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Last;Row\r\nEND:VCARD\r\n";
    default:
        return payload + "\r\nLast,Row\r\n";
    }
}

class ImportHostileInputTest : public RecordTest {
protected:
    QString write(const QByteArray& bytes, const char* name) {
        const QString path = root() + QLatin1Char('/') + QLatin1String(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    // Runs the import under the bounds; the text of its last message.
    QString bounded(const std::string& what, const std::function<void()>& run) {
        prompter.messages.clear();
        bench::PeakMemory peak;
        peak.start();
        QElapsedTimer timer;
        timer.start();
        run();
        const qint64 ms = timer.elapsed();
        const double growth = peak.growthMiB();
        EXPECT_LT(ms, MaxMs) << what;
        if (peak.exact()) {
            EXPECT_LT(growth, MaxGrowthMiB) << what << ": the peak grew by " << growth << " MiB";
        }
        return prompter.texts().value(prompter.texts().size() - 1);
    }

    TextImportResult run(Reader reader, const QString& path) {
        ImportProgress progress;
        switch (reader) {
        case Reader::Delimited:
            return RunDelimitedImport(*ops, path, {{"Surname", "First Name"}, ",", "\""}, progress);
        case Reader::Fixed:
            return RunFixedImport(*ops, path, {30000, {{"Surname", 100}, {"{Discard}", 29900}}},
                                  progress);
        case Reader::Csv:
            return RunCsvImport(*ops, path, {"Surname", "First Name"}, progress);
        case Reader::VCard:
            return RunVCardImport(*ops, path, progress);
        }
        return {};
    }
};

TEST_F(ImportHostileInputTest, EveryTextReaderStaysBounded) {
    const HostileCase cases[] = {
        {"a 20 MB line of A,", [] { return QByteArray("A,").repeated(Huge / 2); }},
        {"a 20 MB line of A;", [] { return QByteArray("A;").repeated(Huge / 2); }},
        {"a million lines of separators", [] { return QByteArray(",,\r\n").repeated(1000000); }},
        {"20 MB of quotes", [] { return QByteArray(Huge, '"'); }},
        {"20 MB of NUL bytes", [] { return QByteArray(Huge, '\0'); }},
        {"20 MB of escapes", [] { return QByteArray("\\;").repeated(Huge / 2); }},
    };
    const std::pair<Reader, const char*> readers[] = {{Reader::Delimited, "delimited"},
                                                      {Reader::Fixed, "fixed length"},
                                                      {Reader::Csv, "CSV"},
                                                      {Reader::VCard, "vCard"}};
    for (const HostileCase& c : cases) {
        for (const auto& [reader, readerName] : readers) {
            const std::string what = std::string(readerName) + ", " + c.name;
            const QString path = write(fileFor(reader, c.payload()), "hostile.txt");
            TextImportResult result;
            const QString message = bounded(what, [&] { result = run(reader, path); });
            EXPECT_EQ(result.end, TextImportEnd::Finished) << what;
            EXPECT_TRUE(message.contains(" Records Imported"))
                << what << ": " << message.toStdString();
        }
    }
}

// A heading row of ten million columns is refused at once, without reading
// the rest of the line.
TEST_F(ImportHostileInputTest, AHugeHeadingRowIsRefusedAtOnce) {
    const QString path = write(QByteArray("A,").repeated(Huge / 2), "headings.csv");
    TextImportResult result;
    const QString message = bounded(
        "CSV headings", [&] { result = RunCsvImport(*ops, path, {"Surname"}, ImportProgress{}); });
    EXPECT_EQ(result.end, TextImportEnd::Refused);
    EXPECT_EQ(message, "The First Row Of " + path +
                           " Is Too Long For A Row Of Headings\nIt May Hold At Most 1000 Columns "
                           "And 65536 Bytes");
    EXPECT_EQ(rowCount(), 0);
}

// The record-based readers read a table row by row through a fixed block:
// 20 MB of rows of NUL-filled text.
TEST_F(ImportHostileInputTest, ADbaseTableIsReadRowByRow) {
    constexpr int Width = 2000;
    constexpr int Rows = Huge / Width;
    QByteArray bytes(32 + 32 + 1, '\0');
    bytes[0] = 0x03;
    bytes[1] = char(124);
    bytes[2] = 1;
    bytes[3] = 1;
    qToLittleEndian<quint32>(Rows, bytes.data() + 4);
    qToLittleEndian<quint16>(32 + 32 + 1, bytes.data() + 8);
    qToLittleEndian<quint16>(1 + Width, bytes.data() + 10);
    char* field = bytes.data() + 32;
    qstrcpy(field, "SURNAME");
    field[11] = 'C';
    field[16] = char(Width & 0xFF);
    field[17] = char(Width >> 8);
    bytes[64] = '\x0D';
    bytes += (QByteArray(" ") + QByteArray(Width, '\0')).repeated(Rows);
    const QString path = write(bytes, "HOSTILE.DBF");
    bytes.clear();
    bytes.squeeze();

    qint64 imported = 0;
    const QString message = bounded("dBASE table", [&] {
        auto source = OpenExternalSource(ExternalFormat::DBase3, path);
        source->openTable("HOSTILE");
        ExternalMapping mapping;
        mapping[2] = "SURNAME";
        imported = ImportExternalRows(state, *source, mapping, {});
    });
    EXPECT_EQ(imported, Rows);
}

} // namespace
} // namespace qb::test
