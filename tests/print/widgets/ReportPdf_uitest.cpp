#include "print/ReportRun.h"
#include "print/ReportTestDatabase.h"
#include "print/widgets/QtPrintSurface.h"
#include "support/ModalDriver.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace qb::test {
namespace {

// The pages of a PDF as pdftotext reads them, each as its lines with text,
// the blanks of each line simplified (pdftotext sets them its own way).
QList<QStringList> pdfPages(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QList<QStringList> out;
    for (const QString& page : pages) {
        QStringList lines;
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        out << lines;
    }
    return out;
}

// A report printed for real: with no printer on the machine it becomes a PDF
// in the documents folder (pointed into the test's folder by the XDG
// user-dirs file), and pdftotext reads its pages back.
class ReportPdfTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!QPrinterInfo::availablePrinters().isEmpty())
            GTEST_SKIP() << "A printer is installed; the PDF fallback is not used here.";
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed.";
        documents = root() + QStringLiteral("/Documents");
        QDir().mkpath(configHome());
        QFile dirs(configHome() + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
        state.settingsStore.setInMemory(
            [](Settings& s) { s.PrinterCharacteristics = QStringLiteral("Courier,12,Portrait"); });
    }

    // Lines under the header of one page, as the surface measures them.
    static int linesPerPage() {
        QtPrintSurface probe(QStringLiteral("probe"), QtPrintSurface::Mode::Direct);
        probe.setScaleInches();
        probe.setFontName(QStringLiteral("Courier"));
        probe.setFontSize(12);
        const double depth = std::floor(probe.pageHeight() / 1440.0);
        return int(std::floor(depth / probe.textHeight(QStringLiteral("A")))) - 5;
    }

    // Records "Person 0001" ... with a telephone each, straight into the file.
    void addPeople(int count) {
        state.db->BeginTrans();
        for (int i = 1; i <= count; ++i)
            state.db->Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname, "
                                             "Telephone, Locked_Flag) VALUES (?, ?, ?, '')"),
                              {i, person(i), QStringLiteral("555 %1").arg(i)});
        state.db->Execute(
            QStringLiteral("UPDATE Header SET Record_Count = ?, Next_Record_Number = ?"),
            {count, count + 1});
        state.db->CommitTrans();
        state.mainRs->Requery();
        ops->refreshHeaderCounters();
    }
    static QString person(int n) {
        return QStringLiteral("Person %1").arg(n, 4, 10, QLatin1Char('0'));
    }

    static ReportRequest telephoneList() {
        ReportRequest request;
        request.heading = QStringLiteral("Telephone List");
        request.columns = QStringList{QStringLiteral("Full Name"), QStringLiteral("Telephone")};
        request.sortField = QStringLiteral("Surname");
        return request;
    }

    QString documents;
};

TEST_F(ReportPdfTest, ThreePageReportAsPdf) {
    // Two and a half pages of records.
    const int perPage = linesPerPage();
    ASSERT_GT(perPage, 10);
    const int count = perPage * 2 + perPage / 2;
    addPeople(count);

    QtPrintSurface surface(QStringLiteral("Telephone List"), QtPrintSurface::Mode::Direct);
    ASSERT_TRUE(surface.toPdf());
    RunReport(*ops, surface, telephoneList());

    // The user is told where the file went.
    ASSERT_EQ(prompter.messages.size(), 1);
    const QString file = surface.writtenFile();
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("No printer is installed. The printout has been saved as:\n") + file);
    EXPECT_TRUE(file.startsWith(documents + QStringLiteral("/Telephone List ")));

    const QList<QStringList> pages = pdfPages(file);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        // The header's lines with text: title, page number, column heading, rule.
        const QStringList& lines = pages[i];
        ASSERT_GE(lines.size(), 5);
        EXPECT_EQ(lines[0], QStringLiteral("Quillbox v1.4c Telephone List"));
        EXPECT_EQ(lines[1], QStringLiteral("Page : %1").arg(i + 1));
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Full Name")));
        EXPECT_TRUE(lines[2].contains(QStringLiteral("Telephone")));
        EXPECT_EQ(lines[3], QString(47 + 2 + 22 + 2 - 2, QLatin1Char('-')));
    }
    EXPECT_TRUE(pages[0].join('\n').contains(person(1)));
    EXPECT_TRUE(pages[1].join('\n').contains(person(perPage + 1)));
    EXPECT_TRUE(pages[2].join('\n').contains(person(count)));
}

