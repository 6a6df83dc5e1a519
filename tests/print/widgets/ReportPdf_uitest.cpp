#include "print/ReportRun.h"
#include "print/ReportTestDatabase.h"
#include "print/widgets/QtPrintSurface.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>

namespace qb::test {
namespace {

// A report printed for real: with no printer on the machine it becomes a PDF
// in the documents folder (pointed into the test's folder by the XDG
// user-dirs file), and pdftotext reads its pages back.
TEST_F(ReportTest, ThreePageReportAsPdf) {
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "A printer is installed; the PDF fallback is not used here.";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed.";
    const QString documents = root() + QStringLiteral("/Documents");
    QDir().mkpath(configHome());
    {
        QFile dirs(configHome() + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    }
    state.settings.PrinterCharacteristics = QStringLiteral("Courier,12,Portrait");

    // Two and a half pages of records: lines under the header of one page,
    // as the surface measures them.
    int perPage = 0;
    {
        QtPrintSurface probe(QStringLiteral("probe"), QtPrintSurface::Mode::Direct);
        probe.setScaleInches();
        probe.setFontName(QStringLiteral("Courier"));
        probe.setFontSize(12);
        const double depth = std::floor(probe.pageHeight() / 1440.0);
        perPage = int(std::floor(depth / probe.textHeight(QStringLiteral("A")))) - 5;
    }
    ASSERT_GT(perPage, 10);
    const int count = perPage * 2 + perPage / 2;
    state.db->BeginTrans();
    for (int i = 1; i <= count; ++i)
        state.db->Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname, Telephone, "
                                         "Locked_Flag) VALUES (?, ?, ?, '')"),
                          {i, QStringLiteral("Person %1").arg(i, 4, 10, QLatin1Char('0')),
                           QStringLiteral("555 %1").arg(i)});
    state.db->Execute(QStringLiteral("UPDATE Header SET Record_Count = ?, Next_Record_Number = ?"),
                      {count, count + 1});
    state.db->CommitTrans();
    state.mainRs->Requery();
    ops->refreshHeaderCounters();

    ReportRequest request;
    request.heading = QStringLiteral("Telephone List");
    request.columns = QStringList{QStringLiteral("Full Name"), QStringLiteral("Telephone")};
    request.sortField = QStringLiteral("Surname");
    QtPrintSurface surface(QStringLiteral("Telephone List"), QtPrintSurface::Mode::Direct);
    ASSERT_TRUE(surface.toPdf());
    RunReport(*ops, surface, request);

    // The user is told where the file went.
    ASSERT_EQ(prompter.messages.size(), 1);
    const QString file = surface.writtenFile();
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("No printer is installed. The printout has been saved as:\n") + file);
    EXPECT_TRUE(file.startsWith(documents + QStringLiteral("/Telephone List ")));

    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        // The header's lines with text: title, page number, column heading, rule.
        QStringList lines;
        for (const QString& line : pages[i].split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line.simplified(); // pdftotext sets the blanks its own way
        ASSERT_GE(lines.size(), 5);
        EXPECT_EQ(lines[0], QStringLiteral("Quillbox v1.4c Telephone List"));
        EXPECT_EQ(lines[1], QStringLiteral("Page : %1").arg(i + 1));
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Full Name")));
        EXPECT_TRUE(lines[2].contains(QStringLiteral("Telephone")));
        EXPECT_EQ(lines[3], QString(47 + 2 + 22 + 2 - 2, QLatin1Char('-')));
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Person 0001")));
    EXPECT_TRUE(
        pages[1].contains(QStringLiteral("Person %1").arg(perPage + 1, 4, 10, QLatin1Char('0'))));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Person %1").arg(count, 4, 10, QLatin1Char('0'))));
}

} // namespace
} // namespace qb::test
