/*
 * Prints through the Qt surface with no printer installed and checks what reaches the disk: a PDF,
 * or nothing at all. The fixture points the documents folder into the test's own folder, so that
 * the directory listings see just what the test wrote. One test sends lines through a paged
 * printer and reads the finished PDF back with an outside tool. The others take measurements with
 * no document open, or close the preview unprinted, and both expect no file. A document must be
 * ended before its file name and printed state are read.
 */
#include "print/PagedPrinting.h"
#include "print/widgets/QtPrintSurface.h"
#include "support/ModalDriver.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace qb::test {
namespace {

// Without a printer the surface writes a PDF into the documents folder, which
// the XDG user-dirs file of the test's own config folder points elsewhere.
class QtPrintSurfaceTest : public TestEnv {
protected:
    // The skip returns from here, so on a machine with a printer neither the user-dirs file nor
    // any test body is reached.
    void SetUp() override {
        TestEnv::SetUp();
        if (!QPrinterInfo::availablePrinters().isEmpty())
            GTEST_SKIP() << "A printer is installed; the PDF fallback is not used here.";
        documents = root() + QStringLiteral("/Documents");
        // Opening a file for writing does not create its folder, so the config folder has to exist
        // first. The file is flushed and closed when dirs goes out of scope, before the test body
        // runs.
        QDir().mkpath(configHome());
        QFile dirs(configHome() + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    }

    // The text of a PDF, pages separated by form feeds.
    static QString pdfText(const QString& path) {
        // A missing tool gives an empty text, which the caller turns into a skip and not a
        // failure.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            return QString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), path, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QString documents;
};

TEST_F(QtPrintSurfaceTest, ThreePagesIntoAPdfInTheDocumentsFolder) {
    QtPrintSurface surface(QStringLiteral("Staff/List"), QtPrintSurface::Mode::Direct);
    ASSERT_TRUE(surface.toPdf());
    PagedPrinter printer(surface, QStringLiteral("Courier,12,Portrait"));
    printer.titleLine = QStringLiteral("Quillbox v1.4c  Staff List");
    printer.columnHeading = QStringLiteral("Surname                           Telephone  ");
    int n = 0;
    // How many lines fit on a page depends on the font's metrics, so the loop watches the page
    // number instead of counting to a fixed total. It stops after four lines on page three. Since
    // n goes up after each print, it ends as the number of the last person printed.
    for (int onPageThree = 0; onPageThree < 4; ++n) {
        printer.PrintPagedLine(QStringLiteral("Person %1").arg(n + 1, 3, 10, QLatin1Char('0')));
        if (printer.pageNumber == 3)
            ++onPageThree;
    }
    // A line far wider than the paper is cut to what the printer can print.
    printer.PrintPagedLine(QStringLiteral("Wide ") + QString(300, QLatin1Char('w')));
    printer.EndDocument();

    const QString file = surface.writtenFile();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(surface.printed());
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(documents).absolutePath());
    // The slash in the document name cannot stand in a file name, so "Staff/List" is expected as
    // "Staff-List".
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("Staff-List ")));
    EXPECT_TRUE(file.endsWith(QStringLiteral(".pdf")));

    const QString text = pdfText(file);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed.";
    // Each page ends with a form feed, so three pages split into four parts, the last of them
    // empty. It is dropped before the pages are counted.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        // pdftotext gives runs of blanks as it sees fit.
        EXPECT_TRUE(pages[p].simplified().contains(QStringLiteral("Quillbox v1.4c Staff List")))
            << pages[p].toStdString();
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page : %1").arg(p + 1)));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Surname")));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("-----------------------------------------")));
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Person 001")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Person %1").arg(n, 3, 10, QLatin1Char('0'))));
    EXPECT_FALSE(text.contains(QStringLiteral("Page : 4")));
    // The cut line still begins on the page and ends inside it.
    const int wide = pages[2].indexOf(QStringLiteral("Wide w"));
    ASSERT_GE(wide, 0);
    // The printed text was 305 characters long, "Wide " and 300 letters. Fewer than 300 on the
    // page proves that it was cut, and more than 40 that it was not cut far too early.
    const QString wideLine = pages[2].mid(wide).section(QLatin1Char('\n'), 0, 0).trimmed();
    EXPECT_GT(wideLine.size(), 40);
    EXPECT_LT(wideLine.size(), 300);
}

TEST_F(QtPrintSurfaceTest, MeasuresWithoutADocumentAndWritesNothing) {
    {
        // The inner block destroys the surface before the folder is checked, so a file written on
        // destruction would be noticed too.
        QtPrintSurface surface(QStringLiteral("Fonts"), QtPrintSurface::Mode::Direct);
        surface.setScaleInches();
        surface.setFontName(QStringLiteral("DejaVu Sans Mono"));
        surface.setFontSize(12);
        const double w = surface.textWidth(QStringLiteral("W"));
        // A 12 point monospaced letter is about a tenth of an inch wide, so these bounds catch a
        // result in the wrong unit without depending on exact metrics.
        EXPECT_GT(w, 0.05);
        EXPECT_LT(w, 0.2);
        EXPECT_DOUBLE_EQ(surface.textWidth(QStringLiteral("I")), w);
        // The width of a text with several lines is that of its widest line: "WW" gives 2 * w, and
        // "I" adds nothing to it.
        EXPECT_DOUBLE_EQ(surface.textWidth(QStringLiteral("WW\nI")), 2 * w);
        const double h = surface.textHeight(QStringLiteral("A"));
        EXPECT_DOUBLE_EQ(surface.textHeight(QStringLiteral("A\nB")), 2 * h);
        surface.setFontSize(20);
        EXPECT_GT(surface.textHeight(QStringLiteral("A")), h);
        EXPECT_GT(surface.fontCount(), 0);
        // Portrait A4 or Letter less the margins, in twips.
        EXPECT_GT(surface.pageHeight(), surface.pageWidth());
        surface.setOrientation(PrintOrientation::Landscape);
        EXPECT_GT(surface.pageWidth(), surface.pageHeight());
        surface.endDocument();
        EXPECT_TRUE(surface.writtenFile().isEmpty());
    }
    // SetUp does not create this folder. A folder that is absent also lists as empty, so the check
    // holds either way.
    EXPECT_TRUE(QDir(documents).entryList(QDir::Files).isEmpty());
}

TEST_F(QtPrintSurfaceTest, PreviewShowsThePagesAndClosingItPrintsNothing) {
    QtPrintSurface surface(QStringLiteral("Preview"));
    PagedPrinter printer(surface, QStringLiteral("Courier,12,Landscape"));
    printer.titleLine = QStringLiteral("Quillbox v1.4c  Preview");
    printer.PrintPagedLine(QStringLiteral("Only line"));
    // The -1 stays if the callback never ran or found no preview widget, which sets that case
    // apart from a preview with no pages.
    int pages = -1;
    // The callback has to be in place before EndDocument, which opens the preview and does not
    // return until it is closed.
    whenModal(QStringLiteral("PrintPreview"), [&](QWidget* w) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
        ASSERT_NE(preview, nullptr);
        // The preview lays out its pages in the event loop, so pending events are handled before
        // they are counted.
        QApplication::processEvents();
        if (auto* widget = preview->findChild<QPrintPreviewWidget*>())
            pages = widget->pageCount();
        EXPECT_EQ(preview->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        preview->reject();
    });
    printer.EndDocument();
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(surface.printed());
    EXPECT_TRUE(surface.writtenFile().isEmpty());
    EXPECT_TRUE(QDir(documents).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace qb::test