// The record listing's default columns in Courier 12 on a portrait page:
// the third column used to be left out without a word. The user is told
// and takes landscape; the telephone numbers are then on the paper.
TEST_F(ReportPdfTest, DefaultListingNamesTheColumnsPastThePageAndPrintsThemInLandscape) {
    addPeople(3);
    state.settingsStore.setInMemory([](Settings& s) {
        s.DisplayField1 = QStringLiteral("Full Name");
        s.DisplayField2 = QStringLiteral("Company Name");
        s.DisplayField3 = QStringLiteral("Telephone");
    });
    QtPrintSurface surface(QStringLiteral("Record Listing"), QtPrintSurface::Mode::Direct);
    prompter.setNextAnswer(Answer::Yes); // the landscape offer
    RunReport(*ops, surface, recordListingRequest(*ops));
    ASSERT_EQ(prompter.messages.size(), 2);
    const QString question = prompter.messages[0].text;
    EXPECT_TRUE(question.startsWith(QStringLiteral(
        "The columns \"Company Name\" and \"Telephone\" do not fit across the page in "
        "Courier (12 point) Portrait:\nthey would be cut off or left out.\n\nYes: print in "
        "Courier (")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral(" point) Landscape.\nNo: print in Courier (")));
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::YesNoCancel);
    const QList<QStringList> pages = pdfPages(surface.writtenFile());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].join('\n').contains(QStringLiteral("555 3")));
    EXPECT_TRUE(pages[0][2].contains(QStringLiteral("Telephone")));
}

// "Print" in the print preview writes the pages the preview showed, with no
// print dialog asking again: the same PDF pages as printing without the
// preview.
TEST_F(ReportPdfTest, PrintFromThePreviewWritesTheSamePages) {
    addPeople(linesPerPage() + 5);
    QtPrintSurface direct(QStringLiteral("Telephone List"), QtPrintSurface::Mode::Direct);
    RunReport(*ops, direct, telephoneList());
    const QString directFile = direct.writtenFile();
    ASSERT_FALSE(directFile.isEmpty());
    const QList<QStringList> expected = pdfPages(directFile);
    ASSERT_EQ(expected.size(), 2);
    prompter.messages.clear();

    // The preview's Print writes the file at once: no print dialog asks a
    // second time.
    bool printDialogShown = false;
    whenModal(QStringLiteral("PrintPreview"), [&](QWidget* w) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
        ASSERT_NE(preview, nullptr);
        QAction* print = nullptr;
        for (QAction* a : preview->findChildren<QAction*>())
            if (a->text().remove(QLatin1Char('&')) == QLatin1String("Print"))
                print = a;
        ASSERT_NE(print, nullptr);
        auto* poll = new QTimer(preview);
        QObject::connect(poll, &QTimer::timeout, [&printDialogShown] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                printDialogShown = true;
                dialog->accept();
            }
        });
        poll->start(5);
        print->trigger();
    });
    QtPrintSurface previewed(QStringLiteral("Telephone List"), QtPrintSurface::Mode::Preview);
    const QString planned = previewed.pdfFileName();
    RunReport(*ops, previewed, telephoneList());
    EXPECT_FALSE(printDialogShown);
    EXPECT_TRUE(previewed.printed());
    ASSERT_EQ(previewed.writtenFile(), planned);
    ASSERT_NE(planned, directFile);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("No printer is installed. The printout has been saved as:\n") +
                  planned);
    EXPECT_EQ(pdfPages(planned), expected);
}

} // namespace
} // namespace qb::test
